// The Level 4 ingestion dose of one nuclide: activity carried from the
// stack to the vegetable, milk and meat farms, deposited on crops and
// pasture (dry deposition plus washout), held on plant surfaces (with
// weathering) and built up in the soil, passed into vegetables and through
// the animals' feed into milk and meat, decayed until consumption and eaten
// at fixed yearly rates. Every step follows the decay chain, so daughters
// formed on the way count with their own factors. Tritium ("H-") and carbon
// ("C-") members follow specific-activity models instead.
//
// Pure functions of the chain data, the release rate, the three farms' air
// concentrations, washout factors and travel times, and the parameters. The
// caller computes the farm concentrations Cf: the average-wind-speed run
// takes the receptor concentration C for a farm at distance 0 and
// otherwise the screening concentration at the farm (same-building flag 0,
// plume rise added); the wind-rose run takes the farm's chi/Q x Q. The
// table-reading operation ComputeIngestionDose(Run&, ...) wraps these.
//
// For each farm f with travel time Tf and exposure period TEf (TEVEG,
// TEMLK, TEMEA), chain values are in 8-byte reals:
//   X  = SolveChain(A = (1, 0, ..., 0), B = 0, T = Tf)        at the farm
//   dm = X_m x v_m,f                                           deposition rate
//   P  = SolveChain(A = 0, B = d, T = TEf, mu = lambda + 0.693 / TWEATH)
//   G  = SolveChain(A = 0, B = d, T = DEPTIM, mu = lambda + RMCONR)
// with v_m,f the member's deposition velocity (DepositionVelocity) with the
// farm's washout term (WashoutTerm of Q, the farm's washout factor and Cf;
// 0 when Cf = 0). Food concentrations per member:
//   tritium:    veg FHVEG 9 Cv / CH20;
//               milk FHMILK QMLK (Ck 9 FHFEED / CH20) / (QWMLK / 9 + QMLK FHFEED);
//               meat FHMEAT QMEA (Ct 9 FHFEED / CH20) / (QWMEA / 9 + FHFEED QMEA)
//   carbon:     veg FCVEG Cv / CCARB; milk FCMILK Ck / CCARB; meat FCMEAT Ct / CCARB
//   other:      veg Cv (FRVEG / YVEG Pm + Bv / PVEG Gm);
//               milk QMLK Ck Bmilk (FRMLK / YMLK Pm + Bf / PMLK Gm);
//               meat QMEA Ct Bmeat (FRMEA / YMEA Pm + Bf / PMEA Gm)
// then decayed to consumption by SolveChain(A = the concentrations, B = 0,
// T = DELVEG, DELMLK or DELMEA), and the dose is the sum over members of
// (CVEG1 Dv + CMILK1 Dk + CMEAT1 Dt) x ingestion factor.
//
// Doses per unit air concentration (for deriving screening factors): call
// with kUnitConcentrationFarms (Cf = 1 Ci/m3 at every farm, no travel time,
// no washout; Q plays no part); IngestionDoseByFood separates vegetables
// from milk and meat.
//
// Chains hold 1 to 19 members; a longer chain gives NaN, and so do decay
// data that SolveChain cannot evaluate (FoodChainIsSolvable tells).
#pragma once

#include <array>
#include <span>
#include <string>

#include "physics/decay_chain.h"
#include "physics/deposition.h"

namespace talven {

struct Level4Parameters;

// One chain member as the food chain needs it.
struct FoodMember {
  std::string name;           // 8 characters, upper case ("CS-137  ")
  double halfLife = 0.0;      // [days] (HALFLIFE.DAT years x 365)
  float bv = 0;               // TABLEB2.DAT soil-to-vegetable transfer factor
  float bf = 0;               // TABLEB2.DAT soil-to-dry-forage transfer factor
  float bmilk = 0;            // TABLEB2.DAT feed-to-milk transfer factor
  float bmeat = 0;            // TABLEB2.DAT feed-to-meat transfer factor
  float ingestionFactor = 0;  // TABLE22.DAT [mrem/Ci]
};

// One farm as seen by one nuclide.
struct FarmInput {
  double airConcentration = 0;  // Cf [Ci/m3] of the nuclide at the farm
  double washoutFactor = 0;     // [s/m2]: wind fraction / (u d); 0 at distance 0
  float travelTime = 0;         // [days] from the source to the farm
};

struct FarmInputs {
  FarmInput vegetables;
  FarmInput milk;
  FarmInput meat;
};

// Cf = 1 Ci/m3 at every farm, no travel time, no washout.
inline constexpr FarmInputs kUnitConcentrationFarms = {{1.0, 0.0, 0.0f}, {1.0, 0.0, 0.0f}, {1.0, 0.0, 0.0f}};

struct IngestionDoses {
  double vegetables = 0;  // [mrem/yr]
  double milk = 0;        // [mrem/yr]
  double meat = 0;        // [mrem/yr]
};

// How a chain member's food concentrations are formed.
enum class FoodModel { kTransfer, kTritium, kCarbon };

// A chain made ready once for the ingestion doses of any number of farms
// and release rates under the same parameters: what the food chain works
// out of the members before the arithmetic of one nuclide's farms, kept
// with their factors.
struct FoodChain {
  int n = 0;                   // members
  bool fits = false;           // n is 19 or less (a longer chain gives NaN doses)
  ChainVector lambda{};        // decay constants 0.693147 / half-life [1/day]
  ChainVector plantRemoval{};  // lambda + 0.693 / TWEATH [1/day]
  ChainVector soilRemoval{};   // lambda + RMCONR [1/day]
  std::array<DepositionClass, kMaxChainLength> deposition{};
  std::array<FoodModel, kMaxChainLength> model{};
  std::array<float, kMaxChainLength> bv{}, bf{}, bmilk{}, bmeat{};
  std::array<float, kMaxChainLength> ingestionFactor{};
};

// The chain made ready under the parameters (which the doses of it must
// then be given).
FoodChain PrepareFoodChain(std::span<const FoodMember> chain, const Level4Parameters& p);

// The weathering constant 0.693 / TWEATH [1/day] of the activity on plants,
// in 4-byte reals as the model forms it.
float WeatheringConstant(const Level4Parameters& p);

// Whether the chain can be evaluated: 1 to 19 members with positive finite
// half-lives, and no two equal removal constants in transport and delay
// (lambda), on plants (lambda + 0.693 / TWEATH) or in soil (lambda + RMCONR).
bool FoodChainIsSolvable(std::span<const FoodMember> chain, const Level4Parameters& p);
bool FoodChainIsSolvable(const FoodChain& chain);

// The ingestion dose [mrem/yr] of a nuclide released at q [Ci/s].
double IngestionDose(std::span<const FoodMember> chain, float q, const FarmInputs& farms,
                     const Level4Parameters& p);
// The same dose of a chain made ready under p, to the last bit.
double IngestionDose(const FoodChain& chain, float q, const FarmInputs& farms, const Level4Parameters& p);

// The same dose split by food (the three parts add up to IngestionDose up
// to rounding).
IngestionDoses IngestionDoseByFood(std::span<const FoodMember> chain, float q,
                                   const FarmInputs& farms, const Level4Parameters& p);

}  // namespace talven
