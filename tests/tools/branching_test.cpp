// The measure of the chains against the full branched decay: the
// BRANCHES.tbl reader, the exact network doses against the model's chain
// doses where both must agree, a branching by hand, and the fast network
// doses against the direct ones on the shipped decay series.
#include "tools/tables/branching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/table_layouts.h"
#include "physics/level4_parameters.h"
#include "tests/tools/tables_test_util.h"
#include "tools/tables/table_set.h"

namespace talven {
namespace {

TEST(Branches, ReadBackWhatIsWrittenAndRefuseDamagedLines) {
  BranchesSource source;
  source.branches = {
      {"BI-212", "TL-208", 0.3594, "alpha"}, {"BI-212", "PO-212", 0.6406, ""}, {"PB-212", "BI-212", 1.0, ""}};
  source.folds = {{"BI-212", "TL-208", 0.378483573, "equilibrium"}};
  BranchesSource read;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseBranches(WriteBranches(source), &read, &errors)) << errors.front();
  ASSERT_EQ(read.branches.size(), 3u);
  EXPECT_EQ(read.branches[1].daughter, "PO-212");
  EXPECT_EQ(read.branches[1].fraction, 0.6406);
  ASSERT_EQ(read.folds.size(), 1u);
  EXPECT_EQ(read.folds[0].member, "TL-208");
  EXPECT_EQ(read.folds[0].weight, 0.378483573);
  // Names are read as the lookup reads them.
  ASSERT_TRUE(ParseBranches("1 bi-212 \"TL-208\" 1\n", &read, &errors));
  EXPECT_EQ(read.branches[0].parent, "BI-212");

  struct Case {
    const char* text;
    const char* message;
  };
  const Case kCases[] = {
      {"2 A-1 B-1 0.5\n", "record 2 where record 1 was due"},
      {"1 A-1 B-1 half\n", "the fraction 'half' is not a number above 0 and at most 1"},
      {"1 A-1 B-1 1.5\n", "is not a number above 0 and at most 1"},
      {"1 A-1 B-1 0\n", "is not a number above 0"},
      {"1 A-1 B-1 0.6\n2 A-1 C-1 0.6\n", "A-1's fractions add up to more than 1"},
      {"1 A-1 B-1 0.5\n2 A-1 B-1 0.5\n", "A-1 -> B-1 is given twice"},
      {"1 A-1 B-1 0.5\n2 C-1 B-1 0.5\n3 A-1 D-1 0.5\n", "A-1's branches are not together"},
      {"1 A-1 A-1 0.5\n", "two different names"},
      {"1 A-1 TOO-LONG-1 0.5\n", "two different names of 1 to 8 characters"},
      {"1 fold A-1 B-1 0\n", "the weight '0' is not a number above 0"},
      {"1 fold A-1 B-1 0.5\n2 fold A-1 B-1 0.5\n", "B-1 is folded into A-1 twice"},
      {"1 A-1 B-1\n", "not a 'N PARENT DAUGHTER FRACTION' or 'N fold FEEDER MEMBER WEIGHT' line"},
      {"1 A-1 B-1 \"0.5\n", "BRANCHES.tbl:1:"},
  };
  for (const Case& c : kCases) {
    errors.clear();
    EXPECT_FALSE(ParseBranches(c.text, &read, &errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    EXPECT_NE(errors.front().find(c.message), std::string::npos) << c.text << ": " << errors.front();
  }
  // Rounded fractions of the decay data add up to a little more than 1.
  EXPECT_TRUE(ParseBranches("1 PU-241 U-237 2.45e-05\n2 PU-241 AM-241 0.999976\n", &read, &errors));
}

// A made-up parent P (2 days) with two daughters: A (5 hours, a strong
// external emitter), B (1 year, internal dose only), each a particulate.
ModelMembers MadeUpMembers() {
  ModelMembers m;
  auto add = [&m](const std::string& name, double halfLife, float immersion, float inhalation, float ground,
                  float ingestion) {
    const std::string padded = PadName(name);
    m[name] = {{padded, halfLife, immersion, inhalation, ground},
               {padded, halfLife, 0.1f, 0.02f, 0.005f, 0.01f, ingestion}};
  };
  add("P", 2.0, 1e9f, 5e7f, 2e7f, 3e7f);
  add("A", 5.0 / 24, 3e10f, 0.0f, 4e8f, 0.0f);
  add("B", 365.0, 1e6f, 8e8f, 1e5f, 4e8f);
  return m;
}

Level4Parameters MadeUpParameters() {
  std::array<float, kLevel4ParameterCount> v{};
  v.fill(1.0f);
  v[0] = 0.0f;      // RMCONR
  v[1] = 15.0f;     // DEPTIM [years]
  v[2] = 0.0f;      // VDEPN
  v[4] = 86.4f;     // VDEPP
  v[8] = 14.0f;     // TWEATH
  v[9] = 90.0f;     // TEVEG
  v[10] = 30.0f;    // TEMLK
  v[11] = 45.0f;    // TEMEA
  v[34] = 8000.0f;  // BREATH
  return Level4ParametersFromRecord(v);
}

TEST(BranchedDoses, TheExactNetworkOfAChainIsTheModelsChain) {
  // A network without branchings is a chain: the exact solution and the
  // model's SolveChain agree (to 1E-9: SolveChain is sound on this chain).
  const ModelMembers m = MadeUpMembers();
  const Level4Parameters p = MadeUpParameters();
  const DecayNetwork chain{{"P", "A"}, {{0, 1, 1.0}}};
  for (const BranchingGeometry& g : BranchingGeometries()) {
    SCOPED_TRACE(std::string(g.what));
    const PathwayDoses exact = NetworkPathwayDoses(chain, m, p, TimesOf(g));
    const PathwayDoses model = ChainPathwayDoses({"P", "A"}, m, p, TimesOf(g));
    for (int k = 0; k < kBranchingPathways; ++k) {
      EXPECT_NEAR(exact[static_cast<size_t>(k)], model[static_cast<size_t>(k)],
                  1e-9 * model[static_cast<size_t>(k)])
          << BranchingPathwayName(k);
    }
  }
}

TEST(BranchedDoses, ABranchingIsTheFractionWeightedSumOfItsChains) {
  // Every step of the model is linear in the activities: with P -> A (b)
  // and P -> B (1 - b), the full decay's dose in each pathway is
  // b x dose(P, A) + (1 - b) x dose(P, B), the chains counting their
  // daughter as all of P's decays.
  const ModelMembers m = MadeUpMembers();
  const Level4Parameters p = MadeUpParameters();
  const double b = 0.36;
  const DecayNetwork network{{"P", "A", "B"}, {{0, 1, b}, {0, 2, 1 - b}}};
  for (const BranchingGeometry& g : BranchingGeometries()) {
    SCOPED_TRACE(std::string(g.what));
    const PathwayDoses full = NetworkPathwayDoses(network, m, p, TimesOf(g));
    const PathwayDoses a = ChainPathwayDoses({"P", "A"}, m, p, TimesOf(g));
    const PathwayDoses c = ChainPathwayDoses({"P", "B"}, m, p, TimesOf(g));
    for (int k = 0; k < kBranchingPathways; ++k) {
      const double expected = b * a[static_cast<size_t>(k)] + (1 - b) * c[static_cast<size_t>(k)];
      EXPECT_NEAR(full[static_cast<size_t>(k)], expected, 1e-9 * expected) << BranchingPathwayName(k);
    }
  }
  // The measure of the chain (P, A) against it: A carries the external
  // dose, B (long-lived, growing in on the ground and in food) the
  // ingestion, so neither chain bounds every pathway.
  const BranchingResult r =
      CompareDoses("P", ChainDosesAtGeometries({"P", "A"}, m, p), NetworkDosesAtGeometries(network, m, p));
  EXPECT_GT(r.Lowest(kGroundPath), 1.0);      // A counted in full
  EXPECT_LT(r.Lowest(kIngestionPath), 0.99);  // B's ingestion missing
}

TEST(BranchedDoses, TheFastNetworkDosesAreTheDirectOnes) {
  // On the shipped decay series (the thorium, uranium and actinium series
  // with their branchings, a noble gas with particulate daughters):
  // transported activities times each member's own unit doses give the
  // direct solution of the whole network, to 1E-9.
  TableSet set;
  std::vector<std::string> errors;
  std::string err;
  ASSERT_TRUE(LoadTableSet(TALVEN_SHIPPED_TABLES, &set, &err)) << err;
  BranchesSource source;
  ASSERT_TRUE(ParseBranches(ReadFileText(std::string(TALVEN_SHIPPED_TABLE_SOURCES) + "/BRANCHES.tbl"),
                            &source, &errors));
  ModelMembers stored;
  std::map<std::string, std::vector<std::string>> chains;
  ASSERT_TRUE(ReadModelMembers(set, &stored, &chains, &errors));
  const ModelMembers own = WithoutFolds(stored, source.folds);
  const BranchMap branches = BranchesByParent(source.branches);
  const Level4Parameters p =
      Level4ParametersFromRecord(DecodeParameterRecord(RecordAt(set, Table::kTableL4, 1)).value);
  NetworkDoseCache cache;
  for (const char* name : {"TH-232", "U-238", "PU-239", "RN-211", "BI-212", "CM-250"}) {
    SCOPED_TRACE(name);
    DecayNetwork network;
    ASSERT_TRUE(BuildNetwork(name, branches, &network, &err)) << err;
    const std::vector<PathwayDoses> fast = NetworkDosesAtGeometries(network, branches, own, p, &cache);
    const std::vector<PathwayDoses> direct = NetworkDosesAtGeometries(network, own, p);
    for (size_t g = 0; g < direct.size(); ++g) {
      for (int k = 0; k < kBranchingPathways; ++k) {
        EXPECT_NEAR(fast[g][static_cast<size_t>(k)], direct[g][static_cast<size_t>(k)],
                    1e-9 * direct[g][kTotalPath])
            << "G" << g + 1 << " " << BranchingPathwayName(k);
      }
    }
  }
  // The folds taken out: BI-212's own factors are the source's (FGR 15
  // Bi-212 ground 1.41E-16 Sv m2/(Bq s) x 1E5 x 3.7E10 x 3.15576E7 s).
  // The folded sum is a 4-byte real: its own part comes back to a unit of
  // the sum's last place.
  const double fgr15 = 1.41e-16 * 1e5 * 3.7e10 * 365.25 * 86400;
  EXPECT_NEAR(own.at("BI-212").pathway.groundFactor, fgr15, 1e-6 * fgr15);
  EXPECT_GT(stored.at("BI-212").pathway.groundFactor, 5 * own.at("BI-212").pathway.groundFactor);
}

TEST(BranchedDoses, NetworksPutParentsBeforeDaughtersAndRefuseACircle) {
  BranchMap map = BranchesByParent({{"A", "B", 0.5, ""}, {"A", "C", 0.5, ""}, {"B", "C", 1.0, ""}});
  DecayNetwork network;
  std::string err;
  ASSERT_TRUE(BuildNetwork("A", map, &network, &err)) << err;
  EXPECT_EQ(network.names, (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(network.links.size(), 3u);
  for (const NetworkLink& l : network.links) EXPECT_LT(l.parent, l.daughter);
  map = BranchesByParent({{"A", "B", 1.0, ""}, {"B", "A", 1.0, ""}});
  EXPECT_FALSE(BuildNetwork("A", map, &network, &err));
  EXPECT_NE(err.find("circle"), std::string::npos) << err;
}

}  // namespace
}  // namespace talven
