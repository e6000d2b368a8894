// The decay chains against the full branched decay. A chain of TREE.DAT is
// linear: each member it follows counts as all of its parent's decays, and
// the other branches are not counted. This module measures what that does
// to the Level 4 dose: for a nuclide it computes, under the conditions of
// the Level 2 and 3 derivation (1 Ci/m3 at the receptor and at the farms,
// no washout, the parameters of TABLEL4.DAT record 1, every member in its
// first inhalation form), the dose per pathway with the shipped chain (the
// Level 4 model itself, physics/) and with the full branched decay (every
// member the decay reaches, each branch with its fraction, solved exactly by
// ReferenceNetwork of chain_numerics.h), at the travel times of a few
// geometries, and the ratio of the two.
//
// The binary tables hold no branching fractions, so the branches the
// import built the chains from are kept beside the table sources, in
// BRANCHES.tbl (record lines "N PARENT DAUGHTER FRACTION", the radioactive
// branches after the folding of short-lived isomers, every daughter a
// listed name; see tools/tables/FORMAT.md). The check needs nothing else.
#pragma once

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "physics/food_chain.h"
#include "physics/level4_parameters.h"
#include "physics/level4_pathways.h"
#include "tools/tables/chain_numerics.h"
#include "tools/tables/table_set.h"

namespace talven {

inline constexpr std::string_view kBranchesFile = "BRANCHES.tbl";

// The bound a chain must keep: its Level 4 dose at least this part of the
// full branched decay's.
inline constexpr double kBranchingBound = 0.99;

// One radioactive branch of the decay data the chains were built from.
struct BranchRecord {
  std::string parent;    // upper case, trimmed: "BI-212"
  std::string daughter;  // "TL-208"
  double fraction = 0;   // of the parent's decays
  std::string comment;   // the citation written after '#'; not read back
};

// A member folded into its feeder: the feeder's dose factors in the tables
// (TABLEC5, every form of TABLE21, TABLEC6, TABLE22) are its own plus
// `weight` times the member's as the tables hold them.
struct FoldRecord {
  std::string feeder;  // "BI-212"
  std::string member;  // "TL-208"
  double weight = 0;
  std::string comment;
};

struct BranchesSource {
  std::vector<BranchRecord> branches;
  std::vector<FoldRecord> folds;
};

// Reads the text of BRANCHES.tbl: record lines "N PARENT DAUGHTER
// FRACTION" and "N fold FEEDER MEMBER WEIGHT", record numbers from 1
// without gaps, a parent's branches together, fractions in (0, 1]
// (8-byte decimals) adding up to at most 1 per parent (1 + 1E-3: the decay
// data round them), weights above 0, no branch or fold twice. Appends one
// message per fault ("BRANCHES.tbl:LINE: ..."); true when there was none.
bool ParseBranches(std::string_view text, BranchesSource* source, std::vector<std::string>* errors);

// The text of BRANCHES.tbl: the branches, then the folds, in their order.
std::string WriteBranches(const BranchesSource& source);

// The branches by parent, in record order.
using BranchMap = std::map<std::string, std::vector<BranchRecord>>;
BranchMap BranchesByParent(const std::vector<BranchRecord>& branches);

// A chain or network member as the Level 4 model reads it: half-life,
// dose factors (the first inhalation form) and transfer factors.
struct ModelMember {
  PathwayMember pathway;
  FoodMember food;
};
using ModelMembers = std::map<std::string, ModelMember>;  // by trimmed name

// Every listed name's member data and chain (trimmed names), read through
// the index numbers as the model reads them. Appends a message per name
// that cannot be read; true when there was none.
bool ReadModelMembers(const TableSet& set, ModelMembers* members,
                      std::map<std::string, std::vector<std::string>>* chains,
                      std::vector<std::string>* errors);

// The full decay of a nuclide: itself (member 0) and every member its
// branches reach, parents before daughters, with the links between them.
struct DecayNetwork {
  std::vector<std::string> names;
  std::vector<NetworkLink> links;
};

// Builds the network of `name`; false with *err when the branches run in
// a circle.
bool BuildNetwork(const std::string& name, const BranchMap& branches, DecayNetwork* network,
                  std::string* err);

enum BranchingPathway { kImmersionPath, kInhalationPath, kGroundPath, kIngestionPath, kTotalPath };
inline constexpr int kBranchingPathways = 5;
std::string_view BranchingPathwayName(int pathway);  // "immersion", ..., "total"

// [mrem/yr per Ci/m3] by BranchingPathway.
using PathwayDoses = std::array<double, kBranchingPathways>;

// Travel times [days] to the receptor and to the three farms.
struct BranchingTimes {
  float receptorDays = 0;
  float farmDays = 0;
};

// The doses of a linear chain by the model (ReceptorPathwayDoses and
// IngestionDoseByFood), and of a network by its exact solution, each under
// the derivation's conditions at these travel times. Every name must be in
// `members`.
PathwayDoses ChainPathwayDoses(const std::vector<std::string>& chain, const ModelMembers& members,
                               const Level4Parameters& p, BranchingTimes times);
PathwayDoses NetworkPathwayDoses(const DecayNetwork& network, const ModelMembers& members,
                                 const Level4Parameters& p, BranchingTimes times);

// The geometries the ratios are measured at: a receptor near (3 m) and far
// (500 m), the farms at home and away (5000 m), at the wind speeds that
// give the shortest and the longest travel times of the normal ranges.
struct BranchingGeometry {
  std::string_view what;
  float receptorDistance = 0;  // [m]
  float farmDistance = 0;      // [m]; 0: at home, the receptor's distance
  float windSpeed = 0;         // [m/s]
};
const std::vector<BranchingGeometry>& BranchingGeometries();
BranchingTimes TimesOf(const BranchingGeometry& geometry);  // distance / U / 86400, 4-byte reals

// The doses at every geometry, in the order of BranchingGeometries().
std::vector<PathwayDoses> ChainDosesAtGeometries(const std::vector<std::string>& chain,
                                                 const ModelMembers& members, const Level4Parameters& p);
std::vector<PathwayDoses> ChainDosesAtGeometries(std::span<const PathwayMember> pathway,
                                                 std::span<const FoodMember> food, const Level4Parameters& p);
std::vector<PathwayDoses> NetworkDosesAtGeometries(const DecayNetwork& network, const ModelMembers& members,
                                                   const Level4Parameters& p);

// The same, faster: every step after the transport to the receptor and to
// the farms is linear in the activities that arrive, and a unit activity of
// member m there gives the doses of m's own full decay at no travel time.
// So the network's doses are the sum over its members of the transported
// activities times those unit doses, which `cache` keeps by name (for one
// set of members, branches and parameters). A network with a tritium or
// carbon member, whose food models do not follow the activity, is
// evaluated directly.
struct NetworkDoseCache {
  std::map<std::string, PathwayDoses> unit;
};
std::vector<PathwayDoses> NetworkDosesAtGeometries(const DecayNetwork& network, const BranchMap& branches,
                                                   const ModelMembers& members, const Level4Parameters& p,
                                                   NetworkDoseCache* cache);

// A dose of the full decay below this part of the name's largest total
// over the geometries is too small to be measured against: its ratio is
// not taken (a sub-second nuclide far from the source, where the model's
// exponent cap, exp(-40), leaves more than the truth).
inline constexpr double kNegligibleDose = 1e-6;

// One name measured at every geometry.
struct BranchingResult {
  std::string name;
  // Per geometry: the doses and ratio = chain / full, NaN where the full
  // dose is negligible (kNegligibleDose).
  std::vector<PathwayDoses> chain, full, ratio;
  double Lowest(int pathway) const;   // over the geometries, NaN skipped; 1 when all are
  double Highest(int pathway) const;  // NaN skipped; 1 when all are
  int LowestAt(int pathway) const;    // the geometry's index
};

// The comparison of a chain's doses with the full decay's, per geometry.
BranchingResult CompareDoses(const std::string& name, std::vector<PathwayDoses> chain,
                             std::vector<PathwayDoses> full);

// The members as the full decay takes them: those of the tables with the
// folds taken out (each feeder's own dose factors).
ModelMembers WithoutFolds(const ModelMembers& stored, const std::vector<FoldRecord>& folds);

// The measure of every listed name of a compiled table set: its chain with
// the members as the tables hold them, against its full decay by the
// branches with the folds taken out, in list order. False with messages
// when a name's data or network cannot be read or a name of the branches
// is not listed.
bool MeasureTableSetBranching(const TableSet& set, const BranchesSource& branches,
                              std::vector<BranchingResult>* results, std::vector<std::string>* errors);

// The import-notes section (it begins with kBranchingSectionHeading): the
// geometries, the largest overstatement, and every name and pathway whose
// lowest ratio is below kBranchingBound.
inline constexpr std::string_view kBranchingSectionHeading = "## Chains against the full branched decay";
std::string BranchingNotes(const std::vector<BranchingResult>& results);

// `talven-tables branching SRC`: compiles the sources of srcDir, reads its
// BRANCHES.tbl and writes the ratios of every name into *report (one line
// per name: the lowest ratio per pathway and in total, the highest total,
// "below 0.99" where the total falls below the bound), followed by a
// summary naming the names below the bound and the import-notes section.
// Returns false with messages when the sources or the branches cannot be
// read or measured.
bool BranchingReport(const std::string& srcDir, std::string* report, std::vector<std::string>* errors);

}  // namespace talven
