#include "tools/tables/chain_numerics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <span>

#include "physics/decay_chain.h"
#include "physics/level4_parameters.h"
#include "tools/tables/table_check.h"

namespace talven {

// The reference solution.
//
// The atoms N of the members obey N' = M N + q, N(0) = r, where M is lower
// bidiagonal (M[j][j] = -mu_j, M[j+1][j] = lambda_j), r = A / lambda and
// q = B / lambda; the activities are lambda_j N_j. With the source column
// appended, [N; 1]' = G [N; 1] for G = [[M, q], [0, 0]], so
// [N(t); 1] = exp(t G) [r; 1]. G has no negative entry off its diagonal, so
// exp(t G) has no negative entry at all, and that is what makes the
// following evaluation accurate entry by entry, tiny entries included:
//
// 1. Scaling: tau = t / 2^s with every mu_j tau and lambda_j tau at most
//    1/2. With c = max(0, max mu_j tau), C = tau G + c I has no negative
//    entry, and exp(tau G) = exp(-c) x sum over k of C^k / k!. Every term of
//    that series is a sum of products of nonnegative numbers, so nothing
//    cancels: each entry is summed to a relative rounding error of about
//    (terms + size) x u (u = 5.4E-20 in long double). The entry p places
//    below the diagonal starts at k = p, and the terms after k = m add at
//    most 2 / (m - p + 1)! of it; with p <= 20 and m = 48 that is below
//    1E-30.
// 2. Squaring s times gives exp(t G). The square of a matrix without
//    negative entries is again a sum of nonnegative products, and its
//    diagonal is known exactly: exp(-mu_j x time) (1 for the source
//    column). Replacing the computed diagonal by these values after each
//    squaring keeps the diagonal errors from doubling at every step (plain
//    squaring would multiply them by 2^s, about mu_max x t, up to 1E15 for
//    a microsecond nuclide over a century). With the diagonal exact, the
//    relative error of an entry p places below it grows by at most about
//    p x (size + 2) x u per squaring (it is a sum of products of entries
//    closer to the diagonal). After the at most about 100 squarings needed
//    (s plus the further doublings to the later times) every entry is
//    correct to about 20 x 100 x 22 x u = 2.4E-15 of itself.
// 3. N = exp(t G) [r; 1] and the activities lambda_j N_j add only a few
//    roundings more, for nonnegative A and B.
// A decay network (ReferenceNetwork) has M lower triangular instead of
// bidiagonal, M[d][p] = fraction x lambda_p for each link from p to d with
// the parents first: G again has no negative entry off its diagonal, and
// the argument holds with p the number of links on the shortest path from
// a member to another (a network's entries start at that power of C), for
// networks of up to about 30 members.
// The same 8-byte decay and removal constants as SolveChain's are used, so
// both solve exactly the same problem; an error of SolveChain above 1E-12
// of a member value is its own, never the reference's.

namespace {

using Real = long double;

constexpr int kTaylorTerms = 48;
constexpr double kFirstTime = 1.0 / 24;  // [days] the first of the doubling times
constexpr int kDoublings = 21;           // 1 hour to 2^20 hours
constexpr Real kScaledRate = 0.5L;       // largest mu tau and lambda tau after scaling

// A square matrix of size (n + 1), the last row and column for the sources.
struct Matrix {
  int size = 0;
  std::vector<Real> v;
  explicit Matrix(int n) : size(n), v(static_cast<size_t>(n) * n, 0.0L) {}
  Real& at(int i, int j) { return v[static_cast<size_t>(i) * size + j]; }
  Real at(int i, int j) const { return v[static_cast<size_t>(i) * size + j]; }
};

// x * x for the structure of exp(t G): lower triangular in the member block
// plus the source column.
Matrix Square(const Matrix& x) {
  const int n = x.size - 1;
  Matrix y(x.size);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      Real sum = 0.0L;
      for (int l = j; l <= i; ++l) sum += x.at(i, l) * x.at(l, j);
      y.at(i, j) = sum;
    }
    Real sum = x.at(i, n) * x.at(n, n);
    for (int l = 0; l <= i; ++l) sum += x.at(i, l) * x.at(l, n);
    y.at(i, n) = sum;
  }
  y.at(n, n) = x.at(n, n) * x.at(n, n);
  return y;
}

// t * c for the structure of C: its diagonal, an entry below the diagonal
// for each link (row daughter, column parent) and the source column.
Matrix TimesC(const Matrix& t, const Matrix& c, const std::vector<NetworkLink>& links) {
  const int n = t.size - 1;
  Matrix y(t.size);
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j < n && j <= i; ++j) y.at(i, j) = t.at(i, j) * c.at(j, j);
    for (const NetworkLink& link : links) {
      if (link.daughter <= i)
        y.at(i, link.parent) += t.at(i, link.daughter) * c.at(link.daughter, link.parent);
    }
    Real sum = t.at(i, n) * c.at(n, n);
    for (int l = 0; l < n && l <= i; ++l) sum += t.at(i, l) * c.at(l, n);
    y.at(i, n) = sum;
  }
  return y;
}

void SetExactDiagonal(Matrix* x, const std::vector<double>& mu, Real time) {
  const int n = x->size - 1;
  for (int j = 0; j < n; ++j) x->at(j, j) = std::exp(-static_cast<Real>(mu[j]) * time);
  x->at(n, n) = 1.0L;
}

// exp(time G) for a time at which every mu time and lambda time is at most
// kScaledRate, by the shifted Taylor series (step 1 above).
Matrix ScaledExponential(const std::vector<double>& lambda, const std::vector<double>& mu,
                         const std::vector<NetworkLink>& links, const std::vector<Real>& q, Real time) {
  const int n = static_cast<int>(lambda.size());
  Matrix c(n + 1);
  Real shift = 0.0L;
  for (int m = 0; m < n; ++m) shift = std::max(shift, static_cast<Real>(mu[m]) * time);
  for (int m = 0; m < n; ++m) {
    c.at(m, m) = shift - static_cast<Real>(mu[m]) * time;
    c.at(m, n) = q[m] * time;
  }
  for (const NetworkLink& link : links) {
    c.at(link.daughter, link.parent) += static_cast<Real>(link.fraction) * lambda[link.parent] * time;
  }
  c.at(n, n) = shift;

  Matrix x(n + 1), term(n + 1);
  for (int i = 0; i <= n; ++i) x.at(i, i) = term.at(i, i) = 1.0L;
  for (int k = 1; k <= kTaylorTerms; ++k) {
    term = TimesC(term, c, links);
    for (Real& e : term.v) e /= k;
    for (size_t i = 0; i < x.v.size(); ++i) x.v[i] += term.v[i];
  }
  const Real damping = std::exp(-shift);
  for (Real& e : x.v) e *= damping;
  SetExactDiagonal(&x, mu, time);
  return x;
}

// The whole-chain values of one solution at every checked time.
struct SolutionValues {
  std::vector<double> times;                    // [days]
  std::vector<ChainVector> solved;              // SolveChain, per time
  std::vector<std::vector<long double>> exact;  // reference, per time
  bool initialAmount = false;                   // unit amount at time 0
};

bool GoodDecayConstant(double lambda) { return std::isfinite(lambda) && lambda > 0.0; }

double ExtraRemoval(ChainSolution solution, const ChainNumericsSettings& s) {
  switch (solution) {
    case ChainSolution::kInitialAmount:
      return 0.0;
    case ChainSolution::kSoilBuildup:
      return s.soilRemoval;
    case ChainSolution::kPlantSurface:
      return s.weatheringRemoval;
  }
  return 0.0;
}

SolutionValues Evaluate(const std::vector<double>& lambda, ChainSolution solution,
                        const ChainNumericsSettings& s) {
  const int n = static_cast<int>(lambda.size());
  const double removal = ExtraRemoval(solution, s);
  std::vector<double> mu(lambda.size()), a(lambda.size(), 0.0), b(lambda.size(), 0.0);
  ChainVector lambdaV{}, muV{}, aV{}, bV{};
  for (int m = 0; m < n; ++m) {
    mu[m] = lambda[m] + removal;  // as the model: 8-byte lambda plus the removal
    lambdaV[m] = lambda[m];
    muV[m] = mu[m];
  }
  SolutionValues values;
  values.initialAmount = solution == ChainSolution::kInitialAmount;
  values.times = s.times[static_cast<size_t>(solution)];
  if (n == 0) {
    values.exact.assign(values.times.size(), {});
    values.solved.assign(values.times.size(), ChainVector{});
    return values;
  }
  if (values.initialAmount) {
    a[0] = aV[0] = 1.0;
  } else {
    b[0] = bV[0] = 1.0;
  }
  values.exact = ReferenceChain(lambda, mu, a, b, values.times);
  for (double t : values.times) values.solved.push_back(SolveChain(n, lambdaV, muV, aV, bV, t));
  return values;
}

// The fault of the chain of the first `members` members in one solution at
// time index k, if there is one.
bool PrefixFault(const SolutionValues& v, ChainSolution solution, int members, size_t k, long double scale,
                 const ChainNumericsSettings& s, ChainFault* fault) {
  const ChainVector& solved = v.solved[k];
  const std::vector<long double>& exact = v.exact[k];
  long double largest = 0.0L, worst = 0.0L;
  int worstMember = 0;
  for (int m = 0; m < members; ++m) {
    largest = std::max(largest, std::fabs(exact[m]));
    if (!std::isfinite(solved[m]) || !std::isfinite(exact[m])) {
      *fault = {
          ChainFault::kNotFinite, solution, v.times[k], m + 1, std::numeric_limits<double>::infinity(), 0.0};
      return true;
    }
    const long double error = std::fabs(static_cast<long double>(solved[m]) - exact[m]);
    if (error > worst) {
      worst = error;
      worstMember = m + 1;
    }
  }
  const long double base = std::max(largest, static_cast<long double>(s.floor) * scale);
  if (!(worst > static_cast<long double>(s.tolerance) * base)) return false;
  *fault = {ChainFault::kInaccurate,
            solution,
            v.times[k],
            worstMember,
            base > 0.0L ? static_cast<double>(worst / base) : std::numeric_limits<double>::infinity(),
            0.0};
  return true;
}

// The faults of the chain of the first `members` members (stops at the
// first when `all` is false).
std::vector<ChainFault> PrefixFaults(const std::array<SolutionValues, kChainSolutionCount>& values,
                                     int members, const ChainNumericsSettings& s, bool all) {
  std::vector<ChainFault> faults;
  for (int i = 0; i < kChainSolutionCount; ++i) {
    const SolutionValues& v = values[i];
    long double scale = v.initialAmount ? 1.0L : 0.0L;
    for (const std::vector<long double>& exact : v.exact) {
      for (int m = 0; m < members; ++m) scale = std::max(scale, std::fabs(exact[m]));
    }
    for (size_t k = 0; k < v.times.size(); ++k) {
      ChainFault fault;
      if (PrefixFault(v, static_cast<ChainSolution>(i), members, k, scale, s, &fault)) {
        faults.push_back(fault);
        if (!all) return faults;
      }
    }
  }
  return faults;
}

std::array<SolutionValues, kChainSolutionCount> EvaluateAll(const std::vector<double>& lambda,
                                                            const ChainNumericsSettings& s) {
  std::array<SolutionValues, kChainSolutionCount> values;
  for (int i = 0; i < kChainSolutionCount; ++i) {
    values[i] = Evaluate(lambda, static_cast<ChainSolution>(i), s);
  }
  return values;
}

// The number of members before the first bad decay constant, or before
// member 20 (the model's chains hold 19).
int SolvableLength(const std::vector<double>& lambda) {
  const int n = std::min(static_cast<int>(lambda.size()), kMaxChainMembers);
  for (int m = 0; m < n; ++m) {
    if (!GoodDecayConstant(lambda[m])) return m;
  }
  return n;
}

std::string Scientific(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1E", value);
  return buf;
}

std::string Days(double days) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.6g days", days);
  return buf;
}

// The parameters whose values leave no chain solution to check ("TWEATH =
// 0"), or "" when all are usable: finite removal constants and finite
// times that are not negative.
std::string UnusableParameters(const Level4Parameters& p) {
  std::string bad;
  auto note = [&bad](std::string_view name, float value, bool usable) {
    if (usable) return;
    char text[64];
    std::snprintf(text, sizeof text, "%s%.*s = %g", bad.empty() ? "" : ", ", static_cast<int>(name.size()),
                  name.data(), static_cast<double>(value));
    bad += text;
  };
  note("RMCONR", p.rmconr, std::isfinite(p.rmconr));
  note("TWEATH", p.tweath, std::isfinite(0.693f / p.tweath));
  const std::pair<std::string_view, float> times[] = {
      {"DEPTIM", p.deptim}, {"TEVEG", p.teveg},   {"TEMLK", p.temlk},  {"TEMEA", p.temea},
      {"DELVEG", p.delveg}, {"DELMLK", p.delmlk}, {"DELMEA", p.delmea}};
  for (const auto& [name, value] : times) note(name, value, std::isfinite(value) && value >= 0);
  return bad;
}

}  // namespace

std::vector<double> DoublingTimes() {
  std::vector<double> times;
  for (int k = 0; k < kDoublings; ++k) times.push_back(std::ldexp(kFirstTime, k));
  return times;
}

ChainNumericsSettings ChainNumericsSettingsFor(const Level4Parameters& p) {
  ChainNumericsSettings s;
  s.soilRemoval = p.rmconr;
  const float weathering = 0.693f / p.tweath;  // the model's 0.693 / TWEATH in 4-byte reals
  s.weatheringRemoval = weathering;
  std::vector<double>& initial = s.times[static_cast<size_t>(ChainSolution::kInitialAmount)];
  initial.insert(initial.end(), {p.delveg, p.delmlk, p.delmea});
  // Soil and plant surfaces over the whole range too, and at the model's own
  // times (DEPTIM; TEVEG, TEMLK, TEMEA).
  s.times[static_cast<size_t>(ChainSolution::kSoilBuildup)].push_back(p.deptim);
  s.times[static_cast<size_t>(ChainSolution::kPlantSurface)].insert(
      s.times[static_cast<size_t>(ChainSolution::kPlantSurface)].end(), {p.teveg, p.temlk, p.temea});
  for (std::vector<double>& times : s.times) {
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
  }
  return s;
}

double HalfLifeDays(float years) { return static_cast<double>(years) * 365.0; }

std::vector<double> DecayConstantsOf(const std::vector<float>& halfLifeYears) {
  std::vector<double> lambda;
  for (float years : halfLifeYears) lambda.push_back(DecayConstant(HalfLifeDays(years)));
  return lambda;
}

std::vector<std::vector<long double>> ReferenceNetwork(
    const std::vector<double>& lambda, const std::vector<double>& mu, const std::vector<NetworkLink>& links,
    const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& times) {
  const int n = static_cast<int>(lambda.size());
  std::vector<Real> r(n), q(n);
  Real rate = 0.0L;
  for (int m = 0; m < n; ++m) {
    r[m] = static_cast<Real>(a[m]) / lambda[m];
    q[m] = static_cast<Real>(b[m]) / lambda[m];
    rate = std::max({rate, std::fabs(static_cast<Real>(mu[m])), static_cast<Real>(lambda[m])});
  }
  std::vector<std::vector<long double>> result;
  if (!std::isfinite(rate)) {
    const std::vector<long double> unknown(n, std::numeric_limits<long double>::quiet_NaN());
    result.assign(times.size(), unknown);
    return result;
  }
  Matrix x(n + 1);
  Real reached = -1.0L;  // the time x holds exp(time G) for; -1 before the first
  for (double wanted : times) {
    const Real t = wanted;
    int doublings = -1;  // squarings that take x from `reached` to t, -1 when none do
    for (int d = 0; reached > 0.0L && d <= 64 && doublings < 0; ++d) {
      if (std::ldexp(reached, d) == t) doublings = d;
    }
    if (doublings < 0) {
      int s = 0;
      while (rate * std::ldexp(t, -s) > kScaledRate) ++s;
      reached = std::ldexp(t, -s);
      x = ScaledExponential(lambda, mu, links, q, reached);
      doublings = s;
    }
    for (int d = 0; d < doublings; ++d) {
      x = Square(x);
      reached *= 2.0L;
      SetExactDiagonal(&x, mu, reached);
    }
    std::vector<long double> activity(n);
    for (int i = 0; i < n; ++i) {
      Real atoms = x.at(i, n);
      for (int j = 0; j <= i; ++j) atoms += x.at(i, j) * r[j];
      activity[i] = static_cast<Real>(lambda[i]) * atoms;
    }
    result.push_back(std::move(activity));
  }
  return result;
}

std::vector<std::vector<long double>> ReferenceChain(const std::vector<double>& lambda,
                                                     const std::vector<double>& mu,
                                                     const std::vector<double>& a,
                                                     const std::vector<double>& b,
                                                     const std::vector<double>& times) {
  std::vector<NetworkLink> links;
  for (int m = 0; m + 1 < static_cast<int>(lambda.size()); ++m) links.push_back({m, m + 1, 1.0});
  return ReferenceNetwork(lambda, mu, links, a, b, times);
}

std::vector<ChainFault> ChainFaults(const std::vector<double>& lambdaPerDay,
                                    const ChainNumericsSettings& settings) {
  const int usable = SolvableLength(lambdaPerDay);
  if (usable < static_cast<int>(lambdaPerDay.size())) {
    ChainFault fault;
    fault.member = usable + 1;
    if (usable == kMaxChainMembers) {
      fault.kind = ChainFault::kTooLong;
    } else {
      fault.kind = ChainFault::kBadDecayConstant;
      fault.decayConstant = lambdaPerDay[usable];
    }
    return {fault};
  }
  const std::vector<double> lambda(lambdaPerDay.begin(), lambdaPerDay.begin() + usable);
  return PrefixFaults(EvaluateAll(lambda, settings), usable, settings, true);
}

int FirstUnsoundMember(const std::vector<double>& lambdaPerDay, const ChainNumericsSettings& settings) {
  const int usable = SolvableLength(lambdaPerDay);
  if (usable == 0) return 0;
  const std::vector<double> lambda(lambdaPerDay.begin(), lambdaPerDay.begin() + usable);
  const auto values = EvaluateAll(lambda, settings);
  for (int members = 1; members <= usable; ++members) {
    if (!PrefixFaults(values, members, settings, false).empty()) return members - 1;
  }
  return usable;
}

std::string_view ChainSolutionName(ChainSolution solution) {
  switch (solution) {
    case ChainSolution::kInitialAmount:
      return "initial amount";
    case ChainSolution::kSoilBuildup:
      return "soil buildup";
    case ChainSolution::kPlantSurface:
      return "plant surfaces";
  }
  return "?";
}

std::string DescribeChainFault(const ChainFault& fault, std::string_view memberName) {
  std::string member = "member " + std::to_string(fault.member);
  if (!memberName.empty()) member += " (" + std::string(memberName) + ")";
  switch (fault.kind) {
    case ChainFault::kBadDecayConstant:
      return member + " has the decay constant " + Scientific(fault.decayConstant) +
             " per day (it must be positive and finite)";
    case ChainFault::kTooLong:
      return "more than " + std::to_string(kMaxChainMembers) + " members";
    case ChainFault::kNotFinite:
      return std::string(ChainSolutionName(fault.solution)) + " at " + Days(fault.time) + ": " + member +
             " is not a finite number";
    case ChainFault::kInaccurate:
      break;
  }
  return std::string(ChainSolutionName(fault.solution)) + " at " + Days(fault.time) + ": " + member +
         " off by " + Scientific(fault.error) + " of the largest member value";
}

void CheckChainNumerics(const TableSet& set, std::vector<std::string>* problems) {
  for (Table t : {Table::kNucs, Table::kIndx, Table::kTree, Table::kHalfLife, Table::kTableL4}) {
    if (!set.present[static_cast<size_t>(t)]) return;
  }
  const std::span<const uint8_t> record1 = RecordAt(set, Table::kTableL4, 1);
  if (record1.empty()) return;
  const Level4Parameters p = Level4ParametersFromRecord(DecodeParameterRecord(record1).value);
  if (std::string unusable = UnusableParameters(p); !unusable.empty()) {
    problems->push_back("TABLEL4.DAT record 1: the decay chains cannot be solved with " + unusable);
    return;
  }
  const ChainNumericsSettings settings = ChainNumericsSettingsFor(p);

  const NameList list = ReadNameList(set);
  std::map<int64_t, std::string> headers;  // header record -> first nuclide pointing at it
  for (const ListedNuclide& n : ListedNuclides(set)) {
    const int32_t h = n.hasIndex ? n.index[kIdxChain] : 0;
    if (h >= 1 && h <= RecordCount(set, Table::kTree)) headers.emplace(h, Trimmed(n.name));
  }
  for (const auto& [h, who] : headers) {
    std::vector<std::string> names;
    if (!ReadChain(set, h, &names)) continue;
    std::vector<float> halfLives(names.size());
    bool readable = true;
    for (size_t k = 0; k < names.size() && readable; ++k) {
      readable = FindName(list, names[k]) != 0 && HalfLifeOf(set, list, names[k], &halfLives[k]);
      for (size_t other = 0; other < k && readable; ++other) {
        readable = halfLives[other] != halfLives[k];
      }
    }
    if (!readable) continue;  // the structural chain check says why
    const std::vector<double> lambda = DecayConstantsOf(halfLives);
    const std::vector<ChainFault> faults = ChainFaults(lambda, settings);
    if (faults.empty()) continue;
    const ChainFault& first = faults.front();
    std::string text = "TREE.DAT record " + std::to_string(h) + " (chain of " + who + "): ";
    const std::string member = Trimmed(names[static_cast<size_t>(first.member - 1)]);
    if (first.kind == ChainFault::kBadDecayConstant) {
      char years[32];
      std::snprintf(years, sizeof years, "%.6g",
                    static_cast<double>(halfLives[static_cast<size_t>(first.member - 1)]));
      text += DescribeChainFault(first, member) + ", from the half-life " + years + " years";
    } else {
      text += "SolveChain is not accurate: " + DescribeChainFault(first, member);
    }
    if (faults.size() > 1) text += "; " + std::to_string(faults.size()) + " faults in all";
    const int sound = FirstUnsoundMember(lambda, settings);
    text += sound == 0
                ? std::string("; not even member 1 alone is sound")
                : "; sound with its first " + std::to_string(sound) + " member" + (sound == 1 ? "" : "s");
    problems->push_back(text);
  }
}

}  // namespace talven
