/*
 * Reads and writes the two scratch files as fixed-length records, where record n starts at byte (n
 * - 1) times the record length. RecordFile handles single records and blocks; a RecordBlock holds
 * a run of records in memory, and changes made with Replace reach the file only through
 * WriteBlock. The Encode and Decode functions convert between structures and byte images, and the
 * functions after them combine the two layers. In the nuclides file record 1 holds the stack
 * count, followed for each stack by a header with its nuclide count and then its nuclides. A
 * failed open or write, or too few bytes for a decoded record, ends the run through Fail.
 */
#include "data/scratch_files.h"

#include <algorithm>

#include "console/console.h"
#include "data/table_layouts.h"
#include "run/text_format.h"

namespace talven {

namespace {

// Records read at first for a block: a stack's nuclides in one call. More
// are read only when the block asks for more (a stack of more nuclides),
// so that a count beyond the file never asks for more memory than the
// file holds.
constexpr int kFirstBlockRecords = 1024;

}  // namespace

RecordFile::RecordFile(Run& run, const char* name, int recordLength)
    : run_(run), name_(name), recordLength_(recordLength) {
  file_ = OpenRecordFile(WorkPath(run, name));
  if (file_ == kNoRecordFile) Fail("cannot be opened");
}

// Fail and CloseAndDelete leave kNoRecordFile behind, which CloseRecordFile ignores, so no
// descriptor is closed twice.
RecordFile::~RecordFile() { CloseRecordFile(file_); }

void RecordFile::Fail(std::string_view what) {
  CloseRecordFile(file_);
  file_ = kNoRecordFile;
  AbortRun(run_, "*** Scratch file " + name_ + " " + std::string(what) + ".");
}

void RecordFile::FailShort(int record, size_t got, int needed) {
  Fail(Printf("is cut short: record %d has %zu of its %d bytes", record, got, needed));
}

// Asks for the full record length but accepts less if `needed` is covered: a count written as the
// last record has only 4 of its 80 bytes in the file. The rest of the result stays 0. A record
// number below 1 reads nothing and so fails for any `needed` above 0.
std::vector<uint8_t> RecordFile::Read(int record, int needed) {
  std::vector<uint8_t> bytes(static_cast<size_t>(recordLength_), 0);
  size_t got = 0;
  if (record >= 1) {
    got = ReadRecordBytes(file_, int64_t{record - 1} * recordLength_, bytes.data(), bytes.size());
  }
  if (got < static_cast<size_t>(needed)) FailShort(record, got, needed);
  return bytes;
}

// Writes as many bytes as it is given, not the record length; a shorter image leaves the rest of
// an existing record as it was.
void RecordFile::Write(int record, std::span<const uint8_t> bytes) {
  if (record < 1 ||
      !WriteRecordBytes(file_, int64_t{record - 1} * recordLength_, bytes.data(), bytes.size())) {
    Fail("cannot be written");
  }
}

RecordBlock RecordFile::ReadBlock(int first, int count) {
  RecordBlock block(*this, first, std::max(count, 0));
  // An impossible first record gives a block without bytes; the run ends only when a record of it
  // is asked for.
  if (first < 1 || block.count_ == 0) return block;
  const size_t length = static_cast<size_t>(recordLength_);
  const size_t all = length * static_cast<size_t>(block.count_);
  const int64_t offset = int64_t{first - 1} * recordLength_;
  // The buffer starts at 1024 records and doubles while the file keeps filling it: a count of 3000
  // is read up to 1024, then 2048, then 3000 records.
  size_t want = std::min(all, length * kFirstBlockRecords);
  for (;;) {
    block.bytes_.resize(want, 0);
    block.got_ += ReadRecordBytes(file_, offset + static_cast<int64_t>(block.got_),
                                  block.bytes_.data() + block.got_, want - block.got_);
    if (block.got_ < want || want == all) break;  // the end of the file, or every record read
    want = std::min(all, 2 * want);
  }
  // Rounds up to whole records so that each span handed out has full length: 200 bytes of 80-byte
  // records become 240, the last 40 being 0. got_ still tells how much was really read.
  block.bytes_.resize((block.got_ + length - 1) / length * length);
  return block;
}

void RecordFile::WriteBlock(const RecordBlock& block, int records) {
  if (records <= 0) return;
  const size_t size = static_cast<size_t>(recordLength_) * static_cast<size_t>(records);
  // The records must lie within the block and its bytes, or the write would run past the buffer.
  if (block.first_ < 1 || records > block.count_ || size > block.bytes_.size() ||
      !WriteRecordBytes(file_, int64_t{block.first_ - 1} * recordLength_, block.bytes_.data(), size)) {
    Fail("cannot be written");
  }
}

std::span<const uint8_t> RecordBlock::Record(int n, int needed) const {
  const size_t length = static_cast<size_t>(file_->recordLength_);
  const size_t start = static_cast<size_t>(n - first_) * length;
  // The test against first_ comes first because `start` wraps for a smaller n. In a block from
  // record 5 with 200 bytes read, record 7 starts at 160 and has 40 bytes, too few for a nuclide.
  // The span returned is valid only while the block lives unchanged.
  const size_t got = n < first_ || n >= first_ + count_ || start >= got_ ? 0 : std::min(length, got_ - start);
  if (got < static_cast<size_t>(needed)) file_->FailShort(n, got, needed);
  return std::span<const uint8_t>(bytes_).subspan(start, length);
}

void RecordBlock::Replace(int n, std::span<const uint8_t> bytes) {
  const size_t length = static_cast<size_t>(file_->recordLength_);
  const size_t start = static_cast<size_t>(n - first_) * length;
  // A record without room in the block is skipped silently.
  if (n < first_ || start + length > bytes_.size()) return;
  std::copy_n(bytes.begin(), std::min(length, bytes.size()),
              bytes_.begin() + static_cast<std::ptrdiff_t>(start));
}

int RecordBlock::WholeRecords() const {
  return static_cast<int>(got_ / static_cast<size_t>(file_->recordLength_));
}

// The object cannot read or write after this. A failed removal is ignored.
void RecordFile::CloseAndDelete() {
  CloseRecordFile(file_);
  file_ = kNoRecordFile;
  std::error_code ignored;
  std::filesystem::remove(WorkPath(run_, name_), ignored);
}

// Asks for only 4 bytes, because WriteCount writes no more and the header may be the last record.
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
  // The 16 index numbers fill bytes 16 to 79; the last starts at 76. DecodeNuclide must use the
  // same offsets.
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

NuclideRecord BlockNuclide(const RecordBlock& block, int record) {
  return DecodeNuclide(block.Record(record, kNuclideRecordLength));
}

void RewriteNuclides(NuclidesFile& file, int first, int count,
                     const std::function<void(NuclideRecord&)>& change) {
  RecordBlock block = file.ReadBlock(first, count);
  // If the file holds 3 whole records of 5, only those 3 are changed and written back; asking for
  // the fourth afterwards ends the run.
  const int whole = std::min(block.WholeRecords(), block.count());
  for (int r = first; r < first + whole; ++r) {
    NuclideRecord nuclide = BlockNuclide(block, r);
    change(nuclide);
    block.Replace(r, EncodeNuclide(nuclide));
  }
  file.WriteBlock(block, whole);
  if (whole < block.count()) BlockNuclide(block, first + whole);  // ends the run, naming the record
}

// The offsets are the file layout and must match DecodeStack field by field. The 16 direction
// distances take bytes 72 to 135, and the last field ends at 148.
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

// Stack s is simply record s; this file has no header record.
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
    // Treating a negative count as 0 keeps the walk moving forward.
    if (count < 0) count = 0;
    stacks.push_back({s, header, count});
    // Skips the header and its nuclides: with counts 3 and 2 the headers are records 2 and 6, and
    // the nuclides are records 3 to 5 and 7 to 8.
    header += count + 1;
  }
  return stacks;
}

// Overwrites records 1 to count; records beyond them in an existing file stay.
void WriteDefaultStacks(Run& run, int count) {
  StacksFile file(run);
  const StackRecord defaults;
  for (int s = 1; s <= count; ++s) WriteStack(file, s, defaults);
}

void DeleteScratchFiles(Run& run) {
  // Opening creates an absent file, so deletion works whether or not the run had made one.
  NuclidesFile(run).CloseAndDelete();
  StacksFile(run).CloseAndDelete();
}

}  // namespace talven
