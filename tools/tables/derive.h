// The Level 2 and 3 screening factors, derived from the Level 4 model: the
// project's own factors, computed with the physics/ functions from the
// set's own dose factors, half-lives, chains, transfer factors and Level 4
// parameters, for an air concentration of 1 Ci/m3 at the receptor and at
// the farms, no washout, the parameters of TABLEL4.DAT record 1 and the
// nuclide's first (default) inhalation form. The derivation has three
// steps, each a function below:
//
// 1. The factors at a receptor travel time tr and a farm travel time tf
//    (DeriveFactorsAt):
//      TABLE3 whole-body factor = immersion + inhalation + ground doses
//                                 (ReceptorPathwayDoses at tr)
//      TABLE7 vegetable factor  = ingestion dose from vegetables
//             milk/meat factor  = ingestion dose from milk and meat
//                                 (IngestionDoseByFood, all farms at tf)
//      TABLE2 whole-body factor = TABLE3 + vegetable + milk/meat
//    all in mrem/yr per Ci/m3.
// 2. The bounding factors (DeriveBoundingFactors): each of TABLE3, the
//    vegetable factor and the milk/meat factor is the largest value of its
//    step-1 factor over the travel times a Level 2 or 3 problem inside the
//    dialogues' normal input ranges can have at Level 4 (distance / wind
//    speed): the receptor's from 0 to 500 m / 1.3 m/s, the farms' from 0 to
//    5000 m / 1.3 m/s (a farm at home has the receptor's, inside that
//    range). So activity formed in the plume on the way (Xe-125 -> I-125,
//    Te-131 -> I-131) is counted. The maximum is taken over the travel
//    times 0 and kGridPointsPerDecade per decade from a tenth of the
//    chain's shortest half-life to the largest travel time (a daughter of
//    a microsecond peaks within microseconds), then refined by a
//    golden-section search between the neighbours of the best of them; it
//    is found to 1E-4 of its value (a test compares with a grid ten times
//    as fine).
// 3. The regulation floor (ApplyRegulationFloor): for a name of XMPTCON
//    (the regulation's concentrations that give 10 mrem/yr), all four
//    factors are multiplied by k = max(1, (10 / C) / TABLE2), so that
//    Level 2 at that concentration gives at least 10 mrem/yr.
//
// Each factor is rounded once to the 4-byte real the table holds; TABLE2 is
// the sum of the three rounded factors, rounded once, so that a Level 3 run
// with both farms at the receptor's home gives the Level 2 dose. The
// shipped factors are those of step 3 (DeriveScreeningFactors).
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
#include "physics/food_chain.h"
#include "physics/level4_parameters.h"
#include "physics/level4_pathways.h"
#include "tools/tables/table_check.h"
#include "tools/tables/table_set.h"

namespace talven {

struct ScreeningFactors {
  float level3 = 0;     // TABLE3 whole-body factor [mrem/yr per Ci/m3 at the receptor]
  float vegetable = 0;  // TABLE7 vegetable factor [mrem/yr per Ci/m3 at the farm]
  float milkMeat = 0;   // TABLE7 milk/meat factor [mrem/yr per Ci/m3 at the farm]
  float level2 = 0;     // TABLE2: level3 + vegetable + milkMeat [mrem/yr per Ci/m3]
};

// The normal input ranges the bounding factors cover.
inline constexpr double kMaxReceptorDistance = 500.0;  // [m]
inline constexpr double kMaxFarmDistance = 5000.0;     // [m]
inline constexpr float kMinWindSpeed = 1.3f;           // [m/s], as the dialogue holds it
inline constexpr int kGridPointsPerDecade = 10;        // travel times of the grid per decade
inline constexpr int kGoldenSectionSteps = 30;         // refinements around the best grid time
inline constexpr double kFloorDose = 10.0;             // [mrem/yr] at the regulation's concentration

// A nuclide's chain as the model reads it from a table set: the Level 4
// parameters of TABLEL4.DAT record 1 and every member's data, member 1 with
// its first inhalation form.
struct NuclideModel {
  std::string who;  // "INDX.DAT record 17 (CS-137)", for messages
  Level4Parameters p;
  std::vector<PathwayMember> pathway;
  std::vector<FoodMember> food;
};

// The data of one chain member, read through its own index numbers as the
// Level 4 model reads them (half-life, immersion, first inhalation form,
// ground, ingestion and transfer factors); false with *err saying which
// record is missing.
bool ReadModelMember(const TableSet& set, const NameList& list, const std::string& name,
                     PathwayMember* pathway, FoodMember* food, std::string* err);

// Reads the model of one listed nuclide; false with *err (naming the
// nuclide, the member and the record) when a record the model would read
// is missing or the chain cannot be solved.
bool ReadNuclideModel(const TableSet& set, const ListedNuclide& nuclide, NuclideModel* model,
                      std::string* err);

// The largest travel times [days] of the bounding factors: distance / the
// lowest wind speed / 86400 s, the speed as the 4-byte real 1.3.
double MaxReceptorTravelDays();
double MaxFarmTravelDays();

// Step 1: the factors of one listed nuclide at the receptor travel time
// and the farm travel time [days] (each passed to the model as the 4-byte
// real Level 4 passes), before any maximum or floor. Returns false with
// *err (naming the nuclide, the member and the record) when a record the
// model would read is missing, the chain cannot be solved, or a factor is
// not a finite 4-byte real.
bool DeriveFactorsAt(const TableSet& set, const ListedNuclide& nuclide, double receptorTravelDays,
                     double farmTravelDays, ScreeningFactors* factors, std::string* err);

// Step 2: the factors bounding step 1 over the travel-time ranges, and the
// travel times [days] at which each maximum was found.
struct BoundingFactors {
  ScreeningFactors factors;
  double receptorDays = 0;   // of level3
  double vegetableDays = 0;  // of vegetable
  double milkMeatDays = 0;   // of milkMeat
};
bool DeriveBoundingFactors(const TableSet& set, const ListedNuclide& nuclide, BoundingFactors* bounding,
                           std::string* err);

// Step 3: the factors multiplied by the floor of a name whose regulation
// concentration is concentrationLimit [Ci/m3]: k = max(1, (10 / C) /
// level2), raised by as little as the rounding of the scaled factors needs
// for C x level2 (the 4-byte reals the tables hold, multiplied exactly) to
// reach 10. *floor gets k. A limit of 0 (the name is not in XMPTCON)
// leaves the factors as they are (k = 1). Factors that are all 0 (a
// nuclide whose coefficients are 0, such as Ar-37) cannot be multiplied:
// level3 = level2 = 10 / C (rounded up), the food factors stay 0, and
// *floor gets infinity.
ScreeningFactors ApplyRegulationFloor(const ScreeningFactors& factors, float concentrationLimit,
                                      double* floor);

// The three steps for one listed nuclide: the shipped factors, with what
// went into them.
struct DerivedFactors {
  ScreeningFactors shipped;      // after the floor
  BoundingFactors bounding;      // before it
  float concentrationLimit = 0;  // [Ci/m3] XMPTCON through index number 14; 0 when none
  double floor = 1;              // k
};
bool DeriveScreeningFactors(const TableSet& set, const ListedNuclide& nuclide, DerivedFactors* derived,
                            std::string* err);

// One derived record of TABLE2, TABLE3 or TABLE7.
struct DerivedRecord {
  std::string name;              // 8 characters: the nuclide whose index points here
  std::array<float, 2> value{};  // TABLE7: vegetable, milk/meat; else value[0]
};

// The floor of one name of XMPTCON, for the import notes.
struct FloorEntry {
  std::string name;          // trimmed
  float limit = 0;           // C [Ci/m3]
  double unflooredDose = 0;  // C x TABLE2 before the floor [mrem/yr]
  double floor = 1;          // k
};

// The derived records of the three tables, by record number, and the
// floors of the names with a regulation concentration, in name-list order.
struct DerivedRecords {
  std::map<int64_t, DerivedRecord> table2, table3, table7;
  std::vector<FloorEntry> floors;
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

// The floor section of IMPORT-NOTES.md (it begins with
// kFloorSectionHeading): k per name and their distribution.
std::string FloorNotes(const std::vector<FloorEntry>& floors);

// `talven-tables derive SRC`: compiles the fifteen sources of srcDir in
// memory, derives the factors and rewrites TABLE2.tbl, TABLE3.tbl and
// TABLE7.tbl of srcDir and, when srcDir holds an IMPORT-NOTES.md, its floor
// section (all files or none). *summary says how many records were derived
// and how many values changed.
bool DeriveSources(const std::string& srcDir, std::string* summary, std::vector<std::string>* errors);

// The check of a derived set (`talven-tables check --derived`): every
// TABLE2, TABLE3 and TABLE7 record an index points to holds the value a
// fresh derivation gives, to a relative difference of 1E-6 (see derive.cpp),
// every nuclide can be derived, and every name with a regulation
// concentration C gets at least 10 mrem/yr from C x its stored TABLE2
// factor. Appends one message per difference.
// Run only on sets whose factors were derived (the shipped set); the
// hand-made test set's factors are invented.
void CheckDerivedFactors(const TableSet& set, std::vector<std::string>* problems);

}  // namespace talven
