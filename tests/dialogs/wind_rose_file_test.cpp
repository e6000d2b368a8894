/*
 * Writes small wind rose files into a temporary working directory and reads them back with
 * ReadWindRoseFile, which has three outcomes: a filled WindRose, false when the file cannot be
 * opened, or an abnormal end of the run when the content is wrong. GoodLines supplies a valid
 * file, and tests damage or vary it by line index, so its layout must stay fixed. The later tests
 * check the text produced for saving, then write files and read them back to show what survives
 * the rounding.
 */
#include "dialogs/wind_rose_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "console/console.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// A well-formed file as a user might write it: 24 lines, names in
// apostrophes, speeds in meters per second.
std::vector<std::string> GoodLines() {
  // Indexes used by the tests: 0 is the title, 1 to 4 the identification, 5 the units, 6 the calm
  // value, 7 the heading, and 8 to 23 the sixteen directions from N to NNW.
  std::vector<std::string> lines = {"MY WIND ROSE",  " National weather service",
                                    " 1990 to 1994", " Airport tower",
                                    " 12 km",        " meters/s",
                                    "  0.2",         " DIR FREQ SPEED"};
  for (const std::string& name : WindDirectionNames()) {
    lines.push_back("'" + std::string(TrimRight(name)) + "' 0.05 2.5");
  }
  return lines;
}

// A working directory, a screen and an open report.
struct Workplace : testing::RunFixture {
  Workplace() : RunFixture({.report = testing::ReportStart::kDialoguePage}) {}
  void WriteFile(const std::string& name, const std::vector<std::string>& lines, const char* end = "\n") {
    // Binary mode keeps the line ends and control bytes exactly as given. Opening truncates, so a
    // loop can reuse one file name.
    std::ofstream out(dir.path() / name, std::ios::binary);
    for (const std::string& line : lines) out << line << end;
  }
  // Reads the file and expects the run to end; returns the report's lines.
  std::vector<std::string> ReadExpectingStop(const std::string& name) {
    WindRose rose;
    // ExitStatusOf catches the end of the run and returns its status, so the test can go on to
    // inspect the report and the screen.
    EXPECT_EQ(testing::ExitStatusOf(run, [&] { ReadWindRoseFile(run, name, &rose); }), kExitAbnormal)
        << "the file must not be accepted";
    return Report();
  }
  // Reads the screen as it stands now, leaving out the nine columns at the left edge.
  std::string Shown(int row) const { return std::string(TrimRight(screen.Row(row).substr(9))); }
};

struct WindRoseFileFixture : ::testing::Test, Workplace {};

TEST_F(WindRoseFileFixture, ReadsAWellFormedFile) {
  std::vector<std::string> lines = GoodLines();
  lines[9] = "NNE, 0.011 , 1E1";                                 // a bare name, commas, an exponent
  lines[10] = "'NE'";                                            // too few values: the read goes on ...
  // The insertion moves ENE and the later directions down one line. Values are therefore counted,
  // not lines, and text after the second value is ignored.
  lines.insert(lines.begin() + 11, "   0.1 2.0 and a comment");  // ... on the next line
  lines.push_back("this line is not read");
  // CR LF line ends must read the same as plain LF.
  WriteFile("MET.DAT", lines, "\r\n");
  WindRose rose;
  ASSERT_TRUE(ReadWindRoseFile(run, "MET.DAT", &rose));
  // The blank in the first column is dropped and the text is padded to 48 characters.
  EXPECT_EQ(rose.identification[0], Fit("National weather service", 48));
  EXPECT_EQ(rose.identification[3], Fit("12 km", 48));
  EXPECT_EQ(rose.units, kMetersPerSecond);
  EXPECT_FLOAT_EQ(rose.calm, 0.2f);
  EXPECT_FLOAT_EQ(rose.frequency[0], 0.05f);
  EXPECT_FLOAT_EQ(rose.frequency[1], 0.011f);  // the keyboard's soft limits do not apply
  EXPECT_FLOAT_EQ(rose.speed[1], 10.0f);
  EXPECT_FLOAT_EQ(rose.frequency[2], 0.1f);
  EXPECT_FLOAT_EQ(rose.speed[2], 2.0f);
  // The last direction still gets its own speed, so the reader was back in step after the record
  // split over two lines.
  EXPECT_FLOAT_EQ(rose.speed[15], 2.5f);
}

// The identification lines go into the report as read: a control
// character in them is a blank there, any byte beyond ASCII a question mark.
TEST_F(WindRoseFileFixture, IdentificationLinesAreReadAsPrintableText) {
  struct Case {
    std::string line;
    std::string identification;
  };
  // Replacement works byte by byte: the accented letter takes two bytes and gives two question
  // marks. The NUL is added as a separate character because a plain literal would end there. DEL
  // counts as a control character and becomes a blank.
  const Case cases[] = {
      {" Station\t12", "Station 12"},
      {std::string(" NUL") + '\0' + "byte", "NUL byte"},
      {" Z\xc3\xbcrich \x94 quoted\x93", "Z??rich ? quoted?"},
      {" \xff\x80 and \x7f", "?? and"},
      {" plain text ~ stays", "plain text ~ stays"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = GoodLines();
    lines[3] = c.line;
    WriteFile("ID.DAT", lines);
    WindRose rose;
    ASSERT_TRUE(ReadWindRoseFile(run, "ID.DAT", &rose)) << c.identification;
    EXPECT_EQ(rose.identification[2], Fit(c.identification, 48)) << c.identification;
  }
}

TEST_F(WindRoseFileFixture, UnitsLine) {
  struct Case {
    std::string line;
    int units;
  };
  // The name must begin in the second column and match in case; text after it is ignored. Whatever
  // is not recognised falls back to knots without an error, so "meters/s" without its leading
  // blank is read as knots.
  const Case cases[] = {
      {" meters/s", kMetersPerSecond},
      {" miles/hr", kMilesPerHour},
      {" MILES/HR", kKnots},
      {" knots", kKnots},
      {" m/s", kKnots},
      {"meters/s", kKnots},
      {" meters/s and more", kMetersPerSecond},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = GoodLines();
    lines[5] = c.line;
    WriteFile("U.DAT", lines);
    WindRose rose;
    ASSERT_TRUE(ReadWindRoseFile(run, "U.DAT", &rose));
    EXPECT_EQ(rose.units, c.units) << c.line;
  }
}

// These return false and leave the run alive, so the caller can react. An empty name and a folder
// are treated like a missing file.
TEST_F(WindRoseFileFixture, AFileThatCannotBeOpenedIsNoContentError) {
  WindRose rose;
  EXPECT_FALSE(ReadWindRoseFile(run, "NONE.DAT", &rose));
  EXPECT_FALSE(ReadWindRoseFile(run, "", &rose));
  std::filesystem::create_directory(dir.path() / "FOLDER");
  EXPECT_FALSE(ReadWindRoseFile(run, "FOLDER", &rose));
}

TEST(WindRoseFileFaults, EveryFaultStopsTheRunWithItsScreen) {
  // The fault is the letter Y in place of the speed; the tail only makes the line too long for the
  // screen.
  const std::string longLine = "'S' 0.05 Y " + std::string(100, 'z');
  struct Case {
    const char* what;
    size_t line;              // 0-based line replaced (or the first line cut away)
    std::string replacement;  // the line's new text
    bool cut;                 // the file ends before `line`
    int dataLine;             // -1: the calm screen
    std::string shown;        // the line shown, or the calm as shown
  };
  const Case cases[] = {
      {"bad direction name", 10, "'XX' 0.05 2.5", false, 3, "'XX' 0.05 2.5"},
      {"out of order", 8, "'NNE' 0.05 2.5", false, 1, "'NNE' 0.05 2.5"},
      {"lower-case name", 8, "'n' 0.05 2.5", false, 1, "'n' 0.05 2.5"},
      {"name too long", 9, "'NNEE' 0.05 2.5", false, 2, "'NNEE' 0.05 2.5"},
      {"frequency 0.01", 8, "'N' 0.01 2.5", false, 1, "'N' 0.01 2.5"},
      {"speed 0.1", 11, "'ENE' 0.05 0.1", false, 4, "'ENE' 0.05 0.1"},
      {"improper number", 10, "'NE' 0.1 2.0.5", false, 3, "'NE' 0.1 2.0.5"},
      {"no separator", 10, "'NE' 1.02.0", false, 3, "'NE' 1.02.0"},
      {"two commas", 8, "'N' 1.0,,2.0", false, 1, "'N' 1.0,,2.0"},
      {"a slash before the speed", 8, "'N' 0.05 / 2.5", false, 1, "'N' 0.05 / 2.5"},
      {"a letter for a digit", 16, "'S' 0.05 Y", false, 9, "'S' 0.05 Y"},
      {"quote not closed", 23, "'NNW 0.05 2.5", false, 16, "'NNW 0.05 2.5"},
      {"long line shown cut", 16, longLine, false, 9, longLine.substr(0, 78)},
      {"missing direction lines", 20, "", true, 13, ""},
      {"file ends in the identification", 4, "", true, 0, ""},
      {"file ends before the heading", 7, "", true, 0, ""},
      {"calm not a number", 6, " abc", false, 0, " abc"},
      {"calm 1.0", 6, " 1.0", false, -1, "1.000E+00"},
      {"calm negative", 6, "-0.125", false, -1, "-1.250E-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new workplace, because the fault ends the run and its report.
    Workplace f;
    std::vector<std::string> lines = GoodLines();
    if (c.cut) {
      // Keeps the lines before the index. Cutting at 20 leaves twelve directions, so the
      // thirteenth is the one reported missing.
      lines.resize(c.line);
    } else {
      lines[c.line] = c.replacement;
    }
    f.WriteFile("BAD.DAT", lines);
    std::vector<std::string> report = f.ReadExpectingStop("BAD.DAT");
    if (c.dataLine < 0) {
      EXPECT_EQ(f.Shown(1), "There is something wrong the percentage CALM value: " + c.shown);
      EXPECT_EQ(f.Shown(3), "The value must be positive and less than 1.0.");
      // The file name is padded to 40 characters here, which leaves a wide gap before "for
      // errors."; the other screen shows it at the end of a line.
      EXPECT_EQ(f.Shown(5), "Check file " + Fit("BAD.DAT", 40) + " for errors.");
      // The lines are counted back from the end, so what the report held earlier does not matter.
      // The size check must come first, since the unsigned subtraction would wrap on a short
      // report.
      ASSERT_GE(report.size(), 8u);
      EXPECT_EQ(report[report.size() - 7], "Problem stopped due to CALM value error in WIND ROSE FILE");
    } else {
      EXPECT_EQ(f.Shown(1), Printf("There is something wrong with DATA line %2d", c.dataLine));
      EXPECT_EQ(f.Shown(2), "Check file BAD.DAT");
      EXPECT_EQ(f.Shown(4), "Points to check:");
      EXPECT_EQ(f.Shown(5), "   1. Directions NOT enclosed in '; i.e., NE instead of 'NE'.");
      EXPECT_EQ(f.Shown(8), "   3. Improper separation; i.e., 1.02.0 or 1.0,,2.0");
      // The dashes must stay under the faulty places in the row above: the run-together 02 and the
      // double comma.
      EXPECT_EQ(f.Shown(9), "                                   --         --");
      EXPECT_EQ(f.Shown(11), "   5. Missing title or wind rose identification line(s), or calm value.");
      EXPECT_EQ(f.Shown(14), "      If so, please re-enter it from the keyboard.");
      EXPECT_EQ(f.Shown(16), "Here is what you put in:");
      // An 80-column row less the nine at the left leaves 71, so the expected text is cut to that
      // length. The long line's 78 characters are compared only up to there.
      EXPECT_EQ(std::string(TrimRight(f.screen.Row(18).substr(9))),
                std::string(TrimRight(c.shown)).substr(0, 71));
      ASSERT_GE(report.size(), 8u);
      EXPECT_EQ(report[report.size() - 7], "Problem stopped due to error in WINDROSE FILE");
    }
    EXPECT_EQ(report[report.size() - 5], "*** Abnormal Termination *** ");
  }
}

TEST(WindRoseFileText, SavedLinesAndCalmForm) {
  WindRose rose;
  rose.identification = {Fit("source", 48), Fit("dates", 48), Fit("here", 48), Fit("far", 48)};
  rose.units = kKnots;
  rose.calm = 0.05f;
  rose.frequency.fill(0.0595f);
  rose.speed.fill(12.0f);
  rose.frequency[0] = 0.1f;
  rose.speed[0] = 2.5f;
  std::array<std::string, 24> lines = WindRoseFileLines(rose);
  EXPECT_EQ(lines[0], " WIND ROSE FILE CREATED FROM KEYBOARD.");
  EXPECT_EQ(lines[1], " " + Fit("source", 48));
  EXPECT_EQ(lines[4], " " + Fit("far", 48));
  EXPECT_EQ(lines[5], " knots   ");
  // The calm value has its own form, with a zero before the point and two significant digits: 0.05
  // is written as 0.50E-01, whereas the direction lines would give 5.00E-02.
  EXPECT_EQ(lines[6], " 0.50E-01");
  EXPECT_EQ(lines[7], " DIR-FROM  FREQUENCY   SPEED       ");
  // Five blanks and three blanks between the %9.2E fields, which hold one
  // blank before each number.
  EXPECT_EQ(lines[8], "'N  '      1.00E-01    2.50E+00");
  // Names are padded to three characters inside the apostrophes, so NNW needs no blanks. The
  // reader accepts both this form and the unpadded one in GoodLines.
  EXPECT_EQ(lines[23], "'NNW'      5.95E-02    1.20E+01");

  struct Calm {
    float value;
    const char* text;
  };
  // The mantissa is rounded to two digits: 0.0123 loses its 3, and 0.456 goes up to 0.46. Zero
  // keeps the exponent +00.
  const Calm calms[] = {{0.0f, " 0.00E+00"},   {0.2f, " 0.20E+00"},    {0.99f, " 0.99E+00"},
                        {0.005f, " 0.50E-02"}, {0.0123f, " 0.12E-01"}, {0.456f, " 0.46E+00"}};
  for (const Calm& c : calms) EXPECT_EQ(CalmFileText(c.value), c.text) << c.value;
}

TEST_F(WindRoseFileFixture, SavedFileReadsBackWithinItsRounding) {
  WindRose rose;
  // Covers the full width of 48 characters and an entirely blank line, both of which must come
  // back unchanged.
  rose.identification = {Fit("National weather service, station 12", 48), std::string(48, 'd'), Fit("", 48),
                         Fit("about 3 miles", 48)};
  rose.units = kKnots;
  rose.calm = 0.05f;
  for (int k = 0; k < 16; ++k) {
    // The values carry more than three digits, so rounding shows, yet stay above the reader's
    // lower limits: frequencies start at 0.0123 and speeds at 0.765.
    rose.frequency[k] = 0.0123456f + 0.00731f * static_cast<float>(k);
    rose.speed[k] = 0.7654321f * static_cast<float>(k + 1);
  }
  ASSERT_EQ(WriteWindRoseFile(run, "KEYWIND.DAT", rose), FileSave::kSaved);
  WindRose back;
  ASSERT_TRUE(ReadWindRoseFile(run, "KEYWIND.DAT", &back));
  EXPECT_EQ(back.identification, rose.identification);
  EXPECT_EQ(back.units, kKnots);
  // Two significant digits hold 0.05 exactly as typed, so the calm value loses nothing here.
  EXPECT_FLOAT_EQ(back.calm, 0.05f);
  for (int k = 0; k < 16; ++k) {
    // Three significant digits, as %9.2E prints them.
    EXPECT_FLOAT_EQ(back.frequency[k], std::strtof(Printf("%.2E", rose.frequency[k]).c_str(), nullptr)) << k;
    EXPECT_FLOAT_EQ(back.speed[k], std::strtof(Printf("%.2E", rose.speed[k]).c_str(), nullptr)) << k;
    // Three significant digits keep the error within half a percent. The first speed, 0.7654321,
    // returns as 0.765, off by 0.0004 where 0.0038 is allowed.
    EXPECT_NEAR(back.speed[k], rose.speed[k], 0.005 * rose.speed[k]);
  }
  // The units of every code survive.
  for (int units : {kMetersPerSecond, kMilesPerHour}) {
    rose.units = units;
    // Each code needs its own file name, because writing refuses a file that already exists.
    std::string name = "U" + std::to_string(units) + ".DAT";
    ASSERT_EQ(WriteWindRoseFile(run, name, rose), FileSave::kSaved);
    ASSERT_TRUE(ReadWindRoseFile(run, name, &back));
    EXPECT_EQ(back.units, units);
  }
}

TEST_F(WindRoseFileFixture, WritingNeverReplacesAFile) {
  WriteFile("OLD.DAT", {"keep"});
  WindRose rose;
  // An existing file, an empty name and a missing directory all give the same result, and the
  // reread below proves that the old content was not touched.
  EXPECT_EQ(WriteWindRoseFile(run, "OLD.DAT", rose), FileSave::kNotCreated);
  EXPECT_EQ(WriteWindRoseFile(run, "", rose), FileSave::kNotCreated);
  EXPECT_EQ(WriteWindRoseFile(run, "NO/SUCH/DIR.DAT", rose), FileSave::kNotCreated);
  EXPECT_EQ(testing::ReadFile(dir.path() / "OLD.DAT"), "keep\n");
}

}  // namespace
}  // namespace talven
