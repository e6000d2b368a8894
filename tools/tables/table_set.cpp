/*
 * Holds a table set in memory as the raw bytes of its files, serves them by record number and
 * writes them back. LoadTableSet fills the bytes and marks the files it found; RecordAt then cuts
 * out single records for the decoders, and ReadNameList and FindName build the name lookup on top.
 * The spans from RecordAt point into the set, so they must not outlive it or a change of its
 * bytes.
 */
#include "tools/tables/table_set.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace talven {

namespace fs = std::filesystem;

namespace {

const char kTempSuffix[] = ".tmp";

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>* bytes, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = path.string() + ": cannot be opened";
    return false;
  }
  // Stream buffer iterators take the bytes as they are, without skipping white space as formatted
  // input would.
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *err = path.string() + ": read error";
    return false;
  }
  return true;
}

bool WriteWholeFile(const fs::path& path, std::string_view contents, std::string* err) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Closing flushes the buffer, and a failure then, such as a full disk, shows in the test below.
  // Left to the destructor, it would go unnoticed.
  if (out) out.close();
  if (!out) {
    *err = path.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

const std::vector<uint8_t>& BytesOf(const TableSet& set, Table table) {
  return set.bytes[static_cast<size_t>(table)];
}

std::vector<uint8_t>& BytesOf(TableSet* set, Table table) {
  return set->bytes[static_cast<size_t>(table)];
}

bool LoadTableSet(const std::string& dir, TableSet* set, std::string* err) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    *err = dir + ": not a directory";
    return false;
  }
  *set = TableSet();
  for (const TableInfo& info : AllTables()) {
    fs::path path = fs::path(dir) / info.fileName;
    size_t i = static_cast<size_t>(info.table);
    // A missing file is not an error here: its entry stays empty and not present, for the caller
    // to judge.
    if (!fs::exists(path, ec)) continue;
    if (!ReadWholeFile(path, &set->bytes[i], err)) return false;
    set->present[i] = true;
  }
  return true;
}

bool WriteFilesAtomically(const std::string& dir,
                          const std::vector<std::pair<std::string, std::string>>& files,
                          std::string* err) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    *err = dir + ": cannot create the directory";
    return false;
  }
  // Works on the first count files. Errors are ignored, since a temporary file may already be
  // renamed or not exist.
  auto removeAll = [&](size_t count, bool temporary) {
    for (size_t i = 0; i < count; ++i) {
      std::error_code ignored;
      fs::path path = fs::path(dir) / files[i].first;
      if (temporary) path += kTempSuffix;
      fs::remove(path, ignored);
    }
  };
  // Every temporary file is written before the first rename, so a failed write leaves the target
  // files untouched. The count i + 1 includes the file that was just cut short.
  for (size_t i = 0; i < files.size(); ++i) {
    fs::path temp = fs::path(dir) / files[i].first;
    temp += kTempSuffix;
    if (!WriteWholeFile(temp, files[i].second, err)) {
      removeAll(i + 1, true);
      return false;
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    fs::path target = fs::path(dir) / files[i].first;
    fs::path temp = target;
    temp += kTempSuffix;
    fs::rename(temp, target, ec);
    if (ec) {
      *err = target.string() + ": cannot be replaced: " + ec.message();
      // Leave no mixture of old and new files behind.
      removeAll(i, false);
      removeAll(files.size(), true);
      return false;
    }
  }
  return true;
}

bool SaveTableSet(const TableSet& set, const std::string& dir, std::string* err) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const TableInfo& info : AllTables()) {
    size_t i = static_cast<size_t>(info.table);
    // A table that is not present is skipped, and a file of that name already in the directory
    // stays.
    if (!set.present[i]) continue;
    const std::vector<uint8_t>& bytes = set.bytes[i];
    files.emplace_back(info.fileName, std::string(bytes.begin(), bytes.end()));
  }
  return WriteFilesAtomically(dir, files, err);
}

int64_t RecordCount(const TableSet& set, Table table) {
  // The division drops an incomplete last record: with 8-byte records, 20 bytes are 2 records and
  // a tail of 4.
  return static_cast<int64_t>(BytesOf(set, table).size() / InfoOf(table).recordLength);
}

size_t TailLength(const TableSet& set, Table table) {
  return BytesOf(set, table).size() % InfoOf(table).recordLength;
}

std::span<const uint8_t> RecordAt(const TableSet& set, Table table, int64_t n) {
  // Callers pass unchecked index numbers and rely on the empty span for 0, negative and too large
  // ones. With 8-byte records, record 3 is bytes 16 to 23.
  if (n < 1 || n > RecordCount(set, table)) return {};
  const size_t length = InfoOf(table).recordLength;
  return std::span<const uint8_t>(BytesOf(set, table)).subspan((n - 1) * length, length);
}

NameList ReadNameList(const TableSet& set) {
  NameList list;
  const std::string end = PadName("END");
  int64_t count = std::min<int64_t>(RecordCount(set, Table::kNucs), kMaxNames);
  for (int64_t j = 1; j <= count; ++j) {
    std::string name = DecodeNameRecord(RecordAt(set, Table::kNucs, j)).name;
    // END itself is not stored, and records after it are not read.
    if (name == end) {
      list.endFound = true;
      break;
    }
    list.names.push_back(name);
  }
  return list;
}

std::string LookupForm(std::string_view name) {
  std::string form = PadName(name);
  for (char& c : form) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return form;
}

int FindName(const NameList& list, std::string_view name) {
  // The wanted name is padded and put in upper case, while list names are compared as stored. The
  // first of several equal names wins, and 0 means not found.
  const std::string wanted = LookupForm(name);
  for (size_t j = 0; j < list.names.size(); ++j) {
    if (list.names[j] == wanted) return static_cast<int>(j + 1);
  }
  return 0;
}

std::string Trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

}  // namespace talven
