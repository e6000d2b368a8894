// What Level 4 costs, on the shipped tables: the chain solution of a
// 19-member chain, one stack of 50 nuclides through the per-stack dose
// computation, and whole privileged wind-rose runs with the sector report
// (17 dose passes per stack) for 10 and 100 stacks of 50 nuclides each,
// driven in-process with scripted answers on a terminal that shows
// nothing. No benchmark sets a counter of its own (one set by some
// benchmarks only would stop the CSV output); the whole program's time,
// peak memory and instruction count are measured by bench/whole-run.
//
//   build/talven_benchmarks [--benchmark_repetitions=11]
//   taskset -c 3 build/talven_benchmarks --benchmark_repetitions=11 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/nuclide_lookup.h"
#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "data/table_layouts.h"
#include "dose/stack_doses.h"
#include "driver/screening_loop.h"
#include "physics/decay_chain.h"
#include "run/run_state.h"
#include "run/terminal.h"
#include "run/text_format.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

constexpr int kNuclidesPerStack = 50;

// A terminal that answers from a script and shows nothing.
class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(std::vector<std::string> answers) : answers_(answers.begin(), answers.end()) {}
  void MoveCursor(int, int) override {}
  void WriteLine(std::string_view) override {}
  void ClearScreen() override {}
  void Bell() override {}
  bool ReadLine(std::string* line) override {
    if (answers_.empty()) return false;
    *line = answers_.front();
    answers_.pop_front();
    return true;
  }
  bool Finished() const { return answers_.empty(); }

 private:
  std::deque<std::string> answers_;
};

// A working directory holding the shipped tables, a nuclide file of the
// first 50 names that are not radon, a stack distance file and a wind
// rose file; removed at the end.
class Workplace {
 public:
  Workplace() {
    std::string pattern = (fs::temp_directory_path() / "talven-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    dir_ = pattern;
    for (const auto& entry : fs::directory_iterator(TALVEN_SHIPPED_TABLES)) {
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
    WriteNuclideFile();
    std::ofstream stacks(dir_ / "STACKS.DAT");
    stacks << " STACK DISTANCES FILE CREATED FROM KEYBOARD.\n DIR  DISTANCE\n";
    const char* sectors[] = {"S  ", "SSW", "SW ", "WSW", "W  ", "WNW", "NW ", "NNW",
                             "N  ", "NNE", "NE ", "ENE", "E  ", "ESE", "SE ", "SSE"};
    for (int m = 0; m < 16; ++m) stacks << '\'' << sectors[m] << "' " << Printf("%9.2E", 100.0 + 10.0 * m) << '\n';
    std::ofstream wind(dir_ / "WIND.DAT");
    wind << " WIND ROSE FILE CREATED FROM KEYBOARD.\n BENCHMARK\n BENCHMARK\n BENCHMARK\n BENCHMARK\n"
         << " meters/s\n 0.20E+00\n DIR-FROM  FREQUENCY   SPEED\n";
    const char* from[] = {"N  ", "NNE", "NE ", "ENE", "E  ", "ESE", "SE ", "SSE",
                          "S  ", "SSW", "SW ", "WSW", "W  ", "WNW", "NW ", "NNW"};
    for (int k = 0; k < 16; ++k) wind << '\'' << from[k] << "'      5.00E-02    " << (k % 2 ? "3.00E+00" : "4.00E+00") << '\n';
  }
  ~Workplace() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const fs::path& dir() const { return dir_; }
  const std::vector<NuclideRecord>& nuclides() const { return nuclides_; }

 private:
  void WriteNuclideFile() {
    Run run;
    run.workDir = dir_;
    run.problem.privilegedUser = true;
    TableFile names(run, Table::kNucs);
    std::ofstream file(dir_ / "NUCS50.DAT");
    file << Printf("%4d", kNuclidesPerStack) << '\n';
    for (int j = 1; j <= names.RecordCount() && static_cast<int>(nuclides_.size()) < kNuclidesPerStack; ++j) {
      NuclideRecord nuclide;
      nuclide.name = DecodeNameRecord(names.Record(j)).name;
      if (nuclide.name.compare(0, 2, "RN") == 0) continue;
      if (!LookUpNuclide(run, &nuclide.name, &nuclide.index)) continue;
      nuclide.index[kIdxForm] = nuclide.index[kIdxFormHeader] + 1;
      nuclide.releaseRate = 1.0E-3f / 3.15E7f;
      nuclides_.push_back(nuclide);
      file << Printf("%-8s%4d", std::string(TrimRight(nuclide.name)).c_str(), nuclide.index[kIdxForm]) << '\n';
    }
  }

  fs::path dir_;
  std::vector<NuclideRecord> nuclides_;
};

// The answers of a privileged Level 4 run with the sector report: every
// stack a wake release (10 m on a 10 m building, 20 m x 20 m) reading its
// nuclides and stack distances from the files, the wind rose from its file,
// the three farms at 1000 m, one identical release rate of 1E-3 Ci/yr.
std::vector<std::string> WindRoseRunAnswers(int stacks) {
  std::vector<std::string> a = {"", "BENCHMARK", "ZIR MOLT", "1", "REPORT.LIS", "Y", std::to_string(stacks)};
  for (int s = 0; s < stacks; ++s) {
    a.insert(a.end(), {"F", "NUCS50.DAT"});
    a.insert(a.end(), (kNuclidesPerStack - 1) / 7, "");  // the review's pages
    a.push_back("Y");
  }
  a.insert(a.end(), {"", "Y", "Y", "1E-3"});  // Level 4 forced; rates per year, identical
  for (int s = 0; s < stacks; ++s) {
    a.insert(a.end(), {"10", "10", "N"});
    if (s == 0) a.push_back("Y");  // a wind rose
    a.insert(a.end(), {"20", "20", "F", "STACKS.DAT", "Y"});
  }
  a.insert(a.end(), {"F", "WIND.DAT", "Y"});
  for (int s = 0; s < stacks; ++s) a.insert(a.end(), {"1000", "1000", "1000"});
  return a;
}

// The fastest and the slowest of the repetitions, beside the median that
// --benchmark_repetitions gives.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }
double Slowest(const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); }

void WithRange(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", Fastest)->ComputeStatistics("max", Slowest);
}

void BM_SolveChain19(benchmark::State& state) {
  ChainVector lambda{}, mu{}, a{}, b{};
  for (int m = 0; m < kMaxChainLength; ++m) {
    lambda[m] = 0.693147 / (10.0 * (m + 1) + 0.37 * m * m);
    mu[m] = lambda[m] + 1.37E-4;
    b[m] = 1.0 / (m + 1);
  }
  a[0] = 1.0;
  for (auto _ : state) {
    ChainVector r = SolveChain(kMaxChainLength, lambda, mu, a, b, 5475.0);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SolveChain19)->Apply(WithRange);

void BM_StackDoses50(benchmark::State& state) {
  Workplace place;
  ScriptedTerminal terminal({});
  Run run;
  run.terminal = &terminal;
  run.workDir = place.dir();
  run.problem.currentLevel = 4;
  run.problem.stackCount = 1;
  {
    NuclidesFile file(run);
    WriteCount(file, 1, 1);
    WriteCount(file, 2, kNuclidesPerStack);
    int record = 3;
    for (NuclideRecord nuclide : place.nuclides()) {
      nuclide.secondReal = nuclide.releaseRate * 1.0E-5f;
      WriteNuclide(file, record++, nuclide);
    }
  }
  StackDoseInput input;
  input.stackCount = 1;
  input.stackNumber = 1;
  input.receptor = {.distance = 100, .dispersion = 1.0E-5f, .travelTime = 5.8E-4f, .washoutFactor = 1.25E-3f};
  input.vegetables = input.milk = input.meat = {
      .distance = 1000, .dispersion = 1.0E-6f, .travelTime = 5.8E-3f, .washoutFactor = 1.25E-4f};
  input.farmAir = FarmAir::kDispersionFactor;
  for (auto _ : state) {
    int pointer = 2;
    DoseResult doses = ComputeStackDoses(run, input, &pointer);
    benchmark::DoNotOptimize(doses);
  }
  state.SetItemsProcessed(state.iterations() * kNuclidesPerStack);
}
BENCHMARK(BM_StackDoses50)->Unit(benchmark::kMillisecond)->Apply(WithRange);

void BM_WindRoseRun(benchmark::State& state) {
  const int stacks = static_cast<int>(state.range(0));
  Workplace place;
  const std::vector<std::string> answers = WindRoseRunAnswers(stacks);
  for (auto _ : state) {
    fs::remove(place.dir() / "REPORT.LIS");
    ScriptedTerminal terminal(answers);
    const int status = RunProgram(terminal, place.dir(), ClockDate(2024, 5, 7, 15, 4), Settings{});
    if (status != 0 || !terminal.Finished()) {
      state.SkipWithError("the scripted run did not end normally");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * stacks * kNuclidesPerStack);
}
BENCHMARK(BM_WindRoseRun)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Apply(WithRange);

}  // namespace
}  // namespace talven

BENCHMARK_MAIN();
