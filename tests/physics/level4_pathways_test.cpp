#include "physics/level4_pathways.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/deposition.h"
#include "physics/level4_parameters.h"

namespace talven {
namespace {

// Parameters as the model uses them (RMCONR per day, DEPTIM in days), with
// distinct deposition velocities so that the class of each member shows.
Level4Parameters TestParameters() {
  Level4Parameters p;
  p.rmconr = 0.05f / 365.0f;
  p.deptim = 15.0f * 365.0f;
  p.vdepn = 0.5f;
  p.vdepi = 864.0f;
  p.vdepp = 86.4f;
  p.breath = 8000.0f;
  p.rainrt = 0.365f;
  return p;
}

PathwayMember Member(const char* name, double halfLife, float immersion, float inhalation,
                     float ground) {
  PathwayMember m;
  m.name = name;
  m.name.resize(8, ' ');
  m.halfLife = halfLife;
  m.immersionFactor = immersion;
  m.inhalationFactor = inhalation;
  m.groundFactor = ground;
  return m;
}

// A receptor 500 m away at U = 2 m/s, chi/Q = 1.0E-6 s/m3.
ReceptorInput Receptor() {
  ReceptorInput r;
  r.releaseRate = 1.0e-6f;
  r.concentration = 1.0e-12f;
  r.washoutFactor = 0.25f / (2.0f * 500.0f);
  r.travelTime = 500.0f / 2.0f / 86400.0f;
  return r;
}

// RAINRT x 6.912 x Q x washout factor / (C x 3.141593) [m/day].
double HandWashout(const ReceptorInput& r, const Level4Parameters& p) {
  return static_cast<double>(p.rainrt) * 6.912 * r.releaseRate * r.washoutFactor /
         (r.concentration * 3.141593);
}

void ExpectRelative(double expected, double actual, double relative, const std::string& what) {
  EXPECT_NEAR(expected, actual, std::abs(expected) * relative) << what;
}

TEST(DepositionTest, VelocityByMemberName) {
  const Level4Parameters p = TestParameters();
  const float w = 12.5f;
  struct Case {
    const char* name;
    float expected;
  };
  const Case cases[] = {
      {"HE-6    ", p.vdepn},     {"NE-23   ", p.vdepn},     {"AR-41   ", p.vdepn},
      {"KR-85M  ", p.vdepn},     {"XE-133  ", p.vdepn},     {"RN-222  ", p.vdepn},
      {"I-131   ", w + p.vdepi}, {"IN-111  ", w + p.vdepp}, {"H-3     ", w + p.vdepp},
      {"HF-181  ", w + p.vdepp}, {"CS-137  ", w + p.vdepp}, {"C-14    ", w + p.vdepp},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, DepositionVelocity(c.name, w, p)) << c.name;
}

TEST(DepositionTest, NameClasses) {
  EXPECT_TRUE(IsIodine("I-129   "));
  EXPECT_FALSE(IsIodine("IN-113M "));
  EXPECT_TRUE(IsTritium("H-3     "));
  EXPECT_FALSE(IsTritium("HE-6    "));
  EXPECT_FALSE(IsTritium("HF-181  "));
  EXPECT_TRUE(IsCarbon("C-14    "));
  EXPECT_FALSE(IsCarbon("CS-137  "));
  EXPECT_FALSE(IsCarbon("CL-36   "));
  EXPECT_FALSE(IsNobleGas("H-3     "));
  EXPECT_FALSE(IsNobleGas("NB-95   "));
}

TEST(DepositionTest, WashoutTerm) {
  const Level4Parameters p = TestParameters();
  const ReceptorInput r = Receptor();
  ExpectRelative(HandWashout(r, p),
                 WashoutTerm(r.releaseRate, r.washoutFactor, r.concentration, p), 1e-6, "W");
  // About 200 m/day here: the same order as VDEPP, so both terms matter in
  // the tests below.
  EXPECT_NEAR(200.8, WashoutTerm(r.releaseRate, r.washoutFactor, r.concentration, p), 0.1);
  // Nothing in the air: 0, not 0 / 0 (Q = 0) or an infinity (Q > 0).
  EXPECT_EQ(0.0f, WashoutTerm(0.0f, r.washoutFactor, 0.0, p));
  EXPECT_EQ(0.0f, WashoutTerm(r.releaseRate, r.washoutFactor, 0.0, p));
  // Same building: no washout factor, no washout.
  EXPECT_EQ(0.0f, WashoutTerm(r.releaseRate, 0.0f, r.concentration, p));
}

// At the floor of the plume model (C = 1E-32 Ci/m3 whatever Q) a large
// release gives a washout term far beyond the 4-byte range. It used to come
// back as an infinity, which made the ground and food doses no number (and
// an intact table was named as damaged); it is kept in 8-byte reals. Where
// it fits, it is the 4-byte result bit for bit.
TEST(DepositionTest, WashoutTermBeyondTheSingleRange) {
  const Level4Parameters p = TestParameters();
  const float q = 1.0E20f / 3.15E7f;  // 1E20 Ci/yr
  const double floor = 1.0E-32;
  const double factor = 0.25 / (2.0 * 1000.0);
  const double expected = static_cast<double>(p.rainrt) * 6.912 * q * factor / (floor * 3.141593);
  ASSERT_GT(expected, 3.5E38);
  const double washout = WashoutTerm(q, factor, floor, p);
  ExpectRelative(expected, washout, 1e-6, "washout at the floor");
  ExpectRelative(expected + p.vdepp, DepositionVelocity("CS-137  ", washout, p), 1e-6, "velocity");
  ReceptorInput r;
  r.releaseRate = q;
  r.concentration = floor;
  r.washoutFactor = factor;
  r.travelTime = 0.01f;
  const std::vector<PathwayMember> chain = {Member("CS-137", 30.17 * 365.0, 1.1e5f, 3.2e4f, 2.2e3f)};
  EXPECT_TRUE(std::isfinite(GroundDose(chain, r, p)));

  const ReceptorInput ordinary = Receptor();
  const float numerator =
      p.rainrt * 6.912f * ordinary.releaseRate * static_cast<float>(ordinary.washoutFactor);
  const float single = static_cast<float>(numerator / (ordinary.concentration * 3.141593f));
  EXPECT_EQ(static_cast<double>(single),
            WashoutTerm(ordinary.releaseRate, ordinary.washoutFactor, ordinary.concentration, p));
  EXPECT_EQ(static_cast<double>(single + p.vdepi), DepositionVelocity("I-131   ", single, p));
}

TEST(Level4PathwaysTest, SingleMemberChain) {
  const Level4Parameters p = TestParameters();
  const ReceptorInput r = Receptor();
  const double halfLife = 30.17 * 365.0;
  const std::vector<PathwayMember> chain = {Member("CS-137", halfLife, 1.1e5f, 3.2e4f, 2.2e3f)};
  const float chosen = 4.5e4f;  // the nuclide's chosen form, not the first form

  const double lambda = 0.693147 / halfLife;
  const double a1 = 1.0e-12 * std::exp(-lambda * r.travelTime);
  const double mu = lambda + p.rmconr;
  const double g1 = a1 * (1.0 - std::exp(-mu * p.deptim)) / mu;
  const double v1 = HandWashout(r, p) + 86.4;

  ExpectRelative(1.1e5 * a1, ImmersionDose(chain, r), 1e-7, "immersion");
  ExpectRelative(8000.0 * 4.5e4 * a1, InhalationDose(chain, chosen, r, p), 1e-7, "inhalation");
  ExpectRelative(2.2e3 * v1 * g1, GroundDose(chain, r, p), 1e-6, "ground");
}

TEST(Level4PathwaysTest, TwoMemberChainsByDepositionClass) {
  // Parent and daughter grown in during a travel time of 0.05 days, then
  // accumulated on the ground for DEPTIM with removal RMCONR:
  //   a1 = C e1, a2 = C lambda2 (e1 - e2) / (lambda2 - lambda1);
  //   N1 = (a1 / lambda1) (1 - E1) / mu1,
  //   N2 = (a2 / lambda2) (1 - E2) / mu2
  //        + a1 [1 / (mu1 mu2) - E1 / (mu1 (mu2 - mu1)) - E2 / (mu2 (mu1 - mu2))],
  //   g = lambda N; each member with its own deposition velocity.
  const Level4Parameters p = TestParameters();
  ReceptorInput r = Receptor();
  r.travelTime = 0.05f;
  const double w = HandWashout(r, p);
  struct Case {
    const char* parent;
    double parentHalfLife;
    const char* daughter;
    double daughterHalfLife;
    double v1, v2;  // expected deposition velocities
  };
  const Case cases[] = {
      {"I-135", 0.27375, "XE-135", 0.3808, w + 864.0, 0.5},    // iodine, noble daughter
      {"KR-88", 0.1177, "RB-88", 0.01236, 0.5, w + 86.4},      // noble, particulate daughter
      {"RA-228", 5.75 * 365, "AC-228", 0.2558, w + 86.4, w + 86.4},  // particulate pair
      {"RA-226", 1600.0 * 365, "RN-222", 3.8235, w + 86.4, 0.5},     // noble daughter of a particulate
      {"SR-92", 0.1126, "Y-92", 0.1475, w + 86.4, w + 86.4},
  };
  for (const Case& c : cases) {
    const std::vector<PathwayMember> chain = {
        Member(c.parent, c.parentHalfLife, 2.0e5f, 1.0e4f, 3.0e3f),
        Member(c.daughter, c.daughterHalfLife, 7.0e5f, 6.0e4f, 9.0e3f)};
    const double l1 = 0.693147 / c.parentHalfLife, l2 = 0.693147 / c.daughterHalfLife;
    const double t = r.travelTime, cc = r.concentration;
    const double e1 = std::exp(-l1 * t), e2 = std::exp(-l2 * t);
    const double a1 = cc * e1, a2 = cc * l2 * (e1 - e2) / (l2 - l1);
    const double mu1 = l1 + p.rmconr, mu2 = l2 + p.rmconr, d = p.deptim;
    const double E1 = std::exp(-std::min(40.0, mu1 * d)), E2 = std::exp(-std::min(40.0, mu2 * d));
    const double n1 = (a1 / l1) * (1 - E1) / mu1;
    const double n2 = (a2 / l2) * (1 - E2) / mu2 +
                      a1 * (1 / (mu1 * mu2) - E1 / (mu1 * (mu2 - mu1)) - E2 / (mu2 * (mu1 - mu2)));
    const double g1 = l1 * n1, g2 = l2 * n2;

    const std::string what = std::string(c.parent) + " -> " + c.daughter;
    ExpectRelative(2.0e5 * a1 + 7.0e5 * a2, ImmersionDose(chain, r), 1e-7, what + " immersion");
    ExpectRelative(8000.0 * (1.5e4 * a1 + 6.0e4 * a2), InhalationDose(chain, 1.5e4f, r, p), 1e-7,
                   what + " inhalation");
    ExpectRelative(3.0e3 * c.v1 * g1 + 9.0e3 * c.v2 * g2, GroundDose(chain, r, p), 1e-6,
                   what + " ground");
  }
}

TEST(Level4PathwaysTest, NothingReleasedGivesZeroNotNaN) {
  // C = 0 makes the washout term 0 / 0 (Q = 0) or Q / 0 (Q too small to
  // leave a 4-byte concentration); it is taken as 0, so every dose is 0.
  const Level4Parameters p = TestParameters();
  const std::vector<PathwayMember> chain = {Member("CO-60", 1925.3, 1.0e5f, 1.0e4f, 1.0e3f),
                                            Member("NI-60", 1.0e12, 0.0f, 0.0f, 0.0f)};
  for (float q : {0.0f, 1.0e-20f}) {
    ReceptorInput r = Receptor();
    r.releaseRate = q;
    r.concentration = 0.0f;
    const ReceptorDoses doses = ReceptorPathwayDoses(chain, 1.0e4f, r, p);
    EXPECT_EQ(0.0, doses.immersion) << q;
    EXPECT_EQ(0.0, doses.inhalation) << q;
    EXPECT_EQ(0.0, doses.ground) << q;
  }
}

TEST(Level4PathwaysTest, SameBuildingReceptorDepositsWithoutWashout) {
  // Washout factor 0: the deposition velocity is VDEPP (or VDEPI) alone.
  const Level4Parameters p = TestParameters();
  ReceptorInput r = Receptor();
  r.washoutFactor = 0.0f;
  for (const char* name : {"CS-137", "I-131"}) {
    const double halfLife = 8.02;
    const std::vector<PathwayMember> chain = {Member(name, halfLife, 0, 0, 5.0e3f)};
    const double lambda = 0.693147 / halfLife, mu = lambda + p.rmconr;
    const double a1 = r.concentration * std::exp(-lambda * r.travelTime);
    const double g1 = a1 * (1 - std::exp(-std::min(40.0, mu * p.deptim))) / mu;
    const double v = std::string(name) == "I-131" ? 864.0 : 86.4;
    ExpectRelative(5.0e3 * v * g1, GroundDose(chain, r, p), 1e-7, name);
  }
}

TEST(Level4PathwaysTest, DosesPerUnitConcentration) {
  // C = 1 Ci/m3, no travel, no washout: the immersion dose is the factor
  // itself, the inhalation dose BREATH x the chosen form's factor, the
  // ground dose the factor x VDEPP x the buildup (1 - e^-mu DEPTIM) / mu.
  const Level4Parameters p = TestParameters();
  const double halfLife = 5.27 * 365;
  const std::vector<PathwayMember> chain = {Member("CO-60", halfLife, 1.6e7f, 2.0e5f, 1.7e4f)};
  const double mu = 0.693147 / halfLife + p.rmconr;
  const ReceptorDoses doses = ReceptorPathwayDoses(chain, 3.0e5f, kUnitConcentrationReceptor, p);
  ExpectRelative(1.6e7, doses.immersion, 1e-7, "immersion");
  ExpectRelative(8000.0 * 3.0e5, doses.inhalation, 1e-7, "inhalation");
  ExpectRelative(1.7e4 * 86.4 * (1 - std::exp(-mu * p.deptim)) / mu, doses.ground, 1e-6,
                 "ground");
  // Without washout the doses are proportional to the concentration.
  ReceptorInput twice = kUnitConcentrationReceptor;
  twice.concentration = 2.0f;
  const ReceptorDoses doubled = ReceptorPathwayDoses(chain, 3.0e5f, twice, p);
  ExpectRelative(2 * doses.ground, doubled.ground, 1e-12, "proportional");
}

TEST(Level4PathwaysTest, CombinedEqualsTheSeparateDoses) {
  const Level4Parameters p = TestParameters();
  const ReceptorInput r = Receptor();
  const std::vector<PathwayMember> chain = {Member("TE-132", 3.204, 1.0e5f, 2.0e4f, 3.0e3f),
                                            Member("I-132", 0.0958, 4.0e5f, 5.0e3f, 6.0e3f)};
  const ReceptorDoses doses = ReceptorPathwayDoses(chain, 2.5e4f, r, p);
  EXPECT_EQ(ImmersionDose(chain, r), doses.immersion);
  EXPECT_EQ(InhalationDose(chain, 2.5e4f, r, p), doses.inhalation);
  EXPECT_EQ(GroundDose(chain, r, p), doses.ground);
}

TEST(Level4PathwaysTest, ChainsTheModelCannotEvaluate) {
  const Level4Parameters p = TestParameters();
  const ReceptorInput r = Receptor();
  const PathwayMember a = Member("SR-90", 28.8 * 365, 1, 1, 1);
  const PathwayMember b = Member("Y-90", 2.67, 1, 1, 1);
  const PathwayMember sameAsB = Member("Y-90M", 2.67, 1, 1, 1);

  EXPECT_TRUE(Level4ChainIsSolvable(std::vector<PathwayMember>{a, b}, p));
  EXPECT_FALSE(Level4ChainIsSolvable(std::vector<PathwayMember>{}, p));
  EXPECT_FALSE(Level4ChainIsSolvable(std::vector<PathwayMember>{a, b, sameAsB}, p));
  PathwayMember noHalfLife = b;
  noHalfLife.halfLife = 0.0;
  EXPECT_FALSE(Level4ChainIsSolvable(std::vector<PathwayMember>{a, noHalfLife}, p));

  // Equal half-lives: NaN doses, never a plausible number.
  const std::vector<PathwayMember> equal = {a, b, sameAsB};
  EXPECT_TRUE(std::isnan(ImmersionDose(equal, r)));
  EXPECT_TRUE(std::isnan(GroundDose(equal, r, p)));

  // More members than a chain holds.
  std::vector<PathwayMember> tooLong;
  for (int k = 0; k < 20; ++k) tooLong.push_back(Member("X-1", 1.0 + k, 1, 1, 1));
  EXPECT_FALSE(Level4ChainIsSolvable(tooLong, p));
  const ReceptorDoses doses = ReceptorPathwayDoses(tooLong, 1.0f, r, p);
  EXPECT_TRUE(std::isnan(doses.immersion));
  EXPECT_TRUE(std::isnan(doses.inhalation));
  EXPECT_TRUE(std::isnan(doses.ground));
  EXPECT_TRUE(std::isnan(InhalationDose(tooLong, 1.0f, r, p)));
  // Nineteen are fine.
  tooLong.pop_back();
  EXPECT_TRUE(Level4ChainIsSolvable(tooLong, p));
  EXPECT_TRUE(std::isfinite(ImmersionDose(tooLong, r)));
}

}  // namespace
}  // namespace talven
