/*
 * Checks how the release rate of each nuclide is asked for, converted to curies per second, stored
 * and reported. Stacks writes the nuclide file, Enter runs the whole dialogue over all stacks, and
 * Records and Report read back what it left. The units are asked once and decide the conversion:
 * records hold curies per second, while the screen and the report keep the number as typed. A
 * privileged user is first offered one rate for all nuclides; otherwise rates are entered one by
 * one and each stack's list is reviewed.
 */
#include "dialogs/release_rates.h"

#include <gtest/gtest.h>

#include "data/scratch_files.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// TABLE21.DAT records of the fixture: CS-137's default form F, CO-60's
// default form M and its second form F (not the default).
constexpr int kCesiumForm = 36;
constexpr int kCobaltDefaultForm = 10;
constexpr int kCobaltOtherForm = 11;

struct Nuclide {
  std::string name;
  int form;
};

struct ReleaseRatesTest : ::testing::Test, testing::RunFixture {
  ReleaseRatesTest()
      : RunFixture({.tables = testing::FixtureTables(), .report = testing::ReportStart::kOpen}) {}
  // "_NUCLIDES.TMP" with the stacks' nuclides; every release rate holds
  // `rate` (a Level 1 possession form code, say).
  void Stacks(const std::vector<std::vector<Nuclide>>& stacks, float rate = 0.0f) {
    run.problem.stackCount = static_cast<int>(stacks.size());
    std::vector<std::vector<NuclideRecord>> records;
    for (const auto& stack : stacks) {
      records.emplace_back();
      for (const Nuclide& n : stack) {
        NuclideRecord nuclide;
        nuclide.name = Fit(n.name, 8);
        nuclide.releaseRate = rate;
        nuclide.index[kIdxForm] = n.form;
        // A nonzero mark in a field that the dialogue should leave alone; the first test checks
        // that it survives the rewriting of the record.
        nuclide.index[0] = 1;
        records.back().push_back(nuclide);
      }
    }
    WriteNuclides(records);
  }
  // Every nuclide record in file order.
  std::vector<NuclideRecord> Records() {
    NuclidesFile file(run);
    std::vector<NuclideRecord> out;
    for (const StackNuclides& stack : ListStackNuclides(file)) {
      for (int k = 1; k <= stack.count; ++k) out.push_back(ReadNuclide(file, stack.header + k));
    }
    return out;
  }
  void Enter(const std::vector<std::string>& answers) {
    screen.AddAnswers(answers);
    EnterReleaseRates(run);
    EXPECT_EQ(screen.answersLeft(), 0u);
  }
};

TEST_F(ReleaseRatesTest, CuriesPerYearAreStoredPerSecondAndReportedAsTyped) {
  Stacks({{{"CS-137", kCesiumForm}, {"CO-60", kCobaltDefaultForm}}});
  // A year counts as 3.15E7 seconds here: 3.15E7 curies per year are stored as 1.0 and 6.3E7 as
  // 2.0. The last Y accepts the review.
  Enter({"y", "3.15E7", "6.3E7", "Y"});
  EXPECT_EQ(run.problem.unitsAnswer, "Y       ");
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].releaseRate, 1.0f);
  EXPECT_EQ(records[1].releaseRate, 2.0f);
  EXPECT_EQ(records[0].index[kIdxForm], kCesiumForm);  // the rest of the record as read
  EXPECT_EQ(records[0].index[0], 1);
  const std::vector<std::string> expected = {
      " ",
      "                    Release Rate ",
      "        Nuclide     (curies/YEAR)",
      "        ----------  -------------",
      "        CS-137    F  3.150E+07",
      "        CO-60     M  6.300E+07",
      " ",
  };
  const auto lines = Report();
  ASSERT_EQ(lines.size(), expected.size());
  // Blank report lines are a single blank, while the others are padded to 78 characters, so the
  // two need different treatment.
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], expected[i] == " " ? " " : Fit(expected[i], 78)) << i;
}

TEST_F(ReleaseRatesTest, CuriesPerSecondAreStoredAsTyped) {
  Stacks({{{"CS-137", kCesiumForm}}});
  Enter({"S", "2.5E-3", "Y"});
  EXPECT_EQ(run.problem.unitsAnswer[0], 'S');
  EXPECT_EQ(Records()[0].releaseRate, 2.5E-3f);
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], Fit("                     Release Rate  ", 78));
  EXPECT_EQ(lines[2], Fit("        Nuclide     (curies/SECOND)", 78));
  EXPECT_EQ(lines[3], Fit("        ----------  ---------------", 78));
  EXPECT_EQ(lines[4], Fit("        CS-137    F  2.500E-03", 78));
}

TEST_F(ReleaseRatesTest, UnitsAnswerMustBeYOrS) {
  Stacks({{{"CS-137", kCesiumForm}}});
  // The x and the empty answer are refused with a bell each; the lower-case s is taken and kept as
  // S.
  Enter({"x", "", "s", "1", "Y"});
  EXPECT_EQ(run.problem.unitsAnswer[0], 'S');
  EXPECT_EQ(Shown(0, 5), "I am shortly going to ask you for the RELEASE RATE for each nuclide.");
  EXPECT_EQ(Shown(0, 8), "Y for curies/YEAR, or S for curies/SECOND.");
  EXPECT_EQ(Shown(1, 23), "*** Enter a Y or an S.");
  EXPECT_EQ(screen.bellCount(), 2);
}

TEST_F(ReleaseRatesTest, RatePromptShowsTheFormAndRefusesZero) {
  Stacks({{{"CO-60", kCobaltOtherForm}, {"CO-60", kCobaltDefaultForm}}});
  // Snapshot 0 is the units question, 1 to 4 the first rate with its three refusals, 5 the second
  // rate and 6 the review. A number that is not above 0 and text that is no number get different
  // messages.
  Enter({"Y", "0", "-1", "abc", "5", "7", "Y"});
  const auto& first = screen.snapshots()[1];
  std::string prompt = "Type in release RATE for CO-60   (F*) (Curies/YEAR):";
  EXPECT_EQ(TrimRight(first.rows[8].substr(9)), prompt);
  EXPECT_EQ(first.cursorRow, 8);
  // The prompt is 52 characters long and starts in column 9, so it ends in column 60 and the
  // cursor waits right after it.
  EXPECT_EQ(first.cursorColumn, 61);
  EXPECT_EQ(Shown(2, 23), "*** The release rate must be > 0.");
  EXPECT_EQ(Shown(3, 23), "*** The release rate must be > 0.");
  EXPECT_EQ(Shown(4, 20), "*** The following are acceptable forms of putting in numbers:");
  // The second nuclide's prompt, under the summary of the first.
  const auto& second = screen.snapshots()[5];
  EXPECT_EQ(second.rows[8].substr(9, 40), "Release rate for CO-60   (F*): 5.000E+00");
  EXPECT_EQ(TrimRight(second.rows[9].substr(9)), "Type in release RATE for CO-60   (M)  (Curies/YEAR):");
  // The review and the report mark the other form with "*".
  const auto& review = screen.snapshots()[6];
  EXPECT_EQ(TrimRight(review.rows[9].substr(9)), "    1    CO-60   F*   5.000E+00");
  EXPECT_EQ(TrimRight(review.rows[10].substr(9)), "    2    CO-60   M    7.000E+00");
  const auto lines = Report();
  EXPECT_EQ(TrimRight(lines[4]), "        CO-60     F* 5.000E+00");
  EXPECT_EQ(TrimRight(lines[5]), "        CO-60     M  7.000E+00");
}

TEST_F(ReleaseRatesTest, ElevenRatesScrollTheListAndTheLastGetsNoSummary) {
  std::vector<Nuclide> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back({"CS-137", kCesiumForm});
  Stacks({eleven});
  std::vector<std::string> answers = {"S"};
  for (int k = 1; k <= 11; ++k) answers.push_back(std::to_string(k));
  // The eleven rates take snapshots 1 to 11. The review then shows seven nuclides on snapshot 12
  // and the other four on 13, rows 9 to 12.
  answers.insert(answers.end(), {"", "Y"});  // the first review page, then OK
  Enter(answers);
  const auto& shots = screen.snapshots();
  // Prompt k on row 7 + k up to the tenth; the eleventh on row 17.
  for (int k = 1; k <= 11; ++k) {
    const int row = k <= 10 ? 7 + k : 17;
    EXPECT_EQ(shots[k].cursorRow, row) << k;
    EXPECT_TRUE(TrimRight(shots[k].rows[row].substr(9)).starts_with("Type in release RATE for CS-137")) << k;
  }
  // At the eleventh prompt the list shows rates 2 to 10 on rows 8 to 16.
  for (int row = 8; row <= 16; ++row) {
    // When prompt 11 needs a row, the list moves up by one and the first rate drops off. Rate n
    // then stands on row n + 6: 2 on row 8 and 10 on row 16.
    EXPECT_EQ(shots[11].rows[row].substr(9, 40),
              "Release rate for CS-137  (F):  " + Printf("%9.3E", static_cast<double>(row - 6)))
        << row;
  }
  // The review screen follows at once after the eleventh rate.
  EXPECT_EQ(TrimRight(shots[12].rows[3].substr(9)), "Here is what you have put in:");
  EXPECT_EQ(TrimRight(shots[12].rows[17].substr(9)), "Press \"Enter\" to continue...");
  EXPECT_EQ(TrimRight(shots[12].rows[15].substr(9)), "    7    CS-137  F    7.000E+00");
  EXPECT_EQ(TrimRight(shots[13].rows[9].substr(9)), "    8    CS-137  F    8.000E+00");
  EXPECT_EQ(TrimRight(shots[13].rows[12].substr(9)), "   11    CS-137  F    1.100E+01");
  EXPECT_EQ(TrimRight(shots[13].rows[13].substr(9)), "");
  EXPECT_EQ(TrimRight(shots[13].rows[18].substr(9)), "Are all release rates OK?");
  const auto records = Records();
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(records[k - 1].releaseRate, static_cast<float>(k));
}

TEST_F(ReleaseRatesTest, ReviewChangesOneRateAtATime) {
  Stacks({{{"CS-137", kCesiumForm}, {"CO-60", kCobaltDefaultForm}}});
  // N rejects the list, 0 and 3 are refused because there are two nuclides, then rate 2 is
  // replaced by 20 and the review comes again for Y. The refusals show on snapshots 5 and 6, one
  // after the answer that caused them.
  Enter({"S", "1", "2", "N", "0", "3", "2", "20", "Y"});
  const auto records = Records();
  EXPECT_EQ(records[0].releaseRate, 1.0f);
  EXPECT_EQ(records[1].releaseRate, 20.0f);
  const auto& shots = screen.snapshots();
  EXPECT_EQ(Shown(4, 16), "Each release rate has a sequential number listed to the left of it.");
  EXPECT_EQ(Shown(4, 19), "Type in the release rate number:");
  EXPECT_EQ(Shown(5, 23), "*** Value must be between 1 and   2.");
  EXPECT_EQ(Shown(6, 23), "*** Value must be between 1 and   2.");
  EXPECT_EQ(shots[7].cursorRow, 20);  // the new rate is asked on row 20
  EXPECT_TRUE(Shown(7, 20).starts_with("Type in release RATE for CO-60"));
  EXPECT_EQ(Shown(8, 10), "    2    CO-60   M    2.000E+01");  // the review again
  EXPECT_EQ(TrimRight(Report()[5]), "        CO-60     M  2.000E+01");
}

TEST_F(ReleaseRatesTest, SlashAtTheFirstRateDoesNotKeepALevelOneFormCode) {
  // After possession screening the rate field holds a form code (71.0 for G).
  Stacks({{{"CS-137", kCesiumForm}}}, 71.0f);
  // The 71.0 in the record is above 0 and would pass if the slash kept it as the rate. The refusal
  // shows that it is not taken over, and 4 replaces it.
  Enter({"S", "/", "4", "Y"});
  EXPECT_EQ(Shown(2, 23), "*** The release rate must be > 0.");
  EXPECT_EQ(Records()[0].releaseRate, 4.0f);
}

TEST_F(ReleaseRatesTest, SeveralStacksHaveHeadingsAndIndentedTables) {
  Stacks({{{"CS-137", kCesiumForm}}, {{"CO-60", kCobaltDefaultForm}}});
  // One units question serves both stacks; each then takes a rate and a Y for its review. The 1.0
  // per year becomes 1.0 / 3.15E7 per second.
  Enter({"Y", "3.15E7", "Y", "1.0", "Y"});
  EXPECT_EQ(Shown(1, 3), "ENTER DATA FOR STACK   1.");
  EXPECT_EQ(Shown(2, 1), "Data entered for STACK   1.");
  EXPECT_EQ(Shown(3, 3), "ENTER DATA FOR STACK   2.");
  const auto records = Records();
  EXPECT_EQ(records[0].releaseRate, 1.0f);
  EXPECT_EQ(records[1].releaseRate, 1.0f / 3.15E7f);
  const std::vector<std::string> expected = {
      " ",
      "        RELEASE RATES FOR STACK   1.",
      " ",
      "                        Release Rate ",
      "            Nuclide     (curies/YEAR)",
      "            ----------  -------------",
      "            CS-137    F  3.150E+07",
      " ",
      " ",
      "        RELEASE RATES FOR STACK   2.",
  };
  const auto lines = Report();
  // The expected lines cover the report as far as the second stack's heading. The two blanks
  // before it are the one that closes the first table and the one that opens the next.
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i] == " " ? " " : Fit(expected[i], 78)) << i;
  }
}

TEST_F(ReleaseRatesTest, PrivilegedUserMayGiveOneRateForAll) {
  run.problem.privilegedUser = true;
  Stacks({{{"CS-137", kCesiumForm}, {"CO-60", kCobaltDefaultForm}}, {{"CO-60", kCobaltOtherForm}}});
  // The second Y chooses one rate for all. The -1 is refused, 6.3E7 per year becomes 2.0 in all
  // three records across both stacks, and the dialogue ends without a review.
  Enter({"Y", "Y", "-1", "6.3E7"});
  EXPECT_EQ(Shown(1, 11), "Do you want all release rates identical ?");
  EXPECT_EQ(Shown(2, 13), "Type in release rate for ALL nuclides (Curies/YEAR):");
  EXPECT_EQ(Shown(3, 23), "*** The release rate must be >= 0.");
  for (const NuclideRecord& record : Records()) EXPECT_EQ(record.releaseRate, 2.0f);
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], Fit("        Release rate for ALL nuclides (curies/YEAR):  6.300E+07", 78));
}

TEST_F(ReleaseRatesTest, IdenticalRateMayBeZeroAndOthersMayDecline) {
  run.problem.privilegedUser = true;
  Stacks({{{"CS-137", kCesiumForm}}});
  // Zero passes here, unlike in the one-by-one entry, where the rate must be above 0.
  Enter({"S", "Y", "0"});
  EXPECT_EQ(Records()[0].releaseRate, 0.0f);
  EXPECT_EQ(Report()[1], Fit("        Release rate for ALL nuclides (curies/SEC):  0.000E+00", 78));
  // Declining goes on with the one-by-one entry.
  Stacks({{{"CS-137", kCesiumForm}}});
  // Stacks has written the file anew with a zero rate, so the 3 checked below comes from this
  // entry.
  Enter({"S", "N", "3", "Y"});
  EXPECT_EQ(Records()[0].releaseRate, 3.0f);
}

}  // namespace
}  // namespace talven
