// The problem scratch files "_NUCLIDES.TMP" and "_STACKS.TMP": direct access
// by record number to the records of run/scratch_records.h. Every user
// opens the file, reads or rewrites the records it needs and closes it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/scratch_records.h"
#include "run/run_state.h"

namespace talven {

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
  // Closes the file and deletes it.
  void CloseAndDelete();

 private:
  [[noreturn]] void Fail(std::string_view what);

  Run& run_;
  std::string name_;
  int recordLength_;
  std::FILE* file_ = nullptr;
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
