#include "data/scratch_files.h"

#include "console/console.h"
#include "data/table_layouts.h"
#include "run/text_format.h"

namespace talven {

RecordFile::RecordFile(Run& run, const char* name, int recordLength)
    : run_(run), name_(name), recordLength_(recordLength) {
  std::filesystem::path path = WorkPath(run, name);
  file_ = std::fopen(path.c_str(), "r+b");
  if (file_ == nullptr) file_ = std::fopen(path.c_str(), "w+b");
  if (file_ == nullptr) Fail("cannot be opened");
}

RecordFile::~RecordFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void RecordFile::Fail(std::string_view what) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  AbortRun(run_, "*** Scratch file " + name_ + " " + std::string(what) + ".");
}

std::vector<uint8_t> RecordFile::Read(int record, int needed) {
  std::vector<uint8_t> bytes(static_cast<size_t>(recordLength_), 0);
  long offset = static_cast<long>(record - 1) * recordLength_;
  size_t got = 0;
  if (record >= 1 && std::fseek(file_, offset, SEEK_SET) == 0) {
    got = std::fread(bytes.data(), 1, bytes.size(), file_);
  }
  std::clearerr(file_);
  if (got < static_cast<size_t>(needed)) {
    Fail(Printf("is cut short: record %d has %zu of its %d bytes", record, got, needed));
  }
  return bytes;
}

void RecordFile::Write(int record, std::span<const uint8_t> bytes) {
  long offset = static_cast<long>(record - 1) * recordLength_;
  if (record < 1 || std::fseek(file_, offset, SEEK_SET) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
    Fail("cannot be written");
  }
}

void RecordFile::CloseAndDelete() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  std::error_code ignored;
  std::filesystem::remove(WorkPath(run_, name_), ignored);
}

int32_t ReadCount(NuclidesFile& file, int record) { return GetInt32(file.Read(record, 4), 0); }

void WriteCount(NuclidesFile& file, int record, int32_t count) {
  std::vector<uint8_t> bytes(4);
  PutInt32(&bytes, 0, count);
  file.Write(record, bytes);
}

std::vector<uint8_t> EncodeNuclide(const NuclideRecord& nuclide) {
  std::vector<uint8_t> bytes(kNuclideRecordLength);
  PutText(&bytes, 0, kNameLength, nuclide.name);
  PutFloat32(&bytes, 8, nuclide.releaseRate);
  PutFloat32(&bytes, 12, nuclide.secondReal);
  for (int i = 0; i < 16; ++i) PutInt32(&bytes, 16 + 4 * i, nuclide.index[i]);
  return bytes;
}

NuclideRecord DecodeNuclide(std::span<const uint8_t> bytes) {
  NuclideRecord nuclide;
  nuclide.name = GetText(bytes, 0, kNameLength);
  nuclide.releaseRate = GetFloat32(bytes, 8);
  nuclide.secondReal = GetFloat32(bytes, 12);
  for (int i = 0; i < 16; ++i) nuclide.index[i] = GetInt32(bytes, 16 + 4 * i);
  return nuclide;
}

NuclideRecord ReadNuclide(NuclidesFile& file, int record) {
  return DecodeNuclide(file.Read(record, kNuclideRecordLength));
}

void WriteNuclide(NuclidesFile& file, int record, const NuclideRecord& nuclide) {
  file.Write(record, EncodeNuclide(nuclide));
}

std::vector<uint8_t> EncodeStack(const StackRecord& s) {
  std::vector<uint8_t> b(kStackRecordLength);
  PutFloat32(&b, 0, s.buildingLength);
  PutFloat32(&b, 4, s.buildingWidth);
  PutFloat32(&b, 8, s.stackDiameter);
  PutFloat32(&b, 12, s.releaseHeight);
  PutFloat32(&b, 16, s.buildingHeight);
  PutInt32(&b, 20, s.milkMeatFarmHome);
  PutInt32(&b, 24, s.meatFarmHome);
  PutInt32(&b, 28, s.milkFarmHome);
  PutInt32(&b, 32, s.vegetableFarmHome);
  PutInt32(&b, 36, s.sameBuilding);
  PutFloat32(&b, 40, s.airDensity);
  PutFloat32(&b, 44, s.stackGasDensity);
  PutFloat32(&b, 48, s.airTemperature);
  PutFloat32(&b, 52, s.stackTemperature);
  PutFloat32(&b, 56, s.flowRate);
  PutFloat32(&b, 60, s.smallerBuildingDimension);
  PutFloat32(&b, 64, s.receptorDistance);
  PutFloat32(&b, 68, s.milkMeatFarmDistance);
  for (int k = 0; k < 16; ++k) PutFloat32(&b, 72 + 4 * k, s.directionDistance[k]);
  PutFloat32(&b, 136, s.meatFarmDistance);
  PutFloat32(&b, 140, s.milkFarmDistance);
  PutFloat32(&b, 144, s.vegetableFarmDistance);
  return b;
}

StackRecord DecodeStack(std::span<const uint8_t> b) {
  StackRecord s;
  s.buildingLength = GetFloat32(b, 0);
  s.buildingWidth = GetFloat32(b, 4);
  s.stackDiameter = GetFloat32(b, 8);
  s.releaseHeight = GetFloat32(b, 12);
  s.buildingHeight = GetFloat32(b, 16);
  s.milkMeatFarmHome = GetInt32(b, 20);
  s.meatFarmHome = GetInt32(b, 24);
  s.milkFarmHome = GetInt32(b, 28);
  s.vegetableFarmHome = GetInt32(b, 32);
  s.sameBuilding = GetInt32(b, 36);
  s.airDensity = GetFloat32(b, 40);
  s.stackGasDensity = GetFloat32(b, 44);
  s.airTemperature = GetFloat32(b, 48);
  s.stackTemperature = GetFloat32(b, 52);
  s.flowRate = GetFloat32(b, 56);
  s.smallerBuildingDimension = GetFloat32(b, 60);
  s.receptorDistance = GetFloat32(b, 64);
  s.milkMeatFarmDistance = GetFloat32(b, 68);
  for (int k = 0; k < 16; ++k) s.directionDistance[k] = GetFloat32(b, 72 + 4 * k);
  s.meatFarmDistance = GetFloat32(b, 136);
  s.milkFarmDistance = GetFloat32(b, 140);
  s.vegetableFarmDistance = GetFloat32(b, 144);
  return s;
}

StackRecord ReadStack(StacksFile& file, int stack) {
  return DecodeStack(file.Read(stack, kStackRecordLength));
}

void WriteStack(StacksFile& file, int stack, const StackRecord& record) {
  file.Write(stack, EncodeStack(record));
}

std::vector<StackNuclides> ListStackNuclides(NuclidesFile& file) {
  std::vector<StackNuclides> stacks;
  int stackCount = ReadCount(file, 1);
  int header = 2;
  for (int s = 1; s <= stackCount; ++s) {
    int count = ReadCount(file, header);
    if (count < 0) count = 0;
    stacks.push_back({s, header, count});
    header += count + 1;
  }
  return stacks;
}

void WriteDefaultStacks(Run& run, int count) {
  StacksFile file(run);
  const StackRecord defaults;
  for (int s = 1; s <= count; ++s) WriteStack(file, s, defaults);
}

void DeleteScratchFiles(Run& run) {
  NuclidesFile(run).CloseAndDelete();
  StacksFile(run).CloseAndDelete();
}

}  // namespace talven
