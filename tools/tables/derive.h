// The Level 2 and 3 screening factors, derived from the Level 4 model: the
// project's own factors, computed with the dose/ functions from the set's
// own dose factors, half-lives, chains, transfer factors and Level 4
// parameters, for an air concentration of 1 Ci/m3 at the receptor and at
// both farms, no travel time, no washout, the parameters of TABLEL4.DAT
// record 1 and the nuclide's first (default) inhalation form:
//
//   TABLE3 whole-body factor = immersion + inhalation + ground doses
//                              (ReceptorPathwayDoses, kUnitConcentrationReceptor)
//   TABLE7 vegetable factor  = ingestion dose from vegetables
//          milk/meat factor  = ingestion dose from milk and meat
//                              (IngestionDoseByFood, kUnitConcentrationFarms)
//   TABLE2 whole-body factor = TABLE3 + vegetable + milk/meat
//
// all in mrem/yr per Ci/m3. Each factor is rounded once to the 4-byte real
// the table holds; TABLE2 is the sum of the three rounded factors, rounded
// once, so that a Level 3 run with both farms at the receptor's home gives
// the Level 2 dose.
//
// Member data are read as the Level 4 model reads them: every chain member
// (from TREE.DAT at the nuclide's index number 13) is found on the name list
// and its index numbers give its half-life (16), immersion (11), first
// inhalation form (9, header + 1), ground (12), ingestion (10) and transfer
// factor (8) records.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_layouts.h"
#include "tools/tables/table_check.h"
#include "tools/tables/table_set.h"

namespace talven {

struct ScreeningFactors {
  float level3 = 0;     // TABLE3 whole-body factor [mrem/yr per Ci/m3 at the receptor]
  float vegetable = 0;  // TABLE7 vegetable factor [mrem/yr per Ci/m3 at the farm]
  float milkMeat = 0;   // TABLE7 milk/meat factor [mrem/yr per Ci/m3 at the farm]
  float level2 = 0;     // TABLE2: level3 + vegetable + milkMeat [mrem/yr per Ci/m3]
};

// The factors of one listed nuclide. Returns false with *err (naming the
// nuclide, the member and the record) when a record the model would read
// is missing, the chain cannot be solved, or a factor is not a finite
// 4-byte real.
bool DeriveScreeningFactors(const TableSet& set, const ListedNuclide& nuclide, ScreeningFactors* factors,
                            std::string* err);

// One derived record of TABLE2, TABLE3 or TABLE7.
struct DerivedRecord {
  std::string name;              // 8 characters: the nuclide whose index points here
  std::array<float, 2> value{};  // TABLE7: vegetable, milk/meat; else value[0]
};

// The derived records of the three tables, by record number.
struct DerivedRecords {
  std::map<int64_t, DerivedRecord> table2, table3, table7;
};

// Derives every record of TABLE2, TABLE3 and TABLE7 that a listed
// nuclide's index number 3, 4 or 7 points to (index numbers 0 are no
// entry). Appends one message per nuclide that cannot be derived, and per
// record that two nuclides would fill differently. Returns true when there
// was none.
bool DeriveScreeningRecords(const TableSet& set, DerivedRecords* records, std::vector<std::string>* errors);

// The source text of TABLE2, TABLE3 or TABLE7 with the values of the
// derived records replaced (the shortest decimal that reads back to the
// same 4-byte real), and every other byte of the text as it was: comments,
// names, record numbers, records that no index points to; a value column
// keeps its place where the new number fits. Fails with messages naming
// file and line when a derived record is missing from the text, is written
// raw, or holds another name.
bool RewriteFactorSource(Table table, std::string_view text, const DerivedRecords& records,
                         std::string* rewritten, std::vector<std::string>* errors);

// `talven-tables derive SRC`: compiles the fifteen sources of srcDir in
// memory, derives the factors and rewrites TABLE2.tbl, TABLE3.tbl and
// TABLE7.tbl of srcDir (all three or none). *summary says how many records
// were derived and how many values changed.
bool DeriveSources(const std::string& srcDir, std::string* summary, std::vector<std::string>* errors);

// The check of a derived set (`talven-tables check --derived`): every
// TABLE2, TABLE3 and TABLE7 record an index points to holds the value a
// fresh derivation gives, to a relative difference of 1E-6 (see derive.cpp),
// and every nuclide can be derived. Appends one message per difference.
// Run only on sets whose factors were derived (the shipped set); the
// hand-made test set's factors are invented.
void CheckDerivedFactors(const TableSet& set, std::vector<std::string>* problems);

}  // namespace talven
