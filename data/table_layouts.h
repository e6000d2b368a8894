// The binary reference tables: file names, record lengths and the fields of
// every record, with the codecs the program and the table tool share.
//
// General rules for all fifteen files: fixed-length records, no header,
// trailer or record marker; record n (from 1) starts at byte (n - 1) x L.
// Integers are 4-byte two's complement, reals 4-byte IEEE single precision,
// both little-endian; a logical is an integer whose lowest bit set means
// true. Text fields are ASCII, blank-padded on the right. Bytes after the
// last field of a record are unused (our tool writes them as blanks).
//
//   file          L    record found by         fields
//   NUCS.DAT       8   position in name list   name(8); the list ends at "END"
//   INDX.DAT      72   same position           name(8), 16 integers
//   TABLE2.DAT    12   index number 3          name(8), whole-body factor
//                                              [mrem/yr per Ci/m3 at receptor]
//   TABLE3.DAT    12   index number 4          name(8), whole-body factor
//   TABLE7.DAT    16   index number 7          name(8), vegetable factor,
//                                              milk/meat factor [mrem/yr per Ci/m3 at farm]
//   TABLE21.DAT   12   index number 9          form header: name(8), form count;
//                      and the records after   form record: inhalation factor
//                                              [mrem/Ci], class(1), flag(1) ("*" default)
//   TABLE22.DAT   12   index number 10         name(8), ingestion factor [mrem/Ci]
//   TABLEC5.DAT   12   index number 11         name(8), immersion factor [mrem/yr per Ci/m3]
//   TABLEC6.DAT   12   index number 12         name(8), ground factor [mrem/yr per Ci/m2]
//   TABLEB2.DAT   18   index number 8          element(2), transfer factors for
//                                              vegetables, dry forage, milk, meat
//   HALFLIFE.DAT  12   index number 16         name(8), half-life [years]
//   TREE.DAT       8   index number 13         chain header: member count (4 bytes);
//                      and the records after   member record: name(8)
//   XMPTCON.DAT   12   index number 14         name(8), concentration limit [Ci/m3]
//   XMPTPOS.DAT   20   index number 15         name(8), possession limits for
//                                              G, L, S [Ci/yr]
//   TABLEL4.DAT  156   records 1, 2, 3         1: 39 current Level 4 parameters;
//                                              2: tables-modified logical, note(80);
//                                              3: the 39 parameters as delivered
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/scratch_records.h"

namespace talven {

enum class Table {
  kNucs, kIndx, kTable2, kTable3, kTable7, kTable21, kTable22, kTableC5,
  kTableC6, kTableB2, kHalfLife, kTree, kXmptCon, kXmptPos, kTableL4
};
inline constexpr int kTableCount = 15;

struct TableInfo {
  Table table;
  const char* fileName;  // "TABLE2.DAT"
  const char* stem;      // "TABLE2": the name of its source file without ".tbl"
  int recordLength;      // bytes
};

// All fifteen tables, in the order of the Table enum.
const std::array<TableInfo, kTableCount>& AllTables();
const TableInfo& InfoOf(Table table);

inline constexpr int kMaxNames = 1000;        // NUCS.DAT records read at most
inline constexpr int kMaxChainMembers = 19;
inline constexpr int kParameterCount = 39;    // Level 4 parameters
inline constexpr int kTableNoteLength = 80;

// Level 4 parameter names, in the order of records 1 and 3 of TABLEL4.DAT.
const std::array<std::string_view, kParameterCount>& ParameterNames();

// Records as read. Names are kept with their blank padding (8 characters,
// the element symbol 2).
struct NameRecord { std::string name; };
struct IndexRecord { std::string name; IndexNumbers index{}; };
struct FactorRecord { std::string name; float value = 0; };  // TABLE2, TABLE3, TABLE22, TABLEC5, TABLEC6, HALFLIFE, XMPTCON
struct FoodFactorRecord { std::string name; float vegetable = 0; float milkMeat = 0; };  // TABLE7
struct FormHeaderRecord { std::string name; int32_t formCount = 0; };
struct FormRecord { float factor = 0; char inhalationClass = ' '; char flag = ' '; };
struct TransferRecord { std::string element; float vegetable = 0, dryForage = 0, milk = 0, meat = 0; };
struct ChainHeaderRecord { int32_t memberCount = 0; };
struct ChainMemberRecord { std::string name; };
struct PossessionRecord { std::string name; std::array<float, 3> limit{}; };  // G, L, S
struct ParameterRecord { std::array<float, kParameterCount> value{}; };
struct ModifiedRecord { int32_t modified = 0; std::string note; };

// Decoding from one record's bytes (the span is the whole record).
NameRecord DecodeNameRecord(std::span<const uint8_t> r);
IndexRecord DecodeIndexRecord(std::span<const uint8_t> r);
FactorRecord DecodeFactorRecord(std::span<const uint8_t> r);
FoodFactorRecord DecodeFoodFactorRecord(std::span<const uint8_t> r);
FormHeaderRecord DecodeFormHeaderRecord(std::span<const uint8_t> r);
FormRecord DecodeFormRecord(std::span<const uint8_t> r);
TransferRecord DecodeTransferRecord(std::span<const uint8_t> r);
ChainHeaderRecord DecodeChainHeaderRecord(std::span<const uint8_t> r);
ChainMemberRecord DecodeChainMemberRecord(std::span<const uint8_t> r);
PossessionRecord DecodePossessionRecord(std::span<const uint8_t> r);
ParameterRecord DecodeParameterRecord(std::span<const uint8_t> r);
ModifiedRecord DecodeModifiedRecord(std::span<const uint8_t> r);

// Encoding: appends exactly one record of the table's length to *out; unused
// bytes are blanks. Text longer than its field is cut.
void EncodeNameRecord(const NameRecord& rec, std::vector<uint8_t>* out);
void EncodeIndexRecord(const IndexRecord& rec, std::vector<uint8_t>* out);
void EncodeFactorRecord(const FactorRecord& rec, std::vector<uint8_t>* out);
void EncodeFoodFactorRecord(const FoodFactorRecord& rec, std::vector<uint8_t>* out);
void EncodeFormHeaderRecord(const FormHeaderRecord& rec, std::vector<uint8_t>* out);
void EncodeFormRecord(const FormRecord& rec, std::vector<uint8_t>* out);
void EncodeTransferRecord(const TransferRecord& rec, std::vector<uint8_t>* out);
void EncodeChainHeaderRecord(const ChainHeaderRecord& rec, std::vector<uint8_t>* out);
void EncodeChainMemberRecord(const ChainMemberRecord& rec, std::vector<uint8_t>* out);
void EncodePossessionRecord(const PossessionRecord& rec, std::vector<uint8_t>* out);
void EncodeParameterRecord(const ParameterRecord& rec, std::vector<uint8_t>* out);
void EncodeModifiedRecord(const ModifiedRecord& rec, std::vector<uint8_t>* out);

// Little-endian field access, shared by the scratch files (the numbers
// inline: every record of a dose pass goes through them).
inline int32_t GetInt32(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[offset + i];
  return static_cast<int32_t>(v);
}
inline float GetFloat32(std::span<const uint8_t> bytes, size_t offset) {
  return std::bit_cast<float>(static_cast<uint32_t>(GetInt32(bytes, offset)));
}
std::string GetText(std::span<const uint8_t> bytes, size_t offset, size_t length);
inline void PutInt32(std::vector<uint8_t>* bytes, size_t offset, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutFloat32(std::vector<uint8_t>* bytes, size_t offset, float value) {
  PutInt32(bytes, offset, static_cast<int32_t>(std::bit_cast<uint32_t>(value)));
}
void PutText(std::vector<uint8_t>* bytes, size_t offset, size_t length, std::string_view text);

// The 8-character blank-padded form of a name ("CS-137" -> "CS-137  ").
std::string PadName(std::string_view name);

}  // namespace talven
