/*
 * Walks the list of table files in the fixed order of AllTables() to tell which of them a folder
 * holds and to fingerprint their contents. HoldsTables stops at the first regular file,
 * MissingTables goes further and tries to open each one, and IdentifyTableSet reads them whole.
 * Because the digest runs over the files joined in that order, reordering the list changes the
 * digest of an unchanged folder.
 */
#include "data/table_identity.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>

#include "data/sha256.h"
#include "data/table_layouts.h"
#include "run/text_format.h"

namespace talven {

namespace {

// Opens the file for reading when it is a regular file.
bool OpenTable(const std::filesystem::path& file, std::ifstream* in) {
  // The error_code form turns a failed lookup into false instead of an exception.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  in->open(file, std::ios::binary);
  return static_cast<bool>(*in);
}

bool ReadWhole(const std::filesystem::path& file, std::string* bytes) {
  std::ifstream in;
  if (!OpenTable(file, &in)) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

bool HoldsTables(const std::filesystem::path& folder) {
  std::error_code error;
  for (const TableInfo& info : AllTables()) {
    if (std::filesystem::is_regular_file(folder / info.fileName, error)) return true;
  }
  return false;
}

std::vector<std::string> MissingTables(const std::filesystem::path& folder) {
  std::vector<std::string> missing;
  for (const TableInfo& info : AllTables()) {
    std::ifstream in;
    if (!OpenTable(folder / info.fileName, &in)) missing.push_back(info.fileName);
  }
  return missing;
}

TableSetIdentity IdentifyTableSet(const std::filesystem::path& folder) {
  TableSetIdentity identity;
  std::string all;
  for (const TableInfo& info : AllTables()) {
    std::string bytes;
    // An unreadable file does not end the loop, so the remaining missing names are still gathered.
    if (!ReadWhole(folder / info.fileName, &bytes)) {
      identity.missing.push_back(info.fileName);
      continue;
    }
    if (info.table == Table::kNucs) {
      const size_t length = static_cast<size_t>(info.recordLength);
      const std::string end = PadName("END");
      // Leftover bytes shorter than a record are ignored: 20 bytes give at most two 8-byte names.
      for (size_t at = 0; at + length <= bytes.size() && identity.nameCount < kMaxNames; at += length) {
        auto record = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data() + at), length);
        if (DecodeNameRecord(record).name == end) break;
        ++identity.nameCount;
      }
    }
    all += bytes;
  }
  if (identity.missing.empty()) identity.sha256 = Sha256Hex(all);
  return identity;
}

}  // namespace talven
