/*
 * Translates between the raw bytes of the table files and the record structs, with one decoder and
 * one encoder for each kind of record. Decoders pick fields at fixed byte offsets out of a span
 * that must hold the whole record. Encoders first call StartRecord, which appends a blank record
 * of the table's length, and then overwrite the fields at offsets from its start. The offsets in
 * each pair must stay equal, or records written here would no longer read back.
 */
#include "data/table_layouts.h"

#include <bit>
#include <cstring>

namespace talven {

// InfoOf uses the enum value as the position in this array, so a row must stand where its Table
// value falls in the enum. The static is built on the first call, which lets other static
// initialisers use it.
const std::array<TableInfo, kTableCount>& AllTables() {
  static const std::array<TableInfo, kTableCount> kTables = {{
      {Table::kNucs, "NUCS.DAT", "NUCS", 8},
      {Table::kIndx, "INDX.DAT", "INDX", 72},
      {Table::kTable2, "TABLE2.DAT", "TABLE2", 12},
      {Table::kTable3, "TABLE3.DAT", "TABLE3", 12},
      {Table::kTable7, "TABLE7.DAT", "TABLE7", 16},
      {Table::kTable21, "TABLE21.DAT", "TABLE21", 12},
      {Table::kTable22, "TABLE22.DAT", "TABLE22", 12},
      {Table::kTableC5, "TABLEC5.DAT", "TABLEC5", 12},
      {Table::kTableC6, "TABLEC6.DAT", "TABLEC6", 12},
      {Table::kTableB2, "TABLEB2.DAT", "TABLEB2", 18},
      {Table::kHalfLife, "HALFLIFE.DAT", "HALFLIFE", 12},
      {Table::kTree, "TREE.DAT", "TREE", 8},
      {Table::kXmptCon, "XMPTCON.DAT", "XMPTCON", 12},
      {Table::kXmptPos, "XMPTPOS.DAT", "XMPTPOS", 20},
      {Table::kTableL4, "TABLEL4.DAT", "TABLEL4", 156},
  }};
  return kTables;
}

const TableInfo& InfoOf(Table table) {
  return AllTables()[static_cast<size_t>(table)];
}

// The position is the link to the data: name k belongs to value[k] of a ParameterRecord, so
// "DEPTIM" names the float at byte 4 of the record.
const std::array<std::string_view, kParameterCount>& ParameterNames() {
  static const std::array<std::string_view, kParameterCount> kNames = {
      "RMCONR", "DEPTIM", "VDEPN", "VDEPI", "VDEPP", "FRVEG", "FRMLK",
      "FRMEA", "TWEATH", "TEVEG", "TEMLK", "TEMEA", "YVEG", "YMLK",
      "YMEA", "PVEG", "PMLK", "PMEA", "QMLK", "QMEA", "QWMLK",
      "QWMEA", "CH20", "CCARB", "FHVEG", "FHMEAT", "FHMILK", "FHFEED",
      "FCVEG", "FCMEAT", "FCMILK", "CVEG1", "CMILK1", "CMEAT1", "BREATH",
      "DELVEG", "DELMLK", "DELMEA", "RAINRT"};
  return kNames;
}

// The range is not checked, so offset + length must lie within the span. Padding blanks are kept,
// which is why names are compared in their padded form.
std::string GetText(std::span<const uint8_t> bytes, size_t offset, size_t length) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), length);
}

// Writes the whole field even for a short text, so nothing of its former contents remains: "END"
// in a field of 8 becomes three letters and five blanks. The vector must already reach to offset +
// length.
void PutText(std::vector<uint8_t>* bytes, size_t offset, size_t length, std::string_view text) {
  for (size_t i = 0; i < length; ++i) {
    (*bytes)[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
  }
}

// A name longer than the field is cut first, so the result has exactly kNameLength characters
// whatever the input.
std::string PadName(std::string_view name) {
  std::string padded(name.substr(0, kNameLength));
  padded.resize(kNameLength, ' ');
  return padded;
}

namespace {

// Starts a blank record of the table's length at the end of *out and returns
// its offset.
size_t StartRecord(Table table, std::vector<uint8_t>* out) {
  // The old size is the new record's offset: with 24 bytes in *out, a 12-byte record starts at 24
  // and the size becomes 36. An offset stays valid when resize moves the storage, where a pointer
  // would not.
  size_t start = out->size();
  out->resize(start + InfoOf(table).recordLength, ' ');
  return start;
}

}  // namespace

NameRecord DecodeNameRecord(std::span<const uint8_t> r) { return {GetText(r, 0, 8)}; }

// The name and sixteen 4-byte integers fill the record exactly: 8 + 16 x 4 = 72 bytes.
IndexRecord DecodeIndexRecord(std::span<const uint8_t> r) {
  IndexRecord rec{GetText(r, 0, 8), {}};
  for (int i = 0; i < 16; ++i) rec.index[i] = GetInt32(r, 8 + 4 * i);
  return rec;
}

FactorRecord DecodeFactorRecord(std::span<const uint8_t> r) {
  return {GetText(r, 0, 8), GetFloat32(r, 8)};
}

FoodFactorRecord DecodeFoodFactorRecord(std::span<const uint8_t> r) {
  return {GetText(r, 0, 8), GetFloat32(r, 8), GetFloat32(r, 12)};
}

FormHeaderRecord DecodeFormHeaderRecord(std::span<const uint8_t> r) {
  return {GetText(r, 0, 8), GetInt32(r, 8)};
}

// The two characters follow the float directly at bytes 4 and 5; the other six bytes of the
// 12-byte record are not read.
FormRecord DecodeFormRecord(std::span<const uint8_t> r) {
  return {GetFloat32(r, 0), static_cast<char>(r[4]), static_cast<char>(r[5])};
}

// With a 2-byte element the floats start at 2, 6, 10 and 14, off any 4-byte boundary. GetFloat32
// assembles them byte by byte, so alignment does not matter.
TransferRecord DecodeTransferRecord(std::span<const uint8_t> r) {
  return {GetText(r, 0, 2), GetFloat32(r, 2), GetFloat32(r, 6), GetFloat32(r, 10),
          GetFloat32(r, 14)};
}

ChainHeaderRecord DecodeChainHeaderRecord(std::span<const uint8_t> r) {
  return {GetInt32(r, 0)};
}

ChainMemberRecord DecodeChainMemberRecord(std::span<const uint8_t> r) {
  return {GetText(r, 0, 8)};
}

PossessionRecord DecodePossessionRecord(std::span<const uint8_t> r) {
  return {GetText(r, 0, 8), {GetFloat32(r, 8), GetFloat32(r, 12), GetFloat32(r, 16)}};
}

ParameterRecord DecodeParameterRecord(std::span<const uint8_t> r) {
  ParameterRecord rec;
  for (int k = 0; k < kParameterCount; ++k) rec.value[k] = GetFloat32(r, 4 * k);
  return rec;
}

// The logical is handed over as the raw integer; testing its lowest bit is left to the caller.
ModifiedRecord DecodeModifiedRecord(std::span<const uint8_t> r) {
  return {GetInt32(r, 0), GetText(r, 4, kTableNoteLength)};
}

void EncodeNameRecord(const NameRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kNucs, out);
  PutText(out, at, 8, rec.name);
}

void EncodeIndexRecord(const IndexRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kIndx, out);
  PutText(out, at, 8, rec.name);
  for (int i = 0; i < 16; ++i) PutInt32(out, at + 8 + 4 * i, rec.index[i]);
}

// kTable2 serves only to give the record length. The other tables with this layout are also 12
// bytes long, so the same encoder fits them.
void EncodeFactorRecord(const FactorRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kTable2, out);
  PutText(out, at, 8, rec.name);
  PutFloat32(out, at + 8, rec.value);
}

void EncodeFoodFactorRecord(const FoodFactorRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kTable7, out);
  PutText(out, at, 8, rec.name);
  PutFloat32(out, at + 8, rec.vegetable);
  PutFloat32(out, at + 12, rec.milkMeat);
}

void EncodeFormHeaderRecord(const FormHeaderRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kTable21, out);
  PutText(out, at, 8, rec.name);
  PutInt32(out, at + 8, rec.formCount);
}

// Takes the same length as the form header, so that headers and forms can follow one another in
// one file and still be found by record number.
void EncodeFormRecord(const FormRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kTable21, out);
  PutFloat32(out, at, rec.factor);
  (*out)[at + 4] = static_cast<uint8_t>(rec.inhalationClass);
  (*out)[at + 5] = static_cast<uint8_t>(rec.flag);
}

void EncodeTransferRecord(const TransferRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kTableB2, out);
  PutText(out, at, 2, rec.element);
  PutFloat32(out, at + 2, rec.vegetable);
  PutFloat32(out, at + 6, rec.dryForage);
  PutFloat32(out, at + 10, rec.milk);
  PutFloat32(out, at + 14, rec.meat);
}

// The count takes 4 bytes and the other 4 stay blank, which keeps the header as long as the member
// records after it.
void EncodeChainHeaderRecord(const ChainHeaderRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kTree, out);
  PutInt32(out, at, rec.memberCount);
}

void EncodeChainMemberRecord(const ChainMemberRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kTree, out);
  PutText(out, at, 8, rec.name);
}

void EncodePossessionRecord(const PossessionRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kXmptPos, out);
  PutText(out, at, 8, rec.name);
  for (int k = 0; k < 3; ++k) PutFloat32(out, at + 8 + 4 * k, rec.limit[k]);
}

void EncodeParameterRecord(const ParameterRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kTableL4, out);
  for (int k = 0; k < kParameterCount; ++k) PutFloat32(out, at + 4 * k, rec.value[k]);
}

// The integer and the note end at byte 84; the remaining 72 of the 156 bytes keep the blanks from
// StartRecord.
void EncodeModifiedRecord(const ModifiedRecord& rec, std::vector<uint8_t>* out) {
  size_t at = StartRecord(Table::kTableL4, out);
  PutInt32(out, at, rec.modified);
  PutText(out, at + 4, kTableNoteLength, rec.note);
}

}  // namespace talven
