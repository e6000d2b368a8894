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
#include <filesystem>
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
#include "level1/concentration_screening.h"
#include "level1/possession_screening.h"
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

enum class Computation { kLevel1Concentration, kLevel1Possession, kLevel2, kLevel3, kLevel4, kKeyboardEntry };

struct Case {
  const char* what;
  Damage damage;
  Computation computation;
  const char* screened;     // the nuclide the computation runs for
  const char* damagedFile;  // named on row 5
  const char* detail;       // row 6 (after "*** ")
};

struct DamagedRun : testing::RunFixture {
  float releaseRate = 1.0E-6f;  // [Ci/s] of the nuclide of the problem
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
    n.releaseRate = releaseRate;
    run.problem.stackCount = 1;
    WriteNuclides({{n}});
    PutStack(1, stack);
  }
  int Compute(Computation c, const char* nuclide) {
    ResultSum r, s;
    switch (c) {
      case Computation::kLevel1Concentration:
        run.problem.currentLevel = 1;
        WriteProblem(nuclide);
        NewScreen({"N", "1E-8", "Y"});  // nobody within 3 stack diameters; the concentration
        return testing::ExitStatusOf(run, [&] { ScreenByConcentration(run, &r, &s); });
      case Computation::kLevel1Possession:
        run.problem.currentLevel = 1;
        WriteProblem(nuclide);
        NewScreen({"N", "N", "1", "G", "Y"});  // no receptor near, no food; 1 Ci/yr as a gas
        return testing::ExitStatusOf(run, [&] { ScreenByPossession(run, &r, &s); });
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

// A table that was emptied or cut short used to be blamed on INDX.DAT ("Index
// 11 of CS-137 is 370: no record of TABLEC5.DAT"): the table is named when
// it ends inside a record or when other names of INDX.DAT point beyond its
// end too; a single index number beyond a table that holds every other
// name's record still names INDX.DAT (the cases above).
TEST(DamagedTables, AnEmptiedOrCutTableIsNamedItself) {
  struct Table {
    const char* file;
    Computation computation;
    const char* screened;
  } tables[] = {
      {"TABLE2.DAT", Computation::kLevel2, "CS-137"},
      {"TABLE3.DAT", Computation::kLevel3, "CS-137"},
      {"TABLE7.DAT", Computation::kLevel3, "CS-137"},
      {"TABLE21.DAT", Computation::kKeyboardEntry, "CS-137"},
      {"TABLE22.DAT", Computation::kLevel4, "CS-137"},
      {"TABLEC5.DAT", Computation::kLevel4, "CS-137"},
      {"TABLEC6.DAT", Computation::kLevel4, "CS-137"},
      {"TABLEB2.DAT", Computation::kLevel4, "CS-137"},
      {"HALFLIFE.DAT", Computation::kLevel4, "CS-137"},
      {"TREE.DAT", Computation::kLevel4, "CS-137"},
      {"XMPTCON.DAT", Computation::kLevel1Concentration, "CS-137"},
      {"XMPTPOS.DAT", Computation::kLevel1Possession, "CS-137"},
  };
  struct Cut {
    const char* what;
    double records;  // records of the table kept
    const char* holds;
  } cuts[] = {{"emptied", 0.0, "*** It holds 0 whole records, but INDX.DAT gives records up to "},
              {"cut inside its second record", 1.5,
               "*** It holds 1 whole record and part of one more, but INDX.DAT gives records"}};
  for (const Table& t : tables) {
    for (const Cut& cut : cuts) {
      SCOPED_TRACE(std::string(t.file) + " " + cut.what);
      DamagedRun fixture;
      int length = 0;
      for (const TableInfo& info : AllTables()) {
        if (std::string(info.fileName) == t.file) length = info.recordLength;
      }
      std::filesystem::resize_file(fixture.dir.path() / t.file, static_cast<uintmax_t>(cut.records * length));
      EXPECT_EQ(fixture.Compute(t.computation, t.screened), kExitAbnormal);
      EXPECT_EQ(fixture.screen.RowText(5), std::string("         *** File ") + t.file + " is damaged.");
      const std::vector<std::string> report = fixture.Report();
      const auto line = std::find_if(report.begin(), report.end(),
                                     [&](const std::string& l) { return l.rfind(cut.holds, 0) == 0; });
      EXPECT_NE(line, report.end()) << testing::ReadFile(fixture.dir.path() / fixture.reportName);
    }
  }
}

// The Level 4 parameters are checked against their ranges as they are
// read, naming the parameter: a fraction above 1, a constant of the model
// beyond the range of numbers. They used to reach the computation and be
// blamed on HALFLIFE.DAT (a chain "that cannot be solved") or on the table
// of the pathway whose dose came out as no number.
TEST(DamagedTables, Level4ParametersOutsideTheirRangesAreNamed) {
  const struct {
    const char* what;
    int parameter;  // 1 to 39, in the order of the record
    float value;
    const char* detail;
  } cases[] = {
      {"an interception fraction above 1", 6, 1.5f,
       "The value of FRVEG (record 1) is 1.50E+00: a fraction lies between 0 and 1."},
      {"a fraction of carbon above 1", 31, 2.0f,
       "The value of FCMILK (record 1) is 2.00E+00: a fraction lies between 0 and 1."},
      {"a weathering half-life of 1E-45 days", 9, 1.0E-45f,
       "The value of TWEATH (record 1) is 1.40E-45: the weathering constant 0.693 / TWEATH is beyond the "
       "range of "
       "numbers."},
      {"a buildup period too long for the model's days", 2, 3.0E+38f,
       "The value of DEPTIM (record 1) is 3.00E+38: DEPTIM x 365 days is beyond the range of numbers."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DamagedRun fixture;
    fixture.Apply({"TABLEL4.DAT", "", 0, 1, static_cast<size_t>(4 * (c.parameter - 1)), Real(c.value)});
    EXPECT_EQ(fixture.Compute(Computation::kLevel4, "CS-137"), kExitAbnormal);
    EXPECT_EQ(fixture.screen.RowText(5), "         *** File TABLEL4.DAT is damaged.");
    const std::vector<std::string> report = fixture.Report();
    std::string message;
    for (size_t i = 0; i + 1 < report.size(); ++i) {
      if (report[i] != Fit("*** File TABLEL4.DAT is damaged.", 78)) continue;
      for (size_t j = i + 1; j < report.size() && report[j] != " "; ++j) {
        message +=
            (message.empty() ? "" : " ") + std::string(TrimRight(report[j]).substr(j == i + 1 ? 4 : 4));
      }
    }
    EXPECT_EQ(message, c.detail);
  }
}

// A rainfall rate of 3.4E38 m/year is within its range (a rate, finite and
// not negative); its washout term lies beyond the 4-byte range and used to
// make the ground dose no number, blamed on TABLEC6.DAT. It is kept in
// 8-byte reals, and the doses are numbers.
TEST(DamagedTables, AHugeRainfallRateGivesNumbersNotADamagedTable) {
  for (const char* nuclide : {"CO-60", "CS-137", "I-131"}) {
    SCOPED_TRACE(nuclide);
    DamagedRun fixture;
    fixture.Apply({"TABLEL4.DAT", "", 0, 1, 4 * (39 - 1), Real(3.4E+38f)});  // RAINRT
    EXPECT_EQ(fixture.Compute(Computation::kLevel4, nuclide), -1) << fixture.screen.Dump();
    EXPECT_FALSE(fixture.SawText("is damaged"));
  }
}

// Values each within its range can still take a dose beyond the range of
// numbers together: the message then names what entered that dose (the
// answers, the parameters, the tables of factors), not one table as damaged.
TEST(DamagedTables, ADoseBeyondTheRangeOfNumbersNamesWhatEnteredIt) {
  DamagedRun fixture;
  const float huge = 3.4E+38f;
  for (int parameter : {19, 33, 39}) {  // QMLK, CMILK1, RAINRT
    fixture.Apply({"TABLEL4.DAT", "", 0, 1, static_cast<size_t>(4 * (parameter - 1)), Real(huge)});
  }
  fixture.Apply({"TABLEL4.DAT", "", 0, 1, 4 * (17 - 1), Real(1.0E-45f)});  // PMLK
  fixture.Apply({"TABLE22.DAT", "CO-60", 10, 0, 8, Real(huge)});
  fixture.Apply({"TABLEB2.DAT", "CO-60", 8, 0, 2 + 4, Real(huge)});  // dry forage
  fixture.Apply({"TABLEB2.DAT", "CO-60", 8, 0, 2 + 8, Real(huge)});  // milk
  fixture.releaseRate = huge;
  EXPECT_EQ(fixture.Compute(Computation::kLevel4, "CO-60"), kExitAbnormal);
  std::string shown;
  for (int row = 5; row <= 10; ++row) {
    const std::string whole = fixture.screen.Row(row);
    std::string_view text = TrimRight(whole);
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(' ')));
    if (!text.empty()) shown += (shown.empty() ? "" : " ") + std::string(text);
  }
  EXPECT_EQ(shown.find("is damaged"), std::string::npos) << shown;
  EXPECT_EQ(shown.rfind(
                "*** The ingestion dose of CO-60 is beyond the range of numbers and cannot be computed.", 0),
            0u)
      << shown;
  EXPECT_NE(shown.find("It comes from the release rate (3.40E+38 Ci/s), the farms at 1.00E+02, 1.00E+02 and"),
            std::string::npos)
      << shown;
}

}  // namespace
}  // namespace talven
