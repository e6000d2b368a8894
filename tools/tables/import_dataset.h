// The import of the shipped reference table set: from the public figures
// of a refdata folder (import_refdata.h) to the fifteen table sources of
// tables/ (tools/tables/FORMAT.md), with every selection rule in one place:
// which nuclides are listed, their index numbers, their decay chains, the
// inhalation forms, the factor of each pathway, the element transfer
// factors, the Level 1 limits and the Level 4 parameters. The reasons for
// each rule are in tables/PROVENANCE.md; the lists an import produces
// (fallbacks, missing coefficients, cut and shortened chains) go into
// tables/IMPORT-NOTES.md, written with the sources (import_writer.h).
//
// The Level 2 and 3 factors (TABLE2, TABLE3, TABLE7) are written as 0 here:
// `talven-tables derive` computes them from the other tables afterwards.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_layouts.h"
#include "tools/tables/branching.h"
#include "tools/tables/import_refdata.h"

namespace talven {

// The decay chains. A chain is linear and counts the branch it follows as
// all of its parent's decays, so at every branching the chain is chosen
// such that its Level 4 dose bounds that of the full branched decay
// (branching.h), name by name from the end of the decay on: a nuclide's
// chain is the nuclide followed by the chain of one of its radioactive
// daughters, by that daughter alone, by that daughter and the chain of one
// of its own daughters, or by nothing. Each candidate, with the short-lived
// members of the branches it leaves folded into the nuclide (below), is
// measured against the nuclide's full decay under the derivation's
// conditions at the geometries of BranchingGeometries(). Only when none
// keeps the bound are candidates also tried that pass a member living at
// least kPassRatio times shorter than the nuclide (folded in, the chain
// going on with its daughter), as a remedy for a chain that the numerical
// soundness cut would shorten.
//
// The candidate taken (Choose in import_dataset.cpp): of those whose total
// dose stays at or above kBranchingBound of the full decay's at every
// geometry, the ones whose every pathway does too, unless that costs more
// than kPathwayPrice of deviation (the dose missed or added, summed over
// the pathways, as a part of the total, the largest over the geometries)
// over the closest; among them the closest; of those within kFoldPrice of
// it, the one with fewer folds, then (deviations within kEquallyClose
// being equal) the closer, the larger branch, the longer chain. A
// candidate below the bound is taken only when none keeps it (its ratio is
// then listed in IMPORT-NOTES.md). A chain ends at 19 members, before a
// member whose half-life equals a member's, and before the first member at
// which SolveChain is no longer accurate (chain_numerics.h).
//
// Folding a member into its feeder: the member's dose factors (as the
// tables hold them, with any folds of its own) are added to the feeder's,
// weighted by the branch fractions on the way times the member's activity
// in equilibrium with the feeder, lambda_m / (lambda_m - lambda_feeder) for
// each member on the way. Only the leading members of a branch's chain
// that live shorter than the feeder are folded (they are then in
// equilibrium with it; the weight is the most their activity reaches
// behind a feeder that decays as fast as it can), that deposit no faster
// than the feeder (they deposit with its velocity), and neither may be
// tritium or carbon, whose food models do not follow the chain.

// Keeping every pathway at or above the bound may cost at most this much
// more deviation (a part of the total dose) than the closest candidate that
// keeps the total; a chain with fewer folds is taken over a closer one with
// more if it is at most kFoldPrice further off; deviations closer than
// kEquallyClose are taken as equal (they differ in digits that the decay
// data do not have).
inline constexpr double kPathwayPrice = 0.1;
inline constexpr double kFoldPrice = 0.01;
inline constexpr double kEquallyClose = 1e-6;

// A member that lives at least this many times shorter than the nuclide may
// be passed: folded into it, the chain going on with its daughter.
inline constexpr double kPassRatio = 100.0;

// Short-lived isomers folded into their parent (ENDF decay data only). The
// dose coefficients (ICRP 119, FGR 15) were computed with decay data in
// which some parents decay straight to the ground state and the radiation
// of the short-lived isomer between is counted in the parent's own
// emissions (Cd-109 -> Ag-109: the 88 keV gamma of the 39.6 s Ag-109m is
// in Cd-109's coefficients), while ENDF feeds the isomer. A chain that
// added the isomer's own coefficients would count that radiation twice. So
// a branch from a parent to an isomer (isomer state 1 or 2)
//   - whose half-life is below kFoldedIsomerHalfLife seconds,
//   - whose parent lives at least kFoldParentRatio times longer (the two
//     are then in equilibrium within a small part of the parent's life, as
//     a parent and the radiation counted in it must be), and
//   - that is not a noble gas (a gas leaves the particles, the deposit or
//     the tissue its parent sits in, so coefficients never count it inside
//     the parent: Rb-81 -> Kr-81m, 13.1 s, stays a chain member)
// is replaced by the isomer's own branches, the fractions multiplied: the
// isomer's daughters attach to the parent, and the isomer's coefficients
// are not added. ICRP 107 decay data are the coefficients' own basis and
// are taken as they are.
inline constexpr double kFoldedIsomerHalfLife = 60.0;  // [s]
inline constexpr double kFoldParentRatio = 100.0;

// Unit conversions of the dose coefficients.
inline constexpr double kMremPerSv = 1.0e5;
inline constexpr double kBqPerCi = 3.7e10;
inline constexpr double kMremPerCiPerSvPerBq = kMremPerSv * kBqPerCi;  // 3.7e15
inline constexpr double kSecondsPerDoseYear = 365.25 * 86400.0;          // 3.15576e7 s
inline constexpr double kTableDaysPerYear = 365.0;  // the model's year for HALFLIFE.DAT

// Fresh/dry mass ratios used to turn dry-weight plant factors into
// fresh-weight ones (PNNL-14584 Rev. 4, Table D.1).
inline constexpr double kDryFractionLeafy = 0.20;
inline constexpr double kDryFractionOtherVegetables = 0.25;
inline constexpr double kDryFractionFruit = 0.18;
inline constexpr double kDryFractionGrain = 0.91;
inline constexpr double kDryFractionForage = 0.22;

// Daily consumption of the four crops that make up the vegetable diet
// [kg/day] (PNNL-14584 Rev. 4, Table F.4, average individual; their sum x
// 365 is the CVEG1 kept, 290.5 kg/year). The vegetable factor is the mean
// fresh-weight factor over this diet.
inline constexpr double kDietLeafy = 0.041;
inline constexpr double kDietOtherVegetables = 0.383;
inline constexpr double kDietFruit = 0.175;
inline constexpr double kDietGrain = 0.197;

struct ImportedForm {
  float factor = 0;     // [mrem/Ci] as the table holds it (with the folds)
  float ownFactor = 0;  // [mrem/Ci] the source's
  char absorptionClass = ' ';
  bool isDefault = false;  // flag "*"
  std::string comment;
};

struct ImportedChain {
  std::vector<std::string> members;  // member 1 is the nuclide itself
  std::vector<double> fractions;     // branching fraction from member m to m + 1
  std::string end;                   // why the chain ends where it does
  int builtMembers = 0;              // before the numerical shortening
  std::string shortenedBecause;      // empty unless shortened for numerical soundness
  std::vector<std::string> folded;   // "CD-109 -> AG-109M (39.6 s)": isomers folded on the way
  // The nuclide's own branching (more than one radioactive branch): the
  // daughter followed ("" for none) and how the chain compares with the
  // full decay (lowest and highest total ratio over the geometries).
  std::string followed;
  double lowestTotal = 1, highestTotal = 1;
};

struct ImportedNuclide {
  std::string name;     // "CS-137"
  std::string element;  // upper case, "CS"
  int z = 0, a = 0, isomer = 0;
  bool noble = false;
  bool hasInhalation = false, hasIngestion = false, hasImmersion = false, hasGround = false;
  bool complete = false;  // index number 2 = 1
  bool initial = false;   // listed for its own sake, not only as a decay product
  bool chainMember = false;  // a member (after the first) of some chain
  float halfLifeYears = 0;  // [years of 365 days]
  std::string halfLifeComment;
  std::vector<ImportedForm> forms;  // the default first
  float ingestion = 0;              // [mrem/Ci] as the table holds it (with the folds)
  std::string ingestionComment;
  float immersion = 0;              // [mrem/yr per Ci/m3]
  std::string immersionComment;
  float ground = 0;                 // [mrem/yr per Ci/m2]
  std::string groundComment;
  float ownIngestion = 0, ownImmersion = 0, ownGround = 0;  // the source's
  std::vector<FoldRecord> folds;                            // members folded into this nuclide
  ImportedChain chain;
  std::optional<float> concentrationLimit;              // [Ci/m3]
  std::optional<std::array<float, 3>> possessionLimit;  // G, L, S [Ci/yr]
  std::string concentrationComment;
  std::string possessionComment;
  IndexNumbers index{};
};

struct ImportedTransfer {
  std::string symbol;  // upper case, "CS"
  int z = 0;
  float vegetable = 0, forage = 0, milk = 0, meat = 0;
  std::string comment;                 // how each value was obtained
  std::vector<std::string> fallbacks;  // one line per value that is not the element's own
};

struct ImportedParameter {
  std::string name;
  float value = 0;      // current = delivered, in the table's unit
  std::string unit;
  std::string comment;  // the source of the value kept and the other source
  bool recalledUsed = false;   // the value kept is one marked "recalled, not verified"
  bool recalledInvolved = false;  // any value of the pair is marked so
};

struct ImportedDataset {
  DecaySource decaySource = DecaySource::kEndf;
  std::vector<ImportedNuclide> nuclides;   // in name-list order
  std::vector<ImportedTransfer> elements;  // in TABLEB2 record order
  std::vector<ImportedParameter> parameters;  // the 39, in table order
  std::vector<RefDataFile> files;          // what was read
  std::vector<std::string> notListed;      // selected, but SolveChain cannot evaluate them alone
  std::vector<std::string> noDecayData;    // with dose coefficients but no row in the decay data
  BranchesSource branches;  // BRANCHES.tbl: every radioactive branch between listed names, and the folds
};

// The form records a TABLE21 source gives each name: its header record and
// its number of forms.
struct FormPlace {
  int32_t header = 0;
  int32_t count = 0;
};
using FormLayout = std::map<std::string, FormPlace>;  // by trimmed name

// Reads the form headers ("N forms NAME COUNT") of a TABLE21 source; false
// with *err when the text does not compile or its headers and forms do not
// follow one another from record 1.
bool ReadFormLayout(std::string_view text, FormLayout* layout, std::string* err);

// Applies the selection rules to the figures. With a previous layout, every
// name it holds keeps its form records (saved nuclide files hold form
// record numbers) and the forms of new names follow at the end, in
// name-list order; without one, the forms follow the name list. Returns
// false with *err when the figures do not allow a sound set (a listed
// element without transfer factors and no fallback, more than 999 names, a
// parameter missing, two forms of a name with one class letter) or the
// previous layout cannot be kept (a name of it no longer listed, or with
// another number of forms).
bool BuildDataset(const RefData& data, ImportedDataset* dataset, std::string* err,
                  const FormLayout* previous = nullptr);

// Reads refdataDir with the decay data of `decay`, builds the dataset
// (keeping the form records of srcDir/TABLE21.tbl when there is one) and
// writes the fifteen sources, BRANCHES.tbl and IMPORT-NOTES.md (with the
// measure of the chains against the full decay) into srcDir (all or
// nothing). Returns false with *err.
bool ImportReferenceData(const std::string& refdataDir, const std::string& srcDir, DecaySource decay,
                         std::string* err);

}  // namespace talven
