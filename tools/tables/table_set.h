// A binary reference table set held in memory: the bytes of the fifteen
// files exactly as found on disk, with read helpers for the checks and the
// dump. Nothing here interprets more than a record at a time; the file
// layouts are in data/table_layouts.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/table_layouts.h"

namespace talven {

struct TableSet {
  std::array<std::vector<uint8_t>, kTableCount> bytes;  // whole file contents, by Table
  std::array<bool, kTableCount> present{};              // false: the file is missing
};

// The bytes of one table of the set.
const std::vector<uint8_t>& BytesOf(const TableSet& set, Table table);
std::vector<uint8_t>& BytesOf(TableSet* set, Table table);

// Reads the fifteen files of dir into *set; a missing file is marked not
// present. Returns false with *err when dir is not a directory or a file
// that is there cannot be read.
bool LoadTableSet(const std::string& dir, TableSet* set, std::string* err);

// Writes every present table of the set into dir (created when needed).
// All files are written under temporary names first and renamed at the end;
// on a failure the temporary files and any already renamed new file are
// removed, so no mixture of old and new files is left that looks whole.
bool SaveTableSet(const TableSet& set, const std::string& dir, std::string* err);

// Writes the files (name, contents) into dir the same way as SaveTableSet.
bool WriteFilesAtomically(const std::string& dir,
                          const std::vector<std::pair<std::string, std::string>>& files,
                          std::string* err);

// The number of whole records of a table (0 when the file is missing).
int64_t RecordCount(const TableSet& set, Table table);

// The bytes after the last whole record (0 for a well-formed file).
size_t TailLength(const TableSet& set, Table table);

// The bytes of record n (from 1); an empty span when n is not a record of
// the file.
std::span<const uint8_t> RecordAt(const TableSet& set, Table table, int64_t n);

// The name list as the program loads it: the names of NUCS.DAT before the
// first "END" record, at most kMaxNames records read.
struct NameList {
  std::vector<std::string> names;  // 8 characters each, blank-padded
  bool endFound = false;           // an "END" record was met within kMaxNames records
};
NameList ReadNameList(const TableSet& set);

// The position (from 1) of the first list name equal to name after the
// lookup's upper-casing of a to z; 0 when the name is not on the list.
int FindName(const NameList& list, std::string_view name);

// The name as the lookup compares it: blank-padded to 8 characters, a to z
// in upper case.
std::string LookupForm(std::string_view name);

// A text field with its padding blanks removed, for messages.
std::string Trimmed(std::string_view text);

}  // namespace talven
