// The Level 4 doses at the receptor of one nuclide, along its decay chain:
// immersion in the plume, inhalation, and exposure to the activity the
// plume deposits on the ground. Pure functions of the chain data, the
// nuclide's release rate and receptor concentration, the receptor's washout
// factor and travel time, and the model parameters; the per-stack
// computation reads the tables and writes the report lines around them.
// The fourth pathway, ingestion, is the food chain (physics/food_chain.h).
//
// Along the chain the activities reaching the receptor are
//   a = SolveChain(lambda, mu = lambda, A = (C, 0, ..., 0), B = 0,
//                  T = travel time),
// with lambda = 0.693147 / half-life per day. Doses are 8-byte reals in
// mrem/year.
//
// Doses per unit air concentration (for deriving screening factors): call
// these functions with kUnitConcentrationReceptor, that is C = 1 Ci/m3, no
// travel time and no washout (Q then plays no part); the results are in
// mrem/year per Ci/m3.
//
// Chains hold 1 to 19 members, member 1 the nuclide itself. A longer chain
// gives NaN doses, and so do decay data that SolveChain cannot evaluate;
// Level4ChainIsSolvable tells in advance, so that such data can be refused.
#pragma once

#include <array>
#include <span>
#include <string>

#include "physics/decay_chain.h"
#include "physics/deposition.h"

namespace talven {

struct Level4Parameters;

// One chain member as the receptor pathways need it.
struct PathwayMember {
  std::string name;            // 8 characters, upper case ("KR-85M  ")
  double halfLife = 0.0;       // [days] (HALFLIFE.DAT years x 365)
  float immersionFactor = 0;   // TABLEC5.DAT [mrem/yr per Ci/m3]
  float inhalationFactor = 0;  // TABLE21.DAT first form [mrem/Ci]
  float groundFactor = 0;      // TABLEC6.DAT [mrem/yr per Ci/m2]
};

// The receptor as seen by one nuclide.
struct ReceptorInput {
  float releaseRate = 0;    // Q [Ci/s] of the nuclide
  double concentration = 0;  // C [Ci/m3] of the nuclide at the receptor
  double washoutFactor = 0;  // [s/m2]: wind fraction / (U x); 0 on the same building
  float travelTime = 0;     // [days] from the source to the receptor
};

// C = 1 Ci/m3, no travel time, no washout: doses per unit air concentration.
inline constexpr ReceptorInput kUnitConcentrationReceptor = {0.0f, 1.0, 0.0, 0.0f};

struct ReceptorDoses {
  double immersion = 0;   // [mrem/yr]
  double inhalation = 0;  // [mrem/yr]
  double ground = 0;      // [mrem/yr]
};

// A chain made ready once for the doses at any number of receptors under
// the same parameters: what the pathways work out of the members before
// the arithmetic of one receptor, kept with their factors.
struct ReceptorChain {
  int n = 0;                    // members
  bool fits = false;            // n is 19 or less (a longer chain gives NaN doses)
  ChainVector lambda{};         // decay constants 0.693147 / half-life [1/day]
  ChainVector groundRemoval{};  // lambda + RMCONR [1/day]
  std::array<float, kMaxChainLength> immersionFactor{};
  std::array<float, kMaxChainLength> inhalationFactor{};
  std::array<float, kMaxChainLength> groundFactor{};
  std::array<DepositionClass, kMaxChainLength> deposition{};
};

// The chain made ready under the parameters (which the doses of it must
// then be given).
ReceptorChain PrepareReceptorChain(std::span<const PathwayMember> chain, const Level4Parameters& p);

// Whether the chain can be evaluated: 1 to 19 members with positive finite
// half-lives, and no two equal removal constants either in the air
// (lambda) or on the ground (lambda + RMCONR).
bool Level4ChainIsSolvable(std::span<const PathwayMember> chain, const Level4Parameters& p);
bool Level4ChainIsSolvable(const ReceptorChain& chain);

// Immersion dose: sum over members of immersionFactor x a_m.
double ImmersionDose(std::span<const PathwayMember> chain, const ReceptorInput& receptor);

// Inhalation dose: BREATH x sum over members of the inhalation factor x a_m,
// where member 1 takes chosenFormFactor (the nuclide's chosen inhalation
// form, mrem/Ci) and the daughters their first form.
double InhalationDose(std::span<const PathwayMember> chain, float chosenFormFactor,
                      const ReceptorInput& receptor, const Level4Parameters& p);

// Ground dose: sum over members of groundFactor x v_m x g_m, where
// g = SolveChain(lambda, mu = lambda + RMCONR, A = 0, B = a, T = DEPTIM) is
// the activity accumulated on the ground and v_m the member's deposition
// velocity (DepositionVelocity with the nuclide's washout term WashoutTerm
// of its Q, C and the receptor washout factor: 0 when C = 0).
double GroundDose(std::span<const PathwayMember> chain, const ReceptorInput& receptor,
                  const Level4Parameters& p);

// The three receptor doses together (one chain solution for the air).
ReceptorDoses ReceptorPathwayDoses(std::span<const PathwayMember> chain, float chosenFormFactor,
                                   const ReceptorInput& receptor, const Level4Parameters& p);
// The same doses of a chain made ready under p, to the last bit.
ReceptorDoses ReceptorPathwayDoses(const ReceptorChain& chain, float chosenFormFactor,
                                   const ReceptorInput& receptor, const Level4Parameters& p);

}  // namespace talven
