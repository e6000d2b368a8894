// Damaged reference tables met by the Level 2, 3 and 4 computations and by
// the nuclide entry: every value is checked as it is read, every index
// number against its table, every text field for printable text, and the
// run ends naming the file, the record and the nuclide instead of going on
// with a wrong number (a factor with its sign flipped used to turn a
// failing facility into a complying one).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "data/nuclide_lookup.h"
#include "data/scratch_files.h"
#include "data/table_layouts.h"
#include "dialogs/nuclide_entry.h"
#include "dose/level4_doses.h"
#include "dose/screening_doses.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// What a case changes: the bytes at `offset` of the record of `file` that
// index number `index` (1 to 16) of `nuclide` names, or record `record`
// when index is 0.
struct Damage {
  const char* file;
  const char* nuclide;
  int index;
  int record;
  size_t offset;
  std::string bytes;
};

std::string Real(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return b;
}
std::string Int(int32_t value) { return Real(std::bit_cast<float>(value)); }

enum class Computation { kLevel2, kLevel3, kLevel4, kKeyboardEntry };

struct Case {
  const char* what;
  Damage damage;
  Computation computation;
  const char* screened;     // the nuclide the computation runs for
  const char* damagedFile;  // named on row 5
  const char* detail;       // row 6 (after "*** ")
};

struct DamagedRun : testing::RunFixture {
  DamagedRun()
      : RunFixture({.tables = testing::FixtureTables(), .report = testing::ReportStart::kDialoguePage}) {
    run.problem.meanWindSpeed = 2.0f;
  }
  int RecordOf(const Damage& d) {
    if (d.index == 0) return d.record;
    std::string name = PadName(d.nuclide);
    IndexNumbers index{};
    LookUpNuclide(run, &name, &index);
    return index[static_cast<size_t>(d.index - 1)];
  }
  void Apply(const Damage& d) {
    int length = 0;
    for (const TableInfo& info : AllTables()) {
      if (std::string(info.fileName) == d.file) length = info.recordLength;
    }
    const int record = RecordOf(d);
    std::string bytes = testing::ReadFile(dir.path() / d.file);
    bytes.replace(static_cast<size_t>(record - 1) * static_cast<size_t>(length) + d.offset, d.bytes.size(),
                  d.bytes);
    WriteFile(d.file, bytes);
    // The lookup keeps its index: forget what the lookup above read.
    run.lookup = LookupState{};
  }
  // One stack, a ground-level release with the receptor at 100 m and every
  // farm at home, holding the nuclide.
  void WriteProblem(const char* nuclideName) {
    StackRecord stack;
    stack.releaseHeight = 0.0f;
    stack.receptorDistance = 100.0f;
    stack.airTemperature = stack.stackTemperature = 55.0f;
    stack.vegetableFarmHome = stack.milkFarmHome = stack.meatFarmHome = stack.milkMeatFarmHome = 1;
    stack.vegetableFarmDistance = stack.milkFarmDistance = stack.meatFarmDistance =
        stack.milkMeatFarmDistance = 0.0f;
    NuclideRecord n;
    n.name = PadName(nuclideName);
    LookUpNuclide(run, &n.name, &n.index);
    n.index[kIdxForm] = n.index[kIdxFormHeader] + 1;
    n.releaseRate = 1.0E-6f;
    run.problem.stackCount = 1;
    WriteNuclides({{n}});
    PutStack(1, stack);
  }
  int Compute(Computation c, const char* nuclide) {
    switch (c) {
      case Computation::kLevel2:
      case Computation::kLevel3:
        run.problem.currentLevel = c == Computation::kLevel2 ? 2 : 3;
        WriteProblem(nuclide);
        return testing::ExitStatusOf(run, [&] { ComputeLevelTwoThreeDoses(run); });
      case Computation::kLevel4:
        run.problem.currentLevel = 4;
        WriteProblem(nuclide);
        return testing::ExitStatusOf(run, [&] { ComputeLevel4Doses(run, [](Run&, int, StackRecord*) {}); });
      case Computation::kKeyboardEntry:
        NewScreen({"N", "K", nuclide, "", "Y", "N"});
        return testing::ExitStatusOf(run, [&] { EnterNuclideLists(run); });
    }
    return -1;
  }
};

TEST(DamagedTables, EndTheRunNamingFileRecordAndNuclide) {
  // Offsets: a factor record holds its value after the 8-character name;
  // TABLE7 the vegetable then the milk/meat factor; TABLEB2 four factors
  // after the 2-character element; a form its factor, class and flag; an
  // INDX record 16 integers after the name; TABLEL4 record 1 the 39 reals.
  const Case cases[] = {
      {"CS-137's TABLE2 factor with its sign flipped",
       {"TABLE2.DAT", "CS-137", 3, 0, 8, Real(-1.0E+13f)},
       Computation::kLevel2,
       "CS-137",
       "TABLE2.DAT",
       "The whole-body factor of CS-137 (record 12) is negative."},
      {"a NaN TABLE2 factor",
       {"TABLE2.DAT", "CS-137", 3, 0, 8, Real(kNaN)},
       Computation::kLevel2,
       "CS-137",
       "TABLE2.DAT",
       "The whole-body factor of CS-137 (record 12) is not finite."},
      {"an infinite TABLE3 factor",
       {"TABLE3.DAT", "CS-137", 4, 0, 8, Real(kInf)},
       Computation::kLevel3,
       "CS-137",
       "TABLE3.DAT",
       "The whole-body factor of CS-137 (record 12) is not finite."},
      {"a negative TABLE7 milk/meat factor",
       {"TABLE7.DAT", "CS-137", 7, 0, 12, Real(-3.0f)},
       Computation::kLevel3,
       "CS-137",
       "TABLE7.DAT",
       "The milk/meat factor of CS-137 (record 12) is negative."},
      {"a half-life of 0",
       {"HALFLIFE.DAT", "CO-60", 16, 0, 8, Real(0.0f)},
       Computation::kLevel4,
       "CO-60",
       "HALFLIFE.DAT",
       "The half-life of CO-60 (record 5) is 0."},
      {"a daughter's NaN immersion factor",
       {"TABLEC5.DAT", "BA-137M", 11, 0, 8, Real(kNaN)},
       Computation::kLevel4,
       "CS-137",
       "TABLEC5.DAT",
       "The immersion factor of BA-137M (record 18) is not finite."},
      {"a negative ground factor",
       {"TABLEC6.DAT", "CO-60", 12, 0, 8, Real(-1.0f)},
       Computation::kLevel4,
       "CO-60",
       "TABLEC6.DAT",
       "The ground factor of CO-60 (record 5) is negative."},
      {"an infinite ingestion factor",
       {"TABLE22.DAT", "CO-60", 10, 0, 8, Real(kInf)},
       Computation::kLevel4,
       "CO-60",
       "TABLE22.DAT",
       "The ingestion factor of CO-60 (record 5) is not finite."},
      {"a negative transfer factor",
       {"TABLEB2.DAT", "CO-60", 8, 0, 2 + 8, Real(-0.5f)},
       Computation::kLevel4,
       "CO-60",
       "TABLEB2.DAT",
       "The transfer factor of CO-60 (record 5) is negative."},
      {"a NaN first inhalation form",
       {"TABLE21.DAT", "CO-60", 0, 10, 0, Real(kNaN)},
       Computation::kLevel4,
       "CO-60",
       "TABLE21.DAT",
       "The inhalation factor of CO-60 (record 10) is not finite."},
      {"a weathering half-life of 0",
       {"TABLEL4.DAT", "", 0, 1, 8 * 4, Real(0.0f)},
       Computation::kLevel4,
       "CO-60",
       "TABLEL4.DAT",
       "The value of TWEATH (record 1) is 0."},
      {"an immersion index beyond the table",
       {"INDX.DAT", "BA-137M", 0, 18, 8 + 10 * 4, Int(2147483647)},
       Computation::kLevel4,
       "CS-137",
       "INDX.DAT",
       "Index 11 of BA-137M is 2147483647: no record of TABLEC5.DAT."},
      {"a TABLE2 index of 0",
       {"INDX.DAT", "CS-137", 0, 17, 8 + 2 * 4, Int(0)},
       Computation::kLevel2,
       "CS-137",
       "INDX.DAT",
       "Index 3 of CS-137 is 0: no record of TABLE2.DAT."},
      {"a form header index of 0",
       {"INDX.DAT", "CO-60", 0, 5, 8 + 8 * 4, Int(0)},
       Computation::kKeyboardEntry,
       "CO-60",
       "INDX.DAT",
       "Index 9 of CO-60 is 0: no record of TABLE21.DAT."},
      {"the largest form header index",
       {"INDX.DAT", "CO-60", 0, 5, 8 + 8 * 4, Int(2147483647)},
       Computation::kKeyboardEntry,
       "CO-60",
       "INDX.DAT",
       "Index 9 of CO-60 is 2147483647: no record of TABLE21.DAT."},
      {"a raw byte as an inhalation class",
       {"TABLE21.DAT", "CO-60", 0, 10, 4, std::string(1, '\x94')},
       Computation::kLevel4,
       "CO-60",
       "TABLE21.DAT",
       "Record 10: its inhalation class or flag is not printable text."},
      {"a NUL in a factor record's name",
       {"TABLEC5.DAT", "CO-60", 11, 0, 6, std::string(1, '\0')},
       Computation::kLevel4,
       "CO-60",
       "TABLEC5.DAT",
       "Record 5: its name is not printable text."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamagedRun fixture;
    fixture.Apply(c.damage);
    EXPECT_EQ(fixture.Compute(c.computation, c.screened), kExitAbnormal);
    EXPECT_EQ(fixture.screen.RowText(5), std::string("         *** File ") + c.damagedFile + " is damaged.");
    EXPECT_EQ(fixture.screen.RowText(6), std::string("         *** ") + c.detail);
    const std::vector<std::string> report = fixture.Report();
    EXPECT_NE(std::find(report.begin(), report.end(), Fit(std::string("*** ") + c.detail, 78)), report.end());
  }
}

}  // namespace
}  // namespace talven
