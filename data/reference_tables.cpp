/*
 * Loads a whole binary table into memory and serves fixed-length records from it by number,
 * counted from 1. The typed readers decode one record and check its text fields where it has them.
 * IndexedRecord and FormHeaderOf turn a nuclide's index number into a record inside the table, and
 * CheckedValue then tests a number taken from it. Faults end the run through StopForMissingTable
 * or StopForDamagedTable. The bytes are held by shared pointer: run.tableCache keeps them while a
 * TableSession is open, and a TableFile's own reference keeps them valid after that.
 */
#include "data/reference_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "console/console.h"
#include "run/text_format.h"

namespace talven {

TableFile::TableFile(Run& run, Table table) : run_(run), table_(table) {
  const char* name = InfoOf(table).fileName;
  const std::filesystem::path path = TablePath(run, name);
  // A reference to the cache slot, not a copy, so the assignment at the end of the constructor
  // fills it for the next open.
  std::shared_ptr<const std::vector<uint8_t>>& cached = run.tableCache.bytes[static_cast<size_t>(table)];
  if (run.tableCache.sessions > 0 && cached) {
    // Read already in this session: the file is opened for reading all the
    // same (with the C library's open, lighter than a stream's), so that a
    // table that is no longer there ends the run.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) StopForMissingTable(run, name);
    std::fclose(file);
    bytes_ = cached;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) StopForMissingTable(run, name);
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  char chunk[1 << 16];
  // The last read usually fails because it comes up short, yet gcount still tells how many bytes
  // arrived: a 70000-byte file gives 65536 bytes and then 4464. Testing gcount keeps that tail.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes->insert(bytes->end(), reinterpret_cast<const uint8_t*>(chunk),
                  reinterpret_cast<const uint8_t*>(chunk) + in.gcount());
    if (!in) break;
  }
  // Reaching the end of the file sets the eof and fail bits but not the bad bit, so this catches
  // only real read errors.
  if (in.bad()) StopForMissingTable(run, name);
  bytes_ = bytes;
  // The slot is filled only after a complete read, and only inside a session; outside one, each
  // open reads the disk.
  if (run.tableCache.sessions > 0) cached = bytes;
}

// Does not look for the file. The bytes must belong to `table`, whose record length is used to
// divide them, and must not be null.
TableFile::TableFile(Run& run, Table table, std::shared_ptr<const std::vector<uint8_t>> bytes)
    : run_(run), table_(table), bytes_(std::move(bytes)) {}

// Sessions are counted, so they can be nested: an inner one ending leaves the cache to the outer
// one.
TableSession::TableSession(Run& run) : run_(run) { ++run_.tableCache.sessions; }

TableSession::~TableSession() {
  if (--run_.tableCache.sessions == 0) run_.tableCache.bytes = {};
}

// The integer division leaves out a partial record at the end.
int TableFile::RecordCount() const {
  return static_cast<int>(bytes_->size() / static_cast<size_t>(InfoOf(table_).recordLength));
}

std::span<const uint8_t> TableFile::Record(int n) {
  const size_t length = static_cast<size_t>(InfoOf(table_).recordLength);
  if (n < 1) {
    StopForDamagedTable(run_, FileName(), Printf("It is asked for record %d, which cannot exist.", n));
  }
  // Record numbers below 1 are ruled out first, because the unsigned subtraction would wrap. With
  // 80-byte records in a 200-byte file, record 3 starts at 160 and is cut short, while record 4
  // starts at 240 and lies beyond the end.
  size_t start = static_cast<size_t>(n - 1) * length;
  if (start + length > bytes_->size()) {
    if (start < bytes_->size()) {
      StopForDamagedTable(run_, FileName(), Printf("Record %d is cut short by the end of the file.", n));
    }
    StopForDamagedTable(run_, FileName(),
                        Printf("It is asked for record %d; the file holds %d records.", n, RecordCount()));
  }
  // The span points into the shared bytes, so it must not outlive the last holder of them.
  return std::span<const uint8_t>(*bytes_).subspan(start, length);
}

// The error code overload does not throw for a path that cannot be examined; it then returns
// false. A directory of that name does not count as a table.
bool TableExists(const Run& run, Table table) {
  std::error_code error;
  return std::filesystem::is_regular_file(TablePath(run, InfoOf(table).fileName), error);
}

namespace {

// A text field of record n that is not printable text makes the record damaged.
const std::string& Text(TableFile& file, int n, const std::string& text, const char* field) {
  // The result refers to the argument itself, so a caller that passes a temporary must copy the
  // text within the same expression, as ReadChain does.
  if (!IsPrintableText(text)) {
    StopForDamagedTable(file.run(), file.FileName(),
                        Printf("Record %d: %s is not printable text.", n, field));
  }
  return text;
}

std::string Named(std::string_view name) { return std::string(TrimRight(name)); }

}  // namespace

bool IsPrintableText(std::string_view text) {
  for (char c : text) {
    // Bytes from 0x80 up fail whether char is signed (they are below blank) or unsigned (they are
    // above tilde). An empty text passes.
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

IndexRecord ReadIndexRecord(TableFile& file, int n) {
  IndexRecord rec = DecodeIndexRecord(file.Record(n));
  Text(file, n, rec.name, "its name");
  return rec;
}
FactorRecord ReadFactorRecord(TableFile& file, int n) {
  FactorRecord rec = DecodeFactorRecord(file.Record(n));
  Text(file, n, rec.name, "its name");
  return rec;
}
FoodFactorRecord ReadFoodFactorRecord(TableFile& file, int n) {
  FoodFactorRecord rec = DecodeFoodFactorRecord(file.Record(n));
  Text(file, n, rec.name, "its name");
  return rec;
}
TransferRecord ReadTransferRecord(TableFile& file, int n) {
  TransferRecord rec = DecodeTransferRecord(file.Record(n));
  Text(file, n, rec.element, "its element symbol");
  return rec;
}
PossessionRecord ReadPossessionRecord(TableFile& file, int n) {
  PossessionRecord rec = DecodePossessionRecord(file.Record(n));
  Text(file, n, rec.name, "its name");
  return rec;
}
FormHeaderRecord ReadFormHeader(TableFile& file, int n) {
  FormHeaderRecord rec = DecodeFormHeaderRecord(file.Record(n));
  Text(file, n, rec.name, "its name");
  return rec;
}
FormRecord ReadFormRecord(TableFile& file, int n) {
  FormRecord rec = DecodeFormRecord(file.Record(n));
  // The two single characters are joined so that one check covers both.
  Text(file, n, std::string{rec.inhalationClass, rec.flag}, "its inhalation class or flag");
  return rec;
}

std::vector<std::string> ReadChain(TableFile& file, int n) {
  int count = DecodeChainHeaderRecord(file.Record(n)).memberCount;
  if (count < 1 || count > kMaxChainMembers) {
    StopForDamagedTable(file.run(), file.FileName(),
                        Printf("The chain at record %d has %d members (1 to %d allowed).", n, count,
                               kMaxChainMembers));
  }
  // The members are records n + 1 to n + count. In a file of 100 records a header at 95 may have 5
  // members; with 6, 95 exceeds 94 and the run ends with a message about the chain, before a
  // member is read.
  if (n > file.RecordCount() - count) {
    StopForDamagedTable(file.run(), file.FileName(),
                        Printf("The chain at record %d has %d members; the file ends before them.", n, count));
  }
  std::vector<std::string> names;
  for (int m = 1; m <= count; ++m) {
    const std::string name = Text(file, n + m, DecodeChainMemberRecord(file.Record(n + m)).name, "its name");
    // A nuclide never decays into itself or into a member before it.
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      StopForDamagedTable(file.run(), file.FileName(),
                          Printf("The chain at record %d lists %s twice.", n, Named(name).c_str()));
    }
    names.push_back(name);
  }
  return names;
}

ParameterRecord ReadParameterRecord(TableFile& file, int n) { return DecodeParameterRecord(file.Record(n)); }
ModifiedRecord ReadModifiedRecord(TableFile& file) {
  ModifiedRecord rec = DecodeModifiedRecord(file.Record(2));
  Text(file, 2, rec.note, "the note");
  return rec;
}

namespace {

// The largest record (with its `following` records) that index number
// `number` of the names on the list gives in its table, leaving out the
// entries that give `left` (the one at fault and any copy of it); 0 when
// none gives one (or there is no INDX.DAT to ask).
int64_t LargestIndexedRecord(Run& run, int number, int following, int32_t left) {
  std::shared_ptr<const std::vector<uint8_t>> bytes = run.lookup.index;
  // Asking first keeps the TableFile constructor from ending the run over a missing INDX.DAT while
  // another table's fault is being reported.
  if (!bytes && !TableExists(run, Table::kIndx)) return 0;
  if (!bytes) bytes = TableFile(run, Table::kIndx).bytes();
  TableFile index(run, Table::kIndx, bytes);
  int count = index.RecordCount();
  if (run.lookup.loaded) count = std::min(count, static_cast<int>(run.lookup.names.size()));
  int64_t largest = 0;
  for (int n = 1; n <= count; ++n) {
    const int32_t record = DecodeIndexRecord(index.Record(n)).index[static_cast<size_t>(number - 1)];
    // The sum is made in 64 bits, since a damaged index number can be near the largest 32-bit
    // value.
    if (record >= 1 && record != left) largest = std::max<int64_t>(largest, int64_t{record} + following);
  }
  return largest;
}

}  // namespace

int IndexedRecord(TableFile& file, const IndexNumbers& index, int number, std::string_view nuclide, int following) {
  // `number` counts from 1 and the array from 0; the range 1 to 16 is the caller's duty.
  const int32_t record = index[static_cast<size_t>(number - 1)];
  const int records = file.RecordCount();
  // Subtracting from the record count avoids overflow in record + following. With 50 records and
  // following = 1, record 49 is accepted and record 50 is not.
  if (record >= 1 && following >= 0 && record <= records - following) return record;
  if (record >= 1 && following >= 0) {
    // A record beyond the end of the table: the table is at fault when it
    // ends inside a record or other names' records lie beyond its end too;
    // otherwise this name's index number is.
    const size_t length = static_cast<size_t>(InfoOf(file.table()).recordLength);
    const bool partial = file.bytes()->size() % length != 0;
    const int64_t largest = LargestIndexedRecord(file.run(), number, following, record);
    // For a table of 40 whole records and an index of 45, another name pointing to record 60 puts
    // the blame on the table; if the other names stay within 40, the code goes on to blame
    // INDX.DAT.
    if (partial || largest > records) {
      StopForDamagedTable(
          file.run(), file.FileName(),
          Printf("It holds %d whole record%s%s, but INDX.DAT gives records up to %lld for it "
                 "(index %d of %s is %d).",
                 records, records == 1 ? "" : "s", partial ? " and part of one more" : "",
                 static_cast<long long>(std::max<int64_t>(largest, int64_t{record} + following)), number,
                 Named(nuclide).c_str(), record));
    }
  }
  // Zero and negative index numbers come straight here, without a search through the other names.
  StopForDamagedTable(file.run(), InfoOf(Table::kIndx).fileName,
                      Printf("Index %d of %s is %d: no record of %s.", number, Named(nuclide).c_str(), record,
                             file.FileName()));
}

float CheckedValue(TableFile& file, int record, float value, ValueRule rule, std::string_view what,
                   std::string_view nuclide) {
  const char* fault = nullptr;
  // This test comes first because a NaN compares false with everything and would pass the two
  // tests below.
  if (!std::isfinite(value)) {
    fault = "not finite";
  } else if (value < 0.0f) {
    fault = "negative";
  } else if (rule == ValueRule::kPositive && value == 0.0f) {
    // A negative zero is not below 0 but equals it, so it is refused here under kPositive and
    // comes back as plain 0 under kNotNegative.
    fault = "0";
  }
  if (fault != nullptr) {
    StopForDamagedTable(file.run(), file.FileName(),
                        Printf("The %s of %s (record %d) is %s.", std::string(what).c_str(), Named(nuclide).c_str(),
                               record, fault));
  }
  return value == 0.0f ? 0.0f : value;  // no negative zero in a listing
}

int FormHeaderOf(TableFile& forms, const IndexNumbers& index, std::string_view nuclide, int* formCount) {
  // The constant is a position from 0, hence the + 1. Asking for one following record ensures that
  // at least one form can stand after the header.
  const int header = IndexedRecord(forms, index, kIdxFormHeader + 1, nuclide, 1);
  const int32_t count = ReadFormHeader(forms, header).formCount;
  // The forms are records header + 1 to header + count: with 200 records and the header at 190, at
  // most 10 forms fit.
  if (count < 1 || count > forms.RecordCount() - header) {
    StopForDamagedTable(forms.run(), forms.FileName(),
                        Printf("The form header of %s (record %d) gives %d forms.", Named(nuclide).c_str(), header,
                               count));
  }
  if (formCount != nullptr) *formCount = count;
  return header;
}

}  // namespace talven
