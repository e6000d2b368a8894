// The Level 4 runs on the fixture tables: the four pathways of a nuclide
// alone in its chain against the formulas written out here, the geometry
// the average-wind-speed run hands to them, the choices of the wind-rose
// run, and the data the computation refuses.
#include "dose/level4_doses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "data/nuclide_lookup.h"
#include "data/scratch_files.h"
#include "data/table_layouts.h"
#include "dose/stack_doses.h"
#include "dose/wind_rose_doses.h"
#include "physics/dispersion.h"
#include "report/debug_reports.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// CO-60 in the fixture tables (tests/fixtures/tables): alone in its chain.
constexpr double kCo60HalfLifeDays = 5.271 * 365.0;  // HALFLIFE.tbl [years] x 365
constexpr double kCo60Immersion = 1.4E+10;           // TABLEC5.tbl [mrem/yr per Ci/m3]
constexpr double kCo60ChosenForm = 1.1E+08;          // TABLE21.tbl record 12, class S [mrem/Ci]
constexpr double kCo60Ground = 2.6E+08;              // TABLEC6.tbl [mrem/yr per Ci/m2]
constexpr double kCo60Ingestion = 1.3E+07;           // TABLE22.tbl [mrem/Ci]
constexpr double kCoBv = 9.4E-03, kCoBf = 2.0E-02, kCoBmilk = 1.0E-03, kCoBmeat = 1.3E-02;  // TABLEB2.tbl

// TABLEL4.tbl record 1, as the model takes them (RMCONR per day, DEPTIM in
// days).
struct Parameters {
  double rmconr = 0.05 / 365.0, deptim = 15.0 * 365.0, vdepp = 86.4;
  double frveg = 0.2, frmlk = 0.2, frmea = 0.2, tweath = 14.0;
  double teveg = 60, temlk = 30, temea = 30, yveg = 2, ymlk = 0.7, ymea = 0.7;
  double pveg = 240, pmlk = 240, pmea = 240, qmlk = 50, qmea = 50;
  double cveg1 = 190, cmilk1 = 110, cmeat1 = 95, breath = 8000;
  double delveg = 14, delmlk = 2, delmea = 20, rainrt = 0.8;
};

// One member alone: the chain solutions reduce to exponentials.
//   air       a = C exp(-lambda T)
//   ground    g = a (1 - exp(-mu D)) / mu, mu = lambda + RMCONR
//   plants    P = d (1 - exp(-mu' TE)) / mu', mu' = lambda + 0.693 / TWEATH
// with d = exp(-lambda Tf) v the deposition per unit farm concentration.
struct Farm {
  double concentration, washoutFactor, travelTime;
};

struct ExpectedDoses {
  double immersion, inhalation, ground, ingestion;
  double Total() const { return immersion + inhalation + ground + ingestion; }
};

double Washout(const Parameters& p, double q, double factor, double c) {
  return c == 0.0 ? 0.0 : p.rainrt * 6.912 * q * factor / (c * 3.141593);
}

ExpectedDoses Co60Doses(double q, double c, double receptorWashout, double receptorTravel, const Farm& veg,
                        const Farm& milk, const Farm& meat) {
  const Parameters p;
  const double lambda = 0.693147 / kCo60HalfLifeDays;
  const double air = c * std::exp(-lambda * receptorTravel);
  const double soilRemoval = lambda + p.rmconr;
  const double accumulated = air * (1.0 - std::exp(-soilRemoval * p.deptim)) / soilRemoval;
  ExpectedDoses d;
  d.immersion = kCo60Immersion * air;
  d.inhalation = p.breath * kCo60ChosenForm * air;
  d.ground = kCo60Ground * (p.vdepp + Washout(p, q, receptorWashout, c)) * accumulated;

  const double plantRemoval = lambda + 0.693 / p.tweath;
  auto deposit = [&](const Farm& f, double exposure, double* plant, double* soil) {
    const double rate =
        std::exp(-lambda * f.travelTime) * (p.vdepp + Washout(p, q, f.washoutFactor, f.concentration));
    *plant = rate * (1.0 - std::exp(-plantRemoval * exposure)) / plantRemoval;
    *soil = rate * (1.0 - std::exp(-soilRemoval * p.deptim)) / soilRemoval;
  };
  double plant = 0, soil = 0;
  deposit(veg, p.teveg, &plant, &soil);
  const double vegetables = veg.concentration * (p.frveg / p.yveg * plant + kCoBv / p.pveg * soil);
  deposit(milk, p.temlk, &plant, &soil);
  const double milkFood =
      p.qmlk * milk.concentration * kCoBmilk * (p.frmlk / p.ymlk * plant + kCoBf / p.pmlk * soil);
  deposit(meat, p.temea, &plant, &soil);
  const double meatFood =
      p.qmea * meat.concentration * kCoBmeat * (p.frmea / p.ymea * plant + kCoBf / p.pmea * soil);
  d.ingestion = (p.cveg1 * vegetables * std::exp(-lambda * p.delveg) +
                 p.cmilk1 * milkFood * std::exp(-lambda * p.delmlk) +
                 p.cmeat1 * meatFood * std::exp(-lambda * p.delmea)) *
                kCo60Ingestion;
  return d;
}

// The numbers of a path report line "      x.xxxE+xx  ..." (inhalation,
// ingestion, immersion, ground).
std::vector<double> PathNumbers(const std::string& line) {
  std::vector<double> values;
  for (size_t at = 6; at + 10 <= line.size(); at += 12) {
    const std::string field = line.substr(at, 10);
    if (IsBlank(field)) break;
    values.push_back(std::stod(field));
  }
  return values;
}

// A working directory with the fixture tables and an open report, at Level
// 4 with a mean wind speed of 2 m/s.
struct Level4Run : testing::RunFixture {
  Level4Run()
      : RunFixture({.tables = testing::FixtureTables(), .report = testing::ReportStart::kDialoguePage}) {
    run.problem.currentLevel = 4;
    run.problem.meanWindSpeed = 2.0f;
  }
  NuclideRecord Nuclide(const char* name, float q, int formOffset = 1) {
    NuclideRecord r;
    r.name = PadName(name);
    EXPECT_TRUE(LookUpNuclide(run, &r.name, &r.index)) << name;
    r.index[kIdxForm] = r.index[kIdxFormHeader] + formOffset;
    r.releaseRate = q;
    return r;
  }
  void WriteProblem(const std::vector<std::vector<NuclideRecord>>& nuclides,
                    const std::vector<StackRecord>& stacks) {
    run.problem.stackCount = static_cast<int>(stacks.size());
    WriteNuclides(nuclides);
    for (size_t s = 0; s < stacks.size(); ++s) PutStack(static_cast<int>(s + 1), stacks[s]);
  }
  void OpenPathReport() {
    run.problem.privilegedUser = true;
    run.problem.pathReport = true;
    WriteDebugLine(run, 0, kPathReport, "OpenReportFile");
  }
  // The dose lines of the path report so far.
  std::vector<std::vector<double>> PathDoses() {
    std::vector<std::vector<double>> doses;
    const auto& lines = run.debug.lines[kPathReport - 1];
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i].find("----------  ---------") != std::string::npos)
        doses.push_back(PathNumbers(lines[i + 1].substr(2)));
    }
    return doses;
  }
};

struct Level4Fixture : ::testing::Test, Level4Run {};

void ExpectNear(double actual, double expected, double relative, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * relative) << what;
}

// The temperature dialogue of the tests: counts its calls. A ground-level
// release has its temperatures asked (its building height was never asked,
// so its release height is above 2.5 times it) but uses no plume rise; a
// release on the receptor's building is never asked.
int gTemperatureCalls = 0;
void CountTemperatures(Run&, int, StackRecord* stack) {
  ++gTemperatureCalls;
  stack->airTemperature = stack->stackTemperature = 55.0f;
}

TEST_F(Level4Fixture, FourPathwaysOfASingleMemberChainFollowTheFormulas) {
  OpenPathReport();
  NuclideRecord co60 = Nuclide("CO-60", 1.0E-6f, 3);  // chosen form: class S, record 12
  co60.secondReal = 2.0E-9f;
  WriteProblem({{co60}}, {StackRecord{}});
  StackDoseInput input;
  input.stackCount = 1;
  input.stackNumber = 1;
  input.receptor.travelTime = 0.01f;
  input.receptor.washoutFactor = 1.0E-4f;
  input.vegetables = {.distance = 300, .dispersion = 1.0E-6f, .travelTime = 0.05f, .washoutFactor = 2.0E-5f};
  input.milk = {.distance = 600, .dispersion = 5.0E-7f, .travelTime = 0.1f, .washoutFactor = 1.0E-5f};
  input.meat = {.distance = 1200, .dispersion = 2.0E-7f, .travelTime = 0.2f, .washoutFactor = 5.0E-6f};
  input.farmAir = FarmAir::kDispersionFactor;
  int pointer = 2;
  const DoseResult doses = ComputeStackDoses(run, input, &pointer);
  EXPECT_EQ(pointer, 4) << "the pointer moves past the header and the one nuclide";

  // Farm concentrations are the farms' chi/Q times Q with a wind rose.
  const double q = static_cast<double>(co60.releaseRate);
  const ExpectedDoses expected =
      Co60Doses(q, static_cast<double>(co60.secondReal), 1.0E-4, static_cast<double>(0.01f),
                {static_cast<double>(1.0E-6f) * q, static_cast<double>(2.0E-5f), static_cast<double>(0.05f)},
                {static_cast<double>(5.0E-7f) * q, static_cast<double>(1.0E-5f), static_cast<double>(0.1f)},
                {static_cast<double>(2.0E-7f) * q, static_cast<double>(5.0E-6f), static_cast<double>(0.2f)});
  // The 4-byte parameters, factors and half-life move the result in the
  // seventh digit at most; the total is a 4-byte real.
  ExpectNear(doses.r, expected.Total(), 2e-6, "total");
  EXPECT_EQ(doses.s, 0.0f) << "CO-60 is no iodine";
  const auto path = PathDoses();
  ASSERT_EQ(path.size(), 1u);
  ASSERT_EQ(path[0].size(), 4u);
  // The path report prints four significant digits.
  ExpectNear(path[0][0], expected.inhalation, 6e-4, "inhalation");
  ExpectNear(path[0][1], expected.ingestion, 6e-4, "ingestion");
  ExpectNear(path[0][2], expected.immersion, 6e-4, "immersion");
  ExpectNear(path[0][3], expected.ground, 6e-4, "ground");
  EXPECT_EQ(TrimRight(screen.Row(3)), "    Working...   Calculating dose for CO-60");
}

// The average-wind-speed run on a ground-level release (no plume rise, no
// temperatures needed) and a release on the receptor's own building, each
// with the vegetables grown at home and the milk and meat farms away.
TEST_F(Level4Fixture, AverageWindRunHandsThePathwaysItsGeometry) {
  struct Case {
    const char* what;
    StackRecord stack;
    double receptorDispersion;  // chi/Q at the receptor written out
    double receptorWashout;
  };
  StackRecord ground;
  ground.releaseHeight = 0.0f;
  ground.receptorDistance = 100.0f;
  StackRecord onBuilding;
  onBuilding.releaseHeight = 5.0f;
  onBuilding.buildingHeight = 10.0f;
  onBuilding.buildingWidth = onBuilding.buildingLength = onBuilding.smallerBuildingDimension = 20.0f;
  onBuilding.stackDiameter = 0.5f;
  onBuilding.flowRate = 2.0f;
  onBuilding.sameBuilding = 1;
  onBuilding.receptorDistance = 100.0f;
  auto groundPlume = [](double x) {  // P of a plume at height 0, no wake
    const double sigma = 0.06 * x / std::sqrt(1.0 + 0.0015 * x);
    return 2.032 / (x * sigma);
  };
  const double u = 2.0;
  const Case cases[] = {
      {"ground-level release", ground, groundPlume(100.0) * 0.25 / u, 0.25 / (u * 100.0)},
      // Beyond 3 D: the smaller of 0.1 / V and 30 / (x^2 U); no washout on the building.
      {"same building", onBuilding, std::min(0.1 / 2.0, 30.0 / (100.0 * 100.0 * u)), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level4Run fresh;
    StackRecord stack = c.stack;
    stack.vegetableFarmHome = 1;
    stack.vegetableFarmDistance = 0.0f;
    stack.milkFarmHome = 0;
    stack.milkFarmDistance = 500.0f;
    stack.meatFarmHome = 0;
    stack.meatFarmDistance = 1000.0f;
    const NuclideRecord co60 = fresh.Nuclide("CO-60", 1.0E-6f, 3);
    fresh.WriteProblem({{co60}}, {stack});
    gTemperatureCalls = 0;
    const DoseResult doses = ComputeLevel4Doses(fresh.run, CountTemperatures);
    EXPECT_EQ(gTemperatureCalls, c.stack.sameBuilding == 1 ? 0 : 1);

    const double q = static_cast<double>(1.0E-6f);
    const float conc = static_cast<float>(q * c.receptorDispersion);
    NuclidesFile file(fresh.run);
    ExpectNear(ReadNuclide(file, 3).secondReal, conc, 1e-6, "receptor concentration written back");
    // The farms are never on the building: ground-level plume at their
    // distance, vegetables at the receptor's distance.
    auto farmAir = [&](double x) { return 0.25 * q * groundPlume(x) / u; };
    const double travel = 1.0 / u / 86400.0;
    double vegConcentration = farmAir(100.0);
    if (c.stack.sameBuilding == 1) {
      // A wake release seen from off the building: the plume with the
      // building's wake area beyond 2.5 sqrt(hb Lmin) = 35.4 m.
      auto wake = [&](double x) {
        const double sigma = 0.06 * x / std::sqrt(1.0 + 0.0015 * x);
        const double spread = std::sqrt(sigma * sigma + 10.0 * 20.0 / 3.14);
        return 0.25 * q * 2.032 / (x * spread) / u;
      };
      vegConcentration = wake(100.0);
      const ExpectedDoses expected = Co60Doses(q, conc, c.receptorWashout, 100.0 * travel,
                                               {vegConcentration, 0.25 / (u * 100.0), 100.0 * travel},
                                               {wake(500.0), 0.25 / (u * 500.0), 500.0 * travel},
                                               {wake(1000.0), 0.25 / (u * 1000.0), 1000.0 * travel});
      ExpectNear(doses.r, expected.Total(), 1e-5, "total");
    } else {
      const ExpectedDoses expected = Co60Doses(q, conc, c.receptorWashout, 100.0 * travel,
                                               {vegConcentration, 0.25 / (u * 100.0), 100.0 * travel},
                                               {farmAir(500.0), 0.25 / (u * 500.0), 500.0 * travel},
                                               {farmAir(1000.0), 0.25 / (u * 1000.0), 1000.0 * travel});
      ExpectNear(doses.r, expected.Total(), 1e-5, "total");
    }
  }
}

TEST_F(Level4Fixture, IodineCountsWithItsWholeChain) {
  OpenPathReport();
  StackRecord ground;
  ground.releaseHeight = 0.0f;
  ground.receptorDistance = 100.0f;
  ground.vegetableFarmHome = ground.milkFarmHome = ground.meatFarmHome = 1;
  ground.vegetableFarmDistance = ground.milkFarmDistance = ground.meatFarmDistance = 0.0f;
  // I-131 decays into the noble gas XE-131M; IN-111 is no iodine.
  WriteProblem({{Nuclide("I-131", 1.0E-6f), Nuclide("IN-111", 1.0E-6f)}}, {ground});
  const DoseResult doses = ComputeLevel4Doses(run, CountTemperatures);
  const auto path = PathDoses();
  ASSERT_EQ(path.size(), 2u);
  double iodine = 0.0;
  for (double d : path[0]) iodine += d;
  EXPECT_GT(doses.s, 0.0f);
  EXPECT_LT(doses.s, doses.r);
  ExpectNear(doses.s, iodine, 2e-3, "iodine part is I-131's four doses");
}

// The wind rose's choices: the most exposed sector (a later sector wins a
// tie), the farm sector (the earlier sector wins a tie), the receptor flags
// from the chosen sector's distance, and a same-building stack met first
// taking the farm sector for its home-grown food.
TEST_F(Level4Fixture, WindRoseChoosesItsSectors) {
  for (int m = 0; m < 16; ++m) {
    run.problem.windFrequency[m] = 1.0f / 16.0f;
    run.problem.windSpeed[m] = 4.0f;
  }
  run.problem.windSpeed[4] = 2.0f;  // sector 5 (W) and 7 (NW): the largest f / u
  run.problem.windSpeed[6] = 2.0f;
  StackRecord onBuilding;
  onBuilding.releaseHeight = 5.0f;
  onBuilding.buildingHeight = 10.0f;
  onBuilding.smallerBuildingDimension = 20.0f;
  onBuilding.stackDiameter = 0.5f;
  onBuilding.flowRate = 2.0f;
  onBuilding.sameBuilding = 1;
  onBuilding.receptorDistance = 50.0f;
  StackRecord ground;
  ground.releaseHeight = 0.0f;
  ground.receptorDistance = 100.0f;
  for (StackRecord* s : {&onBuilding, &ground}) {
    s->directionDistance.fill(600.0f);
    s->vegetableFarmHome = 1;
    s->vegetableFarmDistance = 0.0f;
    s->milkFarmHome = s->meatFarmHome = 0;
    s->milkFarmDistance = s->meatFarmDistance = 2000.0f;
  }
  // Sectors 2 (SSW) and 9 (N) at 2 m give the same largest chi/Q: N wins.
  ground.directionDistance[1] = 2.0f;
  ground.directionDistance[8] = 2.0f;
  WriteProblem({{Nuclide("CO-60", 1.0E-6f)}, {Nuclide("CO-60", 1.0E-6f)}}, {onBuilding, ground});
  ComputeWindRoseDoses(run, CountTemperatures);
  EXPECT_EQ(run.problem.unusual[kUnusualReceptor][kLow], 1) << "the chosen distance is 2 m";
  EXPECT_EQ(run.problem.unusual[kUnusualReceptor][kHigh], 0);
  const std::vector<std::string> lines = Report();
  auto has = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), Fit(text, 78)) != lines.end();
  };
  EXPECT_TRUE(has("        The receptor is located on the building "));
  EXPECT_TRUE(has("               50. meters from the source. Stack 1."));
  EXPECT_TRUE(has("                2. meters from the source in the N sector.  Stack 2."));
  // The last stack's food: vegetables at home, milk and meat in sector W.
  EXPECT_TRUE(has("        He produces his own VEGETABLES at his home."));
  EXPECT_TRUE(has("             2000. meters from the source in the W sector."));
}

// The temperature dialogue of the test below: at the second stack it
// removes the table named in gRemovedTable.
std::filesystem::path gRemovedTable;
void RemoveTableAtStack2(Run& run, int stackNumber, StackRecord* stack) {
  CountTemperatures(run, stackNumber, stack);
  if (stackNumber == 2) std::filesystem::remove(gRemovedTable);
}

// A Level 4 computation decodes its tables once for all its stacks, but
// every stack's pass still opens them: a table removed after the first
// stack's doses (here by the second stack's temperature question) ends the
// run at the second stack's pass, also the parameters and the chains that
// were decoded already.
TEST_F(Level4Fixture, EveryStackPassOpensItsTablesAgain) {
  for (const char* table : {"TABLEL4.DAT", "TREE.DAT", "TABLE22.DAT"}) {
    SCOPED_TRACE(table);
    Level4Run fresh;
    for (int m = 0; m < 16; ++m) {
      fresh.run.problem.windFrequency[m] = 1.0f / 16.0f;
      fresh.run.problem.windSpeed[m] = 4.0f;
    }
    StackRecord ground;
    ground.releaseHeight = 0.0f;
    ground.directionDistance.fill(300.0f);
    ground.vegetableFarmHome = ground.milkFarmHome = ground.meatFarmHome = 0;
    ground.vegetableFarmDistance = ground.milkFarmDistance = ground.meatFarmDistance = 1000.0f;
    fresh.WriteProblem({{fresh.Nuclide("SR-90", 1.0E-6f)}, {fresh.Nuclide("SR-90", 2.0E-6f)}},
                       {ground, ground});
    gRemovedTable = fresh.dir.path() / table;
    gTemperatureCalls = 0;
    EXPECT_EQ(testing::ExitStatusOf(fresh.run, [&] { ComputeWindRoseDoses(fresh.run, RemoveTableAtStack2); }),
              kExitAbnormal);
    EXPECT_EQ(gTemperatureCalls, 2);
    EXPECT_EQ(fresh.screen.RowText(5), "         *** File " + std::string(table) + " not found.");
  }
}

// The washout factor f / (u x): the 4-byte quotient wherever it is a
// number, so that every ordinary result stays as it was; at a distance so
// near 0 that the quotient leaves the 4-byte range, the 8-byte quotient (it
// used to be an infinity, and the ground dose no number).
TEST(WashoutFactorTest, FourByteQuotientOrEightByteBeyondTheRange) {
  const struct {
    float f, u, x;
    int sameBuilding;
    double expected;
  } cases[] = {
      {0.25f, 2.0f, 500.0f, 0, static_cast<double>(0.25f / (2.0f * 500.0f))},
      {0.0625f, 3.7f, 1.0E-30f, 0, static_cast<double>(0.0625f / (3.7f * 1.0E-30f))},
      {0.25f, 2.0f, 1.0E-45f, 0, 0.25 / (2.0 * static_cast<double>(1.0E-45f))},
      {0.25f, 2.0f, 500.0f, 1, 0.0},
      {0.25f, 2.0f, 0.0f, 0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WashoutFactor(c.f, c.u, c.x, c.sameBuilding), c.expected) << c.x << " m";
  }
}

// A chain that cannot be computed ends the run naming why, and the file at
// fault where one is: a chain that lists its parent twice names TREE.DAT
// (it used to be blamed on HALFLIFE.DAT), and a removal constant RMCONR too
// large against the decay constants for the arithmetic to tell the ground
// removal of the members apart names RMCONR, not a table read intact.
TEST_F(Level4Fixture, ChainsThatCannotBeComputedStopTheRun) {
  struct Case {
    const char* what;
    const char* table;   // the table changed
    size_t offset;       // where its bytes change
    std::string bytes;   // the new bytes
    const char* first;   // the first message line, on row 5
    const char* detail;  // part of the message's further rows
  };
  const auto real = [](float value) {
    std::vector<uint8_t> rec(4);
    PutFloat32(&rec, 0, value);
    return std::string(rec.begin(), rec.end());
  };
  const Case cases[] = {
      // SR-90's half-life [years] (HALFLIFE.tbl) given to Y-90, record 9.
      {"equal half-lives in SR-90's chain", "HALFLIFE.DAT", 8 * 12 + 8, real(28.79f),
       "*** File HALFLIFE.DAT is damaged.", "holds SR-90 and Y-90 with the same half-life"},
      {"a member missing from the name list", "TREE.DAT", 17 * 8, PadName("ZZ-99"),
       "*** File TREE.DAT is damaged.", "ZZ-99"},
      {"the parent listed twice", "TREE.DAT", 17 * 8, PadName("SR-90"), "*** File TREE.DAT is damaged.",
       "The chain at record 16 lists SR-90 twice."},
      {"RMCONR 3.4E38 per year", "TABLEL4.DAT", 0, real(3.4E+38f),
       "*** The decay chain of SR-90 cannot be solved with RMCONR = 3.40E+38 per year",
       "on the ground (decay constant + RMCONR) come out equal."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level4Run fresh;
    std::string bytes = testing::ReadFile(fresh.dir.path() / c.table);
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    fresh.WriteFile(c.table, bytes);
    StackRecord ground;
    ground.releaseHeight = 0.0f;
    ground.receptorDistance = 100.0f;
    ground.vegetableFarmHome = ground.milkFarmHome = ground.meatFarmHome = 1;
    ground.vegetableFarmDistance = ground.milkFarmDistance = ground.meatFarmDistance = 0.0f;
    fresh.WriteProblem({{fresh.Nuclide("SR-90", 1.0E-6f)}}, {ground});
    EXPECT_EQ(testing::ExitStatusOf(fresh.run, [&] { ComputeLevel4Doses(fresh.run, CountTemperatures); }),
              kExitAbnormal);
    // The message rows, a wrapped row joined to the one before it.
    std::string shown;
    for (int row = 5; row <= 9; ++row) {
      const std::string whole = fresh.screen.Row(row);
      std::string_view text = TrimRight(whole);
      text.remove_prefix(std::min(text.size(), text.find_first_not_of(' ')));
      if (!text.empty()) shown += (shown.empty() ? "" : " ") + std::string(text);
    }
    EXPECT_EQ(shown.rfind(c.first, 0), 0u) << shown;
    EXPECT_NE(shown.find(c.detail), std::string::npos) << shown;
    EXPECT_EQ(shown.find("HALFLIFE.DAT") != std::string::npos, std::string(c.table) == "HALFLIFE.DAT")
        << shown;
  }
}

}  // namespace
}  // namespace talven
