#include "physics/food_chain.h"

#include <limits>

#include "physics/decay_chain.h"
#include "physics/deposition.h"
#include "physics/level4_parameters.h"

namespace talven {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kWaterPerHydrogen = 9.0;  // kg of water per kg of hydrogen
constexpr float kWeatheringLn2 = 0.693f;   // in the weathering constant 0.693 / TWEATH

enum Food { kVegetables, kMilk, kMeat, kFoodCount };

bool FitsChain(std::span<const FoodMember> chain) {
  return chain.size() <= static_cast<size_t>(kMaxChainLength);
}

ChainVector DecayConstants(std::span<const FoodMember> chain) {
  ChainVector lambda{};
  for (size_t m = 0; m < chain.size(); ++m) lambda[m] = DecayConstant(chain[m].halfLife);
  return lambda;
}

ChainVector WithRemoval(std::span<const FoodMember> chain, const ChainVector& lambda,
                        float removal) {
  ChainVector mu{};
  for (size_t m = 0; m < chain.size(); ++m) mu[m] = lambda[m] + removal;
  return mu;
}

// Activity on plant surfaces (P) and in the soil (G) at one farm, per unit
// air concentration of the nuclide there.
struct FarmDeposit {
  ChainVector plant{};
  ChainVector soil{};
};

FarmDeposit DepositAtFarm(std::span<const FoodMember> chain, const ChainVector& lambda,
                          float q, const FarmInput& farm, float exposurePeriod,
                          const Level4Parameters& p) {
  const int n = static_cast<int>(chain.size());
  ChainVector unit{};
  unit[0] = 1.0;
  const ChainVector atFarm = SolveChain(n, lambda, lambda, unit, ChainVector{}, farm.travelTime);

  const double washout = WashoutTerm(q, farm.washoutFactor, farm.airConcentration, p);
  ChainVector depositionRate{};
  for (int m = 0; m < n; ++m) {
    depositionRate[m] = atFarm[m] * DepositionVelocity(chain[m].name, washout, p);
  }

  FarmDeposit deposit;
  deposit.plant = SolveChain(n, lambda, WithRemoval(chain, lambda, WeatheringConstant(p)),
                             ChainVector{}, depositionRate, exposurePeriod);
  deposit.soil = SolveChain(n, lambda, WithRemoval(chain, lambda, p.rmconr), ChainVector{},
                            depositionRate, p.deptim);
  return deposit;
}

// Concentration of each member in each food at consumption.
std::array<ChainVector, kFoodCount> FoodAtConsumption(std::span<const FoodMember> chain, float q,
                                                     const FarmInputs& farms,
                                                     const Level4Parameters& p) {
  const int n = static_cast<int>(chain.size());
  const ChainVector lambda = DecayConstants(chain);
  const FarmDeposit veg = DepositAtFarm(chain, lambda, q, farms.vegetables, p.teveg, p);
  const FarmDeposit milk = DepositAtFarm(chain, lambda, q, farms.milk, p.temlk, p);
  const FarmDeposit meat = DepositAtFarm(chain, lambda, q, farms.meat, p.temea, p);

  const double cv = farms.vegetables.airConcentration;
  const double ck = farms.milk.airConcentration;
  const double ct = farms.meat.airConcentration;
  const double nine = kWaterPerHydrogen;

  std::array<ChainVector, kFoodCount> food{};
  for (int m = 0; m < n; ++m) {
    const FoodMember& member = chain[m];
    if (IsTritium(member.name)) {
      food[kVegetables][m] = p.fhveg * nine * cv / p.ch20;
      food[kMilk][m] = static_cast<double>(p.fhmilk) * p.qmlk * (ck * nine * p.fhfeed / p.ch20) /
                       (p.qwmlk / nine + static_cast<double>(p.qmlk) * p.fhfeed);
      food[kMeat][m] = static_cast<double>(p.fhmeat) * p.qmea * (ct * nine * p.fhfeed / p.ch20) /
                       (p.qwmea / nine + static_cast<double>(p.fhfeed) * p.qmea);
    } else if (IsCarbon(member.name)) {
      food[kVegetables][m] = p.fcveg * cv / p.ccarb;
      food[kMilk][m] = p.fcmilk * ck / p.ccarb;
      food[kMeat][m] = p.fcmeat * ct / p.ccarb;
    } else {
      food[kVegetables][m] =
          cv * (static_cast<double>(p.frveg) / p.yveg * veg.plant[m] +
                static_cast<double>(member.bv) / p.pveg * veg.soil[m]);
      food[kMilk][m] = p.qmlk * ck * member.bmilk *
                       (static_cast<double>(p.frmlk) / p.ymlk * milk.plant[m] +
                        static_cast<double>(member.bf) / p.pmlk * milk.soil[m]);
      food[kMeat][m] = p.qmea * ct * member.bmeat *
                       (static_cast<double>(p.frmea) / p.ymea * meat.plant[m] +
                        static_cast<double>(member.bf) / p.pmea * meat.soil[m]);
    }
  }

  const float delay[kFoodCount] = {p.delveg, p.delmlk, p.delmea};
  std::array<ChainVector, kFoodCount> consumed{};
  for (int f = 0; f < kFoodCount; ++f) {
    consumed[f] = SolveChain(n, lambda, lambda, food[f], ChainVector{}, delay[f]);
  }
  return consumed;
}

}  // namespace

float WeatheringConstant(const Level4Parameters& p) { return kWeatheringLn2 / p.tweath; }

bool FoodChainIsSolvable(std::span<const FoodMember> chain, const Level4Parameters& p) {
  if (chain.empty() || !FitsChain(chain)) return false;
  const int n = static_cast<int>(chain.size());
  const ChainVector lambda = DecayConstants(chain);
  return ChainIsSolvable(n, lambda, lambda) &&
         ChainIsSolvable(n, lambda, WithRemoval(chain, lambda, WeatheringConstant(p))) &&
         ChainIsSolvable(n, lambda, WithRemoval(chain, lambda, p.rmconr));
}

double IngestionDose(std::span<const FoodMember> chain, float q, const FarmInputs& farms,
                     const Level4Parameters& p) {
  if (!FitsChain(chain)) return kNaN;
  const auto consumed = FoodAtConsumption(chain, q, farms, p);
  double dose = 0.0;
  for (size_t m = 0; m < chain.size(); ++m) {
    dose += (p.cveg1 * consumed[kVegetables][m] + p.cmilk1 * consumed[kMilk][m] +
             p.cmeat1 * consumed[kMeat][m]) *
            chain[m].ingestionFactor;
  }
  return dose;
}

IngestionDoses IngestionDoseByFood(std::span<const FoodMember> chain, float q,
                                   const FarmInputs& farms, const Level4Parameters& p) {
  IngestionDoses doses;
  if (!FitsChain(chain)) {
    doses.vegetables = doses.milk = doses.meat = kNaN;
    return doses;
  }
  const auto consumed = FoodAtConsumption(chain, q, farms, p);
  for (size_t m = 0; m < chain.size(); ++m) {
    const double factor = chain[m].ingestionFactor;
    doses.vegetables += p.cveg1 * consumed[kVegetables][m] * factor;
    doses.milk += p.cmilk1 * consumed[kMilk][m] * factor;
    doses.meat += p.cmeat1 * consumed[kMeat][m] * factor;
  }
  return doses;
}

}  // namespace talven
