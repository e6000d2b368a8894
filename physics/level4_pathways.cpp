/*
 * Turns one nuclide's decay chain and its air concentration at a receptor into immersion,
 * inhalation and ground doses. Preparation reduces the members to arrays of constants and factors;
 * one chain solution then gives the air activities, which the dose helpers sum over the members,
 * the ground helper after a second solution for the buildup. The overloads taking raw members
 * prepare them and follow the same path. RMCONR is built in at preparation, so the doses need the
 * same parameters.
 */
#include "physics/level4_pathways.h"

#include <limits>

#include "physics/decay_chain.h"
#include "physics/deposition.h"
#include "physics/level4_parameters.h"

namespace talven {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Activities of the members at the receptor: the nuclide's concentration
// decayed and grown in along the travel time.
ChainVector AirActivities(const ReceptorChain& chain, const ReceptorInput& receptor) {
  // Daughters start at zero and appear only by ingrowth on the way. Lambda is passed as the
  // removal constant as well, so decay is the only loss in the air.
  ChainVector initial{};
  initial[0] = receptor.concentration;
  return SolveChain(chain.n, chain.lambda, chain.lambda, initial, ChainVector{}, receptor.travelTime);
}

double Immersion(const ReceptorChain& chain, const ChainVector& air) {
  double dose = 0.0;
  for (int m = 0; m < chain.n; ++m) dose += chain.immersionFactor[m] * air[m];
  return dose;
}

double Inhalation(const ReceptorChain& chain, float chosenFormFactor, const ChainVector& air,
                  const Level4Parameters& p) {
  double sum = 0.0;
  for (int m = 0; m < chain.n; ++m) {
    // Only the nuclide itself has a selectable form. The sum is in mrem/m3, and the breathing rate
    // in m3/year brings it to mrem/year.
    const double factor = m == 0 ? chosenFormFactor : chain.inhalationFactor[m];
    sum += factor * air[m];
  }
  return p.breath * sum;
}

double Ground(const ReceptorChain& chain, const ChainVector& air, const ReceptorInput& receptor,
              const Level4Parameters& p) {
  // The ground starts empty and the air activities act as constant input rates. Velocity is left
  // out here and applied per member in the loop, so activity grown in on the ground takes the
  // daughter's velocity, not its parent's.
  const ChainVector accumulated =
      SolveChain(chain.n, chain.lambda, chain.groundRemoval, ChainVector{}, air, p.deptim);
  // One washout term, from the nuclide's own release and concentration, serves the whole chain;
  // only the deposition class varies between members.
  const double washout = WashoutTerm(receptor.releaseRate, receptor.washoutFactor, receptor.concentration, p);
  double dose = 0.0;
  for (int m = 0; m < chain.n; ++m) {
    const double velocity = DepositionVelocity(chain.deposition[m], washout, p);
    dose += chain.groundFactor[m] * velocity * accumulated[m];
  }
  return dose;
}

}  // namespace

ReceptorChain PrepareReceptorChain(std::span<const PathwayMember> chain, const Level4Parameters& p) {
  ReceptorChain prepared;
  prepared.fits = chain.size() <= static_cast<size_t>(kMaxChainLength);
  // Leaves n at 0 for a chain that is too long, so callers must test fits and not n. An empty
  // chain does fit, and its dose sums stay 0.
  if (!prepared.fits) return prepared;
  prepared.n = static_cast<int>(chain.size());
  for (int m = 0; m < prepared.n; ++m) {
    const PathwayMember& member = chain[static_cast<size_t>(m)];
    prepared.lambda[m] = DecayConstant(member.halfLife);
    prepared.groundRemoval[m] = prepared.lambda[m] + p.rmconr;
    prepared.immersionFactor[m] = member.immersionFactor;
    prepared.inhalationFactor[m] = member.inhalationFactor;
    prepared.groundFactor[m] = member.groundFactor;
    prepared.deposition[m] = DepositionClassOf(member.name);
  }
  return prepared;
}

bool Level4ChainIsSolvable(const ReceptorChain& chain) {
  if (chain.n == 0 || !chain.fits) return false;
  // These are the same pairs of constants that the air and ground solutions pass to SolveChain; a
  // change to either call must be mirrored here.
  return ChainIsSolvable(chain.n, chain.lambda, chain.lambda) &&
         ChainIsSolvable(chain.n, chain.lambda, chain.groundRemoval);
}

bool Level4ChainIsSolvable(std::span<const PathwayMember> chain, const Level4Parameters& p) {
  return Level4ChainIsSolvable(PrepareReceptorChain(chain, p));
}

double ImmersionDose(std::span<const PathwayMember> chain, const ReceptorInput& receptor) {
  // Default parameters are enough because immersion reads only lambda and the immersion factors,
  // neither of which depends on them.
  const ReceptorChain prepared = PrepareReceptorChain(chain, Level4Parameters{});
  if (!prepared.fits) return kNaN;
  return Immersion(prepared, AirActivities(prepared, receptor));
}

double InhalationDose(std::span<const PathwayMember> chain, float chosenFormFactor,
                      const ReceptorInput& receptor, const Level4Parameters& p) {
  const ReceptorChain prepared = PrepareReceptorChain(chain, p);
  if (!prepared.fits) return kNaN;
  return Inhalation(prepared, chosenFormFactor, AirActivities(prepared, receptor), p);
}

double GroundDose(std::span<const PathwayMember> chain, const ReceptorInput& receptor,
                  const Level4Parameters& p) {
  const ReceptorChain prepared = PrepareReceptorChain(chain, p);
  if (!prepared.fits) return kNaN;
  return Ground(prepared, AirActivities(prepared, receptor), receptor, p);
}

ReceptorDoses ReceptorPathwayDoses(const ReceptorChain& chain, float chosenFormFactor,
                                   const ReceptorInput& receptor, const Level4Parameters& p) {
  ReceptorDoses doses;
  // Without this test the loops would run over n = 0 and report a dose of 0 instead of NaN.
  if (!chain.fits) {
    doses.immersion = doses.inhalation = doses.ground = kNaN;
    return doses;
  }
  const ChainVector air = AirActivities(chain, receptor);
  doses.immersion = Immersion(chain, air);
  doses.inhalation = Inhalation(chain, chosenFormFactor, air, p);
  doses.ground = Ground(chain, air, receptor, p);
  return doses;
}

ReceptorDoses ReceptorPathwayDoses(std::span<const PathwayMember> chain, float chosenFormFactor,
                                   const ReceptorInput& receptor, const Level4Parameters& p) {
  return ReceptorPathwayDoses(PrepareReceptorChain(chain, p), chosenFormFactor, receptor, p);
}

}  // namespace talven
