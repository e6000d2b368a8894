/*
 * Describes, as fixed data, how the bytes of each table's record divide into fields, and supplies
 * the wording for units and tables. MakeKinds fills one list of record kinds per table, using
 * NameAndValues and IndexKinds for the regular shapes. RecordKindsOf builds this once and hands
 * out references to it, and FindRecordKind searches it by keyword. The texts are views of string
 * literals, so they stay valid for the whole run.
 */
#include "tools/tables/source_layout.h"

#include <array>

namespace talven {

namespace {

constexpr FieldType kText = FieldType::kText;
constexpr FieldType kInt = FieldType::kInteger;
constexpr FieldType kReal = FieldType::kReal;

// Builds the common shape: an 8-byte name, then one 4-byte real per label in the order given.
// Three labels get the offsets 8, 12 and 16, which makes a record of 20 bytes. The -1 says that no
// bytes are left over, so a table with unused bytes cannot be described this way.
std::vector<RecordKind> NameAndValues(std::vector<std::string_view> labels,
                                      std::string_view description) {
  RecordKind kind{"", {{kText, 0, 8, "name"}}, -1, description};
  int offset = 8;
  for (std::string_view label : labels) {
    kind.fields.push_back({kReal, offset, 4, label});
    offset += 4;
  }
  return {kind};
}

std::vector<RecordKind> IndexKinds() {
  RecordKind kind{"", {{kText, 0, 8, "name"}}, -1, "NAME i1 ... i16"};
  static const std::array<std::string_view, 16> kLabels = {
      "index number 1",  "index number 2",  "index number 3",  "index number 4",
      "index number 5",  "index number 6",  "index number 7",  "index number 8",
      "index number 9",  "index number 10", "index number 11", "index number 12",
      "index number 13", "index number 14", "index number 15", "index number 16"};
  // Number i + 1 starts at byte 8 + 4 * i: the first at 8, the sixteenth at 68, so the record ends
  // at byte 72.
  for (int i = 0; i < 16; ++i) kind.fields.push_back({kInt, 8 + 4 * i, 4, kLabels[i]});
  return {kind};
}

// Each table starts with an empty list. TABLEL4 is not set here, so its list stays empty and
// FindRecordKind finds nothing for it. Offsets are byte positions without alignment: in TABLEB2
// the reals start at 2, 6, 10 and 14, right after a 2-byte symbol.
std::vector<std::vector<RecordKind>> MakeKinds() {
  std::vector<std::vector<RecordKind>> kinds(kTableCount);
  // The enumerator's value is the index, so it must lie below kTableCount. Two kinds below leave
  // bytes unused: "form" of TABLE21 fills bytes 0 to 5 and pads from 6, and "chain" of TREE fills
  // 0 to 3 and pads from 4. The number before the description is that first unused byte and must
  // change along with the fields.
  auto set = [&](Table t, std::vector<RecordKind> k) { kinds[static_cast<size_t>(t)] = std::move(k); };
  set(Table::kNucs, {{"", {{kText, 0, 8, "name"}}, -1, "NAME"}});
  set(Table::kIndx, IndexKinds());
  set(Table::kTable2, NameAndValues({"whole-body factor"}, "NAME value"));
  set(Table::kTable3, NameAndValues({"whole-body factor"}, "NAME value"));
  set(Table::kTable7, NameAndValues({"vegetable factor", "milk/meat factor"},
                                    "NAME vegetable milk_meat"));
  set(Table::kTable21,
      {{"forms", {{kText, 0, 8, "name"}, {kInt, 8, 4, "form count"}}, -1, "forms NAME count"},
       {"form",
        {{kReal, 0, 4, "inhalation factor"}, {kText, 4, 1, "class"}, {kText, 5, 1, "flag"}},
        6,
        "form factor CLASS FLAG"}});
  set(Table::kTable22, NameAndValues({"ingestion factor"}, "NAME value"));
  set(Table::kTableC5, NameAndValues({"immersion factor"}, "NAME value"));
  set(Table::kTableC6, NameAndValues({"ground factor"}, "NAME value"));
  set(Table::kTableB2,
      {{"",
        {{kText, 0, 2, "element symbol"},
         {kReal, 2, 4, "vegetable factor"},
         {kReal, 6, 4, "dry forage factor"},
         {kReal, 10, 4, "milk factor"},
         {kReal, 14, 4, "meat factor"}},
        -1,
        "SYMBOL vegetable dry_forage milk meat"}});
  set(Table::kHalfLife, NameAndValues({"half-life"}, "NAME value"));
  set(Table::kTree, {{"chain", {{kInt, 0, 4, "member count"}}, 4, "chain count"},
                     {"member", {{kText, 0, 8, "name"}}, -1, "member NAME"}});
  set(Table::kXmptCon, NameAndValues({"concentration limit"}, "NAME value"));
  set(Table::kXmptPos, NameAndValues({"gas limit", "liquid limit", "solid limit"},
                                     "NAME gas liquid solid"));
  return kinds;
}

}  // namespace

// The list is built on the first call and never changed afterwards, so references and pointers
// into it stay valid.
const std::vector<RecordKind>& RecordKindsOf(Table table) {
  static const std::vector<std::vector<RecordKind>> kKinds = MakeKinds();
  return kKinds[static_cast<size_t>(table)];
}

// The keyword must match exactly. An empty one finds the only kind of a one-kind table, but gives
// nullptr for TABLE21 and TREE, whose kinds all have keywords.
const RecordKind* FindRecordKind(Table table, std::string_view keyword) {
  for (const RecordKind& kind : RecordKindsOf(table)) {
    if (kind.keyword == keyword) return &kind;
  }
  return nullptr;
}

std::string_view ParameterUnit(int k) {
  // The position in this list is the parameter's index: 0 is the removal constant, 34 the
  // breathing rate, 38 the rainfall rate. Milk comes before meat in most groups, but after it in
  // the hydrogen and carbon fractions, so the lines must not be sorted alike. A surplus entry
  // fails to compile, while a lacking one would silently leave an empty text at the end.
  static const std::array<std::string_view, kParameterCount> kUnits = {
      "[1/year] removal constant",
      "[years] period of long-term buildup in soil",
      "[m/day] deposition velocity, noble gases",
      "[m/day] deposition velocity, iodine",
      "[m/day] deposition velocity, particles",
      "[fraction] interception, vegetables",
      "[fraction] interception, dairy cow forage",
      "[fraction] interception, beef cattle forage",
      "[days] weathering half-life",
      "[days] above-ground exposure, vegetables",
      "[days] above-ground exposure, milk",
      "[days] above-ground exposure, meat",
      "[kg/m2] edible portion of crop, vegetables",
      "[kg/m2] edible portion of forage, milk",
      "[kg/m2] edible portion of forage, meat",
      "[kg/m2] areal density of root zone, vegetables",
      "[kg/m2] areal density of root zone, milk",
      "[kg/m2] areal density of root zone, meat",
      "[kg/day] feed or forage, dairy cows",
      "[kg/day] feed or forage, beef cattle",
      "[kg/day] water, dairy cows",
      "[kg/day] water, beef cattle",
      "[kg/m3] hydrogen in air",
      "[kg/m3] carbon in air",
      "[fraction] hydrogen in vegetables",
      "[fraction] hydrogen in meat",
      "[fraction] hydrogen in milk",
      "[fraction] hydrogen in feed or forage",
      "[fraction] carbon in vegetables",
      "[fraction] carbon in meat",
      "[fraction] carbon in milk",
      "[kg/year] vegetable consumption",
      "[kg/year] milk consumption",
      "[kg/year] meat consumption",
      "[m3/year] breathing rate",
      "[days] delay, harvest to consumption",
      "[days] delay, milking to consumption",
      "[days] delay, slaughter to consumption",
      "[m/year] rainfall rate"};
  // The index is not checked, so k must be from 0 to kParameterCount - 1.
  return kUnits[static_cast<size_t>(k)];
}

// The switch has no default case, which lets a compiler that checks for it warn when a new table
// has no text here.
std::string_view TableDescription(Table table) {
  switch (table) {
    case Table::kNucs: return "nuclide name list, one name per record; the list ends at END";
    case Table::kIndx: return "the 16 index numbers of each name; record n belongs to name n of NUCS";
    case Table::kTable2: return "Level 2 whole-body factors [mrem/yr per Ci/m3 at the receptor]";
    case Table::kTable3: return "Level 3 whole-body factors [mrem/yr per Ci/m3 at the receptor]";
    case Table::kTable7:
      return "Level 3 ingestion factors, vegetables and milk/meat [mrem/yr per Ci/m3 at the farm]";
    case Table::kTable21:
      return "inhalation forms: header (name, form count), then each form's dose factor "
             "[mrem/Ci inhaled], class and flag (* = default)";
    case Table::kTable22: return "ingestion dose factors [mrem/Ci ingested]";
    case Table::kTableC5: return "immersion dose factors [mrem/yr per Ci/m3 of air]";
    case Table::kTableC6: return "ground surface dose factors [mrem/yr per Ci/m2 of ground]";
    case Table::kTableB2:
      return "element transfer factors: vegetables, dry forage, milk, meat";
    case Table::kHalfLife: return "half-lives [years]";
    case Table::kTree:
      return "decay chains: header (member count), then the members in chain order; "
             "member 1 is the nuclide itself";
    case Table::kXmptCon: return "Level 1 maximum allowable concentrations [Ci/m3]";
    case Table::kXmptPos: return "Level 1 annual possession limits, gas, liquid, solid [Ci/yr]";
    case Table::kTableL4:
      return "Level 4 parameters: current and delivered value of each, the tables-modified "
             "flag and the note";
  }
  // Reached only with a value that none of the cases names.
  return "";
}

}  // namespace talven
