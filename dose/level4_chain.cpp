/*
 * Reads, checks and prepares the reference data of a Level 4 computation, and keeps it for reuse.
 * A chain is read member by member from the eight tables, each value being checked before it is
 * stored, and is then turned into listings and into the two prepared chains for the receptor
 * pathways and the food chain. Level4Decoded holds the results by record number, so later stacks
 * with the same chain or form skip the reading. Parameters are needed before a chain can be
 * prepared, because they go into both prepared chains.
 */
#include "dose/level4_chain.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "data/nuclide_lookup.h"
#include "physics/decay_chain.h"
#include "physics/food_chain.h"
#include "run/text_format.h"

namespace talven {

// The model's arrays and the table layouts agree on these sizes.
static_assert(kMaxChainLength == kMaxChainMembers);
static_assert(kLevel4ParameterCount == kParameterCount);

Level4Tables::Level4Tables(Run& run)
    : index(run, Table::kIndx),
      immersion(run, Table::kTableC5),
      forms(run, Table::kTable21),
      ground(run, Table::kTableC6),
      transfer(run, Table::kTableB2),
      ingestion(run, Table::kTable22),
      halfLife(run, Table::kHalfLife),
      tree(run, Table::kTree) {}

std::vector<Level4Member> ReadLevel4Chain(Run& run, Level4Tables& tables, const NuclideRecord& nuclide) {
  const std::string nuclideName(TrimRight(nuclide.name));
  // The kIdx constants count from 0, as positions in the index array, while IndexedRecord takes
  // index numbers counted from 1. Index number 13 is therefore kIdxChain + 1, and the same shift
  // is applied in the calls below.
  const int chainHeader = IndexedRecord(tables.tree, nuclide.index, kIdxChain + 1, nuclide.name, 1);
  std::vector<Level4Member> chain;
  for (const std::string& name : ReadChain(tables.tree, chainHeader)) {
    Level4Member member;
    member.name = name;
    // Position 0 means the name was not found. It must be caught here, before the position is used
    // as a record number of the index table.
    const int position = NamePosition(run, name);
    if (position == 0) {
      StopForDamagedTable(run, tables.tree.FileName(),
                          "The chain of " + nuclideName + " holds " + std::string(TrimRight(name)) +
                              ", which is not on the name list.");
    }
    member.index = ReadIndexRecord(tables.index, position).index;
    const IndexNumbers& index = member.index;
    // Shared path for the one-value tables: find the record through the member's own index
    // numbers, read it, and put the checked value back into the record. It captures the member's
    // index by reference, so it has to be defined after that index is filled.
    auto value = [&](TableFile& table, int number, ValueRule rule, const char* what, auto read) {
      const int record = IndexedRecord(table, index, number, name);
      auto rec = read(table, record);
      rec.value = CheckedValue(table, record, rec.value, rule, what, name);
      return rec;
    };
    member.halfLifeYears =
        value(tables.halfLife, kIdxHalfLife + 1, ValueRule::kPositive, "half-life", ReadFactorRecord).value;
    member.immersion =
        value(tables.immersion, kIdxTableC5 + 1, ValueRule::kNotNegative, "immersion factor", ReadFactorRecord);
    // Each member gets the first form of its header, whatever form was chosen for the nuclide; the
    // chosen form's factor comes from ChosenFormFactor instead.
    const int formHeader = FormHeaderOf(tables.forms, index, name);
    member.formHeader = ReadFormHeader(tables.forms, formHeader);
    member.firstForm = ReadFormRecord(tables.forms, formHeader + 1);
    member.firstForm.factor = CheckedValue(tables.forms, formHeader + 1, member.firstForm.factor,
                                           ValueRule::kNotNegative, "inhalation factor", name);
    member.ground = value(tables.ground, kIdxTableC6 + 1, ValueRule::kNotNegative, "ground factor", ReadFactorRecord);
    member.ingestion =
        value(tables.ingestion, kIdxTable22 + 1, ValueRule::kNotNegative, "ingestion factor", ReadFactorRecord);
    const int transfer = IndexedRecord(tables.transfer, index, kIdxTableB2 + 1, name);
    member.transfer = ReadTransferRecord(tables.transfer, transfer);
    // The pointers lead into the member's own record, so each checked factor replaces the one just
    // read.
    for (float* factor : {&member.transfer.vegetable, &member.transfer.dryForage, &member.transfer.milk,
                          &member.transfer.meat}) {
      *factor = CheckedValue(tables.transfer, transfer, *factor, ValueRule::kNotNegative, "transfer factor", name);
    }
    chain.push_back(member);
  }
  return chain;
}

// Widening before the multiplication keeps a very large value finite. A value of 0.5 years gives
// 182.5 days.
double HalfLifeInDays(float years) { return static_cast<double>(years) * 365.0; }

const Level4Parameters& Level4Decoded::Parameters(Run& run) {
  if (parameters_) {
    const TableFile file(run, Table::kTableL4);  // looked for at every pass
  } else {
    parameters_ = ReadLevel4Parameters(run);
  }
  return *parameters_;
}

const DecodedChain& Level4Decoded::Chain(Run& run, Level4Tables& tables, const NuclideRecord& nuclide,
                                         const Level4Parameters& p) {
  // A first request creates an empty slot, and the slot is filled only after the whole chain has
  // been read and prepared, so a half-read chain is never taken for a known one. The chain lives
  // behind a pointer: its address stays the same when the map grows, and IngestionMemo relies on
  // that. The parameters matter only at the first request for a chain.
  std::unique_ptr<DecodedChain>& known = chains_[nuclide.index[kIdxChain]];
  if (known) return *known;
  auto chain = std::make_unique<DecodedChain>();
  chain->members = ReadLevel4Chain(run, tables, nuclide);
  std::vector<PathwayMember> pathway;
  std::vector<FoodMember> food;
  for (const Level4Member& m : chain->members) {
    chain->immersionListing.push_back({m.immersion.name, m.immersion.value});
    chain->inhalationListing.push_back({m.formHeader.name, m.firstForm.factor});
    chain->groundListing.push_back({m.ground.name, m.ground.value});
    chain->ingestionListing.push_back({m.ingestion.name, m.ingestion.value});
    const double halfLife = HalfLifeInDays(m.halfLifeYears);
    pathway.push_back({m.name, halfLife, m.immersion.value, m.firstForm.factor, m.ground.value});
    food.push_back({m.name, halfLife, m.transfer.vegetable, m.transfer.dryForage, m.transfer.milk,
                    m.transfer.meat, m.ingestion.value});
  }
  chain->receptor = PrepareReceptorChain(pathway, p);
  chain->food = PrepareFoodChain(food, p);
  // Both prepared chains must pass, since one flag answers for the receptor pathways and the food
  // chain alike.
  chain->solvable = Level4ChainIsSolvable(chain->receptor) && FoodChainIsSolvable(chain->food);
  known = std::move(chain);
  return *known;
}

// Here the index entry is itself the record number of the chosen form, so it is read directly and
// also serves as the key.
float Level4Decoded::ChosenFormFactor(Level4Tables& tables, const NuclideRecord& nuclide) {
  const int32_t record = nuclide.index[kIdxForm];
  const auto known = forms_.find(record);
  if (known != forms_.end()) return known->second;
  const FormRecord form = ReadFormRecord(tables.forms, record);
  const float factor = CheckedValue(tables.forms, record, form.factor, ValueRule::kNotNegative,
                                    "inhalation factor", nuclide.name);
  forms_.emplace(record, factor);
  return factor;
}

// Grows the list on demand: asking for record 7 of an empty list makes slots 0 to 7, the new ones
// without a dose. A negative record falls to slot 0. Growth can move the memos, so a reference
// must not be kept across a later call.
IngestionMemo& Level4Decoded::Ingestion(int record) {
  const size_t at = static_cast<size_t>(std::max(record, 0));
  if (at >= ingestion_.size()) ingestion_.resize(at + 1);
  return ingestion_[at];
}

Level4Parameters ReadLevel4Parameters(Run& run) {
  TableFile file(run, Table::kTableL4);
  ParameterRecord record = ReadParameterRecord(file, 1);
  for (int k = 0; k < kParameterCount; ++k) {
    const std::string_view name = ParameterNames()[static_cast<size_t>(k)];
    float& value = record.value[static_cast<size_t>(k)];
    // The checked value goes back into the record through the reference, so the conversion below
    // works on checked numbers only.
    value =
        CheckedValue(file, 1, value, IsLevel4Divisor(name) ? ValueRule::kPositive : ValueRule::kNotNegative,
                     "value", name);
    // Values below 0 have already been stopped by the check above, which leaves only the upper
    // bound; exactly 1 is allowed.
    if (IsLevel4Fraction(name) && value > 1.0f) {
      StopForDamagedTable(run, file.FileName(),
                          Printf("The value of %s (record 1) is %.2E: a fraction lies between 0 and 1.",
                                 std::string(name).c_str(), static_cast<double>(value)));
    }
  }
  const Level4Parameters parameters = Level4ParametersFromRecord(record.value);
  // The model's own constants from the parameters must be numbers too.
  const struct {
    const char* name;
    float value;    // as the file holds it
    float derived;  // as the model uses it
    const char* what;
  } derived[] = {
      {"DEPTIM", record.value[1], parameters.deptim, "DEPTIM x 365 days"},
      {"TWEATH", parameters.tweath, WeatheringConstant(parameters), "the weathering constant 0.693 / TWEATH"},
  };
  // A finite table value can still leave the 4-byte range, which ends near 3.4E38. A DEPTIM of
  // 1E36 becomes 3.65E38 days and a TWEATH of 1E-39 gives a constant of 6.93E38; both turn
  // infinite and end the run here. The message shows the value as the file holds it, so that it
  // can be found there.
  for (const auto& d : derived) {
    if (std::isfinite(d.derived)) continue;
    StopForDamagedTable(run, file.FileName(),
                        Printf("The value of %s (record 1) is %.2E: %s is beyond the range of numbers.",
                               d.name, static_cast<double>(d.value), d.what));
  }
  return parameters;
}

// Trailing blanks are dropped before comparing, so "YVEG  " matches "YVEG". A name missing from
// this list is allowed to be 0, so a parameter that becomes a divisor in the model has to be added
// here.
bool IsLevel4Divisor(std::string_view name) {
  for (std::string_view divisor : {"TWEATH", "YVEG", "YMLK", "YMEA", "PVEG", "PMLK", "PMEA", "CH20", "CCARB",
                                   "QWMLK", "QWMEA"}) {
    if (TrimRight(name) == divisor) return true;
  }
  return false;
}

// Names are matched as in IsLevel4Divisor. A name missing here gets no upper limit.
bool IsLevel4Fraction(std::string_view name) {
  for (std::string_view fraction :
       {"FRVEG", "FRMLK", "FRMEA", "FHVEG", "FHMEAT", "FHMILK", "FHFEED", "FCVEG", "FCMEAT", "FCMILK"}) {
    if (TrimRight(name) == fraction) return true;
  }
  return false;
}

}  // namespace talven
