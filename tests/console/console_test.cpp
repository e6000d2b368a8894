#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "console/virtual_screen.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

struct ConsoleFixture : ::testing::Test {
  VirtualScreen screen;
  talven::Run run;
  void SetUp() override { run.terminal = &screen; }
};

TEST(ParseNumberTest, FreeFormRules) {
  struct Case {
    const char* line;
    NumberRead result;
    float value;  // expected target afterwards (start value 42)
  } cases[] = {
      {"1000", NumberRead::kValue, 1000.0f},
      {"1000.", NumberRead::kValue, 1000.0f},
      {"1E3", NumberRead::kValue, 1000.0f},
      {"1.E+3", NumberRead::kValue, 1000.0f},
      {"1e3", NumberRead::kValue, 1000.0f},
      {"1D3", NumberRead::kValue, 1000.0f},
      {".001", NumberRead::kValue, 0.001f},
      {"1.E-3", NumberRead::kValue, 0.001f},
      {"001", NumberRead::kValue, 1.0f},
      {"   2.5  trailing words", NumberRead::kValue, 2.5f},
      {"1,000", NumberRead::kValue, 1.0f},
      {"7/", NumberRead::kValue, 7.0f},
      {"-3.5", NumberRead::kValue, -3.5f},
      {"+4", NumberRead::kValue, 4.0f},
      {"/", NumberRead::kKeep, 42.0f},
      {"  / 5", NumberRead::kKeep, 42.0f},
      {"1X10-3", NumberRead::kFailed, 42.0f},
      {"1X10+3", NumberRead::kFailed, 42.0f},
      {"abc", NumberRead::kFailed, 42.0f},
      {".", NumberRead::kFailed, 42.0f},
      {"1E", NumberRead::kFailed, 42.0f},
      {"1E+", NumberRead::kFailed, 42.0f},
      {"1.2.3", NumberRead::kFailed, 42.0f},
      {"--1", NumberRead::kFailed, 42.0f},
      {",5", NumberRead::kFailed, 42.0f},
      {"1E39", NumberRead::kFailed, 42.0f},  // beyond a 4-byte real
      {"nan", NumberRead::kFailed, 42.0f},
  };
  for (const Case& c : cases) {
    float target = 42.0f;
    bool empty = true;
    EXPECT_EQ(ParseNumber(c.line, &target, &empty), c.result) << "line '" << c.line << "'";
    EXPECT_FALSE(empty) << c.line;
    EXPECT_FLOAT_EQ(target, c.value) << "line '" << c.line << "'";
  }
  float target = 1.0f;
  bool empty = false;
  ParseNumber("   ", &target, &empty);
  EXPECT_TRUE(empty);
  // A zero typed with a sign is zero: nothing prints it as "-0.000E+00".
  for (const char* zero : {"-0", "-0.0E+5", "-.0", "-1E-50"}) {
    ASSERT_EQ(ParseNumber(zero, &target, &empty), NumberRead::kValue) << zero;
    EXPECT_EQ(target, 0.0f) << zero;
    EXPECT_FALSE(std::signbit(target)) << zero;
  }
}

TEST_F(ConsoleFixture, ShowTextPutsTextAfterOneBlankAndCursorAfterIt) {
  ShowText(run, 12, 8, "Type in file name: ");
  EXPECT_EQ(screen.Row(12).substr(9, 19), "Type in file name: ");
  EXPECT_EQ(screen.Row(12).substr(0, 9), std::string(9, ' '));
  EXPECT_EQ(screen.cursorRow(), 12);
  EXPECT_EQ(screen.cursorColumn(), 29);
}

TEST_F(ConsoleFixture, CursorStaysWhenTargetIsOffScreen) {
  // A 78-character text at column 8 puts the cursor target at column 88: the
  // cursor stays where the write left it, at the start of the next row.
  ShowText(run, 5, 8, std::string(78, 'x'));
  EXPECT_EQ(screen.cursorRow(), 6);
  EXPECT_EQ(screen.cursorColumn(), 0);
  EXPECT_EQ(screen.Row(5).substr(9), std::string(71, 'x'));  // cut at the right edge
}

TEST_F(ConsoleFixture, ClearRowsBlanksWholeRowsFromTheRow) {
  for (int r = 0; r < kScreenRows; ++r) ShowText(run, r, 0, std::string(79, 'z'));
  ClearRows(run, 20);
  EXPECT_EQ(screen.RowText(19), " " + std::string(79, 'z'));
  // The 77 blanks of each line and the erased rest of the row: nothing of
  // the longer text stays in columns 77 to 79.
  for (int r = 20; r < kScreenRows; ++r) EXPECT_EQ(screen.Row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(screen.cursorRow(), 20);
  EXPECT_EQ(screen.cursorColumn(), 0);
  ClearRows(run, 26);  // nothing blanked
  EXPECT_EQ(screen.RowText(19), " " + std::string(79, 'z'));
}

TEST_F(ConsoleFixture, AskYesNoTakesTheFirstCharacterOnly) {
  screen.AddAnswers({"  y", "maybe", "yes"});
  EXPECT_TRUE(AskYesNo(run, 9));
  EXPECT_EQ(screen.bellCount(), 2);  // "  y" starts with a blank, "maybe" with m
  // The error of the second wrong answer was on row 23 when the third was asked.
  EXPECT_EQ(screen.snapshots()[2].rows[23].substr(9, 29), "*** Enter either a Y or an N.");
  EXPECT_EQ(screen.snapshots()[2].rows[9].substr(9, 25), "Enter Y (YES) or N (NO): ");
  screen.AddAnswers({"n"});
  EXPECT_FALSE(AskYesNo(run, 9));
}

TEST_F(ConsoleFixture, AskYesNoNearTheBottomKeepsItsErrorLine) {
  screen.AddAnswers({"x", "N"});
  EXPECT_FALSE(AskYesNo(run, 22));
  // Blanking starts at row 24, so the error on row 23 stays.
  EXPECT_EQ(screen.RowText(23), "         *** Enter either a Y or an N.");
}

TEST_F(ConsoleFixture, EmptyLinesAtANumberQuestionAreNotAnswers) {
  screen.AddAnswers({"", "   ", "1X10-3", "2.5"});
  float value = AskNumber(run, 10, "Value: ", 11, 0.0f);
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_EQ(screen.bellCount(), 1);  // only the failed read brings the help
  EXPECT_EQ(TrimRight(screen.snapshots()[3].rows[20]),
            "         *** The following are acceptable forms of putting in numbers:");
  EXPECT_EQ(screen.snapshots()[3].rows[23].substr(9), Fit("*** Please try typing your input value in again.", 71));
}

TEST(TruncateTest, TowardZeroWithoutOverflow) {
  EXPECT_EQ(Truncate(2.9f), 2);
  EXPECT_EQ(Truncate(-2.9f), -2);
  EXPECT_EQ(Truncate(-0.5f), 0);
  EXPECT_EQ(Truncate(1.0E30f), 2147483647);
  EXPECT_EQ(Truncate(-1.0E30f), -2147483647 - 1);
}

// A control character typed into an answer (an escape sequence pasted in, a
// tab) reaches neither the screen nor the report: it counts as a blank.
TEST_F(ConsoleFixture, ControlCharactersInAnAnswerAreBlanks) {
  screen.AddAnswers({std::string("ACME\x1b[2J\tLABS\r"), std::string("A\0B", 3)});
  EXPECT_EQ(ReadKeyboardLine(run), "ACME [2J LABS");
  EXPECT_EQ(ReadKeyboardLine(run), "A B");
}

TEST_F(ConsoleFixture, EndOfInputBeforeTheReportStopsTheRun) {
  ASSERT_EQ(testing::ExitStatusOf(run, [&] { ReadKeyboardLine(run); }), kExitAbnormal)
      << "the end of the input must stop the run";
  bool shown = false;
  for (const std::string& line : screen.transcript()) {
    shown |= line.find("keyboard input ended") != std::string::npos;
  }
  EXPECT_TRUE(shown);
}

TEST(WrapTextTest, BreaksAtBlanksAndIndentsTheFurtherLines) {
  struct Case {
    const char* text;
    size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"*** short enough   ", 20, {"*** short enough"}},
      {"*** one two three four", 12, {"*** one two", "    three", "    four"}},
      {"*** exactly twelve", 12, {"*** exactly", "    twelve"}},
      {"*** averyveryverylongword", 12, {"*** averyver", "    yverylon", "    gword"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width, "    "), c.lines) << c.text;
}

// A stop message longer than a line used to be cut, at column 79 on the
// screen and at 78 characters in the report ("...its half-lives are not all
// pos"): it goes on on the next rows instead, every further row indented.
TEST(StopMessagesTest, ALongMessageWrapsOntoTheNextRows) {
  const std::string detail =
      "The decay chain of CS-137 cannot be solved: its half-lives are not all positive and different.";
  {
    testing::RunFixture fixture({.report = testing::ReportStart::kOpen});
    EXPECT_EQ(
        testing::ExitStatusOf(fixture.run, [&] { StopForDamagedTable(fixture.run, "HALFLIFE.DAT", detail); }),
        kExitAbnormal);
    EXPECT_EQ(fixture.screen.RowText(5), "         *** File HALFLIFE.DAT is damaged.");
    EXPECT_EQ(fixture.screen.RowText(6),
              "         *** The decay chain of CS-137 cannot be solved: its half-lives are not");
    EXPECT_EQ(fixture.screen.RowText(7), "             all positive and different.");
    EXPECT_EQ(fixture.screen.RowText(9), "         Please see the User's Guide for further instructions.");
    const std::vector<std::string> report = fixture.Report();
    auto it = std::find(report.begin(), report.end(), Fit("*** File HALFLIFE.DAT is damaged.", 78));
    ASSERT_NE(it, report.end());
    EXPECT_EQ(*++it, Fit("*** The decay chain of CS-137 cannot be solved: its half-lives are not all", 78));
    EXPECT_EQ(*++it, Fit("    positive and different.", 78));
    EXPECT_EQ(*++it, " ");
    EXPECT_EQ(*++it, "*** Abnormal Termination *** ");
  }
  {
    testing::RunFixture fixture({.report = testing::ReportStart::kOpen});
    const std::string message =
        "*** Problem stopped: the wind rose file WINDROSE.DAT holds a frequency on line 12 that is not a "
        "number.";
    EXPECT_EQ(testing::ExitStatusOf(fixture.run, [&] { AbortRun(fixture.run, message); }), kExitAbnormal);
    const std::vector<std::string>& shown = fixture.screen.transcript();
    auto at = std::find(shown.begin(), shown.end(),
                        " *** Problem stopped: the wind rose file WINDROSE.DAT holds a frequency on line");
    ASSERT_NE(at, shown.end());
    EXPECT_EQ(*(at + 1), "     12 that is not a number.");
    const std::vector<std::string> report = fixture.Report();
    auto it = std::find(report.begin(), report.end(),
                        "*** Problem stopped: the wind rose file WINDROSE.DAT holds a frequency on line");
    ASSERT_NE(it, report.end());
    EXPECT_EQ(*(it + 1), "    12 that is not a number.");
  }
}

}  // namespace
}  // namespace talven
