/*
 * Computes the ingestion dose from a decay chain through vegetables, milk and meat.
 * PrepareFoodChain turns the member records and parameters into rate constants and a food model
 * per member, and the other steps work from that result. FoodAtConsumption builds the deposits at
 * the three farms, converts them to food concentrations and lets these decay until eaten; the dose
 * functions then weight and add them, as one total or by food. Chains should pass
 * FoodChainIsSolvable first, since one that is too long or has equal removal constants can give
 * NaN.
 */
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

// The order must match the delay array in FoodAtConsumption, and kFoodCount must stay last.
enum Food { kVegetables, kMilk, kMeat, kFoodCount };

// Activity on plant surfaces (P) and in the soil (G) at one farm, per unit
// air concentration of the nuclide there.
struct FarmDeposit {
  ChainVector plant{};
  ChainVector soil{};
};

FarmDeposit DepositAtFarm(const FoodChain& chain, float q, const FarmInput& farm, float exposurePeriod,
                          const Level4Parameters& p) {
  const int n = chain.n;
  ChainVector unit{};
  unit[0] = 1.0;
  // One unit of the first member decays on the way to the farm while later members grow in; a
  // travel time of one half-life leaves 0.5 of the first. Starting from 1 makes the deposits
  // values per unit air concentration.
  const ChainVector atFarm = SolveChain(n, chain.lambda, chain.lambda, unit, ChainVector{}, farm.travelTime);

  const double washout = WashoutTerm(q, farm.washoutFactor, farm.airConcentration, p);
  ChainVector depositionRate{};
  for (int m = 0; m < n; ++m) {
    depositionRate[m] = atFarm[m] * DepositionVelocity(chain.deposition[m], washout, p);
  }

  FarmDeposit deposit;
  deposit.plant =
      SolveChain(n, chain.lambda, chain.plantRemoval, ChainVector{}, depositionRate, exposurePeriod);
  // Plants and soil both start empty and receive the same steady deposition, but the soil collects
  // it for p.deptim instead of the food's own exposure period.
  deposit.soil = SolveChain(n, chain.lambda, chain.soilRemoval, ChainVector{}, depositionRate, p.deptim);
  return deposit;
}

// Concentration of each member in each food at consumption.
std::array<ChainVector, kFoodCount> FoodAtConsumption(const FoodChain& chain, float q,
                                                      const FarmInputs& farms, const Level4Parameters& p) {
  const int n = chain.n;
  const FarmDeposit veg = DepositAtFarm(chain, q, farms.vegetables, p.teveg, p);
  const FarmDeposit milk = DepositAtFarm(chain, q, farms.milk, p.temlk, p);
  const FarmDeposit meat = DepositAtFarm(chain, q, farms.meat, p.temea, p);

  const double cv = farms.vegetables.airConcentration;
  const double ck = farms.milk.airConcentration;
  const double ct = farms.meat.airConcentration;
  const double nine = kWaterPerHydrogen;

  std::array<ChainVector, kFoodCount> food{};
  for (int m = 0; m < n; ++m) {
    if (chain.model[m] == FoodModel::kTritium) {
      food[kVegetables][m] = p.fhveg * nine * cv / p.ch20;
      // The ratio 9 ck / ch20 is scaled by the share of qmlk x fhfeed in the denominator. With
      // qwmlk = 0 that share is 1 and the result has the form of the vegetable line; with qwmlk /
      // 9 equal to qmlk x fhfeed it is halved. Meat works the same way.
      food[kMilk][m] = static_cast<double>(p.fhmilk) * p.qmlk * (ck * nine * p.fhfeed / p.ch20) /
                       (p.qwmlk / nine + static_cast<double>(p.qmlk) * p.fhfeed);
      food[kMeat][m] = static_cast<double>(p.fhmeat) * p.qmea * (ct * nine * p.fhfeed / p.ch20) /
                       (p.qwmea / nine + static_cast<double>(p.fhfeed) * p.qmea);
    } else if (chain.model[m] == FoodModel::kCarbon) {
      food[kVegetables][m] = p.fcveg * cv / p.ccarb;
      food[kMilk][m] = p.fcmilk * ck / p.ccarb;
      food[kMeat][m] = p.fcmeat * ct / p.ccarb;
    } else {
      // Only this model uses the deposits; they are per unit air concentration, so each is
      // multiplied by its farm's concentration here.
      food[kVegetables][m] = cv * (static_cast<double>(p.frveg) / p.yveg * veg.plant[m] +
                                   static_cast<double>(chain.bv[m]) / p.pveg * veg.soil[m]);
      food[kMilk][m] = p.qmlk * ck * chain.bmilk[m] *
                       (static_cast<double>(p.frmlk) / p.ymlk * milk.plant[m] +
                        static_cast<double>(chain.bf[m]) / p.pmlk * milk.soil[m]);
      food[kMeat][m] = p.qmea * ct * chain.bmeat[m] *
                       (static_cast<double>(p.frmea) / p.ymea * meat.plant[m] +
                        static_cast<double>(chain.bf[m]) / p.pmea * meat.soil[m]);
    }
  }

  const float delay[kFoodCount] = {p.delveg, p.delmlk, p.delmea};
  std::array<ChainVector, kFoodCount> consumed{};
  for (int f = 0; f < kFoodCount; ++f) {
    // The decay constants also serve as removal constants because only decay acts during the
    // delay; later members still grow in from earlier ones.
    consumed[f] = SolveChain(n, chain.lambda, chain.lambda, food[f], ChainVector{}, delay[f]);
  }
  return consumed;
}

}  // namespace

// A tweath of 14 gives 0.0495. A tweath of 0 gives infinity, which FoodChainIsSolvable refuses.
float WeatheringConstant(const Level4Parameters& p) { return kWeatheringLn2 / p.tweath; }

FoodChain PrepareFoodChain(std::span<const FoodMember> chain, const Level4Parameters& p) {
  FoodChain prepared;
  // Tested before any member is copied, because the arrays hold kMaxChainLength values. A longer
  // chain comes back unfilled, and the dose functions answer it with NaN.
  prepared.fits = chain.size() <= static_cast<size_t>(kMaxChainLength);
  if (!prepared.fits) return prepared;
  prepared.n = static_cast<int>(chain.size());
  const float weathering = WeatheringConstant(p);
  for (int m = 0; m < prepared.n; ++m) {
    const FoodMember& member = chain[static_cast<size_t>(m)];
    prepared.lambda[m] = DecayConstant(member.halfLife);
    prepared.plantRemoval[m] = prepared.lambda[m] + weathering;
    prepared.soilRemoval[m] = prepared.lambda[m] + p.rmconr;
    prepared.deposition[m] = DepositionClassOf(member.name);
    prepared.model[m] = IsTritium(member.name)  ? FoodModel::kTritium
                        : IsCarbon(member.name) ? FoodModel::kCarbon
                                                : FoodModel::kTransfer;
    prepared.bv[m] = member.bv;
    prepared.bf[m] = member.bf;
    prepared.bmilk[m] = member.bmilk;
    prepared.bmeat[m] = member.bmeat;
    prepared.ingestionFactor[m] = member.ingestionFactor;
  }
  return prepared;
}

bool FoodChainIsSolvable(const FoodChain& chain) {
  if (chain.n == 0 || !chain.fits) return false;
  // Each set needs its own test: decay constants of 1E-20 and 2E-20 differ, but adding a
  // weathering constant of 0.0495 rounds both to the same double, and the plant solution would
  // then divide by zero.
  return ChainIsSolvable(chain.n, chain.lambda, chain.lambda) &&
         ChainIsSolvable(chain.n, chain.lambda, chain.plantRemoval) &&
         ChainIsSolvable(chain.n, chain.lambda, chain.soilRemoval);
}

bool FoodChainIsSolvable(std::span<const FoodMember> chain, const Level4Parameters& p) {
  return FoodChainIsSolvable(PrepareFoodChain(chain, p));
}

// The prepared chain already contains the weathering and soil constants of its parameters, so p
// must be the set it was prepared with. It depends on neither q nor the farms and can be reused
// for other values of them.
double IngestionDose(const FoodChain& chain, float q, const FarmInputs& farms, const Level4Parameters& p) {
  if (!chain.fits) return kNaN;
  const auto consumed = FoodAtConsumption(chain, q, farms, p);
  double dose = 0.0;
  for (int m = 0; m < chain.n; ++m) {
    dose +=
        (p.cveg1 * consumed[kVegetables][m] + p.cmilk1 * consumed[kMilk][m] + p.cmeat1 * consumed[kMeat][m]) *
        chain.ingestionFactor[m];
  }
  return dose;
}

double IngestionDose(std::span<const FoodMember> chain, float q, const FarmInputs& farms,
                     const Level4Parameters& p) {
  return IngestionDose(PrepareFoodChain(chain, p), q, farms, p);
}

IngestionDoses IngestionDoseByFood(std::span<const FoodMember> chain, float q,
                                   const FarmInputs& farms, const Level4Parameters& p) {
  IngestionDoses doses;
  const FoodChain prepared = PrepareFoodChain(chain, p);
  if (!prepared.fits) {
    doses.vegetables = doses.milk = doses.meat = kNaN;
    return doses;
  }
  const auto consumed = FoodAtConsumption(prepared, q, farms, p);
  // These are the terms of IngestionDose grouped by food, so their sum can differ from that total
  // in the last digits.
  for (int m = 0; m < prepared.n; ++m) {
    const double factor = prepared.ingestionFactor[m];
    doses.vegetables += p.cveg1 * consumed[kVegetables][m] * factor;
    doses.milk += p.cmilk1 * consumed[kMilk][m] * factor;
    doses.meat += p.cmeat1 * consumed[kMeat][m] * factor;
  }
  return doses;
}

}  // namespace talven
