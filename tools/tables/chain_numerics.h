// Numerical soundness of the decay chains: whether SolveChain, evaluated
// exactly as the Level 4 model evaluates it, gives the activities of a
// chain's members to 1E-6 of the largest member value, compared with an
// independent accurate solution of the same chain.
//
// A chain is checked in the three ways the model solves chains, each with a
// unit input on member 1:
//   initial amount  A = (1, 0, ..., 0), B = 0, mu = lambda
//                   (transport in air, delay from harvest to consumption);
//   soil buildup    A = 0, B = (1, 0, ..., 0), mu = lambda + RMCONR;
//   plant surfaces  A = 0, B = (1, 0, ..., 0), mu = lambda + 0.693 / TWEATH;
// each at its own list of times. For a table set (ChainNumericsSettingsFor)
// every solution is checked from 1 hour to 119.7 years, doubling, and at
// the times at which the model evaluates it: the delays to consumption for
// the initial amount, DEPTIM for soil buildup, TEVEG, TEMLK and TEMEA for
// plant surfaces. A source or an initial amount on a later member L gives
// the same sums as the chain that starts at L, which the tables hold as
// that member's own chain and check as such.
//
// Decay constants are those of the model: half-life in days = HALFLIFE.DAT
// years x 365 in 8-byte reals, lambda = 0.693147 / half-life per day; the
// removal constants are added as the model adds them (RMCONR / 365 and
// 0.693 / TWEATH in 4-byte reals, then lambda + removal in 8-byte reals).
//
// A chain fails when, at some checked time of some solution, the largest
// |SolveChain - reference| over its members exceeds tolerance (1E-6) x the
// largest reference member value at that time. Values far below the
// solution's own scale are not resolved by the model at all (its exponent
// cap exp(-min(40, mu t)) leaves 4.2E-18 of a member that has long
// decayed, where the truth is 0), so that bound is never taken below
// tolerance x floor x scale, where scale is the largest member value over
// the checked times and time 0 (1 for the unit initial amount): with floor
// 1E-9, errors below 1E-15 of the scale are ignored, 235 times what the cap
// leaves and far below anything a dose would show. A value SolveChain
// returns that is not finite (NaN where the formula divides by zero)
// always fails.
//
// The reference is the exponential of the chain's bidiagonal rate matrix,
// evaluated in long double by scaling and squaring; chain_numerics.cpp
// explains why it is accurate to about 1E-15 of every member value.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tables/table_set.h"

namespace talven {

struct Level4Parameters;

// The three ways the Level 4 model solves a chain (see above).
enum class ChainSolution { kInitialAmount, kSoilBuildup, kPlantSurface };
inline constexpr int kChainSolutionCount = 3;

// The times [days] 1 hour x 2^k, k = 0 .. 20: 1 hour, 2 hours, ... 2^20
// hours = 119.7 years.
std::vector<double> DoublingTimes();

struct ChainNumericsSettings {
  double soilRemoval = 0;        // RMCONR [1/day], added to lambda for soil buildup
  double weatheringRemoval = 0;  // 0.693 / TWEATH [1/day], added to lambda on plants
  // [days] the times checked, per solution in ChainSolution order.
  std::array<std::vector<double>, kChainSolutionCount> times = {DoublingTimes(), DoublingTimes(),
                                                                DoublingTimes()};
  double tolerance = 1e-6;  // allowed error, of the largest member value at the time
  double floor = 1e-9;      // the bound never drops below tolerance x floor x scale
};

// The settings of the model's parameters: RMCONR and 0.693 / TWEATH as the
// model adds them (in 4-byte reals); every solution at DoublingTimes(), the
// initial amount also at DELVEG, DELMLK and DELMEA, soil buildup at DEPTIM,
// plant surfaces at TEVEG, TEMLK and TEMEA (each list ascending, without
// repeats); the default tolerance and floor.
ChainNumericsSettings ChainNumericsSettingsFor(const Level4Parameters& p);

// Half-life [days] of a HALFLIFE.DAT value [years], as the model takes it:
// years x 365 in 8-byte reals.
double HalfLifeDays(float years);

// Decay constants [1/day] of HALFLIFE.DAT half-lives [years]:
// 0.693147 / HalfLifeDays(years) for each.
std::vector<double> DecayConstantsOf(const std::vector<float>& halfLifeYears);

// What is wrong with a chain in one solution at one time.
struct ChainFault {
  enum Kind {
    kInaccurate,        // error above the bound
    kNotFinite,         // SolveChain returned NaN or an infinity (or the
                        // reference could not be formed: a removal constant
                        // that is not finite)
    kBadDecayConstant,  // a decay constant that is not positive and finite
    kTooLong,           // more than the model's 19 members
  };
  Kind kind = kInaccurate;
  ChainSolution solution = ChainSolution::kInitialAmount;
  double time = 0;           // [days]; 0 for kBadDecayConstant and kTooLong
  int member = 0;            // 1..n: the member with the largest error, the bad
                             // constant, or member 20
  double error = 0;          // error / max(largest member value at the time,
                             // floor x scale); inf when not finite
  double decayConstant = 0;  // [1/day] the bad constant (kBadDecayConstant)
};

// The faults of the chain with these decay constants [1/day], member 1
// first: at most one per solution and time (the member with the largest
// error), in the order of the solutions and then of the times. For a bad
// decay constant, or a chain of more than 19 members, only that one fault
// (for the first such member). Empty when the chain is sound.
std::vector<ChainFault> ChainFaults(const std::vector<double>& lambdaPerDay,
                                    const ChainNumericsSettings& settings);

// The number of leading members of the chain that are sound together: n
// when the whole chain is sound; otherwise k < n such that the chain of
// members 1..k is sound and the chain of members 1..k+1 is not, so that
// member k + 1 is where the chain breaks and the chain must be cut to its
// first k members (k = 0 only when member 1 itself cannot be solved). A bad
// decay constant breaks the chain at its member, and a chain never keeps
// more than 19 members.
// Members 1..k of any chain are computed the same whatever follows them,
// so this is also the number of members a shortened chain keeps.
int FirstUnsoundMember(const std::vector<double>& lambdaPerDay, const ChainNumericsSettings& settings);

// The accurate activities of every member at each of the times [days] for
// the problem SolveChain(n, lambda, mu, a, b, t) solves (n = lambda.size();
// mu, a and b of the same size; every lambda positive and finite, every mu
// finite, a and b not negative): result[k][m] is member m + 1 at times[k].
// A time that is a previous one times a power of 2 costs only the further
// squarings.
std::vector<std::vector<long double>> ReferenceChain(const std::vector<double>& lambda,
                                                     const std::vector<double>& mu,
                                                     const std::vector<double>& a,
                                                     const std::vector<double>& b,
                                                     const std::vector<double>& times);

// One branch of a decay network: member `parent` decays into member
// `daughter` with this fraction of its decays (indexes from 0).
struct NetworkLink {
  int parent = 0;
  int daughter = 0;
  double fraction = 0;
};

// The same for a decay network, in which a member may decay into several
// members (the links) and be fed by several: the members in an order in
// which every parent comes before its daughters (parent < daughter in every
// link), fractions in [0, 1], the fractions of one parent adding up to at
// most 1. A chain is the network whose links are (m, m + 1, 1). The
// accuracy argument of chain_numerics.cpp holds for networks of up to about
// 30 members (the Taylor series keeps 48 terms).
std::vector<std::vector<long double>> ReferenceNetwork(
    const std::vector<double>& lambda, const std::vector<double>& mu, const std::vector<NetworkLink>& links,
    const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& times);

// "initial amount", "soil buildup", "plant surfaces": for messages.
std::string_view ChainSolutionName(ChainSolution solution);

// One line about a fault, for messages: "soil buildup at 5475 days: member
// 7 (RN-222) off by 3.2E-04 of the largest member value"; the name in
// brackets only when memberName is not empty.
std::string DescribeChainFault(const ChainFault& fault, std::string_view memberName = {});

// The table check: every chain that a listed nuclide's index number 13
// points to, solved with the parameters of TABLEL4.DAT record 1; one
// message per unsound chain naming its first fault, the number of faults
// and how many leading members are sound. Chains that the structural chain
// check reports (members not on the list, equal half-lives, bad counts) and
// sets without TABLEL4 record 1 are left to the other checks.
void CheckChainNumerics(const TableSet& set, std::vector<std::string>* problems);

}  // namespace talven
