#include "data/reference_tables.h"

#include <fstream>

#include "console/console.h"
#include "run/text_format.h"

namespace talven {

TableFile::TableFile(Run& run, Table table) : run_(run), table_(table) {
  const char* name = InfoOf(table).fileName;
  const std::filesystem::path path = WorkPath(run, name);
  std::ifstream in(path, std::ios::binary);
  if (!in) StopForMissingTable(run, name);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
  CachedTable& cached = run.tableCache[static_cast<size_t>(table)];
  if (!error && cached.bytes && cached.size == size && cached.modified == modified) {
    bytes_ = cached.bytes;
    return;
  }
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes->insert(bytes->end(), reinterpret_cast<const uint8_t*>(chunk),
                  reinterpret_cast<const uint8_t*>(chunk) + in.gcount());
    if (!in) break;
  }
  if (in.bad()) StopForMissingTable(run, name);
  bytes_ = bytes;
  if (!error && bytes->size() == size) cached = {bytes, size, modified};
}

int TableFile::RecordCount() const {
  return static_cast<int>(bytes_->size() / static_cast<size_t>(InfoOf(table_).recordLength));
}

std::span<const uint8_t> TableFile::Record(int n) {
  const size_t length = static_cast<size_t>(InfoOf(table_).recordLength);
  if (n < 1) {
    StopForDamagedTable(run_, FileName(), Printf("It is asked for record %d, which cannot exist.", n));
  }
  size_t start = static_cast<size_t>(n - 1) * length;
  if (start + length > bytes_->size()) {
    if (start < bytes_->size()) {
      StopForDamagedTable(run_, FileName(), Printf("Record %d is cut short by the end of the file.", n));
    }
    StopForDamagedTable(run_, FileName(),
                        Printf("It is asked for record %d; the file holds %d records.", n, RecordCount()));
  }
  return std::span<const uint8_t>(*bytes_).subspan(start, length);
}

bool TableExists(const Run& run, Table table) {
  std::error_code error;
  return std::filesystem::is_regular_file(WorkPath(run, InfoOf(table).fileName), error);
}

IndexRecord ReadIndexRecord(TableFile& file, int n) { return DecodeIndexRecord(file.Record(n)); }
FactorRecord ReadFactorRecord(TableFile& file, int n) { return DecodeFactorRecord(file.Record(n)); }
FoodFactorRecord ReadFoodFactorRecord(TableFile& file, int n) {
  return DecodeFoodFactorRecord(file.Record(n));
}
TransferRecord ReadTransferRecord(TableFile& file, int n) { return DecodeTransferRecord(file.Record(n)); }
PossessionRecord ReadPossessionRecord(TableFile& file, int n) {
  return DecodePossessionRecord(file.Record(n));
}
FormHeaderRecord ReadFormHeader(TableFile& file, int n) { return DecodeFormHeaderRecord(file.Record(n)); }
FormRecord ReadFormRecord(TableFile& file, int n) { return DecodeFormRecord(file.Record(n)); }

std::vector<std::string> ReadChain(TableFile& file, int n) {
  int count = DecodeChainHeaderRecord(file.Record(n)).memberCount;
  if (count < 1 || count > kMaxChainMembers) {
    StopForDamagedTable(file.run(), file.FileName(),
                        Printf("The chain at record %d has %d members (1 to %d allowed).", n, count,
                               kMaxChainMembers));
  }
  std::vector<std::string> names;
  for (int m = 1; m <= count; ++m) names.push_back(DecodeChainMemberRecord(file.Record(n + m)).name);
  return names;
}

ParameterRecord ReadParameterRecord(TableFile& file, int n) { return DecodeParameterRecord(file.Record(n)); }
ModifiedRecord ReadModifiedRecord(TableFile& file) { return DecodeModifiedRecord(file.Record(2)); }

}  // namespace talven
