// The decay chain of a nuclide as the Level 4 computation reads it: the
// eight tables it needs, opened together for one stack, and the data of
// every chain member found through its own index numbers.
//
// Members come from TREE.DAT (the chain header at the nuclide's index
// number 13, member 1 the nuclide itself); each member is found on the
// name list and its INDX.DAT record gives its half-life (index number 16),
// immersion factor (11), first inhalation form (9: the form header, the
// first form the record after it), ground factor (12), ingestion factor
// (10) and its element's transfer factors (8). A member that is not on the
// name list, an index number that points outside its table, a form header
// that holds no form, and a value its meaning does not allow (a half-life
// that is not above 0, a negative or infinite factor) are damaged tables
// and end the run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/reference_tables.h"
#include "dose/chain_listing.h"
#include "physics/food_chain.h"
#include "physics/level4_parameters.h"
#include "physics/level4_pathways.h"
#include "run/run_state.h"
#include "run/scratch_records.h"

namespace talven {

// The tables of one stack's Level 4 computation, opened in this order (a
// missing one ends the run with its name) and closed together.
struct Level4Tables {
  explicit Level4Tables(Run& run);

  TableFile index;      // INDX.DAT
  TableFile immersion;  // TABLEC5.DAT
  TableFile forms;      // TABLE21.DAT
  TableFile ground;     // TABLEC6.DAT
  TableFile transfer;   // TABLEB2.DAT
  TableFile ingestion;  // TABLE22.DAT
  TableFile halfLife;   // HALFLIFE.DAT
  TableFile tree;       // TREE.DAT
};

// One chain member with the records the four pathways read.
struct Level4Member {
  std::string name;             // 8 characters, as TREE.DAT gives it
  IndexNumbers index{};         // its INDX.DAT record
  float halfLifeYears = 0;      // HALFLIFE.DAT [years]
  FactorRecord immersion;       // TABLEC5.DAT [mrem/yr per Ci/m3]
  FormHeaderRecord formHeader;  // TABLE21.DAT form header (its name is listed)
  FormRecord firstForm;         // TABLE21.DAT first form [mrem/Ci]
  FactorRecord ground;          // TABLEC6.DAT [mrem/yr per Ci/m2]
  FactorRecord ingestion;       // TABLE22.DAT [mrem/Ci]
  TransferRecord transfer;      // TABLEB2.DAT, the member's element
};

// The members of the nuclide's chain, member 1 first.
std::vector<Level4Member> ReadLevel4Chain(Run& run, Level4Tables& tables, const NuclideRecord& nuclide);

// A nuclide's chain as a Level 4 computation decodes it, once for all its
// stacks and passes: the members as read, the chain listings of the table
// report, and the chain made ready for the receptor pathways and the food
// chain under the computation's parameters.
struct DecodedChain {
  std::vector<Level4Member> members;
  std::vector<ListedFactor> immersionListing;   // TABLEC5.DAT records
  std::vector<ListedFactor> inhalationListing;  // TABLE21.DAT form headers, first forms' factors
  std::vector<ListedFactor> groundListing;      // TABLEC6.DAT records
  std::vector<ListedFactor> ingestionListing;   // TABLE22.DAT records
  ReceptorChain receptor;
  FoodChain food;
  bool solvable = false;  // both can be evaluated (SolveChain divides by no 0)
};

// The ingestion dose of one stack's nuclide with the inputs it was
// computed from, to be taken again when they are the same to the bit.
struct IngestionMemo {
  const DecodedChain* chain = nullptr;  // nullptr: none computed yet
  float releaseRate = 0;                // [Ci/s]
  FarmInputs farms;
  double dose = 0;  // [mrem/yr]
};

// What one Level 4 computation decodes once and takes again in all its
// stack passes: the parameters of TABLEL4.DAT, every nuclide's chain with
// its members' index numbers and records, the chosen inhalation forms, and
// the ingestion dose of every stack's nuclide with its inputs. The tables
// it decodes from are those of the computation's TableSession,
// which no run writes, so a value decoded again would be the same.
class Level4Decoded {
 public:
  // The Level 4 parameters (ReadLevel4Parameters at the first call); every
  // call opens TABLEL4.DAT, so that a missing one ends the run at every
  // pass as before.
  const Level4Parameters& Parameters(Run& run);

  // The chain of the nuclide (index number 13), read and checked at the
  // first nuclide that has it (a damaged table ends the run there, naming
  // that nuclide) and made ready under the parameters of Parameters.
  const DecodedChain& Chain(Run& run, Level4Tables& tables, const NuclideRecord& nuclide,
                            const Level4Parameters& parameters);

  // The inhalation factor of the nuclide's chosen form (the TABLE21.DAT
  // record of its index number 9), read and checked at the first nuclide
  // that has it.
  float ChosenFormFactor(Level4Tables& tables, const NuclideRecord& nuclide);

  // The ingestion dose last computed for nuclide record `record` of
  // _NUCLIDES.TMP (a stack's nuclide), with its inputs.
  IngestionMemo& Ingestion(int record);

 private:
  std::optional<Level4Parameters> parameters_;
  std::unordered_map<int32_t, std::unique_ptr<DecodedChain>> chains_;  // by TREE.DAT chain header
  std::unordered_map<int32_t, float> forms_;                           // by TABLE21.DAT record
  std::vector<IngestionMemo> ingestion_;                               // by _NUCLIDES.TMP record
};

// The half-life in days of a HALFLIFE.DAT value in years (a year of 365
// days), in 8-byte reals as the chain arithmetic wants it.
double HalfLifeInDays(float years);

// The Level 4 parameters of TABLEL4.DAT record 1, converted for the model
// (RMCONR per day, DEPTIM in days). A missing file ends the run, and so does
// a parameter outside its range, naming it: every parameter must be a finite
// number of at least 0, above 0 where the model divides by it
// (IsLevel4Divisor), at most 1 for a fraction (IsLevel4Fraction), and small
// enough (DEPTIM) or large enough (TWEATH) that the model's constants formed
// from it (DEPTIM x 365 days, 0.693 / TWEATH) are numbers.
Level4Parameters ReadLevel4Parameters(Run& run);

// Whether the model divides by the parameter of this name ("TWEATH",
// "YVEG  ", ...): the weathering half-life, the edible portions and areal
// densities, the hydrogen and carbon in air, the animals' water.
bool IsLevel4Divisor(std::string_view name);

// Whether the parameter of this name is a fraction (0 to 1): the
// interception fractions and the fractions of hydrogen and carbon.
bool IsLevel4Fraction(std::string_view name);

}  // namespace talven
