// talven-tables nuclide-file and wind-rose-file: a facility's spreadsheets
// made into the program's own files, which the program then reads (its own
// readers, in a run), and every wrong line named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/virtual_screen.h"
#include "dialogs/nuclide_entry.h"
#include "dialogs/wind_rose_file.h"
#include "dialogs/wind_rose_review.h"
#include "tests/harness/scripted_run.h"
#include "tests/tools/tables_test_util.h"
#include "tools/tables/nuclide_sheet.h"
#include "tools/tables/spreadsheet.h"
#include "tools/tables/wind_rose_sheet.h"

namespace talven {
namespace {

// Splits at line feeds only. The newline that ends the last line adds no empty line after it,
// while blank lines inside the text are kept, so an index into the result is the line's place in
// the file. A carriage return would stay in its line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The fixture's form records (tests/fixtures/tables/TABLE21.tbl): CO-60 has
// M (10, the default), F (11) and S (12); U-238 M (42, the default) and S
// (43); CS-137 F (36), I-131 F (28), H-3 V (2), RN-222 G (40).
TEST(NuclideSheetTest, MakesTheProgramsNuclideFile) {
  const TableSet tables = LoadFixtureTables();
  // The expected file is compared byte for byte: a count right-aligned in 4 columns, then one line
  // for each form, with the name from column 1 and the record number ending in column 12. The
  // order is that of the sheet, not of the tables, and names come out in capitals.
  struct Case {
    const char* what;
    std::string sheet;
    std::string file;
  } cases[] = {
      {"by position, default forms", "CS-137\nco-60\n", "   2\nCS-137    36\nCO-60     10\n"},
      {"a header in another order, classes in either case", "class,name\ns,CO-60\n,U-238\nf,co-60\nS,u-238\n",
       "   4\nCO-60     12\nU-238     42\nCO-60     11\nU-238     43\n"},
      {"tab-separated, quoted fields, a byte-order mark, CR LF, blank lines",
       "\xEF\xBB\xBFname\tclass\r\n\"CS-137\"\t\"\"\r\n\r\n\t\r\n\"CO-60\"\tM\r\n",
       "   2\nCS-137    36\nCO-60     10\n"},
      {"empty fields and a unit without a rate", "H-3,,,Ci/yr\nI-131,,,\n",
       "   2\nH-3        2\nI-131     28\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NuclideSheet sheet = ReadNuclideSheet(tables, c.sheet, "IN.CSV", "OUT.NUC");
    // The streamed text is evaluated only when the assertion fails, so errors[0] is not touched
    // while the list is empty. As a fatal assertion in a loop, it also ends the test and leaves
    // the later cases unrun.
    ASSERT_TRUE(sheet.errors.empty()) << sheet.errors[0];
    EXPECT_EQ(sheet.nuclideFile, c.file);
    // No case gives a rate, so there is nothing to answer. The unit alone on the H-3 line does not
    // count as one.
    EXPECT_EQ(sheet.rateAnswers, "");
    // The program reads it as it was written.
    std::vector<NuclideFileLine> entries;
    // The parser's status is what is tested here; the parsed entries are not compared, as the text
    // itself was checked above.
    EXPECT_EQ(ParseNuclideFile(LinesOf(sheet.nuclideFile), &entries), NuclideFileStatus::kOk);
  }
}

// The reader goes on after a wrong line and collects the errors, so one pass shows the user the
// whole list. A wrong header is different: in the two header cases its errors stand alone, without
// a word about the rows or about nothing being listed.
TEST(NuclideSheetTest, EveryWrongLineIsNamedAndNothingIsWritten) {
  TableSet tables = LoadFixtureTables();
  // The tables are a local variable, loaded afresh in this test, so the changed index number does
  // not reach the other tests.
  SetIndexNumber(&tables, "SR-90", 1, 0);  // no usable data: no one may enter it
  struct Case {
    const char* what;
    std::string sheet;
    std::vector<std::string> errors;
  } cases[] = {
      {"an unknown name, a long one, one with blanks",
       "name\nXX-99\nCOBALT-60X\nCO 60\n",
       {"line 2: XX-99 is not on the list of the tables",
        "line 3: \"COBALT-60X\" is not a nuclide name (at most 8 characters, no blanks)",
        "line 4: \"CO 60\" is not a nuclide name (at most 8 characters, no blanks)"}},
      {"a name no one may enter",
       "SR-90\n",
       {"line 1: SR-90 has no data that any user may screen (it is only a decay-chain member)"}},
      {"class letters",
       "name,class\nCO-60,G\nCO-60,MF\n",
       {"line 2: CO-60 has no form of class G (its classes: M F S)",
        "line 3: the class \"MF\" is not one letter (CO-60: M F S)"}},
      {"the same name and form twice, also as the default and its letter",
       "CO-60,S\nCS-137\nco-60,s\nCS-137,F\n",
       {"line 3: CO-60 (class S) is listed on line 1 already",
        "line 4: CS-137 (class F) is listed on line 2 already"}},
      {"bad rates and units",
       "name,rate,unit\nH-3,0,Ci/yr\nI-131,-2,Ci/yr\nCS-137,1/2,Ci/yr\nCO-60,1,Ci/d\nU-238,3,\n",
       {"line 2: the rate 0 is not above 0 (the program asks for a rate above 0)",
        "line 3: the rate -2 is not above 0 (the program asks for a rate above 0)",
        "line 4: the rate \"1/2\" is not a number",
        "line 5: the unit \"Ci/d\" is not one of Ci/yr, Ci/s, Bq/yr or Bq/s",
        "line 6: the rate 3 has no unit (Ci/yr, Ci/s, Bq/yr or Bq/s)"}},
      {"a rate beyond what the program holds",
       "H-3,,1E40,Ci/yr\n",
       {"line 1: the rate 1E40 Ci/yr is 1E+40 Ci/yr, beyond what the program can hold (3.7E-31 to 3.4E+38 "
        "Ci/yr)"}},
      {"rates on some lines only",
       "H-3,,1,Ci/yr\nI-131\nCS-137,,2,Ci/s\n",
       {"line 2: no rate, while other lines give one (the answers need every rate)"}},
      {"the header",
       "name,clas,rate (Ci/day)\n",
       {"line 1: \"clas\" is not a column (the columns are name, class, rate and unit)",
        "line 1: the rate's unit \"ci/day\" is not one of Ci/yr, Ci/s, Bq/yr or Bq/s"}},
      {"a header without a name column",
       "class,rate\nM,1\n",
       {"line 1: the header names no column \"name\""}},
      {"a value beyond the columns, an unclosed quote",
       "CS-137,,1,Ci/yr,extra\n\"I-131,,1,Ci/yr\n",
       {"line 2: a quoted field is not closed",
        "line 1: a value in a column that is not name, class, rate or unit"}},
      {"nothing listed", "name,class\n\n", {"no nuclide is listed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NuclideSheet sheet = ReadNuclideSheet(tables, c.sheet, "IN.CSV", "OUT.NUC");
    // Comparing whole lists checks the wording, the order and that no further error follows from
    // the first. A changed message in the reader must be changed here as well.
    EXPECT_EQ(sheet.errors, c.errors);
    // One wrong line is enough to leave the file text empty; the good lines are not written as a
    // partial file.
    EXPECT_EQ(sheet.nuclideFile, "");
  }
}

TEST(NuclideSheetTest, AClassCannotPickAmongFormsThatShareALetter) {
  // CO-60's S form (record 12) given the letter F of form 11.
  TableSet tables = LoadFixtureTables();
  // The record length comes from the table's own description, so the byte offset below follows the
  // layout in use.
  const size_t length = static_cast<size_t>(InfoOf(Table::kTable21).recordLength);
  // Records are numbered from 1, so record 12 begins after 11 whole records. The byte at offset 4
  // in it is the class letter, counted from 0.
  BytesOf(&tables, Table::kTable21)[11 * length + 4] = 'F';
  NuclideSheet sheet = ReadNuclideSheet(tables, "CO-60,M\nU-238,S\n", "IN.CSV", "OUT.NUC");
  EXPECT_EQ(sheet.errors,
            (std::vector<std::string>{
                "line 1: a class cannot pick a form of CO-60: its forms do not all have a letter of "
                "their own (F: forms 11, 12); leave the class empty for the default form, or choose "
                "the form in the program's review"}));
  // Without a class the default form, as always.
  sheet = ReadNuclideSheet(tables, "CO-60\nU-238,S\n", "IN.CSV", "OUT.NUC");
  EXPECT_TRUE(sheet.errors.empty());
  EXPECT_EQ(sheet.nuclideFile, "   2\nCO-60     10\nU-238     43\n");
}

TEST(NuclideSheetTest, ANameForThePrivilegedUserIsSaidNotRefused) {
  TableSet tables = LoadFixtureTables();
  // Index number 2 set to 0 marks the name as not for general use, whereas number 1 at 0 makes a
  // name unusable for everyone. RN-222 needs no change, as the fixture already restricts it.
  SetIndexNumber(&tables, "CS-137", 2, 0);  // not for general use
  const NuclideSheet sheet = ReadNuclideSheet(tables, "RN-222\nCS-137\nH-3\n", "IN.CSV", "OUT.NUC");
  EXPECT_TRUE(sheet.errors.empty());
  EXPECT_EQ(sheet.notes,
            (std::vector<std::string>{
                "line 1: RN-222 may be used by the privileged user only; an ordinary user's run stops "
                "on this file (\"Invalid nuclide file\")",
                "line 2: CS-137 may be used by the privileged user only; an ordinary user's run stops "
                "on this file (\"Invalid nuclide file\")"}));
  EXPECT_EQ(sheet.nuclideFile, "   3\nRN-222    40\nCS-137    36\nH-3        2\n");
}

TEST(NuclideSheetTest, RatesBecomeTheAnswersOfTheRateQuestionsInCuriesPerYear) {
  // Each line's own unit goes before the one in the header. CS-137 is read as Bq/yr although the
  // header says Ci/yr, and only H-3, whose unit field is empty, falls back on the header.
  const TableSet tables = LoadFixtureTables();
  // 3.7E10 Bq/yr is 1 Ci/yr; 1E-6 Ci/s is 31.5 Ci/yr at the program's
  // 3.15E7 s a year; 37 Bq/s is 37 x 3.15E7 / 3.7E10 = 0.0315 Ci/yr; the
  // unit of the rate column's header for a line without one.
  const NuclideSheet sheet = ReadNuclideSheet(
      tables, "name,rate (Ci/yr),unit\nCS-137,3.7E10,Bq/yr\nI-131,1E-6,ci/s\nCO-60,37,Bq/s\nH-3,2.5,\n",
      "IN.CSV", "OUT.NUC");
  ASSERT_TRUE(sheet.errors.empty()) << sheet.errors[0];
  std::vector<std::string> answers;
  for (const std::string& line : LinesOf(sheet.rateAnswers)) {
    // Lines that begin with # are remarks for the reader and are dropped. Empty lines are kept,
    // because an empty line is an answer too: Enter alone.
    if (line.empty() || line[0] != '#') answers.push_back(line);
  }
  // Four rates and the closing confirmation. It has to be fatal, since the checks below index up
  // to answers[4].
  ASSERT_EQ(answers.size(), 5u);
  const double expected[] = {1.0, 31.5, 0.0315, 2.5};
  // The tight tolerance shows that the answers are printed with enough digits to keep the
  // converted rate, not rounded to the few figures of a report.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::strtod(answers[i].c_str(), nullptr), expected[i], 1e-12) << i;
  EXPECT_EQ(answers[4], "Y");  // "Are all release rates OK?"
  // The remark gives the rate and unit as they stood in the sheet, before conversion, so that an
  // answer can be traced back. The class is that of the form chosen: the sheet named none, and F
  // is the default.
  EXPECT_NE(sheet.rateAnswers.find("# CS-137 (F), line 2: 3.7E10 Bq/yr\n"), std::string::npos)
      << sheet.rateAnswers;
  EXPECT_NE(sheet.rateAnswers.find("# H-3 (V), line 5: 2.5 ci/yr\n"), std::string::npos) << sheet.rateAnswers;

  // Eight nuclides: the review has two pages, and Enter after the first.
  std::string eight;
  // Each name has the same rate and no class, so only the number of nuclides matters here.
  for (const char* name : {"H-3", "C-14", "CO-60", "SR-90", "MO-99", "I-131", "CS-137", "U-238"}) {
    eight += std::string(name) + ",,1,Ci/yr\n";
  }
  const NuclideSheet paged = ReadNuclideSheet(tables, eight, "IN.CSV", "OUT.NUC");
  ASSERT_TRUE(paged.errors.empty()) << paged.errors[0];
  const std::vector<std::string> lines = LinesOf(paged.rateAnswers);
  // The indices below subtract from an unsigned size, which would wrap round to a huge number if
  // there were fewer than three lines.
  ASSERT_GE(lines.size(), 3u);
  // Counting from the end makes the check independent of how many remark lines stand before the
  // rates. The empty line is the Enter that turns the page.
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 1], "Y");
}

// On the shipped tables every form of a name has a letter of its own, so a
// class picks any form: H-3 with class G is HT, C-14 with D its CO2, I-131
// with C methyl iodide.
TEST(NuclideSheetTest, OnTheShippedTablesAClassPicksItsForm) {
  // The tables the program ships with are used here in place of the fixture, because the fixture
  // holds too few forms to show this.
  TableSet shipped;
  std::string err;
  ASSERT_TRUE(LoadTableSet(TALVEN_SHIPPED_TABLES, &shipped, &err)) << err;
  // H-3 appears twice without being a duplicate: class G and the empty class lead to two different
  // records. The small d checks that case is ignored on these tables too.
  const NuclideSheet sheet = ReadNuclideSheet(shipped, "H-3,G\nc-14,d\nI-131,C\nH-3\n", "IN.CSV", "OUT.NUC");
  ASSERT_TRUE(sheet.errors.empty()) << sheet.errors[0];
  std::vector<NuclideFileLine> entries;
  // Fatal, as is the size check after it, because the entries are indexed below.
  ASSERT_EQ(ParseNuclideFile(LinesOf(sheet.nuclideFile), &entries), NuclideFileStatus::kOk);
  ASSERT_EQ(entries.size(), 4u);
  const char letters[] = {'G', 'D', 'C'};
  for (size_t i = 0; i < 3; ++i) {
    // The record number in the file is followed back into the table, so the test proves which form
    // was picked and not merely that some number was written.
    EXPECT_EQ(DecodeFormRecord(RecordAt(shipped, Table::kTable21, entries[i].formRecord)).inhalationClass,
              letters[i])
        << entries[i].name;
  }
  // The flag * in a form record marks the default form of its name, which an empty class must lead
  // to.
  EXPECT_EQ(DecodeFormRecord(RecordAt(shipped, Table::kTable21, entries[3].formRecord)).flag,
            '*');  // the default
  // If the default were itself the G form, the first entry would prove nothing about picking by
  // class.
  EXPECT_NE(entries[0].formRecord, entries[3].formRecord);
}

// The nuclide file and its rate answers in a whole run from an answer file:
// the report's rate table holds the sheet's rates in curies per year.
TEST(NuclideSheetTest, TheFileAndItsRatesAnswerARun) {
  const TableSet tables = LoadFixtureTables();
  // Both rates are chosen to come to 0.1 Ci/yr: 3.7E9 / 3.7E10 = 0.1, and 3.17460317E-09 x 3.15E7
  // = 0.1 to the four figures the report prints.
  const NuclideSheet sheet = ReadNuclideSheet(
      tables, "name,rate,unit\nCS-137,3.7E9,Bq/yr\nI-131,3.17460317E-09,Ci/s\n", "LAB.CSV", "LAB.NUC");
  ASSERT_TRUE(sheet.errors.empty()) << sheet.errors[0];
  testing::RunOutcome run;
  run.dir = std::make_unique<testing::TempDir>();
  // The tables and the nuclide file must be in the run's folder before the run starts.
  testing::CopyTables(testing::FixtureTables(), run.dir->path());
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program opens it.
  std::ofstream(run.dir->path() / "LAB.NUC") << sheet.nuclideFile;
  // The answers are given by position, one for each question, so a question added to or taken from
  // the program shifts everything after it. LAB.NUC must be the name under which the file was
  // written above.
  std::vector<std::string> answers = {"",          "LEVEL 2 FROM A SPREADSHEET",
                                      "ACME LABS", "ACME FACILITY",
                                      "1 MAIN ST", "J. DOE",
                                      "555-0100",  "REPORT.LIS",
                                      "N",         "F",
                                      "LAB.NUC",   "Y",
                                      "N",         "2",
                                      "Y"};
  // The sheet's rates and their closing Y go in at the point where the program asks for the rates;
  // the remarks would be taken for answers and are left out.
  for (const std::string& line : LinesOf(sheet.rateAnswers)) {
    if (line.empty() || line[0] != '#') answers.push_back(line);
  }
  for (const char* a : {"20", "5", "100", "Y", "", "N"}) answers.push_back(a);
  testing::RunScriptedIn(&run, answers);
  ASSERT_EQ(run.exitStatus, 0) << run.screen->Dump();
  // A leftover answer would mean that the program asked fewer questions than the script expects,
  // for example one rate less, even if the run ended well.
  EXPECT_EQ(run.screen->answersLeft(), 0u);
  const std::vector<std::string> report = testing::ReportLines(run.report);
  for (const char* line : {"        CS-137    F  1.000E-01", "        I-131     F  1.000E-01"}) {
    // Only the start of the report line is compared (rfind at position 0 is a prefix test), so the
    // columns after the rate are free to change.
    EXPECT_TRUE(std::any_of(report.begin(), report.end(),
                            [&](const std::string& l) { return l.rfind(line, 0) == 0; }))
        << line << "\n"
        << run.report;
  }
}

// The wind rose file read back by the program, in a run: it must never
// stop the run, its calm and frequencies sum to 1 in the review's check.
WindRose ReadBack(const std::string& file) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "SITE.WND") << file;
  VirtualScreen screen;
  Run run;
  // The run holds only a pointer to the screen, so the screen has to outlive it; both end with
  // this function.
  run.terminal = &screen;
  run.workDir = dir.path();
  WindRose rose;
  // The status -1 stands for a call that came back without stopping the program. The inner
  // expectation checks separately that the reader accepted the file.
  EXPECT_EQ(testing::ExitStatusOf(run, [&] { EXPECT_TRUE(ReadWindRoseFile(run, "SITE.WND", &rose)); }), -1)
      << "the program stopped on the file:\n"
      << file << screen.Dump();
  return rose;
}

// The 17 values as the file prints them, in units of 1E-4 (calm first).
std::vector<long> PrintedUnits(const std::string& file) {
  std::vector<long> units;
  const std::vector<std::string> lines = LinesOf(file);
  // The calm is on the seventh line. Rounding is needed because a product such as 0.0571 x 10000
  // can fall just below 571, and cutting it off would give 570. A file that is too short makes
  // at() throw, which fails the test.
  units.push_back(std::lround(std::strtod(lines.at(6).c_str(), nullptr) * 10000));
  for (size_t k = 8; k < 24; ++k) {
    std::istringstream in(lines.at(k));
    std::string name, frequency;
    in >> name >> frequency;
    EXPECT_EQ(frequency.size(), 6u) << lines[k];  // 0.dddd
    units.push_back(std::lround(std::strtod(frequency.c_str(), nullptr) * 10000));
  }
  return units;
}

// Clockwise from north in steps of 22.5 degrees. The order matters: position k here is matched
// with the k-th direction of the file and of the program's arrays.
const char* const kFrom[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                               "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

TEST(WindRoseSheetTest, CountsAreNormalisedWithTheCalmToSumToOne) {
  // 500 hours from each direction and 760 calm: 8760 in all. 500 / 8760 =
  // 0.057078 and 760 / 8760 = 0.086758: rounded down 570 and 867 units of
  // 1E-4, 16 x 570 + 867 = 9987; the 13 units left go to the largest
  // remainders (0.776 of each direction before the calm's 0.579), the first
  // 13 directions in order: 0.0571 for N to WNW, 0.0570 for NW and NNW.
  std::string sheet = "direction,frequency,speed,unit\n";
  for (const char* d : kFrom) sheet += std::string(d) + ",500,3.5,m/s\n";
  sheet += "CALM,760,,\n";
  const WindRoseSheet result = ReadWindRoseSheet(sheet, "MET.CSV");
  ASSERT_TRUE(result.errors.empty()) << result.errors[0];
  const std::vector<long> units = PrintedUnits(result.windRoseFile);
  // Entry 0 is the calm, so direction k is found at k + 1. Together 13 x 571 + 3 x 570 + 867 =
  // 10000.
  EXPECT_EQ(units[0], 867);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(units[k + 1], k < 13 ? 571 : 570) << kFrom[k];
  EXPECT_EQ(
      result.notes[0],
      "frequencies read as counts (they sum to 8760, neither 1 +- 0.01 nor 100 +- 1); with the calm, each "
      "divided by their sum and written to 4 decimals, so that the 17 values of the file sum to 1.0000");
  const WindRose rose = ReadBack(result.windRoseFile);
  EXPECT_EQ(rose.units, kMetersPerSecond);
  // The program holds these values as 4-byte reals, so they are compared at that precision.
  EXPECT_FLOAT_EQ(rose.calm, 0.0867f);
  EXPECT_FLOAT_EQ(rose.frequency[0], 0.0571f);
  EXPECT_FLOAT_EQ(rose.speed[15], 3.5f);
  EXPECT_TRUE(WindRoseSumInLimits(WindRoseSum(rose)));
}

TEST(WindRoseSheetTest, PercentFractionsDegreesAndUnitsAreRead) {
  // The kind of frequency is settled by a % in the header or else by the sum. 16 x 6 + 4.5 = 100.5
  // lies within 100 +- 1 and is percent; 16 x 0.06 + 0.035 = 0.995 lies within 1 +- 0.01 and is
  // fractions. Bearings may be off by up to a degree: 68 is read as 67.5 (ENE), 157 as 157.5
  // (SSE), and 360 is north.
  struct Case {
    const char* what;
    std::string sheet;
    int units;
    const char* kind;  // the start of the first note
  } cases[] = {
      {"percent by the header, knots in the speed's header, rows in any order",
       "Direction,Frequency (%),Speed "
       "(knots)\nCALM,4\nS,6,5\nN,6,5\nNNE,6,5\nNE,6,5\nENE,6,5\nE,6,5\nESE,6,5\nSE,6,5\n"
       "SSE,6,5\nSSW,6,5\nSW,6,5\nWSW,6,5\nW,6,5\nWNW,6,5\nNW,6,5\nNNW,6,5\n",
       kKnots, "frequencies read as percent (the header says %; they sum to 100)"},
      {"percent by the sum, bearings in degrees, mph in a unit column, tab-separated",
       "dir\tfreq\tspeed\tunit\n360\t6\t8\tmph\n22."
       "5\t6\t8\tmph\n45\t6\t8\tmph\n68\t6\t8\tmph\n90\t6\t8\tmph\n"
       "112.5\t6\t8\tmph\n135\t6\t8\tmph\n157\t6\t8\tmph\n180\t6\t8\tmph\n202.5\t6\t8\tmph\n225\t6\t8\tmph\n"
       "247.5\t6\t8\tmph\n270\t6\t8\tmph\n292.5\t6\t8\tmph\n315\t6\t8\tmph\n337.5\t6\t8\tmph\ncalm\t4."
       "5\t\t\n",
       kMilesPerHour, "frequencies read as percent (they sum to 100.5)"},
      {"fractions by the sum, without a header",
       "n,0.06,3,m/s\nnne,0.06,3,m/s\nne,0.06,3,m/s\nene,0.06,3,m/s\ne,0.06,3,m/s\nese,0.06,3,m/"
       "s\nse,0.06,3,m/s\n"
       "sse,0.06,3,m/s\ns,0.06,3,m/s\nssw,0.06,3,m/s\nsw,0.06,3,m/s\nwsw,0.06,3,m/s\nw,0.06,3,m/"
       "s\nwnw,0.06,3,m/s\n"
       "nw,0.06,3,m/s\nnnw,0.06,3,m/s\ncalm,0.035\n",
       kMetersPerSecond, "frequencies read as fractions (they sum to 0.995)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindRoseSheet result = ReadWindRoseSheet(c.sheet, "MET.CSV");
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    EXPECT_EQ(result.notes.at(0).rfind(c.kind, 0), 0u) << result.notes[0];
    long sum = 0;
    for (long u : PrintedUnits(result.windRoseFile)) sum += u;
    // The sum is exact even where the sheet's own is not. For 100.5, each direction is 6 / 100.5 =
    // 597.01 units, cut to 597, and the calm 447.76, cut to 447. That makes 9999, and the unit
    // left goes to the calm with its larger remainder.
    EXPECT_EQ(sum, 10000);
    const WindRose rose = ReadBack(result.windRoseFile);
    EXPECT_EQ(rose.units, c.units);
    EXPECT_TRUE(WindRoseSumInLimits(WindRoseSum(rose)));
  }
}

TEST(WindRoseSheetTest, WhatCannotBeNormalisedOrReadIsRefusedNamingTheRow) {
  // A valid rose to spoil: 16 directions at 6 % and the calm at 4 %.
  auto rose = [](const std::string& replace, const std::string& with) {
    std::string sheet = "direction,frequency,speed,unit\n";
    for (const char* d : kFrom) sheet += std::string(d) + ",6,3,m/s\n";
    sheet += "CALM,4,,\n";
    if (!replace.empty()) sheet.replace(sheet.find(replace), replace.size(), with);
    return sheet;
  };
  auto noUnit = [] {
    std::string sheet = "direction,frequency,speed\n";
    for (const char* d : kFrom) sheet += std::string(d) + ",6,3\n";
    return sheet + "CALM,4\n";
  };
  // This sheet has no header, so its columns are taken by position.
  auto allZero = [] {
    std::string sheet;
    for (const char* d : kFrom) sheet += std::string(d) + ",0,3,m/s\n";
    return sheet + "CALM,0\n";
  };
  // Removing the newline before NE with the row leaves no blank line behind, as the next row
  // brings its own. The first case then cuts the sheet at CALM to lose that row as well.
  const std::string withoutNe = rose("\nNE,6,3,m/s", "");
  struct Case {
    const char* what;
    std::string sheet;
    // Row errors come alone: turning ENE into a second NE also leaves ENE without a row, yet only
    // the duplicate is reported. Checks on the whole rose, such as a missing direction or a speed
    // too large to hold, give no line number.
    std::vector<std::string> errors;
  } cases[] = {
      {"a missing direction and calm",
       withoutNe.substr(0, withoutNe.find("CALM")),
       {"no row for the direction NE", "no row CALM (give it the calm hours, or 0 when the table has none)"}},
      {"a direction twice", rose("\nENE,6", "\nNE,6"), {"line 5: NE is given on line 4 already"}},
      {"a negative frequency", rose("\nSSE,6", "\nSSE,-6"), {"line 9: SSE: the frequency -6 is negative"}},
      {"a frequency that is not a number",
       rose("\nW,6,3", "\nW,six,3"),
       {"line 14: W: the frequency \"six\" is not a number"}},
      {"a speed that is not a number",
       rose("\nNW,6,3", "\nNW,6,x"),
       {"line 16: NW: the speed \"x\" is not a number"}},
      {"a bearing that is no direction",
       rose("\nESE,6", "\n100,6"),
       {"line 7: 100 degrees is not one of the 16 directions (0, 22.5, 45, ... 337.5, within a degree)"}},
      {"two units",
       rose("\nS,6,3,m/s", "\nS,6,3,knots"),
       {"line 10: S: the speeds must all be in one unit (knots here, m/s on line 2)"}},
      {"no unit",
       noUnit(),
       {"no unit for the speeds: give it in a column unit or in the speed column's header (m/s, mph or "
        "knots)"}},
      {"an unknown column",
       rose("direction,frequency", "direction,share"),
       {"line 1: \"share\" is not a column (the columns are direction, frequency, speed and unit)",
        "line 1: the header names no column \"frequency\""}},
      {"all zero", allZero(), {"every frequency is 0: the wind rose cannot be normalised"}},
      // Found by the fuzz target: a speed the program's 4-byte reals cannot
      // hold made a file whose direction line the program refuses.
      {"a speed beyond the program's numbers",
       rose("\nSSE,6,3", "\nSSE,6,5.5E55"),
       {"the program reads no speed beyond 3.4E+38 (the largest number it holds), and here SSE 5.5e+55 m/s. "
        "Check the sheet's speeds and their unit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindRoseSheet result = ReadWindRoseSheet(c.sheet, "MET.CSV");
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.windRoseFile, "");
  }
}

TEST(WindRoseSheetTest, SectorsTheProgramDoesNotReadAreNamedWithWhatToDo) {
  std::string sheet = "direction,frequency,speed (mph)\n";
  for (int k = 0; k < 16; ++k) {
    // NNE at 1 % of the whole and E at 0.5 %; WSW at 0.2 mph (0.09 m/s).
    const char* frequency = k == 1 ? "1" : k == 4 ? "0.5" : "6.5";
    sheet += std::string(kFrom[k]) + "," + frequency + "," + (k == 11 ? "0.2" : "4") + "\n";
  }
  sheet += "CALM,1\n";  // 1 + 0.5 + 14 x 6.5 + 1 = 93.5: counts, each over 93.5
  const WindRoseSheet result = ReadWindRoseSheet(sheet, "MET.CSV");
  // Fatal, because both errors are indexed below. NNE is not named: it stays above the limit after
  // the division.
  ASSERT_EQ(result.errors.size(), 2u);
  // Counts (their sum 93.5 is neither 1 nor 100), each over the sum: NNE
  // 1 / 93.5 = 0.0107 is above 0.01, E 0.5 / 93.5 = 0.00535 rounds down to
  // 53 units of 1E-4 and gets one of the 5 units left (its remainder 0.476
  // is third after NNE's and the calm's 0.952).
  EXPECT_EQ(
      result.errors[0].rfind("the program reads no direction whose frequency is 0.01 or less of the whole, "
                             "and here E 0.0054 (calm included, after the normalisation).",
                             0),
      0u)
      << result.errors[0];
  // The advice is checked in pieces, so the words between them may change without breaking the
  // test.
  EXPECT_NE(result.errors[0].find("Raise each above 0.01 in the sheet"), std::string::npos);
  EXPECT_NE(result.errors[0].find("run Level 4 with the average wind speed"), std::string::npos);
  EXPECT_EQ(
      result.errors[1],
      "the program reads no speed of 0.1 or less (in its unit and in m/s), and here WSW 0.2 mph. Check the "
      "sheet's speeds and their unit; hours without wind belong to the calm");
  EXPECT_EQ(result.windRoseFile, "");
}

// The commands themselves: the files written, the table folder a run would
// use when --tables is not given, the output never over an existing file.
TEST(UserFileCommandsTest, TheCommandsWriteNewFilesOnly) {
  TempDir dir;
  // I-131 has no class and must come out as its default form, 28.
  WriteFileText(dir / "inventory.csv", "name,class,rate,unit\nCS-137,F,1,Ci/yr\nI-131,,2,Ci/yr\n");
  std::string out, err;
  // The table folder of a run in that directory: TALVEN_TABLES here.
  const std::string command = "cd '" + dir.path().string() + "' && TALVEN_TABLES='" + TALVEN_FIXTURE_TABLES +
                              "' '" + TALVEN_TABLES_TOOL +
                              "' nuclide-file inventory.csv LAB.NUC > out.txt 2> err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileText(dir / "err.txt");
  EXPECT_EQ(ReadFileText(dir / "LAB.NUC"), "   2\nCS-137    36\nI-131     28\n");
  // The rate answers go to standard output, here the rate 1 on a line of its own, while messages
  // such as the table folder used go to standard error. Redirecting the output therefore gives a
  // clean answer file.
  EXPECT_NE(ReadFileText(dir / "out.txt").find("\n1\n"), std::string::npos);
  EXPECT_NE(ReadFileText(dir / "err.txt").find("(TALVEN_TABLES in the environment)"), std::string::npos)
      << ReadFileText(dir / "err.txt");
  // An existing output is kept.
  EXPECT_EQ(RunTablesTool(
                {"nuclide-file", "--tables", TALVEN_FIXTURE_TABLES, dir / "inventory.csv", dir / "LAB.NUC"},
                &out, &err),
            1);
  EXPECT_NE(err.find("LAB.NUC: exists already"), std::string::npos) << err;
  // A wrong sheet writes nothing.
  WriteFileText(dir / "bad.csv", "XX-1\n");
  EXPECT_EQ(
      RunTablesTool({"nuclide-file", "--tables", TALVEN_FIXTURE_TABLES, dir / "bad.csv", dir / "BAD.NUC"},
                    &out, &err),
      1);
  // The command puts the sheet's name before the reader's message, so that the user knows which
  // file the line belongs to.
  EXPECT_NE(err.find("bad.csv: line 1: XX-1 is not on the list of the tables"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir / "BAD.NUC"));

  std::string rose = "direction,frequency,speed,unit\n";
  for (const char* d : kFrom) rose += std::string(d) + ",6,3,m/s\n";
  WriteFileText(dir / "rose.csv", rose + "CALM,4\n");
  EXPECT_EQ(RunTablesTool({"wind-rose-file", dir / "rose.csv", dir / "SITE.WND"}, &out, &err), 0) << err;
  // The command must write exactly what the reader made. The same path is handed to both, so any
  // text that depends on the sheet's name agrees.
  EXPECT_EQ(ReadWindRoseSheet(rose + "CALM,4\n", dir / "rose.csv").windRoseFile,
            ReadFileText(dir / "SITE.WND"));
  EXPECT_NE(out.find("lines 3 to 5"), std::string::npos) << out;
  // A wrong command line, here a missing output name and below an option without its value, ends
  // with status 2; a sheet or output that is refused ends with 1.
  EXPECT_EQ(RunTablesTool({"wind-rose-file", dir / "rose.csv"}, &out, &err), 2);
  EXPECT_EQ(RunTablesTool({"nuclide-file", "--tables"}, &out, &err), 2);
}

TEST(SheetTest, FieldsAndNumbers) {
  std::vector<std::string> errors;
  // Blanks outside the quotes are dropped and a comma inside them is kept, two quotes inside a
  // quoted field stand for one, and the comma at the end of the line opens a fourth, empty field.
  // The line with the open quote gives an error and no fields.
  const std::vector<SheetLine> lines = ReadSheet("a, \"b,c\" ,\"say \"\"x\"\"\",\n\"open\n", &errors);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].fields, (std::vector<std::string>{"a", "b,c", "say \"x\"", ""}));
  EXPECT_EQ(errors, std::vector<std::string>{"line 2: a quoted field is not closed"});
  struct Case {
    const char* text;
    bool ok;
    double value;
  } numbers[] = {{"1", true, 1},        {"-2.5", true, -2.5}, {".5", true, 0.5},   {"1E3", true, 1000},
                 {"1d-3", true, 0.001}, {"1,5", false, 0},    {"inf", false, 0},   {"0x10", false, 0},
                 {"1e999", false, 0},   {"", false, 0},       {"1.2.3", false, 0}, {"E5", false, 0}};
  // The whole text must be a finite decimal number. A d is taken as an exponent mark as in
  // Fortran, so 1d-3 is 0.001, while inf and 0x10, which strtod alone would accept, are refused,
  // and so is 1e999, too large for a double.
  for (const Case& c : numbers) {
    double value = -1;
    EXPECT_EQ(SheetNumber(c.text, &value), c.ok) << c.text;
    // For refused text only the return value is checked; what is then left in value is not part of
    // the test.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace talven
