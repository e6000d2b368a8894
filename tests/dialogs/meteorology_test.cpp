/*
 * Drives EnterMeteorology with scripted answers and checks what it leaves in three places: the
 * screen as each answer was asked for, the values and flags in run.problem, and the report body.
 * With windRoseFlag set the dialogue takes a wind rose from the keyboard or a file; otherwise it
 * asks for one mean wind speed. The answers have to be queued before the call, and the report file
 * name is the first question, so the dialogue's own questions start at snapshot 1. The last tests
 * call ReportWindRose and UseWindRose directly, without a dialogue.
 */
#include "dialogs/meteorology.h"

#include <gtest/gtest.h>

#include "dialogs/wind_rose_file.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct MeteorologyFixture : ::testing::Test, testing::RunFixture {
  // Level 2 is set here because the mean wind speed is not asked for at level 1.
  MeteorologyFixture() : RunFixture({.report = testing::ReportStart::kDialoguePage}) {
    run.problem.currentLevel = 2;
  }
  // The text shown at (row, column) of the screen as it was when answer
  // `answer` (from 0, after the report file name) was asked for.
  std::string ShownAt(size_t answer, int row, int column) const {
    // Snapshot 0 belongs to the report file name, hence answer + 1. Text written at column 8
    // starts at index 9 of the row, hence column + 1. A snapshot that was never taken makes at()
    // throw, so a dialogue that asked too few questions fails the test.
    const std::string& text = screen.snapshots().at(answer + 1).rows[row];
    return std::string(TrimRight(text.substr(column + 1)));
  }
  int Flag(UnusualInput input, int bound) const { return run.problem.unusual[input][bound]; }
};

TEST_F(MeteorologyFixture, MeanWindSpeedAnswersFlagsAndReportLines) {
  const std::string notUsed = "        Default mean wind speed not used.";
  struct Case {
    std::vector<std::string> answers;
    float speed;
    int low, high;
    std::vector<std::string> report;
  };
  // Together the cases fix the limits: 0.1 is refused outright, 1.0 and 12.5 are accepted after a
  // warning, and 1.3 and 8 pass without one. The N after a warned value keeps it, while Y asks for
  // another. A word such as "fast" is refused and the question is put again.
  const Case cases[] = {
      {{"Y"}, 2.0f, 0, 0, {" ", "        Default mean wind speed used (2.0 m/sec)."}},
      // Typing 2.0 after refusing the default still counts as the default.
      {{"N", "2.0"}, 2.0f, 0, 0, {" ", "        Default mean wind speed used (2.0 m/sec)."}},
      {{"N", "1.0", "N"}, 1.0f, 1, 0, {" ", notUsed, Fit("        Mean wind speed is  1.00 m/sec.", 78)}},
      // The LOW flag stays once its warning was shown.
      {{"N", "1.0", "Y", "3.0"},
       3.0f,
       1,
       0,
       {" ", notUsed, Fit("        Mean wind speed is  3.00 m/sec.", 78)}},
      {{"N", "0.1", "12.5", "N"},
       12.5f,
       0,
       1,
       {" ", notUsed, Fit("        Mean wind speed is 12.50 m/sec.", 78)}},
      {{"N", "1.3"}, 1.3f, 0, 0, {" ", notUsed, Fit("        Mean wind speed is  1.30 m/sec.", 78)}},
      {{"N", "8"}, 8.0f, 0, 0, {" ", notUsed, Fit("        Mean wind speed is  8.00 m/sec.", 78)}},
      {{"N", "fast", "5"}, 5.0f, 0, 0, {" ", notUsed, Fit("        Mean wind speed is  5.00 m/sec.", 78)}},
  };
  for (const Case& c : cases) {
    // A fresh run for each case, since the speed is asked for once per run and a flag, once set,
    // would carry over into the next case.
    testing::RunFixture f({.date = {}, .report = testing::ReportStart::kDialoguePage, .reportName = "R.LIS"});
    f.run.problem.currentLevel = 2;
    f.screen.AddAnswers(c.answers);
    EnterMeteorology(f.run);
    SCOPED_TRACE(::testing::PrintToString(c.answers));
    // Answers left over would mean that the dialogue skipped a question the case expects.
    EXPECT_EQ(f.screen.answersLeft(), 0u);
    EXPECT_EQ(f.run.problem.meanWindSpeed, c.speed);
    EXPECT_EQ(f.run.problem.unusual[kUnusualWindSpeed][kLow], c.low);
    EXPECT_EQ(f.run.problem.unusual[kUnusualWindSpeed][kHigh], c.high);
    EXPECT_EQ(f.ReportBody(), c.report);
  }
}

TEST_F(MeteorologyFixture, MeanWindSpeedScreens) {
  // Each index given to ShownAt is the position in this list of the answer being waited for.
  // ShownAt(2, ...) is the screen after 0.1 was refused, ShownAt(3, ...) the warning about 1.0,
  // and ShownAt(5, ...) the help shown after "abc".
  screen.AddAnswers({"N", "0.1", "1.0", "Y", "abc", "3.0"});
  EnterMeteorology(run);
  EXPECT_EQ(ShownAt(0, 5, 8), "The default mean WIND SPEED is 2.0 m/sec.");
  EXPECT_EQ(ShownAt(0, 7, 8), "Do you want to use the DEFAULT value?");
  EXPECT_EQ(ShownAt(0, 9, 8), "Enter Y (YES) or N (NO):");
  EXPECT_EQ(ShownAt(1, 11, 8), "Please type in a value for the mean wind speed:");
  // This is the same screen as ShownAt(1, ...), because snapshot 0 is the report name.
  EXPECT_EQ(screen.snapshots()[2].cursorColumn, 58);  // right after the prompt
  EXPECT_EQ(ShownAt(2, 23, 0), "*** The mean wind speed must be greater than 0.1");
  EXPECT_EQ(ShownAt(3, 13, 8), "That is a very LOW wind speed.");
  EXPECT_EQ(ShownAt(3, 15, 8), "Do you want to CHANGE it?");
  EXPECT_EQ(ShownAt(3, 17, 8), "Enter Y (YES) or N (NO):");
  EXPECT_EQ(ShownAt(5, 20, 8), "*** The following are acceptable forms of putting in numbers:");
  EXPECT_EQ(run.problem.meanWindSpeed, 3.0f);
  // Still set although the final speed is 3.0, because 1.0 had already brought up the warning.
  EXPECT_EQ(Flag(kUnusualWindSpeed, kLow), 1);
}

TEST_F(MeteorologyFixture, MeanWindSpeedIsAskedOncePerRunAndNotAtLevelOne) {
  // Overrides the fixture's level 2. At level 1 the call returns without a question, and the speed
  // keeps its starting value of -1.
  run.problem.currentLevel = 1;
  EnterMeteorology(run);
  EXPECT_EQ(run.problem.meanWindSpeed, -1.0f);
  run.problem.currentLevel = 2;
  screen.AddAnswers({"N", "4"});
  EnterMeteorology(run);
  // No more answers are queued from here on, so the calls at levels 3 and 4 have to go through
  // without asking.
  run.problem.currentLevel = 3;
  EnterMeteorology(run);
  run.problem.currentLevel = 4;
  EnterMeteorology(run);
  EXPECT_EQ(screen.snapshots().size(), 3u);  // the report name and the two answers
  EXPECT_EQ(run.problem.meanWindSpeed, 4.0f);
  // A blank line, "not used" and the speed, written once although the dialogue was entered four
  // times.
  EXPECT_EQ(ReportBody().size(), 3u);
}

// Answers that type a wind rose at the keyboard: the four identification
// lines, the units, the calm and the 16 frequencies and speeds.
std::vector<std::string> KeyboardRose(const std::string& units, const std::string& calm,
                                      const std::vector<std::pair<std::string, std::string>>& directions) {
  // K chooses the keyboard, and the four identification lines follow in the order source, dates,
  // location and distance. The order of this whole list is the order of the questions, so a
  // question added to the dialogue shifts every later answer.
  std::vector<std::string> answers = {"K", "Weather service", "1990-1994", "Airport", "12 km"};
  answers.push_back(units);
  answers.push_back(calm);
  // The dialogue finishes one direction before it starts the next: its frequency first, then its
  // speed.
  for (const auto& [frequency, speed] : directions) {
    answers.push_back(frequency);
    answers.push_back(speed);
  }
  return answers;
}

std::vector<std::pair<std::string, std::string>> Uniform(const std::string& frequency,
                                                         const std::string& speed) {
  // With a calm of 0.2, sixteen frequencies of 0.05 add up to 1.0, which lets the review accept
  // the rose as it stands.
  return std::vector<std::pair<std::string, std::string>>(16, {frequency, speed});
}

TEST_F(MeteorologyFixture, KeyboardWindRoseInKnotsIsSavedReportedAndConverted) {
  run.problem.windRoseFlag = 1;
  auto directions = Uniform("0.05", "4");
  // Only the first direction differs, so values stored under the wrong direction would show.
  directions[0] = {"0.05", "10"};
  std::vector<std::string> answers = KeyboardRose("3", "0.2", directions);
  answers.push_back("Y");            // the review
  answers.push_back("KEYWIND.DAT");  // the file to save
  screen.AddAnswers(answers);
  EnterMeteorology(run);
  EXPECT_EQ(screen.answersLeft(), 0u);

  // Handed back in m/s and as fractions of the non-calm time.
  EXPECT_FLOAT_EQ(run.problem.windSpeed[0], 5.1f);
  // A knot counts as 0.51 m/s here, so 10 knots become 5.1 and 4 knots 2.04. Each frequency is
  // divided by 1 - calm: 0.05 / 0.8 = 0.0625.
  EXPECT_FLOAT_EQ(run.problem.windSpeed[1], 4.0f * 0.51f);
  EXPECT_FLOAT_EQ(run.problem.windFrequency[0], 0.0625f);
  // 4 knots is 2.04 m/s and 0.05 is a normal frequency: no flag.
  EXPECT_EQ(Flag(kUnusualWindRoseFrequency, kLow) + Flag(kUnusualWindRoseFrequency, kHigh), 0);
  EXPECT_EQ(Flag(kUnusualWindRoseSpeed, kLow) + Flag(kUnusualWindRoseSpeed, kHigh), 0);

  // Thirteen lines come before the first direction, so N stands at index 13 of the body. Other
  // tests rely on these positions, for example 6 for the distance and 11 for the units.
  std::vector<std::string> expected = {
      " ",
      Fit("        WINDROSE DATA, FILE: " + Fit("KEYWIND.DAT", 40), 78),
      " ",
      Fit("        Source of wind rose data: Weather service", 78),
      Fit("        Dates of coverage:        1990-1994", 78),
      Fit("        Wind rose location:       Airport", 78),
      Fit("        Distance to facility:     12 km", 78),
      " ",
      Fit("        Percent calm:  0.20", 78),
      " ",
      Fit("        Wind                    Speed   ", 78),
      Fit("        FROM      Frequency   (knots)", 78),
      Fit("        ----      ---------   ----------", 78),
  };
  // The rows repeat the typed values, 0.050 and knots, and not the converted 0.0625 and m/s kept
  // in run.problem.
  for (int k = 0; k < 16; ++k) {
    expected.push_back(Fit(
        "         " + WindDirectionNames()[k] + "        0.050       " + (k == 0 ? "10.00" : " 4.00"), 78));
  }
  expected.push_back(" ");
  EXPECT_EQ(ReportBody(), expected);

  // The saved file holds the values as typed, in knots.
  WindRose saved;
  ASSERT_TRUE(ReadWindRoseFile(run, "KEYWIND.DAT", &saved));
  EXPECT_EQ(saved.units, kKnots);
  EXPECT_FLOAT_EQ(saved.calm, 0.2f);
  EXPECT_FLOAT_EQ(saved.speed[0], 10.0f);
  EXPECT_FLOAT_EQ(saved.frequency[15], 0.05f);
  // Identification lines are held padded with blanks to 48 characters, so the comparison needs
  // Fit.
  EXPECT_EQ(saved.identification[0], Fit("Weather service", 48));
}

TEST_F(MeteorologyFixture, KeyboardEntryScreensLimitsAndFinalValueFlags) {
  run.problem.windRoseFlag = 1;
  // "x" is refused and a lower-case k is accepted. The four blanks show that the identification
  // lines may be left empty.
  std::vector<std::string> answers = {"x", "k", "", "", "", ""};
  answers.insert(answers.end(), {"4", "2"});              // units: 4 refused, then miles/hr
  // The calm may be zero or more but has to stay below 1.0.
  answers.insert(answers.end(), {"-0.1", "1.0", "0.2"});  // calm: two refused
  // N: frequency 0.01 refused, 0.015 LOW kept; speed 0.1 refused, 20 mph HIGH kept.
  answers.insert(answers.end(), {"0.01", "0.015", "N", "0.1", "20", "N"});
  // NNE: frequency 0.25 HIGH changed to 0.05; speed 2 mph (0.9 m/s) LOW changed to 5 mph.
  answers.insert(answers.end(), {"0.25", "Y", "0.05", "2", "Y", "5"});
  // The other 14 directions are normal. The sum is then 0.2 + 0.015 + 15 x 0.05 = 0.965.
  for (int k = 2; k < 16; ++k) answers.insert(answers.end(), {"0.05", "5"});
  // The review: the sum (0.965) is out of limits, so the number is asked at once.
  answers.push_back("0");      // the calm ...
  // 0.235 + 0.015 + 0.75 = 1.0, after which the review can be accepted with Y.
  answers.push_back("0.235");  // ... so that the sum is 1.0
  answers.push_back("Y");
  answers.push_back("KEYWIND.DAT");
  screen.AddAnswers(answers);
  EnterMeteorology(run);
  EXPECT_EQ(screen.answersLeft(), 0u);

  const auto& t = screen.transcript();
  // Searches the whole transcript, because most of these messages have left the screen by the time
  // the dialogue ends.
  auto shown = [&](const std::string& text) {
    for (const std::string& line : t) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(shown("*** Please type either an F or a K."));
  EXPECT_TRUE(shown("*** Please type a 1, 2, or 3."));
  EXPECT_TRUE(shown("*** The percentage calm must not be less than zero."));
  EXPECT_TRUE(shown("*** The percentage calm must be less than 1.0."));
  EXPECT_TRUE(shown("*** The frequency must be greater than 0.01"));
  EXPECT_TRUE(shown("That is a very LOW frequency. Do you want to CHANGE it?"));
  EXPECT_TRUE(shown("That is a very HIGH frequency. Do you want to CHANGE it?"));
  EXPECT_TRUE(shown("*** The wind speed must be greater than 0.1"));
  EXPECT_TRUE(shown("That is a very HIGH wind speed. Do you want to CHANGE it?"));
  EXPECT_TRUE(shown("That is a very LOW wind speed. Do you want to CHANGE it?"));
  EXPECT_TRUE(shown("Please type in the wind SPEED (miles/hr):"));

  // Rows of the first direction's questions.
  size_t firstFrequency = 12;  // asked for after the report name, F/K twice, 4 lines, 2 units, 3 calms
  EXPECT_EQ(std::string(TrimRight(screen.snapshots()[firstFrequency].rows[15].substr(9))), "Wind FROM: N");
  EXPECT_EQ(std::string(TrimRight(screen.snapshots()[firstFrequency].rows[17].substr(9))),
            "Please type in the FREQUENCY (ex. .125 for 12.5%):");
  // One question later, after 0.01 was refused, the error stands on row 23 while the frequency is
  // asked for again.
  EXPECT_EQ(std::string(TrimRight(screen.snapshots()[firstFrequency + 1].rows[23].substr(1))),
            "*** The frequency must be greater than 0.01");
  // Two questions later, 0.015 has been accepted and the dialogue asks whether to change it.
  EXPECT_EQ(std::string(TrimRight(screen.snapshots()[firstFrequency + 2].rows[19].substr(9))),
            "That is a very LOW frequency. Do you want to CHANGE it?");
  EXPECT_EQ(std::string(TrimRight(screen.snapshots()[firstFrequency + 2].rows[21].substr(9))),
            "Enter Y (YES) or N (NO):");

  // The soft-limit answers do not set flags; the final values do: 0.015 is
  // LOW, 20 mph is 9 m/s, HIGH; the changed NNE values are normal.
  EXPECT_EQ(Flag(kUnusualWindRoseFrequency, kLow), 1);
  EXPECT_EQ(Flag(kUnusualWindRoseFrequency, kHigh), 0);
  // 2 mph would have been LOW at 0.9 m/s, but it was replaced by 5 mph, which is 2.25 m/s.
  EXPECT_EQ(Flag(kUnusualWindRoseSpeed, kLow), 0);
  EXPECT_EQ(Flag(kUnusualWindRoseSpeed, kHigh), 1);
  EXPECT_FLOAT_EQ(run.problem.windSpeed[0], 9.0f);
  EXPECT_FLOAT_EQ(run.problem.windSpeed[1], 2.25f);
  // The divisor uses the calm as changed in the review, 0.235, and not the 0.2 typed first.
  EXPECT_FLOAT_EQ(run.problem.windFrequency[1], 0.05f / (1.0f - 0.235f));

  // Changed in the review: the report names a modified file.
  std::vector<std::string> body = ReportBody();
  ASSERT_GT(body.size(), 2u);
  EXPECT_EQ(body[1], Fit("        WINDROSE DATA, MODIFIED FILE: " + Fit("KEYWIND.DAT", 40), 78));
  EXPECT_EQ(body[11], Fit("        FROM      Frequency   (miles/hr)", 78));
  EXPECT_EQ(body[13], Fit("         N          0.015       20.00", 78));
}

TEST_F(MeteorologyFixture, SavingToAnExistingFileAsksAnotherName) {
  run.problem.windRoseFlag = 1;
  {
    // The file has to exist before the dialogue runs, and its text is compared afterwards to show
    // that it was not overwritten.
    std::FILE* f = std::fopen((dir.path() / "OLD.DAT").c_str(), "w");
    std::fputs("keep me\n", f);
    std::fclose(f);
  }
  std::vector<std::string> answers = KeyboardRose("1", "0.2", Uniform("0.05", "3"));
  // Y accepts the review, OLD.DAT is refused, and NEW.DAT answers the repeated question.
  answers.insert(answers.end(), {"Y", "OLD.DAT", "NEW.DAT"});
  screen.AddAnswers(answers);
  EnterMeteorology(run);
  EXPECT_EQ(screen.answersLeft(), 0u);
  EXPECT_EQ(testing::ReadFile(dir.path() / "OLD.DAT"), "keep me\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "NEW.DAT"));
  // The last snapshot was taken while NEW.DAT was being asked for, so it still shows why OLD.DAT
  // was refused.
  const auto& last = screen.snapshots().back();
  // 80 characters from column 1: the last one is beyond the screen's edge.
  EXPECT_EQ(last.rows[23].substr(1),
            (" *** " + Fit("OLD.DAT", 40) + " already exists.  Enter a new name.").substr(0, 79));
  EXPECT_EQ(last.rows[13].substr(9, 30), "Please type in the FILE NAME: ");
  EXPECT_EQ(std::string(TrimRight(last.rows[11].substr(9))),
            "Example (to put file on drive A): A:KEYWIND.DAT");
  EXPECT_EQ(ReportBody()[1], Fit("        WINDROSE DATA, FILE: " + Fit("NEW.DAT", 40), 78));
}

TEST_F(MeteorologyFixture, SavingUnderATableNameAsksAnotherName) {
  run.problem.windRoseFlag = 1;
  std::vector<std::string> answers = KeyboardRose("1", "0.2", Uniform("0.05", "3"));
  // No file of this name is in the directory, so the refusal rests on the name itself and not on
  // an existing file.
  answers.insert(answers.end(), {"Y", "TABLEL4.DAT", "NEW.DAT"});
  screen.AddAnswers(answers);
  EnterMeteorology(run);
  EXPECT_EQ(screen.answersLeft(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TABLEL4.DAT"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "NEW.DAT"));
  EXPECT_EQ(std::string(TrimRight(screen.snapshots().back().rows[23])),
            "  *** TABLEL4.DAT is one of TALVEN's own files.  Enter a new name.");
}

TEST_F(MeteorologyFixture, WindRoseFromFileAsksAgainForAMissingFile) {
  run.problem.windRoseFlag = 1;
  // Saved with the program's own writer, so that the dialogue reads a well-formed file. Its calm
  // and frequencies add up to 1.0, so the review asks for no correction.
  WindRose rose;
  rose.units = kMilesPerHour;
  rose.calm = 0.2f;
  rose.frequency.fill(0.05f);
  rose.speed.fill(10.0f);
  rose.identification[3] = Fit("next door", 48);
  ASSERT_EQ(WriteWindRoseFile(run, "MET.DAT", rose), FileSave::kSaved);
  // F chooses a file. The missing name is answered by a second question, and the final Y accepts
  // the review.
  screen.AddAnswers({"F", "NOFILE.DAT", "MET.DAT", "Y"});
  EnterMeteorology(run);
  EXPECT_EQ(screen.answersLeft(), 0u);
  EXPECT_EQ(ShownAt(1, 12, 8), "Please type in the FILE NAME:");
  EXPECT_EQ(ShownAt(1, 8, 8), "Please type in the FILE NAME, including the");
  EXPECT_EQ(ShownAt(2, 23, 8), "*** I can't find file NOFILE.DAT");
  // 10 mph x 0.45 = 4.5 m/s.
  EXPECT_FLOAT_EQ(run.problem.windSpeed[3], 4.5f);
  std::vector<std::string> body = ReportBody();
  // The rose was accepted unchanged, so the heading does not say MODIFIED.
  EXPECT_EQ(body[1], Fit("        WINDROSE DATA, FILE: " + Fit("MET.DAT", 40), 78));
  EXPECT_EQ(body[6], Fit("        Distance to facility:     next door", 78));
  // The speeds are reported as entered, in the file's units.
  EXPECT_EQ(body[13], Fit("         N          0.050       10.00", 78));
}

TEST_F(MeteorologyFixture, LongIdentificationIsCutAtTheReportLine) {
  WindRose rose;
  // 48 characters fill an identification line completely, so the report has to drop the last four.
  rose.identification[0] = std::string(48, 'x');
  ReportWindRose(run, rose, "A.DAT", false);
  std::vector<std::string> body = ReportBody();
  // 8 blanks, the 26-character label and the first 44 characters.
  EXPECT_EQ(body[3], Fit("        Source of wind rose data: " + std::string(44, 'x'), 78));
}

TEST_F(MeteorologyFixture, ConversionFlagsAtTheLimits) {
  struct Case {
    float frequency, speed;  // for every direction, m/s
    int lowFrequency, highFrequency, lowSpeed, highSpeed;
  };
  // The limits themselves count as normal: 0.02 to 0.2 for the frequency and 1.0 to 8.0 m/s for
  // the speed. The last two cases lie just outside them.
  const Case cases[] = {
      {0.02f, 1.0f, 0, 0, 0, 0},
      {0.2f, 8.0f, 0, 0, 0, 0},
      {0.019f, 0.99f, 1, 0, 1, 0},
      {0.21f, 8.1f, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    // A new run for each case, so that flags from an earlier case cannot remain set.
    talven::Run r;
    WindRose rose;
    // A calm of 0.5 doubles the stored frequencies, which shows that the flags judge the entered
    // ones: 0.019 is LOW although it is stored as 0.038, above the limit, and 0.2 is not HIGH
    // although it is stored as 0.4.
    rose.calm = 0.5f;
    rose.frequency.fill(c.frequency);
    rose.speed.fill(c.speed);
    UseWindRose(r, rose);
    SCOPED_TRACE(::testing::Message() << c.frequency << " " << c.speed);
    // All 16 directions are out of range in the flagged cases and the flag is still 1, so it is a
    // mark and not a count.
    EXPECT_EQ(r.problem.unusual[kUnusualWindRoseFrequency][kLow], c.lowFrequency);
    EXPECT_EQ(r.problem.unusual[kUnusualWindRoseFrequency][kHigh], c.highFrequency);
    EXPECT_EQ(r.problem.unusual[kUnusualWindRoseSpeed][kLow], c.lowSpeed);
    EXPECT_EQ(r.problem.unusual[kUnusualWindRoseSpeed][kHigh], c.highSpeed);
    EXPECT_EQ(r.problem.windFrequency[7], c.frequency / 0.5f);
  }
}

}  // namespace
}  // namespace talven
