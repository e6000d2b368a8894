#include "physics/decay_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace talven {

namespace {

// numerator / denominator; a zero denominator marks *singular instead of
// producing an infinity or a NaN that later cut-offs could hide.
double Divide(double numerator, double denominator, bool* singular) {
  if (denominator == 0.0) {
    *singular = true;
    return 0.0;
  }
  return numerator / denominator;
}

// exp(-x) is a number for x above this (exp(709.78) is the largest double).
constexpr double kLargestFiniteExponent = -709.0;

bool FinitePositive(double value) {
  return std::isfinite(value) && value > 0.0;
}

}  // namespace

double DecayConstant(double halfLife) {
  return kLn2 / halfLife;
}

bool ChainIsSolvable(int n, const ChainVector& lambda, const ChainVector& mu) {
  if (n < 1 || n > kMaxChainLength) return false;
  for (int k = 0; k < n; ++k) {
    if (!FinitePositive(lambda[k]) || !FinitePositive(mu[k])) return false;
    for (int other = 0; other < k; ++other) {
      if (mu[other] == mu[k]) return false;
    }
  }
  return true;
}

ChainVector SolveChain(int n, const ChainVector& lambda, const ChainVector& mu,
                       const ChainVector& a, const ChainVector& b, double t) {
  n = std::clamp(n, 0, kMaxChainLength);
  ChainVector result{};

  // Only the n members are worked on: these arrays are not cleared, and
  // no element from n on is read.
  // Amounts and source rates in atoms: r = A / lambda, q = B / lambda. A
  // member with lambda 0 can only be a source when it has nothing to give.
  // firstAmount and firstSource: the first member with an amount r, a
  // source rate q that is not 0 (n when none).
  ChainVector r, q;
  std::array<bool, kMaxChainLength> sourceSingular;
  int firstAmount = n;
  int firstSource = n;
  for (int k = 0; k < n; ++k) {
    bool singular = false;
    r[k] = a[k] != 0.0 ? Divide(a[k], lambda[k], &singular) : 0.0;
    q[k] = b[k] != 0.0 ? Divide(b[k], lambda[k], &singular) : 0.0;
    sourceSingular[k] = singular;
    if (r[k] != 0.0 && firstAmount == n) firstAmount = k;
    if (q[k] != 0.0 && firstSource == n) firstSource = k;
  }

  // e_W and 1 - e_W, each only where it is used: e_W enters a sum with an
  // amount r_L of a member L <= W, 1 - e_W with a source rate q_L of one.
  // Below the first amount e_W only multiplies amounts of 0, and so is
  // taken as 1, which gives the same 0 wherever e_W is a number. The
  // latter is taken as -expm1(-x) rather than by subtraction, which for a
  // long-lived member over a short time (mu T far below 1) would leave
  // only a few of its digits, or none.
  ChainVector e, oneMinusE;
  for (int w = 0; w < n; ++w) {
    const double x = std::min(kMaxExponent, mu[w] * t);
    e[w] = w >= firstAmount || !(x > kLargestFiniteExponent) ? std::exp(-x) : 1.0;
    if (w >= firstSource) oneMinusE[w] = -std::expm1(-x);
  }

  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    bool singular = false;
    for (int l = 0; l <= j; ++l) {
      if (r[l] == 0.0 && q[l] == 0.0 && !sourceSingular[l]) continue;
      singular = singular || sourceSingular[l];

      double product = 1.0;
      for (int k = l; k < j; ++k) product *= lambda[k];
      const double decayProduct = std::min(product, kMaxDecayProduct);

      double s = 0.0;
      for (int w = l; w <= j; ++w) {
        double p = 1.0;
        for (int m = l; m <= j; ++m) {
          if (m != w) p *= mu[m] - mu[w];
        }
        s += Divide(r[l] * e[w], p, &singular);
        if (q[l] != 0.0) s += Divide(oneMinusE[w] * q[l], p * mu[w], &singular);
      }
      if (s < kChainCutOff) s = 0.0;
      sum += decayProduct * s;
    }
    if (singular) {
      result[j] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    sum *= lambda[j];
    result[j] = sum < kChainCutOff ? 0.0 : sum;
  }
  return result;
}

}  // namespace talven
