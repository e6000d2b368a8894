// How the records of each table are spelled in a source line: the kinds of
// record line a table has and, for each kind, its fields with their byte
// offsets. The fields of a kind and its unused bytes (written with "pad")
// cover the whole record, so a record written as a line of its kind gives
// back the same bytes. TABLEL4 has its own line form and is not described
// here.
#pragma once

#include <string_view>
#include <vector>

#include "data/table_layouts.h"

namespace talven {

enum class FieldType { kText, kInteger, kReal };

struct SourceField {
  FieldType type;
  int offset;              // first byte in the record
  int width;               // bytes: the text width, 4 for numbers
  std::string_view label;  // for messages: "name", "gas limit"
};

struct RecordKind {
  std::string_view keyword;          // word after the record number; empty for a table's only kind
  std::vector<SourceField> fields;   // in line order
  int padOffset;                     // first unused byte, or -1 when the fields fill the record
  std::string_view description;      // for messages: "NAME value"
};

// The record kinds of a table other than TABLEL4 (one kind without a
// keyword, or for TABLE21 and TREE two kinds with keywords).
const std::vector<RecordKind>& RecordKindsOf(Table table);

// The kind with this keyword (an empty keyword for a one-kind table), or
// nullptr.
const RecordKind* FindRecordKind(Table table, std::string_view keyword);

// Units and meaning of the 39 Level 4 parameters, for comments.
std::string_view ParameterUnit(int k);  // k from 0

// One comment line per table saying what it holds and its units.
std::string_view TableDescription(Table table);

}  // namespace talven
