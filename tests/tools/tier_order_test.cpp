// The order of the screening levels on the shipped tables: for every name
// a Level 2 or 3 run can screen and a grid of facilities inside the
// dialogues' normal input ranges, Level 2 gives at least the Level 3 dose
// where neither farm's air is richer than the receptor's, and Level 3 at
// least the Level 4 dose without the washout term. With the washout term
// Level 4 can come out higher, near tall stacks; how often and by how much
// on this grid is printed (tables/PROVENANCE.md and the README quote it).
//
// Level 2 and 3 are their formulas on the tables' factors: C x TABLE2, and
// C x TABLE3 + Cv x vegetable factor + Cm x milk/meat factor, with the
// screening concentrations (no plume rise, the stack's own same-building
// flag, 0.25 of the time toward the point; a farm at home takes C). Level 4
// is the model with the average wind: the receptor's chi/Q
// (DispersionFactorAt with the stack's flag, plume rise for a tall stack)
// and travel time x / U / 86400 days, washout factor 0.25 / (U x) unless on
// the same building; each farm at the screening concentration with the
// flag 0 and plume rise, travel time d / U / 86400, washout factor
// 0.25 / (U d), a farm at home at the receptor's distance.
//
// Speed: every dose of Level 4 is C x (D0 + W x D1) per unit air
// concentration, where W is the washout term and D0 and D1 depend only on
// the nuclide and the travel time (the deposition rates are proportional
// to the deposition velocity, W + VDEPP or W + VDEPI, and the model is
// linear in them). So D0 and D1 are computed once per nuclide and travel
// time with the physics functions, and each facility costs a few products.
// The first test checks this shortcut against direct calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/table_layouts.h"
#include "physics/deposition.h"
#include "physics/dispersion.h"
#include "physics/food_chain.h"
#include "physics/level4_pathways.h"
#include "tools/tables/derive.h"
#include "tools/tables/table_check.h"
#include "tools/tables/table_set.h"

namespace talven {
namespace {

// The dialogues' defaults for the temperatures: air and stack at 55 deg F,
// so both densities are 39.69 / (55 + 459.67) lb/ft3 = 1235.3 g/m3 and a
// tall stack rises by its momentum only.
constexpr float kDensity55F = 39.69f / (55.0f + 459.67f) * 453.59237f / 0.028316847f;

// The stacks of the grid. The first six stand on a building 10 m high
// whose smaller side is 20 m; the others are building-wake and
// same-building releases (at 1.2 building heights) on large buildings,
// inside the dialogues' normal ranges (up to 50 m high and 100 m wide) and
// beyond them (up to 100 m high and 150 m wide). All have an inside
// diameter of 1 m and 2 m3/s (2.5 m/s at the exit).
struct Stack {
  std::string what;
  PlumeSource source;
  bool large = false;  // one of the large buildings
  bool normal = true;  // the building inside the normal ranges
};
PlumeSource Source(float height, int sameBuilding, float buildingHeight = 10.0f, float smaller = 20.0f) {
  PlumeSource s;
  s.releaseHeight = height;
  s.buildingHeight = buildingHeight;
  s.smallerBuildingDimension = smaller;
  s.stackDiameter = 1.0f;
  s.flowRate = 2.0f;
  s.airDensity = kDensity55F;
  s.stackGasDensity = kDensity55F;
  s.sameBuilding = sameBuilding;
  return s;
}
struct LargeBuilding {
  float height, smaller;  // [m]
};
const LargeBuilding kLargeBuildings[] = {{10, 100}, {25, 60},  {50, 50},   {50, 100},    // normal ranges
                                         {10, 150}, {50, 150}, {100, 100}, {100, 150}};  // beyond
const std::vector<Stack>& Stacks() {
  static const std::vector<Stack> stacks = [] {
    std::vector<Stack> list = {
        {"tall 30 m", Source(30.0f, 0)},          {"tall 60 m", Source(60.0f, 0)},
        {"tall 100 m", Source(100.0f, 0)},        {"wake 15 m", Source(15.0f, 0)},
        {"same building 15 m", Source(15.0f, 1)}, {"ground level", Source(0.0f, 0)},
    };
    for (const LargeBuilding& b : kLargeBuildings) {
      char name[64];
      const bool normal = b.height <= 50 && b.smaller <= 100;
      for (int same : {0, 1}) {
        std::snprintf(name, sizeof name, "%s, building %g x %g m", same ? "same building" : "wake", b.height,
                      b.smaller);
        list.push_back({name, Source(1.2f * b.height, same, b.height, b.smaller), true, normal});
      }
    }
    return list;
  }();
  return stacks;
}
const float kReceptorDistances[] = {3, 10, 30, 50, 100, 200, 350, 500};  // [m]
const float kFarmDistances[] = {0, 100, 300, 1000, 5000};                // [m], 0 = at home
const float kWindSpeeds[] = {1.3f, 2.0f, 4.0f, 8.0f};                    // [m/s]
constexpr float kTowardPoint = 0.25f;

// The receptor distances of a stack: the grid's, and for a large building
// also just inside its near wake, 2.5 sqrt(hb Lmin), where the wake
// concentration a farm at home gets at Level 4 is the largest against the
// same-building concentration Level 3 takes.
std::vector<float> ReceptorDistances(const Stack& stack) {
  std::vector<float> distances(std::begin(kReceptorDistances), std::end(kReceptorDistances));
  if (stack.large) {
    distances.push_back(0.999f * 2.5f *
                        std::sqrt(stack.source.buildingHeight * stack.source.smallerBuildingDimension));
  }
  return distances;
}

float TravelDays(float distance, float u) { return distance / u / 86400.0f; }
float WashoutFactor(float distance, float u) { return kTowardPoint / (u * distance); }

// One facility of the grid, per unit release rate (1 Ci/s).
struct Facility {
  const Stack* stack;
  float x, vegetableFarm, milkMeatFarm, u;
  // Levels 2 and 3: the screening concentrations [Ci/m3].
  double c3, c3Vegetable, c3MilkMeat;
  // Level 4: receptor chi/Q [s/m3] and the farm concentrations [Ci/m3];
  // the washout deposition RAINRT x 6.912 x washout factor / pi per unit
  // release, which multiplies D1 (0 at a same-building receptor).
  double chiQ, c4Vegetable, c4MilkMeat;
  double washReceptor, washVegetable, washMilkMeat;
  int receptorTime, vegetableTime, milkMeatTime;  // indexes of the travel times
};

// The distinct travel times of the grid, as 4-byte reals.
struct TravelTimes {
  std::vector<float> receptor, farm;
  int Index(std::vector<float>* list, float t) {
    const auto found = std::find(list->begin(), list->end(), t);
    if (found != list->end()) return static_cast<int>(found - list->begin());
    list->push_back(t);
    return static_cast<int>(list->size() - 1);
  }
};

double WashDeposition(const Level4Parameters& p, float washoutFactor) {
  return static_cast<double>(p.rainrt) * kWashoutConstant * washoutFactor / kWashoutPi;
}

std::vector<Facility> Grid(const Level4Parameters& p, TravelTimes* times) {
  std::vector<Facility> grid;
  for (const Stack& stack : Stacks()) {
    PlumeSource farmSource = stack.source;
    farmSource.sameBuilding = 0;
    for (float x : ReceptorDistances(stack)) {
      for (float u : kWindSpeeds) {
        for (float veg : kFarmDistances) {
          for (float mm : kFarmDistances) {
            Facility f{};
            f.stack = &stack;
            f.x = x;
            f.vegetableFarm = veg;
            f.milkMeatFarm = mm;
            f.u = u;
            auto screening = [&](float d) {
              return ScreeningConcentrationAt(stack.source, 1.0f, d, kTowardPoint, u, PlumeRise::kNone);
            };
            f.c3 = screening(x);
            f.c3Vegetable = veg == 0 ? f.c3 : screening(veg);
            f.c3MilkMeat = mm == 0 ? f.c3 : screening(mm);
            f.chiQ = DispersionFactorAt(stack.source, stack.source.sameBuilding, x, kTowardPoint, u);
            const float vegAt = veg == 0 ? x : veg, mmAt = mm == 0 ? x : mm;
            f.c4Vegetable =
                ScreeningConcentrationAt(farmSource, 1.0f, vegAt, kTowardPoint, u, PlumeRise::kAdded);
            f.c4MilkMeat =
                ScreeningConcentrationAt(farmSource, 1.0f, mmAt, kTowardPoint, u, PlumeRise::kAdded);
            f.washReceptor = stack.source.sameBuilding == 1 ? 0.0 : WashDeposition(p, WashoutFactor(x, u));
            f.washVegetable = WashDeposition(p, WashoutFactor(vegAt, u));
            f.washMilkMeat = WashDeposition(p, WashoutFactor(mmAt, u));
            f.receptorTime = times->Index(&times->receptor, TravelDays(x, u));
            f.vegetableTime = times->Index(&times->farm, TravelDays(vegAt, u));
            f.milkMeatTime = times->Index(&times->farm, TravelDays(mmAt, u));
            grid.push_back(f);
          }
        }
      }
    }
  }
  return grid;
}

// The Level 4 doses of one nuclide per unit air concentration at each
// travel time: D0 without washout and D1 per unit washout term [m/day].
struct PerTime {
  double d0 = 0, d1 = 0;
};
struct NuclideDoses {
  std::vector<PerTime> receptor, vegetable, milkMeat;
};

// The washout factor [s/m2] used to take D1 apart, for a unit release and
// concentration: a washout term near 8E+05 m/day, so that the 4-byte
// deposition velocity W + VDEPP holds W to 1E-7 (a small W would lose its
// digits beside VDEPP).
constexpr float kUnitWashoutFactor = 1.0e6f;

NuclideDoses DosesOf(const NuclideModel& m, const TravelTimes& times) {
  NuclideDoses doses;
  const float inhalation = m.pathway[0].inhalationFactor;
  const float w = WashoutTerm(1.0f, kUnitWashoutFactor, 1.0, m.p);
  for (float t : times.receptor) {
    const ReceptorDoses dry = ReceptorPathwayDoses(m.pathway, inhalation, {1.0f, 1.0f, 0.0f, t}, m.p);
    const ReceptorDoses wet =
        ReceptorPathwayDoses(m.pathway, inhalation, {1.0f, 1.0f, kUnitWashoutFactor, t}, m.p);
    const double d0 = dry.immersion + dry.inhalation + dry.ground;
    doses.receptor.push_back({d0, (wet.immersion + wet.inhalation + wet.ground - d0) / w});
  }
  for (float t : times.farm) {
    const FarmInput dryFarm = {1.0, 0.0f, t}, wetFarm = {1.0, kUnitWashoutFactor, t};
    const IngestionDoses dry = IngestionDoseByFood(m.food, 1.0f, {dryFarm, dryFarm, dryFarm}, m.p);
    const IngestionDoses wet = IngestionDoseByFood(m.food, 1.0f, {wetFarm, wetFarm, wetFarm}, m.p);
    doses.vegetable.push_back({dry.vegetables, (wet.vegetables - dry.vegetables) / w});
    const double mm0 = dry.milk + dry.meat;
    doses.milkMeat.push_back({mm0, (wet.milk + wet.meat - mm0) / w});
  }
  return doses;
}

struct Levels {
  double level2, level3, level4Dry, level4;
};

Levels LevelsOf(const Facility& f, const ScreeningFactors& t, const NuclideDoses& d) {
  Levels l;
  l.level2 = f.c3 * t.level2;
  l.level3 = f.c3 * t.level3 + f.c3Vegetable * t.vegetable + f.c3MilkMeat * t.milkMeat;
  const PerTime& r = d.receptor[static_cast<size_t>(f.receptorTime)];
  const PerTime& v = d.vegetable[static_cast<size_t>(f.vegetableTime)];
  const PerTime& m = d.milkMeat[static_cast<size_t>(f.milkMeatTime)];
  l.level4Dry = f.chiQ * r.d0 + f.c4Vegetable * v.d0 + f.c4MilkMeat * m.d0;
  l.level4 = l.level4Dry + f.washReceptor * r.d1 + f.washVegetable * v.d1 + f.washMilkMeat * m.d1;
  return l;
}

// A name with its factors and its model.
struct Screened {
  std::string name;
  ScreeningFactors factors;
  NuclideModel model;
};

const TableSet& Shipped() {
  static const TableSet set = [] {
    TableSet s;
    std::string err;
    EXPECT_TRUE(LoadTableSet(TALVEN_SHIPPED_TABLES, &s, &err)) << err;
    return s;
  }();
  return set;
}

// Which names, with which factors.
enum class Factors {
  kShipped,   // the names a Level 2 or 3 run can screen (index number 6 = 1:
              // TABLE2, TABLE3, TABLE7 and the Level 1 limits; every other
              // name must go to Level 4), with the factors of the tables
  kBounding,  // every name with TABLE2, TABLE3 and TABLE7 records, with the
              // bounding factors, before the regulation floor
};

std::vector<Screened> Names(Factors which) {
  std::vector<Screened> names;
  const TableSet& set = Shipped();
  for (const ListedNuclide& n : ListedNuclides(set)) {
    if (!n.hasIndex) continue;
    if (which == Factors::kShipped ? n.index[kIdxLowerLevels] != 1 : n.index[kIdxTable2] == 0) continue;
    Screened u;
    u.name = Trimmed(n.name);
    std::string err;
    if (which == Factors::kShipped) {
      u.factors.level2 = DecodeFactorRecord(RecordAt(set, Table::kTable2, n.index[kIdxTable2])).value;
      u.factors.level3 = DecodeFactorRecord(RecordAt(set, Table::kTable3, n.index[kIdxTable3])).value;
      const FoodFactorRecord food =
          DecodeFoodFactorRecord(RecordAt(set, Table::kTable7, n.index[kIdxTable7]));
      u.factors.vegetable = food.vegetable;
      u.factors.milkMeat = food.milkMeat;
    } else {
      BoundingFactors bounding;
      EXPECT_TRUE(DeriveBoundingFactors(set, n, &bounding, &err)) << err;
      u.factors = bounding.factors;
    }
    EXPECT_TRUE(ReadNuclideModel(set, n, &u.model, &err)) << err;
    names.push_back(std::move(u));
  }
  return names;
}

std::string Describe(const Facility& f) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s, receptor %g m, vegetables %s%g m, milk/meat %s%g m, wind %g m/s",
                f.stack->what.c_str(), f.x, f.vegetableFarm == 0 ? "at home " : "",
                f.vegetableFarm == 0 ? f.x : f.vegetableFarm, f.milkMeatFarm == 0 ? "at home " : "",
                f.milkMeatFarm == 0 ? f.x : f.milkMeatFarm, f.u);
  return buf;
}

// The factors are 4-byte reals rounded to nearest, and so are the
// concentrations and travel times the model takes: 1E-5 covers their
// rounding many times over.
constexpr double kTolerance = 1e-5;

// Where Level 4 with washout comes out above Level 3: the cases, those
// above, above x1.1, x2 and x10, and the largest ratio.
struct Tally {
  long cases = 0, above = 0, above11 = 0, above2 = 0, above10 = 0;
  double largest = 0;
  std::string where;
  void Count(double ratio, const std::string& at) {
    ++cases;
    if (ratio > 1 + kTolerance) ++above;
    if (ratio > 1.1) ++above11;
    if (ratio > 2) ++above2;
    if (ratio > 10) ++above10;
    if (ratio > largest) {
      largest = ratio;
      where = at;
    }
  }
};

struct Measured {
  Tally all;
  std::map<std::string, Tally> byStack;
  std::map<std::pair<std::string, float>, Tally> byDistance;
  // Level 4 without washout against Level 3 on the large buildings: inside
  // the normal ranges or beyond, with a farm at home or without.
  std::map<std::string, Tally> dry;
  std::map<std::string, std::set<std::string>> namesAbove, namesAbove11;  // of dry, by group
  std::map<std::string, Tally> dryByStack;
};

// The most Level 4 without washout can exceed Level 3 on a building-affected
// release: a farm at home takes, at Level 4, the building-wake
// concentration at the receptor's distance, f / (3.14 U min(hb, Lmin)) in
// the near wake, where Level 3 takes the same-building concentration
// 30 / (x^2 U) for home-grown food; at the near wake's edge, x = 2.5
// sqrt(hb Lmin), the ratio of the two is 0.25 x 6.25 / (3.14 x 30) x
// max(hb, Lmin) = 0.0166 max(hb, Lmin), and closer in it is smaller. The
// receptor's own Level 4 factor never exceeds Level 3's.
double WakeExcess(const PlumeSource& s) {
  return std::max(1.0, 0.25 * 6.25 / (3.14 * 30.0) * std::max(s.buildingHeight, s.smallerBuildingDimension));
}

// Checks the two orders for every name and facility; returns the measure
// of Level 4 with washout against Level 3.
Measured CheckTiers(const std::vector<Screened>& names) {
  TravelTimes times;
  const std::vector<Facility> grid = Grid(names.front().model.p, &times);
  Measured measured;
  int failures = 0;
  for (const Screened& u : names) {
    const NuclideDoses doses = DosesOf(u.model, times);
    for (const Facility& f : grid) {
      const Levels l = LevelsOf(f, u.factors, doses);
      const bool farmsNoRicher = f.c3Vegetable <= f.c3 && f.c3MilkMeat <= f.c3;
      if (farmsNoRicher && l.level2 < l.level3 * (1 - kTolerance) && failures++ < 20) {
        ADD_FAILURE() << u.name << ", " << Describe(f) << ": Level 2 " << l.level2 << " below Level 3 "
                      << l.level3;
      }
      const std::string where = u.name + ", " + Describe(f);
      const double excess = f.stack->large ? WakeExcess(f.stack->source) : 1.0;
      if (l.level3 * excess < l.level4Dry * (1 - kTolerance) && failures++ < 20) {
        ADD_FAILURE() << u.name << ", " << Describe(f) << ": Level 3 " << l.level3 << " (x " << excess
                      << ") below Level 4 without washout " << l.level4Dry;
      }
      if (f.stack->large) {
        const double dry = l.level4Dry / l.level3;
        const float edge =
            2.5f * std::sqrt(f.stack->source.buildingHeight * f.stack->source.smallerBuildingDimension);
        const bool inWake = (f.vegetableFarm == 0 ? f.x : f.vegetableFarm) <= edge ||
                            (f.milkMeatFarm == 0 ? f.x : f.milkMeatFarm) <= edge;
        const std::string group = std::string(f.stack->normal ? "normal ranges" : "beyond") +
                                  (inWake ? ", a farm in the near wake" : ", no farm in the near wake");
        measured.dry[group].Count(dry, where);
        if (dry > 1 + kTolerance) measured.namesAbove[group].insert(u.name);
        if (dry > 1.1) measured.namesAbove11[group].insert(u.name);
        measured.dryByStack[f.stack->what].Count(dry, where);
      }
      const double ratio = l.level4 / l.level3;
      measured.all.Count(ratio, where);
      measured.byStack[f.stack->what].Count(ratio, where);
      measured.byDistance[{f.stack->what, f.x}].Count(ratio, where);
    }
  }
  EXPECT_EQ(failures, 0) << "of " << names.size() << " names x " << grid.size() << " facilities";
  return measured;
}

TEST(TierOrder, ShortcutGivesTheLevelFourDosesOfDirectCalls) {
  // Direct Level 4 doses for a release of 1 Ci/s against the shortcut, for
  // a noble gas with daughters, an iodine, a particulate with a daughter,
  // tritium and a long chain, at facilities of each kind. Tolerance 1E-6:
  // the washout term and the deposition velocities are 4-byte reals.
  const std::vector<Screened> names = Names(Factors::kShipped);
  TravelTimes times;
  const std::vector<Facility> grid = Grid(names.front().model.p, &times);
  int checked = 0;
  for (const Screened& u : names) {
    if (u.name != "XE-138" && u.name != "I-131" && u.name != "CS-137" && u.name != "H-3" &&
        u.name != "U-238") {
      continue;
    }
    ++checked;
    const NuclideDoses doses = DosesOf(u.model, times);
    for (size_t g = 0; g < grid.size(); g += 13) {
      const Facility& f = grid[g];
      SCOPED_TRACE(u.name + ", " + Describe(f));
      const float chiQ = static_cast<float>(f.chiQ);
      const float receptorWashout = f.stack->source.sameBuilding == 1 ? 0.0f : WashoutFactor(f.x, f.u);
      const ReceptorDoses r =
          ReceptorPathwayDoses(u.model.pathway, u.model.pathway[0].inhalationFactor,
                               {1.0f, chiQ, receptorWashout, TravelDays(f.x, f.u)}, u.model.p);
      const float veg = f.vegetableFarm == 0 ? f.x : f.vegetableFarm;
      const float mm = f.milkMeatFarm == 0 ? f.x : f.milkMeatFarm;
      const FarmInput vegetables = {f.c4Vegetable, WashoutFactor(veg, f.u), TravelDays(veg, f.u)};
      const FarmInput milkMeat = {f.c4MilkMeat, WashoutFactor(mm, f.u), TravelDays(mm, f.u)};
      const IngestionDoses food =
          IngestionDoseByFood(u.model.food, 1.0f, {vegetables, milkMeat, milkMeat}, u.model.p);
      const double direct = r.immersion + r.inhalation + r.ground + food.vegetables + food.milk + food.meat;
      EXPECT_NEAR(LevelsOf(f, u.factors, doses).level4, direct, 1e-6 * direct);
    }
  }
  EXPECT_EQ(checked, 5);
}

TEST(TierOrder, BoundingFactorsBoundLevelFourWithoutWashoutForEveryName) {
  // Before the regulation floor: the model's own bounding factors, for
  // every name with Level 2 and 3 records (those without Level 1 limits
  // too), already keep Level 3 at or above Level 4 without washout.
  const std::vector<Screened> names = Names(Factors::kBounding);
  ASSERT_GT(names.size(), 700u);
  CheckTiers(names);
}

TEST(TierOrder, ShippedFactorsKeepTheLevelsInOrder) {
  const std::vector<Screened> names = Names(Factors::kShipped);
  ASSERT_GT(names.size(), 400u);
  const Measured m = CheckTiers(names);

  // With the washout term, Level 4 comes out above Level 3 only by a few
  // per cent except for tall stacks, where the washout deposition grows as
  // 1 / distance whatever the air concentration at the ground.
  for (const auto& [what, t] : m.byStack) {
    if (what.rfind("tall", 0) == 0 || what.find("building ") != std::string::npos) continue;
    EXPECT_LT(t.largest, 1.05) << what << ": " << t.where;
  }
  // Without washout, on the large buildings, Level 4 exceeds Level 3 only
  // with a farm (at home or away) inside the building's near wake, by at
  // most the wake excess (checked above): up to 0.0166 x 100 = 1.66 inside
  // the normal ranges, 2.49 beyond.
  for (const auto& [what, t] : m.dry) {
    if (what.find("no farm") != std::string::npos) {
      EXPECT_EQ(t.above, 0) << what << ": " << t.where;
    }
  }

  auto line = [](const std::string& what, const Tally& t) {
    std::printf("[ tiers    ] %-40s %8ld %7.2f %% %7.2f %% %7.2f %% %7.2f %%  %8.3g  %s\n", what.c_str(),
                t.cases, 100.0 * t.above / t.cases, 100.0 * t.above11 / t.cases, 100.0 * t.above2 / t.cases,
                100.0 * t.above10 / t.cases, t.largest, t.where.c_str());
  };
  std::printf(
      "[ tiers    ] Level 4 with washout / Level 3 over %zu names: cases, above 1, above 1.1, above 2, "
      "above 10, largest\n",
      names.size());
  line("all", m.all);
  for (const auto& [what, t] : m.byStack) line(what, t);
  for (const auto& [key, t] : m.byDistance) {
    char what[96];
    std::snprintf(what, sizeof what, "%s at %g m", key.first.c_str(), key.second);
    line(what, t);
  }
  std::printf(
      "[ tiers    ] Level 4 without washout / Level 3 on the large buildings: cases, above 1, above 1.1, "
      "above 2, above 10, largest\n");
  for (const auto& [what, t] : m.dry) {
    line(what, t);
    const auto above = m.namesAbove.find(what), above11 = m.namesAbove11.find(what);
    std::string names11;
    if (above11 != m.namesAbove11.end()) {
      for (const std::string& n : above11->second) names11 += " " + n;
    }
    std::printf("[ tiers    ]   names above 1: %zu, above 1.1: %zu:%s\n",
                above == m.namesAbove.end() ? size_t{0} : above->second.size(),
                above11 == m.namesAbove11.end() ? size_t{0} : above11->second.size(), names11.c_str());
  }
  for (const auto& [what, t] : m.dryByStack) line(what, t);
}

}  // namespace
}  // namespace talven
