// The decay-chain solution shared by the Level 4 pathways and the food
// chain: activities of the members of a linear chain (member 1 decays into
// member 2, 2 into 3, ...) after a time T, from initial amounts and constant
// sources, with each member removed at its own rate.
//
// Members are numbered 1 to n in the texts and stored in elements 0 to n - 1
// of a ChainVector. All chain arithmetic is in 8-byte reals. Times are in
// days and rate constants per day inside the Level 4 model, but the solution
// only needs them to agree with each other.
#pragma once

#include <array>

namespace talven {

inline constexpr int kMaxChainLength = 19;  // members of the longest chain the model solves

// One value per chain member; elements from n on are unused (and returned
// as 0).
using ChainVector = std::array<double, kMaxChainLength>;

inline constexpr double kLn2 = 0.693147;             // ln 2 as the model writes it
inline constexpr double kMaxDecayProduct = 1.0E+36;  // cap on a product of decay constants
inline constexpr double kChainCutOff = 1.0E-36;      // chain sums and results below count as 0
inline constexpr double kMaxExponent = 40.0;         // exp(-min(40, mu T))

// Decay constant [per day] of a half-life in days: 0.693147 / halfLife.
double DecayConstant(double halfLife);

// Whether SolveChain can evaluate a chain of n members with decay constants
// lambda and removal constants mu without dividing by zero: 1 <= n <= 19,
// every lambda and mu finite and positive, and no two of mu_1..mu_n equal.
// Reference data that fail this (equal decay constants in one chain, for
// example) must be refused by the caller.
bool ChainIsSolvable(int n, const ChainVector& lambda, const ChainVector& mu);

// Activity of each member after time t, for decay constants lambda, removal
// constants mu (lambda plus any other removal), initial activities a and
// constant source rates b (activity per unit time):
//   r_k = a_k / lambda_k, q_k = b_k / lambda_k;
//   R_j = lambda_j x sum over sources L <= j (skipping L when r_L = q_L = 0)
//         of E x s, with E = min(1.0E+36, lambda_L x ... x lambda_(j-1)),
//         s = sum over W = L..j of r_L e_W / P_W + (1 - e_W) q_L / (P_W mu_W),
//         e_W = exp(-min(40, mu_W t)), P_W = product over a = L..j, a != W,
//         of (mu_a - mu_W); s below 1.0E-36 counts as 0, and so does R_j.
// The formula divides by zero when two removal constants of a chain are
// equal, or a used mu or lambda is 0; it is evaluated as written wherever it
// is defined, and a member whose value would need such a division is
// returned as a quiet NaN (never a plausible number). ChainIsSolvable rules
// this out in advance. n outside 0..19 is taken as the nearest bound.
ChainVector SolveChain(int n, const ChainVector& lambda, const ChainVector& mu,
                       const ChainVector& a, const ChainVector& b, double t);

}  // namespace talven
