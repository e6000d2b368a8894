// The problem scratch files "_NUCLIDES.TMP" and "_STACKS.TMP": direct access
// by record number to the records of run/scratch_records.h. Every user
// opens the file, reads or rewrites the records it needs and closes it.
//
// The files are read and written through data/record_io.h, without a
// buffer of the program's own: a record written is in the file when the
// write returns, so a run that ends abnormally leaves every record it has
// written. A block of contiguous records (a stack's nuclides) is read in
// one call and written back in one.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_io.h"
#include "run/run_state.h"
#include "run/scratch_records.h"

namespace talven {

class RecordFile;

// Records first to first + count - 1 of a record file, read in one call:
// as much of them as the file holds. A record the file does not hold whole
// is found out only when it is asked for, and then ends the run as reading
// it alone would.
class RecordBlock {
 public:
  int first() const { return first_; }
  int count() const { return count_; }

  // The bytes of record n (first to first + count - 1), the record length
  // of them; at least `needed` must have been in the file, or the run ends
  // ("record n has 40 of its 80 bytes").
  std::span<const uint8_t> Record(int n, int needed) const;
  // Puts the bytes (up to the record length) in the place of record n's
  // bytes in the block; the file is not written.
  void Replace(int n, std::span<const uint8_t> bytes);
  // The number of records from `first` on that the file held whole.
  int WholeRecords() const;

 private:
  friend class RecordFile;
  RecordBlock(RecordFile& file, int first, int count) : file_(&file), first_(first), count_(count) {}

  RecordFile* file_;
  int first_;
  int count_;
  std::vector<uint8_t> bytes_;  // whole records; the part the file did not hold is 0
  size_t got_ = 0;              // bytes read from the file
};

inline constexpr const char* kNuclidesFile = "_NUCLIDES.TMP";
inline constexpr const char* kStacksFile = "_STACKS.TMP";

// A file of fixed-length binary records, created when absent and otherwise
// used as it is. A failure to open or write the file ends the run with a
// message, and so does a read that finds fewer bytes than the fields it
// decodes: a record the run has written is never missing, so a short one
// means the file was cut or replaced under the run, and it is never read
// as zeros.
class RecordFile {
 public:
  RecordFile(Run& run, const char* name, int recordLength);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // The bytes of the record (up to the record length); at least `needed`
  // of them must be in the file, or the run ends.
  std::vector<uint8_t> Read(int record, int needed);
  void Write(int record, std::span<const uint8_t> bytes);
  // Records first to first + count - 1 in one read (count 0 or less: none).
  RecordBlock ReadBlock(int first, int count);
  // Writes the first `records` records of the block in one call.
  void WriteBlock(const RecordBlock& block, int records);
  // Closes the file and deletes it.
  void CloseAndDelete();

  int recordLength() const { return recordLength_; }

 private:
  friend class RecordBlock;
  [[noreturn]] void Fail(std::string_view what);
  [[noreturn]] void FailShort(int record, size_t got, int needed);

  Run& run_;
  std::string name_;
  int recordLength_;
  RecordHandle file_ = kNoRecordFile;
};

// "_NUCLIDES.TMP" (80-byte records) and "_STACKS.TMP" (148-byte records).
class NuclidesFile : public RecordFile {
 public:
  explicit NuclidesFile(Run& run) : RecordFile(run, kNuclidesFile, kNuclideRecordLength) {}
};
class StacksFile : public RecordFile {
 public:
  explicit StacksFile(Run& run) : RecordFile(run, kStacksFile, kStackRecordLength) {}
};

// Record 1 (stack count) and stack header records (nuclide count): a single
// integer, written as 4 bytes. Each read needs the bytes it decodes: 4 for
// a count, 80 for a nuclide record, 148 for a stack record.
int32_t ReadCount(NuclidesFile& file, int record);
void WriteCount(NuclidesFile& file, int record, int32_t count);

// A nuclide record, always written whole (80 bytes).
NuclideRecord ReadNuclide(NuclidesFile& file, int record);
void WriteNuclide(NuclidesFile& file, int record, const NuclideRecord& nuclide);

// Nuclide record n of a block read from "_NUCLIDES.TMP" (80 bytes needed).
NuclideRecord BlockNuclide(const RecordBlock& block, int record);

// Rewrites the nuclide records first to first + count - 1 with one read
// and one write: each record, in order, as `change` leaves it. A record
// the file does not hold whole ends the run once the records before it
// are written (and `change` has seen only them), as rewriting the records
// one by one would.
void RewriteNuclides(NuclidesFile& file, int first, int count,
                     const std::function<void(NuclideRecord&)>& change);

// Stack record s, always written whole (148 bytes).
StackRecord ReadStack(StacksFile& file, int stack);
void WriteStack(StacksFile& file, int stack, const StackRecord& record);

// Byte images of the records, in the file layout.
std::vector<uint8_t> EncodeNuclide(const NuclideRecord& nuclide);
NuclideRecord DecodeNuclide(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeStack(const StackRecord& record);
StackRecord DecodeStack(std::span<const uint8_t> bytes);

// Where one stack's nuclides are: its header record and nuclide count.
struct StackNuclides {
  int stack = 0;   // 1..N
  int header = 0;  // record number of the stack header
  int count = 0;   // nuclides; records header + 1 .. header + count
};

// Walks the stack headers of "_NUCLIDES.TMP" from record 1.
std::vector<StackNuclides> ListStackNuclides(NuclidesFile& file);

// Creates "_STACKS.TMP" with the default record (every field not entered)
// as records 1 to count.
void WriteDefaultStacks(Run& run, int count);

// Deletes both scratch files at the normal end of a run.
void DeleteScratchFiles(Run& run);

}  // namespace talven
