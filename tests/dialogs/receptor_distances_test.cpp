/*
 * Checks how the sixteen receptor distances of a stack are typed in or read from a file, reviewed,
 * saved and written to the report. Two orders run through it: arrays and distance files start at S
 * (element 1), while questions, review numbers and report lines start at N (position 1), and
 * ElementAtPosition turns a position into an element. The fixture tests drive the whole dialogue
 * with scripted answers, and the DistanceFile tests call the parser on text alone. A wrong typed
 * value is asked again, but a wrong line in a file ends the run.
 */
#include "dialogs/receptor_distances.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "console/console.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct ReceptorDistancesTest : ::testing::Test, testing::RunFixture {
  std::array<float, 16> distances{};
  ReceptorDistancesTest() : RunFixture({.report = testing::ReportStart::kOpen}) {
    run.problem.stackCount = 1;
  }
  void Enter(const std::vector<std::string>& answers, int stackNumber = 1) {
    screen.AddAnswers(answers);
    EnterReceptorDistances(run, stackNumber, &distances);
    EXPECT_EQ(screen.answersLeft(), 0u);
  }
};

// The distance typed at position p (N first): 10 m x p.
std::vector<std::string> KeyboardAnswers() {
  // K chooses the keyboard. The answers follow position order, so element 1 (S) gets the ninth of
  // them, 90.
  std::vector<std::string> answers = {"K"};
  for (int p = 1; p <= 16; ++p) answers.push_back(std::to_string(10 * p));
  return answers;
}

// Entry k belongs to element k + 1. The names are blank-padded to three characters because the
// dialogue shows and saves them at that width.
const char* const kNames[16] = {"S  ", "SSW", "SW ", "WSW", "W  ", "WNW", "NW ", "NNW",
                                "N  ", "NNE", "NE ", "ENE", "E  ", "ESE", "SE ", "SSE"};

// A stack distance file with distance d[k] for element k, in S-first order.
std::string FileText(const std::array<float, 16>& d) {
  // Two title lines come first, so data line n is line n + 2 of the file.
  std::string text = "MY STACK\nDIR DIST\n";
  for (int k = 0; k < 16; ++k) text += "'" + std::string(kNames[k]) + "' " + Printf("%g", d[k]) + "\n";
  return text;
}

std::array<float, 16> Sample() {
  std::array<float, 16> d{};
  // Each element gets its own value, so a mixed-up order shows: N, element 9, has 180, and SSE,
  // element 16, has 250.
  for (int k = 0; k < 16; ++k) d[k] = 100.0f + 10.0f * static_cast<float>(k);
  return d;
}

TEST(ReceptorDirections, NamesAndClockwiseOrder) {
  EXPECT_EQ(ReceptorDirectionName(1), "S  ");
  EXPECT_EQ(ReceptorDirectionName(9), "N  ");
  EXPECT_EQ(ReceptorDirectionName(16), "SSE");
  const int expected[16] = {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8};
  // Positions 1 to 8 map to p + 8 and positions 9 to 16 to p - 8, so 1 gives element 9 (N) and 16
  // gives element 8 (NNW).
  for (int p = 1; p <= 16; ++p) EXPECT_EQ(ElementAtPosition(p), expected[p - 1]) << p;
}

TEST_F(ReceptorDistancesTest, KeyboardEntryStartsAtNorthAndIsSavedSouthFirst) {
  std::vector<std::string> answers = KeyboardAnswers();
  // After the sixteen distances, Y accepts the values in the review and KEYS.DAT names the file
  // they are saved in.
  answers.insert(answers.end(), {"Y", "KEYS.DAT"});
  Enter(answers);
  // Position p holds 10 p: N (element 9) is 10, S (element 1) is 90.
  for (int p = 1; p <= 16; ++p) EXPECT_EQ(distances[ElementAtPosition(p) - 1], 10.0f * p) << p;
  EXPECT_EQ(distances[8], 10.0f);
  EXPECT_EQ(distances[0], 90.0f);
  // The first question is for N, on rows 15 and 16.
  EXPECT_EQ(Shown(1, 15), "Please type in the distance (m) between");
  EXPECT_EQ(Shown(1, 16), "the source and the receptor in the N  :");
  EXPECT_EQ(Shown(1, 3), "As I give you each direction, please type in the DISTANCE (m) between");
  EXPECT_EQ(Shown(0, 1), "");  // one stack: no heading
  const std::string saved = testing::ReadFile(dir.path() / "KEYS.DAT");
  std::string expected = " STACK DISTANCES FILE CREATED FROM KEYBOARD.\n DIR  DISTANCE\n";
  // The number follows the closing apostrophe directly. The blank between them comes from the
  // width of 9: 9.00E+01 takes eight characters.
  for (int k = 0; k < 16; ++k)
    expected += "'" + std::string(kNames[k]) + "'" + Printf("%9.2E", distances[k]) + "\n";
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(saved.substr(saved.find('\'')), "'S  ' 9.00E+01\n" + saved.substr(saved.find("'SSW'")));
  EXPECT_EQ(run.problem.unusual[kUnusualStackFileDistance], (std::array<int32_t, 2>{0, 0}));
}

TEST_F(ReceptorDistancesTest, SavedFileReadsBackTheSameDistances) {
  std::vector<std::string> answers = KeyboardAnswers();
  answers.insert(answers.end(), {"Y", "KEYS.DAT"});
  Enter(answers);
  const std::array<float, 16> typed = distances;
  // Cleared so that the comparison below depends on the values read from the file. It can be exact
  // because %9.2E keeps three significant digits and 10 to 160 need no more.
  distances = {};
  Enter({"F", "KEYS.DAT", "Y"});
  EXPECT_EQ(distances, typed);
  const auto lines = Report();
  // The second report section names the file read.
  size_t title = 0;
  // The report also holds the section of the first Enter, so the loop keeps the last match instead
  // of stopping at the first.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("STACK DISTANCES") != std::string::npos) title = i;
  }
  EXPECT_EQ(lines[title], Fit("        STACK DISTANCES, FILE: " + Fit("KEYS.DAT", 40), 78));
}

TEST_F(ReceptorDistancesTest, ReportListsTheDistancesFromNorthWithOneStack) {
  WriteFile("SITE.DAT", FileText(Sample()));
  Enter({"F", "SITE.DAT", "Y"});
  EXPECT_EQ(distances, Sample());
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], Fit("        STACK DISTANCES, FILE: " + Fit("SITE.DAT", 40), 78));
  EXPECT_EQ(lines[2], " ");
  EXPECT_EQ(lines[3], Fit("                    Distance ", 78));
  EXPECT_EQ(lines[4], Fit("             DIR    (meters)", 78));
  EXPECT_EQ(lines[5], Fit("             ---    ---------", 78));
  EXPECT_EQ(lines[6], Fit("             N         180.0", 78));   // element 9
  EXPECT_EQ(lines[14], Fit("             S         100.0", 78));  // element 1
  EXPECT_EQ(lines[21], Fit("             NNW       170.0", 78));
  EXPECT_EQ(lines[22], " ");
}

TEST_F(ReceptorDistancesTest, SeveralStacksShowTheHeadingAndIndentTheReport) {
  run.problem.stackCount = 2;
  WriteFile("SITE.DAT", FileText(Sample()));
  // N rejects the values, 9 is the review number, which is a position and so means S (element 1),
  // and 250 replaces its 100. The change also turns FILE into MODIFIED FILE in the report title.
  Enter({"F", "SITE.DAT", "N", "9", "250", "Y"}, 2);
  EXPECT_EQ(Shown(0, 1), "ENTER DATA FOR STACK  2.");
  EXPECT_EQ(distances[0], 250.0f);  // number 9 is S
  const auto lines = Report();
  EXPECT_EQ(lines[1], Fit("           STACK DISTANCES, MODIFIED FILE: " + Fit("SITE.DAT", 40), 78));
  EXPECT_EQ(lines[3], Fit("                       Distance ", 78));
  EXPECT_EQ(lines[14], Fit("                S         250.0", 78));
}

TEST_F(ReceptorDistancesTest, ReviewShowsBothHalvesAndChangesOneDistance) {
  WriteFile("SITE.DAT", FileText(Sample()));
  // Not OK; 0 and 17 refused; 16.7 is number 16 (NNW); 2 m kept after the
  // warning; then OK.
  Enter({"F", "SITE.DAT", "N", "0", "17", "16.7", "2", "N", "Y"});
  EXPECT_EQ(distances[7], 2.0f);
  // Snapshot i shows the screen waiting for answer i: 0 the source, 1 the file name, 2 the review,
  // 3 to 5 the number, 6 the distance, 7 the warning and 8 the review again. The message for a
  // refused answer therefore appears one snapshot later, on 4 for the 0.
  const auto& shots = screen.snapshots();
  const size_t review = 2;  // "Are the above values OK?"
  EXPECT_EQ(Shown(review, 3, 13), "#  DIR  DIST (m)     #  DIR  DIST (m)");
  EXPECT_EQ(Shown(review, 4, 13), "-- ---  --------     -- ---  --------");
  // Positions p and p + 8 share row 5 + p, which puts opposite directions side by side. A row is
  // indexed by screen column, so substr starts at 1.
  EXPECT_EQ(shots[review].rows[6].substr(1, 78),
            Fit("            1  N      180.0   |   9  S      100.0", 78));
  EXPECT_EQ(shots[review].rows[13].substr(1, 78),
            Fit("            8  SSE    250.0   |  16  NNW    170.0", 78));
  EXPECT_EQ(Shown(review, 15), "Are the above values OK?");
  EXPECT_EQ(Shown(3, 15), "Type in the NUMBER of the one you want to change:");
  EXPECT_EQ(Shown(4, 23), "*** NUMBER must be between 1 and 16.");
  EXPECT_EQ(Shown(6, 16), "the source and the receptor in the NNW:");
  EXPECT_EQ(Shown(7, 18), "That is a very SMALL distance. Do you want to CHANGE it?");
  // The review is drawn again with the new value.
  EXPECT_EQ(shots[8].rows[13].substr(1 + 27, 51), Fit("   |  16  NNW      2.0", 51));
  EXPECT_EQ(run.problem.unusual[kUnusualStackFileDistance][kLow], 1);
  EXPECT_EQ(run.problem.unusual[kUnusualStackFileDistance][kHigh], 0);
  EXPECT_EQ(Report()[1], Fit("        STACK DISTANCES, MODIFIED FILE: " + Fit("SITE.DAT", 40), 78));
}

TEST_F(ReceptorDistancesTest, KeyboardLimitsAndWarnings) {
  std::vector<std::string> answers = {"x", "k", "0", "2", "Y", "500"};  // N: 0 refused, 2 changed, 500 kept
  // These fourteen answers need one snapshot each, 6 to 19, so 501 is typed at snapshot 20 and its
  // warning stands on 21.
  for (int p = 2; p <= 15; ++p) answers.push_back("100");
  answers.insert(answers.end(), {"501", "N", "Y", "KEYS.DAT"});  // NNW: 501 kept
  Enter(answers);
  EXPECT_EQ(distances[8], 500.0f);
  EXPECT_EQ(distances[7], 501.0f);
  EXPECT_EQ(Shown(1, 23), "*** Please type either an F or a K.");
  EXPECT_EQ(Shown(3, 23), "*** The distance must be greater than 0.");
  EXPECT_EQ(Shown(4, 18), "That is a very SMALL distance. Do you want to CHANGE it?");
  EXPECT_EQ(screen.snapshots()[4].cursorRow, 20);
  EXPECT_EQ(Shown(6, 16), "the source and the receptor in the NNE:");  // 500 needs no question
  EXPECT_EQ(Shown(21, 18), "That is a very LARGE distance. Do you want to CHANGE it?");
  // Only the final values count: 2 was changed, 501 was kept.
  EXPECT_EQ(run.problem.unusual[kUnusualStackFileDistance][kLow], 0);
  EXPECT_EQ(run.problem.unusual[kUnusualStackFileDistance][kHigh], 1);
}

TEST_F(ReceptorDistancesTest, MissingFileAndExistingSaveFileAreAskedAgain) {
  WriteFile("TAKEN.DAT", "keep me");
  std::vector<std::string> answers = KeyboardAnswers();
  answers.insert(answers.end(), {"Y", "TAKEN.DAT", "FREE.DAT"});
  Enter(answers);
  EXPECT_EQ(testing::ReadFile(dir.path() / "TAKEN.DAT"), "keep me");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "FREE.DAT"));
  EXPECT_EQ(Shown(screen.snapshots().size() - 1, 23), " *** " + Fit("TAKEN.DAT", 40) + " already exists.");
  EXPECT_TRUE(Shown(screen.snapshots().size() - 1, 13).starts_with("Please type in the FILE NAME:"));

  // FREE.DAT was written by the first Enter; after the name that is not found, it is read back as
  // a well-formed file.
  Enter({"F", "NOFILE.DAT", "FREE.DAT", "Y"});
  bool missing = false;
  for (const std::string& line : screen.transcript()) {
    missing = missing || line == " *** I can't find file NOFILE.DAT";
  }
  EXPECT_TRUE(missing);
}

TEST(DistanceFile, WellFormedVariants) {
  struct Case {
    const char* what;
    std::string line3;  // element S; the other lines are well formed
  };
  const Case cases[] = {
      {"apostrophes", "'S  ' 100"},
      {"short name", "'S' 100"},
      {"comma", "'S',100"},
      {"comma and blanks", "'S' ,  1.0E2"},
      {"no apostrophes", "S 100"},
      {"exponent D", "'S' 1.0D2"},
      {"more values", "'S' 100 7 8"},
      {"carriage return", "'S' 100\r"},
      {"value on the next line", "'S'\n100"},
  };
  for (const Case& c : cases) {
    // The varied line stands for S and the other fifteen are plain. Checking d[15] as well shows
    // that the reader finds its place again, for instance after extra values or a value on a line
    // of its own.
    std::string text = "TITLE\nDIR DIST\n" + c.line3 + "\n";
    for (int k = 1; k < 16; ++k) text += "'" + std::string(kNames[k]) + "' 200\n";
    std::array<float, 16> d{};
    const DistanceFileRead read = ReadDistanceFile(text, &d);
    EXPECT_TRUE(read.ok) << c.what << ": line " << read.badLine;
    EXPECT_EQ(d[0], 100.0f) << c.what;
    EXPECT_EQ(d[15], 200.0f) << c.what;
  }
}

TEST(DistanceFile, WrongLinesNameTheirDataLine) {
  struct Case {
    const char* what;
    int line;          // the file line (from 3) that is changed
    std::string text;  // its text
    int badLine;
    std::string shown;
  };
  const Case cases[] = {
      {"N instead of S", 3, "'N  ' 100", 1, "'N  ' 100"},
      {"lower case", 3, "'s' 100", 1, "'s' 100"},
      {"distance 0.01", 5, "'SW ' 0.01", 3, "'SW ' 0.01"},
      {"negative distance", 6, "'WSW' -4", 4, "'WSW' -4"},
      {"two points", 4, "'SSW' 1.02.0", 2, "'SSW' 1.02.0"},
      {"double comma", 4, "'SSW',,2.0", 2, "'SSW',,2.0"},
      {"a Y for a 6", 18, "'SSE' Y00", 16, "'SSE' Y00"},
      {"no closing apostrophe", 7, "'W   100", 5, "'W   100"},
      {"slash", 8, "'WNW' /", 6, "'WNW' /"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"TITLE", "DIR DIST"};
    for (int k = 0; k < 16; ++k) lines.push_back("'" + std::string(kNames[k]) + "' 100");
    lines[c.line - 1] = c.text;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::array<float, 16> d{};
    const DistanceFileRead read = ReadDistanceFile(text, &d);
    EXPECT_FALSE(read.ok) << c.what;
    EXPECT_EQ(read.badLine, c.badLine) << c.what;
    EXPECT_EQ(read.lineText, c.shown) << c.what;
  }
}

TEST(DistanceFile, FilesThatEndEarlyOrLackTheirTitles) {
  std::array<float, 16> d{};
  std::string text = "TITLE\nDIR DIST\n";
  for (int k = 0; k < 10; ++k) text += "'" + std::string(kNames[k]) + "' 100\n";
  DistanceFileRead read = ReadDistanceFile(text, &d);
  EXPECT_FALSE(read.ok);
  // Ten data lines are present, so the eleventh is the one reported, with no text to show.
  EXPECT_EQ(read.badLine, 11);
  EXPECT_EQ(read.lineText, "");
  // The last line holds a name only: the value is missing at the end.
  read = ReadDistanceFile(text + "'ENE'\n", &d);
  EXPECT_EQ(read.badLine, 11);
  EXPECT_EQ(read.lineText, "'ENE'");
  // Without the titles the first data lines are skipped as titles.
  text = "";
  for (int k = 0; k < 16; ++k) text += "'" + std::string(kNames[k]) + "' 100\n";
  read = ReadDistanceFile(text, &d);
  EXPECT_EQ(read.badLine, 1);
  EXPECT_EQ(read.lineText, "'SW ' 100");
  read = ReadDistanceFile("", &d);
  EXPECT_EQ(read.badLine, 1);
  // Lines after the 16th are ignored.
  text = "T\nT\n";
  for (int k = 0; k < 16; ++k) text += "'" + std::string(kNames[k]) + "' 0.02\n";
  read = ReadDistanceFile(text + "garbage\n", &d);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(d[3], 0.02f);
}

TEST_F(ReceptorDistancesTest, WrongLineShowsTheErrorScreenAndEndsTheRun) {
  std::array<float, 16> d = Sample();
  std::string text = FileText(d);
  text.replace(text.find("'S  '"), 5, "'N  '");
  WriteFile("BAD.DAT", text);
  // The answers are added without Enter because the run ends inside the dialogue, which
  // ExitStatusOf turns into a status the test can compare.
  screen.AddAnswers({"F", "BAD.DAT"});
  ASSERT_EQ(testing::ExitStatusOf(run, [&] { EnterReceptorDistances(run, 1, &distances); }), kExitAbnormal)
      << "the run must stop";
  EXPECT_EQ(screen.RowText(1).substr(9), "There is something wrong with DATA line  1");
  EXPECT_EQ(screen.RowText(2).substr(9), "Check file BAD.DAT");
  EXPECT_EQ(screen.RowText(5).substr(9), "   1. Directions NOT enclosed in '; i.e., NE instead of 'NE'.");
  EXPECT_EQ(screen.RowText(12).substr(9), "   5. Missing title.");
  EXPECT_EQ(screen.RowText(17).substr(9), "Here is what you put in:");
  EXPECT_EQ(screen.RowText(19).substr(9), "'N  ' 100");
  EXPECT_EQ(run.report.file, nullptr);  // closed by the abnormal end
  const std::string report = testing::ReadFile(dir.path() / "REPORT.LIS");
  EXPECT_NE(report.find(" Problem stopped due to error in STACK DISTANCE FILE.\n"), std::string::npos);
  EXPECT_NE(report.find(" *** Abnormal Termination *** \n"), std::string::npos);
  EXPECT_EQ(distances, (std::array<float, 16>{}));  // nothing stored from the bad file
}

}  // namespace
}  // namespace talven
