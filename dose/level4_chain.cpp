#include "dose/level4_chain.h"

#include "console/console.h"
#include "data/nuclide_lookup.h"
#include "physics/decay_chain.h"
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
  std::vector<Level4Member> chain;
  for (const std::string& name : ReadChain(tables.tree, nuclide.index[kIdxChain])) {
    Level4Member member;
    member.name = name;
    const int position = NamePosition(run, name);
    if (position == 0) {
      StopForDamagedTable(run, tables.tree.FileName(),
                          "The chain of " + nuclideName + " holds " + std::string(TrimRight(name)) +
                              ", which is not on the name list.");
    }
    member.index = ReadIndexRecord(tables.index, position).index;
    const IndexNumbers& index = member.index;
    member.halfLifeYears = ReadFactorRecord(tables.halfLife, index[kIdxHalfLife]).value;
    member.immersion = ReadFactorRecord(tables.immersion, index[kIdxTableC5]);
    member.formHeader = ReadFormHeader(tables.forms, index[kIdxFormHeader]);
    if (member.formHeader.formCount < 1) {
      StopForDamagedTable(
          run, tables.forms.FileName(),
          Printf("Nuclide %s has no inhalation form (record %d holds %d forms).",
                 std::string(TrimRight(name)).c_str(), index[kIdxFormHeader], member.formHeader.formCount));
    }
    member.firstForm = ReadFormRecord(tables.forms, index[kIdxFormHeader] + 1);
    member.ground = ReadFactorRecord(tables.ground, index[kIdxTableC6]);
    member.ingestion = ReadFactorRecord(tables.ingestion, index[kIdxTable22]);
    member.transfer = ReadTransferRecord(tables.transfer, index[kIdxTableB2]);
    chain.push_back(member);
  }
  return chain;
}

double HalfLifeInDays(float years) { return static_cast<double>(years) * 365.0; }

Level4Parameters ReadLevel4Parameters(Run& run) {
  TableFile file(run, Table::kTableL4);
  return Level4ParametersFromRecord(ReadParameterRecord(file, 1).value);
}

}  // namespace talven
