#include "physics/decay_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace talven {
namespace {

ChainVector Values(std::initializer_list<double> values) {
  ChainVector v{};
  size_t k = 0;
  for (double value : values) v[k++] = value;
  return v;
}

void ExpectRelative(double expected, double actual, double relative, const std::string& what) {
  EXPECT_NEAR(expected, actual, std::abs(expected) * relative) << what;
}

TEST(DecayConstantTest, UsesTheModelsLn2) {
  EXPECT_DOUBLE_EQ(0.693147 / 8.02, DecayConstant(8.02));
  EXPECT_DOUBLE_EQ(0.693147, DecayConstant(1.0));
}

TEST(SolveChainTest, SingleMemberDecays) {
  // a_1 = C exp(-min(40, lambda T)), with mu = lambda.
  struct Case {
    double lambda, t;
    double expected;  // per unit initial activity
  };
  const Case cases[] = {
      {0.1, 0.0, 1.0},
      {0.1, 5.0, std::exp(-0.5)},
      {0.693147 / 8.02, 8.02, std::exp(-0.693147)},  // one half-life, ln 2 as 0.693147
      {2.0, 20.0, std::exp(-40.0)},   // exactly at the cap
      {2.0, 50.0, std::exp(-40.0)},   // lambda T = 100 is capped at 40
      {1.0e3, 1.0, std::exp(-40.0)},  // far beyond the cap
  };
  const double c = 3.7e-9;
  for (const Case& k : cases) {
    const ChainVector r = SolveChain(1, Values({k.lambda}), Values({k.lambda}), Values({c}),
                                     ChainVector{}, k.t);
    ExpectRelative(c * k.expected, r[0], 1e-12,
                   "lambda=" + std::to_string(k.lambda) + " t=" + std::to_string(k.t));
    for (int m = 1; m < kMaxChainLength; ++m) EXPECT_EQ(0.0, r[m]);
  }
}

TEST(SolveChainTest, TwoMemberBatemanWithInitialAmounts) {
  // Parent and daughter both present at the start; daughter activity
  // a2 = lambda2 [N1 lambda1 (e^-mu1 t - e^-mu2 t) / (mu2 - mu1) + N2 e^-mu2 t],
  // with N = A / lambda the initial atoms. Cases with mu = lambda and with
  // extra removal (mu = lambda + k).
  struct Case {
    double l1, l2, k, t;
  };
  const Case cases[] = {
      {0.5, 0.05, 0.0, 3.0},   // long-lived daughter
      {0.05, 0.5, 0.0, 3.0},   // short-lived daughter
      {0.05, 0.5, 0.2, 10.0},  // extra removal of both members
      {0.3, 0.7, 0.0, 0.0},    // no time: the initial activities
  };
  const double a1 = 2.0e-6, a2 = 5.0e-7;
  for (const Case& c : cases) {
    const double mu1 = c.l1 + c.k, mu2 = c.l2 + c.k;
    const double n1 = a1 / c.l1, n2 = a2 / c.l2;
    const double e1 = std::exp(-mu1 * c.t), e2 = std::exp(-mu2 * c.t);
    const double parent = c.l1 * n1 * e1;
    const double daughter = c.l2 * (n1 * c.l1 * (e1 - e2) / (mu2 - mu1) + n2 * e2);
    const ChainVector r = SolveChain(2, Values({c.l1, c.l2}), Values({mu1, mu2}),
                                     Values({a1, a2}), ChainVector{}, c.t);
    const std::string what = "l1=" + std::to_string(c.l1) + " l2=" + std::to_string(c.l2) +
                             " k=" + std::to_string(c.k) + " t=" + std::to_string(c.t);
    ExpectRelative(parent, r[0], 1e-12, what);
    ExpectRelative(daughter, r[1], 1e-12, what);
  }
}

TEST(SolveChainTest, ThreeMemberBatemanWithInitialAmounts) {
  // Granddaughter from the parent's atoms (Bateman's three-term sum), from
  // the daughter's atoms and from its own.
  const double l1 = 0.2, l2 = 1.3, l3 = 0.04, t = 4.0;
  const double a1 = 1.0e-3, a2 = 2.0e-4, a3 = 3.0e-5;
  const double n1 = a1 / l1, n2 = a2 / l2, n3 = a3 / l3;
  const double e1 = std::exp(-l1 * t), e2 = std::exp(-l2 * t), e3 = std::exp(-l3 * t);
  const double fromParent = n1 * l1 * l2 *
                            (e1 / ((l2 - l1) * (l3 - l1)) + e2 / ((l1 - l2) * (l3 - l2)) +
                             e3 / ((l1 - l3) * (l2 - l3)));
  const double fromDaughter = n2 * l2 * (e2 - e3) / (l3 - l2);
  const double granddaughter = l3 * (fromParent + fromDaughter + n3 * e3);
  const double daughter = l2 * (n1 * l1 * (e1 - e2) / (l2 - l1) + n2 * e2);

  const ChainVector lambda = Values({l1, l2, l3});
  const ChainVector r = SolveChain(3, lambda, lambda, Values({a1, a2, a3}), ChainVector{}, t);
  ExpectRelative(a1 * e1, r[0], 1e-12, "parent");
  ExpectRelative(daughter, r[1], 1e-12, "daughter");
  ExpectRelative(granddaughter, r[2], 1e-12, "granddaughter");
}

TEST(SolveChainTest, ConstantSources) {
  // One member fed at rate B: a = B (1 - e^-mu t) / mu.
  for (double mu : {0.01, 0.5, 3.0}) {
    const double lambda = 0.5 * mu, b = 4.0e-8, t = 6.0;
    const ChainVector r = SolveChain(1, Values({lambda}), Values({mu}), ChainVector{},
                                     Values({b}), t);
    ExpectRelative(b * (1 - std::exp(-mu * t)) / mu, r[0], 1e-12, "mu=" + std::to_string(mu));
  }
  // Source into the parent only: the daughter's atoms are
  // N2 = q lambda1 [1 / (mu1 mu2) - e^-mu1 t / (mu1 (mu2 - mu1))
  //                 - e^-mu2 t / (mu2 (mu1 - mu2))], q = B / lambda1.
  const double l1 = 0.08, l2 = 0.9, k = 0.01, t = 30.0, b = 1.0e-6;
  const double mu1 = l1 + k, mu2 = l2 + k, q = b / l1;
  const double e1 = std::exp(-mu1 * t), e2 = std::exp(-mu2 * t);
  const double n2 = q * l1 * (1 / (mu1 * mu2) - e1 / (mu1 * (mu2 - mu1)) - e2 / (mu2 * (mu1 - mu2)));
  const ChainVector r = SolveChain(2, Values({l1, l2}), Values({mu1, mu2}), ChainVector{},
                                   Values({b}), t);
  ExpectRelative(b * (1 - e1) / mu1, r[0], 1e-12, "parent");
  ExpectRelative(l2 * n2, r[1], 1e-12, "daughter");
}

TEST(SolveChainTest, LongLivedMemberFedOverAShortTimeKeepsItsDigits) {
  // a = B (1 - e^-mu t) / mu, which is B t (1 - mu t / 2 + ...) for mu t far
  // below 1: U-238 (4.468E9 years) or a half-life of 1E17 years fed for an
  // hour or for 15 years. 1 - e^-mu t taken by subtraction would keep only
  // 1E-16 / (mu t) of its digits (none at all for the last cases).
  for (double years : {4.468e9, 1.0e13, 1.0e17}) {
    const double lambda = 0.693147 / (years * 365.0);
    for (double t : {1.0 / 24, 5475.0}) {
      const double b = 2.5e-3;
      const ChainVector r = SolveChain(1, Values({lambda}), Values({lambda}), ChainVector{}, Values({b}), t);
      const double x = lambda * t;
      ExpectRelative(b * t * (1 - x / 2 + x * x / 6), r[0], 1e-12,
                     "half-life " + std::to_string(years) + " years, t " + std::to_string(t));
    }
  }
}

TEST(SolveChainTest, ExponentCapAppliesPerMember) {
  // mu2 t = 100 is capped at 40 while mu1 t = 1 is not: the daughter keeps
  // a spurious e^-40 term, exactly as the model computes it.
  const double l1 = 0.1, l2 = 10.0, t = 10.0, a1 = 1.0;
  const double n1 = a1 / l1;
  const double e1 = std::exp(-1.0), e2 = std::exp(-40.0);
  const ChainVector lambda = Values({l1, l2});
  const ChainVector r = SolveChain(2, lambda, lambda, Values({a1}), ChainVector{}, t);
  ExpectRelative(a1 * e1, r[0], 1e-12, "parent");
  ExpectRelative(l2 * n1 * l1 * (e1 - e2) / (l2 - l1), r[1], 1e-12, "daughter");
}

TEST(SolveChainTest, CutOffsAndDecayProductCap) {
  // A result below 1.0E-36 is 0.
  const ChainVector one = Values({0.1});
  EXPECT_EQ(0.0, SolveChain(1, one, one, Values({5.0e-37}), ChainVector{}, 0.0)[0]);
  EXPECT_DOUBLE_EQ(2.0e-36, SolveChain(1, one, one, Values({2.0e-36}), ChainVector{}, 0.0)[0]);

  // A source sum below 1.0E-36 counts as 0 before it is multiplied by the
  // decay constants: here s = r = 1.0E-37 for the parent's own term, while
  // lambda x s would be 1.0E-33.
  const ChainVector fast = Values({1.0e4});
  EXPECT_EQ(0.0, SolveChain(1, fast, fast, Values({1.0e-33}), ChainVector{}, 0.0)[0]);

  // Decay constants whose product exceeds 1.0E+36: for the third member
  // E = lambda1 lambda2 = 2.0E+38 is limited to 1.0E+36, so its activity
  // is the uncapped Bateman value times 1.0E+36 / 2.0E+38.
  const double l1 = 1.0e19, l2 = 2.0e19, l3 = 3.0e19, t = 1.0e-19, a1 = 1.0e25;
  const double n1 = a1 / l1;
  const double e1 = std::exp(-l1 * t), e2 = std::exp(-l2 * t), e3 = std::exp(-l3 * t);
  const double uncapped = l3 * n1 * l1 * l2 *
                          (e1 / ((l2 - l1) * (l3 - l1)) + e2 / ((l1 - l2) * (l3 - l2)) +
                           e3 / ((l1 - l3) * (l2 - l3)));
  const ChainVector lambda = Values({l1, l2, l3});
  const ChainVector r = SolveChain(3, lambda, lambda, Values({a1}), ChainVector{}, t);
  ExpectRelative(l2 * n1 * l1 * (e1 - e2) / (l2 - l1), r[1], 1e-12, "second member, not capped");
  ExpectRelative(uncapped * (1.0e36 / (l1 * l2)), r[2], 1e-12, "third member");
}

// An independent reference for a longer chain: the atoms N solve
// dN/dt = M N + q with M bidiagonal (-mu on the diagonal, lambda_k below
// it), so [N(t); 1] = exp(t [[M, q], [0, 0]]) [N(0); 1]. The exponential is
// taken in long double by scaling and squaring a Taylor series.
using Matrix = std::vector<std::vector<long double>>;

Matrix Multiply(const Matrix& a, const Matrix& b) {
  const size_t n = a.size();
  Matrix c(n, std::vector<long double>(n, 0.0L));
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < n; ++k)
      for (size_t j = 0; j < n; ++j) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Matrix Exponential(Matrix m) {
  const size_t n = m.size();
  long double norm = 0.0L;
  for (size_t j = 0; j < n; ++j) {
    long double column = 0.0L;
    for (size_t i = 0; i < n; ++i) column += std::fabs(m[i][j]);
    norm = std::max(norm, column);
  }
  int squarings = 0;
  while (norm > 0.125L) {
    norm /= 2;
    ++squarings;
  }
  const long double scale = std::ldexp(1.0L, -squarings);
  for (auto& row : m)
    for (auto& v : row) v *= scale;
  Matrix result(n, std::vector<long double>(n, 0.0L)), term = result;
  for (size_t i = 0; i < n; ++i) result[i][i] = term[i][i] = 1.0L;
  for (int k = 1; k <= 30; ++k) {
    term = Multiply(term, m);
    for (auto& row : term)
      for (auto& v : row) v /= k;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) result[i][j] += term[i][j];
  }
  for (int s = 0; s < squarings; ++s) result = Multiply(result, result);
  return result;
}

std::vector<long double> ReferenceActivities(int n, const ChainVector& lambda,
                                             const ChainVector& mu, const ChainVector& a,
                                             const ChainVector& b, double t) {
  const size_t size = static_cast<size_t>(n) + 1;
  Matrix m(size, std::vector<long double>(size, 0.0L));
  for (int k = 0; k < n; ++k) {
    m[k][k] = -static_cast<long double>(mu[k]) * t;
    if (k + 1 < n) m[k + 1][k] = static_cast<long double>(lambda[k]) * t;
    m[k][n] = static_cast<long double>(b[k]) / lambda[k] * t;
  }
  const Matrix e = Exponential(m);
  std::vector<long double> activity(n);
  for (int i = 0; i < n; ++i) {
    long double atoms = e[i][n];
    for (int k = 0; k < n; ++k) atoms += e[i][k] * (static_cast<long double>(a[k]) / lambda[k]);
    activity[i] = atoms * lambda[i];
  }
  return activity;
}

TEST(SolveChainTest, LongChainAgreesWithMatrixExponential) {
  // Eight members with decay constants spread over three decades, extra
  // removal, initial amounts and sources on several members; mu t stays
  // below the cap of 40 and every result far above the cut-offs, where the
  // model is the exact solution. Tolerance 1e-9 relative: the reference is
  // good to about 1e-16, and the Bateman sums in double precision lose a few
  // digits to cancellation between their terms of alternating sign (with
  // these removal constants at least a factor 1.6 apart the observed error
  // is below 1e-12).
  const int n = 8;
  const ChainVector lambda = Values({0.3, 2.0, 0.05, 7.5, 0.9, 0.011, 3.3, 0.17});
  ChainVector mu{};
  for (int k = 0; k < n; ++k) mu[k] = lambda[k] + 0.02;
  const ChainVector a = Values({1.0e-6, 2.0e-7, 0, 0, 5.0e-8, 0, 0, 0});
  const ChainVector b = Values({3.0e-7, 0, 1.0e-7, 0, 0, 0, 2.0e-8, 0});
  for (double t : {0.5, 5.0}) {
    const ChainVector r = SolveChain(n, lambda, mu, a, b, t);
    const std::vector<long double> reference = ReferenceActivities(n, lambda, mu, a, b, t);
    for (int k = 0; k < n; ++k) {
      ExpectRelative(static_cast<double>(reference[k]), r[k], 1e-9,
                     "member " + std::to_string(k + 1) + " t=" + std::to_string(t));
    }
  }
}

TEST(SolveChainTest, NineteenMembersAgreeWithMatrixExponential) {
  // The longest chain, from the parent's activity alone, in two spreads of
  // constants: neighbours a factor 1.31 apart, and constants scattered over
  // five decades. Far down such a chain the activities are many orders
  // below the parent's, and there the double-precision Bateman sum (terms
  // of alternating sign, each far larger than their sum) is accurate only in
  // absolute terms: its error stays near 1e-13 of the chain's largest
  // activity, which is what a dose summed over the chain sees. Tolerance:
  // 1e-11 of the largest activity, plus 1e-9 relative.
  struct Case {
    const char* what;
    ChainVector lambda;
    double t;
  };
  Case cases[2] = {{"factor 1.31", {}, 3.0}, {"five decades", {}, 0.4}};
  for (int k = 0; k < kMaxChainLength; ++k) {
    cases[0].lambda[k] = 0.05 * std::pow(1.31, k);
    cases[1].lambda[k] = std::pow(10.0, -3.0 + ((k * 7) % 19) * 5.0 / 18.0);
  }
  for (const Case& c : cases) {
    const ChainVector r = SolveChain(kMaxChainLength, c.lambda, c.lambda, Values({1.0}),
                                     ChainVector{}, c.t);
    const std::vector<long double> reference = ReferenceActivities(
        kMaxChainLength, c.lambda, c.lambda, Values({1.0}), ChainVector{}, c.t);
    long double largest = 0.0L;
    for (long double v : reference) largest = std::max(largest, v);
    for (int k = 0; k < kMaxChainLength; ++k) {
      const double expected = static_cast<double>(reference[k]);
      EXPECT_NEAR(expected, r[k], 1e-11 * static_cast<double>(largest) + 1e-9 * expected)
          << c.what << ", member " << k + 1;
    }
  }
}

TEST(ChainIsSolvableTest, RefusesWhatTheFormulaCannotEvaluate) {
  struct Case {
    const char* what;
    int n;
    ChainVector lambda, mu;
    bool solvable;
  };
  const double inf = HUGE_VAL;
  const Case cases[] = {
      {"distinct", 3, Values({0.1, 0.2, 0.3}), Values({0.1, 0.2, 0.3}), true},
      {"single member", 1, Values({0.1}), Values({0.1}), true},
      {"equal removal constants", 3, Values({0.1, 0.2, 0.1}), Values({0.1, 0.2, 0.1}), false},
      {"equal mu from different lambda", 2, Values({0.1, 0.2}), Values({0.3, 0.3}), false},
      {"equal lambda, distinct mu", 2, Values({0.1, 0.1}), Values({0.1, 0.2}), true},
      {"equal values beyond n do not count", 2, Values({0.1, 0.2, 0.2}),
       Values({0.1, 0.2, 0.2}), true},
      {"no members", 0, ChainVector{}, ChainVector{}, false},
      {"too many members", 20, ChainVector{}, ChainVector{}, false},
      {"zero decay constant", 2, Values({0.1, 0.0}), Values({0.1, 0.05}), false},
      {"zero removal constant", 2, Values({0.1, 0.2}), Values({0.1, 0.0}), false},
      {"infinite decay constant (half-life 0)", 2, Values({0.1, inf}), Values({0.1, inf}),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.solvable, ChainIsSolvable(c.n, c.lambda, c.mu)) << c.what;
  }
}

TEST(SolveChainTest, EqualRemovalConstantsGiveNaNWhereTheyAreUsed) {
  // Members 2 and 3 share their removal constant. The parent is unaffected;
  // every member whose sum would divide by mu3 - mu2 = 0 is NaN, never a
  // plausible number.
  const ChainVector lambda = Values({0.5, 0.1, 0.1, 0.02});
  const ChainVector r = SolveChain(4, lambda, lambda, Values({1.0}), ChainVector{}, 2.0);
  EXPECT_DOUBLE_EQ(std::exp(-1.0), r[0]);
  EXPECT_TRUE(std::isfinite(r[1]));
  EXPECT_TRUE(std::isnan(r[2]));
  EXPECT_TRUE(std::isnan(r[3]));

  // Sources that skip the equal pair need no such division: with only the
  // third member present at the start, members 3 and 4 are ordinary.
  const ChainVector s = SolveChain(4, lambda, lambda, Values({0, 0, 1.0}), ChainVector{}, 2.0);
  EXPECT_EQ(0.0, s[0]);
  EXPECT_EQ(0.0, s[1]);
  EXPECT_DOUBLE_EQ(std::exp(-0.2), s[2]);
  const double n3 = 1.0 / 0.1;
  ExpectRelative(0.02 * n3 * 0.1 * (std::exp(-0.2) - std::exp(-0.04)) / (0.02 - 0.1), s[3], 1e-12,
                 "fourth member");

  // Nothing at all to carry: zeros, whatever the constants.
  const ChainVector none = SolveChain(4, lambda, lambda, ChainVector{}, ChainVector{}, 2.0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(0.0, none[k]);
}

TEST(SolveChainTest, CountOutsideTheChainIsBounded) {
  ChainVector lambda{};
  for (int k = 0; k < kMaxChainLength; ++k) lambda[k] = 0.1 * (k + 1);
  const ChainVector a = Values({1.0});
  const ChainVector full = SolveChain(kMaxChainLength, lambda, lambda, a, ChainVector{}, 1.0);
  EXPECT_EQ(full, SolveChain(25, lambda, lambda, a, ChainVector{}, 1.0));
  const ChainVector empty = SolveChain(-3, lambda, lambda, a, ChainVector{}, 1.0);
  EXPECT_EQ(ChainVector{}, empty);
}

// The formula evaluated the plain way, as the tables' derivation first
// fixed its results: both exp(-x) and 1 - exp(-x) = -expm1(-x) for every
// member, every element cleared. SolveChain forms only the exponential each
// member's sums use, and must give the same results to the last bit.
ChainVector PlainSolveChain(int n, const ChainVector& lambda, const ChainVector& mu, const ChainVector& a,
                            const ChainVector& b, double t) {
  n = std::clamp(n, 0, kMaxChainLength);
  ChainVector result{}, r{}, q{}, e{}, oneMinusE{};
  std::array<bool, kMaxChainLength> sourceSingular{};
  auto divide = [](double x, double y, bool* singular) {
    if (y == 0.0) *singular = true;
    return y == 0.0 ? 0.0 : x / y;
  };
  for (int k = 0; k < n; ++k) {
    bool singular = false;
    if (a[k] != 0.0) r[k] = divide(a[k], lambda[k], &singular);
    if (b[k] != 0.0) q[k] = divide(b[k], lambda[k], &singular);
    sourceSingular[k] = singular;
  }
  for (int w = 0; w < n; ++w) {
    const double x = std::min(kMaxExponent, mu[w] * t);
    e[w] = std::exp(-x);
    oneMinusE[w] = -std::expm1(-x);
  }
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    bool singular = false;
    for (int l = 0; l <= j; ++l) {
      if (r[l] == 0.0 && q[l] == 0.0 && !sourceSingular[l]) continue;
      singular = singular || sourceSingular[l];
      double product = 1.0;
      for (int k = l; k < j; ++k) product *= lambda[k];
      double s = 0.0;
      for (int w = l; w <= j; ++w) {
        double p = 1.0;
        for (int m = l; m <= j; ++m) {
          if (m != w) p *= mu[m] - mu[w];
        }
        s += divide(r[l] * e[w], p, &singular);
        if (q[l] != 0.0) s += divide(oneMinusE[w] * q[l], p * mu[w], &singular);
      }
      if (s < kChainCutOff) s = 0.0;
      sum += std::min(product, kMaxDecayProduct) * s;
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

bool SameBits(const ChainVector& x, const ChainVector& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST(SolveChainTest, EqualsThePlainFormulaToTheLastBit) {
  // Chains of every length with decay constants over eleven decades, with
  // and without extra removal, amounts only (air, delay), sources only
  // (ground, plants, soil), both, gaps of zeros and negative zeros; and
  // what the formula cannot evaluate (equal removal constants, a decay
  // constant of 0, NaN) or only beyond the model's inputs (a negative time).
  std::mt19937_64 random(20240507);
  std::uniform_real_distribution<double> decade(-8.0, 3.0), unit(0.0, 1.0);
  const double times[] = {0.0, 5.8E-4, 1.0, 60.0, 5475.0, 1.0E9, -20.0};
  const double removals[] = {0.0, 1.37E-4, 0.0495, 3.0};
  int cases = 0;
  for (int n = 1; n <= kMaxChainLength; ++n) {
    for (int pattern = 0; pattern < 6; ++pattern) {
      for (double removal : removals) {
        ChainVector lambda{}, mu{}, a{}, b{};
        for (int k = 0; k < n; ++k) {
          lambda[k] = std::pow(10.0, decade(random));
          mu[k] = lambda[k] + removal;
          const bool amount = pattern == 0 ? k == 0 : pattern == 2 || (pattern >= 3 && unit(random) < 0.5);
          const bool source = pattern == 1 || pattern == 2 || (pattern >= 3 && unit(random) < 0.5);
          if (amount) a[k] = unit(random) < 0.1 ? -0.0 : std::pow(10.0, decade(random));
          if (source) b[k] = unit(random) < 0.1 ? -0.0 : std::pow(10.0, decade(random));
        }
        if (pattern == 4 && n > 2) mu[n - 1] = mu[n - 2];  // equal removal constants
        if (pattern == 5 && n > 1) lambda[n / 2] = 0.0;    // a decay constant of 0
        if (pattern == 5 && n > 3) a[1] = std::numeric_limits<double>::quiet_NaN();
        for (double t : times) {
          const ChainVector plain = PlainSolveChain(n, lambda, mu, a, b, t);
          const ChainVector solved = SolveChain(n, lambda, mu, a, b, t);
          ++cases;
          if (!SameBits(plain, solved)) {
            for (int k = 0; k < kMaxChainLength; ++k) {
              EXPECT_TRUE(std::memcmp(&plain[k], &solved[k], sizeof(double)) == 0)
                  << "n=" << n << " pattern " << pattern << " removal " << removal << " t=" << t << " member "
                  << k + 1 << ": " << plain[k] << " against " << solved[k];
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(cases, 19 * 6 * 4 * 7);
}

}  // namespace
}  // namespace talven
