#include "physics/level4_pathways.h"

#include <limits>

#include "physics/decay_chain.h"
#include "physics/deposition.h"
#include "physics/level4_parameters.h"

namespace talven {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool FitsChain(std::span<const PathwayMember> chain) {
  return chain.size() <= static_cast<size_t>(kMaxChainLength);
}

ChainVector DecayConstants(std::span<const PathwayMember> chain) {
  ChainVector lambda{};
  for (size_t m = 0; m < chain.size(); ++m) lambda[m] = DecayConstant(chain[m].halfLife);
  return lambda;
}

ChainVector GroundRemoval(std::span<const PathwayMember> chain, const ChainVector& lambda,
                          const Level4Parameters& p) {
  ChainVector mu{};
  for (size_t m = 0; m < chain.size(); ++m) mu[m] = lambda[m] + p.rmconr;
  return mu;
}

// Activities of the members at the receptor: the nuclide's concentration
// decayed and grown in along the travel time.
ChainVector AirActivities(std::span<const PathwayMember> chain, const ChainVector& lambda,
                          const ReceptorInput& receptor) {
  ChainVector initial{};
  initial[0] = receptor.concentration;
  return SolveChain(static_cast<int>(chain.size()), lambda, lambda, initial, ChainVector{},
                    receptor.travelTime);
}

double Immersion(std::span<const PathwayMember> chain, const ChainVector& air) {
  double dose = 0.0;
  for (size_t m = 0; m < chain.size(); ++m) dose += chain[m].immersionFactor * air[m];
  return dose;
}

double Inhalation(std::span<const PathwayMember> chain, float chosenFormFactor,
                  const ChainVector& air, const Level4Parameters& p) {
  double sum = 0.0;
  for (size_t m = 0; m < chain.size(); ++m) {
    const double factor = m == 0 ? chosenFormFactor : chain[m].inhalationFactor;
    sum += factor * air[m];
  }
  return p.breath * sum;
}

double Ground(std::span<const PathwayMember> chain, const ChainVector& lambda,
              const ChainVector& air, const ReceptorInput& receptor, const Level4Parameters& p) {
  const int n = static_cast<int>(chain.size());
  const ChainVector accumulated =
      SolveChain(n, lambda, GroundRemoval(chain, lambda, p), ChainVector{}, air, p.deptim);
  const double washout = WashoutTerm(receptor.releaseRate, receptor.washoutFactor, receptor.concentration, p);
  double dose = 0.0;
  for (int m = 0; m < n; ++m) {
    const double velocity = DepositionVelocity(chain[m].name, washout, p);
    dose += chain[m].groundFactor * velocity * accumulated[m];
  }
  return dose;
}

}  // namespace

bool Level4ChainIsSolvable(std::span<const PathwayMember> chain, const Level4Parameters& p) {
  if (chain.empty() || !FitsChain(chain)) return false;
  const int n = static_cast<int>(chain.size());
  const ChainVector lambda = DecayConstants(chain);
  return ChainIsSolvable(n, lambda, lambda) &&
         ChainIsSolvable(n, lambda, GroundRemoval(chain, lambda, p));
}

double ImmersionDose(std::span<const PathwayMember> chain, const ReceptorInput& receptor) {
  if (!FitsChain(chain)) return kNaN;
  const ChainVector lambda = DecayConstants(chain);
  return Immersion(chain, AirActivities(chain, lambda, receptor));
}

double InhalationDose(std::span<const PathwayMember> chain, float chosenFormFactor,
                      const ReceptorInput& receptor, const Level4Parameters& p) {
  if (!FitsChain(chain)) return kNaN;
  const ChainVector lambda = DecayConstants(chain);
  return Inhalation(chain, chosenFormFactor, AirActivities(chain, lambda, receptor), p);
}

double GroundDose(std::span<const PathwayMember> chain, const ReceptorInput& receptor,
                  const Level4Parameters& p) {
  if (!FitsChain(chain)) return kNaN;
  const ChainVector lambda = DecayConstants(chain);
  return Ground(chain, lambda, AirActivities(chain, lambda, receptor), receptor, p);
}

ReceptorDoses ReceptorPathwayDoses(std::span<const PathwayMember> chain, float chosenFormFactor,
                                   const ReceptorInput& receptor, const Level4Parameters& p) {
  ReceptorDoses doses;
  if (!FitsChain(chain)) {
    doses.immersion = doses.inhalation = doses.ground = kNaN;
    return doses;
  }
  const ChainVector lambda = DecayConstants(chain);
  const ChainVector air = AirActivities(chain, lambda, receptor);
  doses.immersion = Immersion(chain, air);
  doses.inhalation = Inhalation(chain, chosenFormFactor, air, p);
  doses.ground = Ground(chain, lambda, air, receptor, p);
  return doses;
}

}  // namespace talven
