/*
 * Runs the dialogue that shows one stack's nuclide list and lets the user change it, then checks
 * what it leaves on the screen and in the scratch file. WriteList builds the file from looked-up
 * names, Review feeds scripted answers to the dialogue, and Listed reads the resulting names and
 * forms back. The scratch file is the state these three share, so a second Review goes on from the
 * list the first one left, while its snapshots count from 0 again. RequiresLevelFour is also
 * tested directly, without file or screen.
 */
#include "dialogs/nuclide_review.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/nuclide_lookup.h"
#include "data/table_layouts.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// One stack's list in a scratch file (header record 2) over the fixture
// tables, reviewed with scripted answers.
struct NuclideReviewFixture : ::testing::Test, testing::RunFixture {
  NuclideReviewFixture() : RunFixture({.tables = testing::FixtureTables(), .date = {}}) {}

  // Writes the named nuclides (looked up, first forms) as stack 1.
  void WriteList(const std::vector<std::string>& names) {
    NuclidesFile file(run);
    // Record 1 gets the count 1 and record 2 the number of names, so the nuclides start at record
    // 3. With three names the last one goes to record 3 + 2 = 5.
    WriteCount(file, 1, 1);
    WriteCount(file, 2, static_cast<int>(names.size()));
    for (size_t k = 0; k < names.size(); ++k) {
      std::string name = names[k];
      IndexNumbers index{};
      ASSERT_TRUE(LookUpNuclide(run, &name, &index)) << name;
      TableFile forms(run, Table::kTable21);
      WriteNuclide(file, 3 + static_cast<int>(k), NewNuclideRecord(forms, name, index));
    }
  }

  ReviewResult Review(const std::vector<std::string>& answers, int stackCount = 1) {
    NewScreen(answers);
    NuclidesFile file(run);
    TableFile forms(run, Table::kTable21);
    int count = ReadCount(file, 2);
    ReviewResult result = ReviewNuclideList(run, file, forms, 1, stackCount, 2, count);
    // Leftover answers would mean that the dialogue ended sooner than the script expects. The next
    // check holds the dialogue to keeping the count in header record 2 equal to the count it
    // returns.
    EXPECT_EQ(screen.answersLeft(), 0u);
    EXPECT_EQ(ReadCount(file, 2), result.count);
    return result;
  }

  // Names and chosen form records of the list.
  std::vector<std::pair<std::string, int>> Listed() {
    NuclidesFile file(run);
    std::vector<std::pair<std::string, int>> list;
    for (int k = 1; k <= ReadCount(file, 2); ++k) {
      NuclideRecord nuclide = ReadNuclide(file, 2 + k);
      list.emplace_back(std::string(TrimRight(nuclide.name)), nuclide.index[kIdxForm]);
    }
    return list;
  }
};

using NameForms = std::vector<std::pair<std::string, int>>;

TEST(RequiresLevelFourTest, ZeroLowerLevelIndexOrNonDefaultForm) {
  NuclideRecord nuclide;
  // Any nonzero value does here: with no zero index number and a default form nothing calls for
  // level four, so each later change is tested on its own.
  nuclide.index.fill(7);
  FormRecord defaultForm;
  defaultForm.flag = '*';
  EXPECT_FALSE(RequiresLevelFour(nuclide, defaultForm));
  FormRecord otherForm;
  otherForm.flag = ' ';
  EXPECT_TRUE(RequiresLevelFour(nuclide, otherForm));
  // Index numbers 3, 4, 6, 7, 14, 15 matter; the others do not.
  for (int number = 1; number <= 16; ++number) {
    NuclideRecord zero = nuclide;
    zero.index[number - 1] = 0;
    const bool expected =
        number == 3 || number == 4 || number == 6 || number == 7 || number == 14 || number == 15;
    EXPECT_EQ(RequiresLevelFour(zero, defaultForm), expected) << "index number " << number;
  }
}

// A page holds seven nuclides on rows 9 to 15, nuclide k of the page on row 8 + k. The eighth goes
// to row 9 of a second page, and the empty answer of the second script passes the pause between
// the pages.
TEST_F(NuclideReviewFixture, SevenFitOnePageAndEightNeedTwo) {
  WriteList({"H-3", "C-14", "N-13", "O-15", "CO-60", "KR-88", "SR-90"});
  Review({"Y"});
  ASSERT_EQ(screen.snapshots().size(), 1u);
  EXPECT_EQ(TrimRight(screen.snapshots()[0].rows[15]), "             7    SR-90        F");
  EXPECT_FALSE(SawText("Press \"Enter\" to continue..."));

  WriteList({"H-3", "C-14", "N-13", "O-15", "CO-60", "KR-88", "SR-90", "MO-99"});
  Review({"", "Y"});
  const auto& first = screen.snapshots()[0];
  EXPECT_EQ(TrimRight(first.rows[5]), "         NUCLIDE           INHALATION");
  EXPECT_EQ(TrimRight(first.rows[9]), "             1    H-3          V");
  EXPECT_EQ(TrimRight(first.rows[15]), "             7    SR-90        F");
  EXPECT_EQ(TrimRight(first.rows[17]), "         Press \"Enter\" to continue...");
  const auto& second = screen.snapshots()[1];
  EXPECT_EQ(TrimRight(second.rows[9]), "             8    MO-99        M");
  EXPECT_EQ(TrimRight(second.rows[10]), "");
  EXPECT_EQ(TrimRight(second.rows[18]), "         Are all nuclide names OK?");
}

// Each answer has its own snapshot, taken while the question waits: 0 is the list, 1 the nuclide
// number, 2 the change type, 3 the forms screen and 4 the list again. CO-60's forms start at
// record 10, so form 2 is record 10 + 2 - 1 = 11.
TEST_F(NuclideReviewFixture, ChangingTheFormMarksItAndTheLastShowingDecides) {
  WriteList({"CO-60", "H-3"});
  // Nuclide 1, change type 1, form 2 (F, not the default), accepted.
  ReviewResult result = Review({"N", "1", "1", "2", "Y"});
  EXPECT_TRUE(result.edited);
  EXPECT_TRUE(result.levelFourRequired);
  EXPECT_EQ(Listed(), (NameForms{{"CO-60", 11}, {"H-3", 2}}));
  // The forms screen: the current form marked, "*" shown as "+".
  const auto& forms = screen.snapshots()[3];
  EXPECT_EQ(TrimRight(forms.rows[3]), "         INHALATION: Forms available for CO-60");
  EXPECT_EQ(TrimRight(forms.rows[9]), "           1           M  + <-");
  EXPECT_EQ(TrimRight(forms.rows[10]), "           2           F");
  EXPECT_EQ(TrimRight(forms.rows[11]), "           3           S");
  EXPECT_EQ(TrimRight(forms.rows[16]), "         +  TALVEN default form.");
  EXPECT_EQ(TrimRight(forms.rows[17]), "         <- Current form.");
  EXPECT_EQ(TrimRight(screen.snapshots()[4].rows[9]), "             1    CO-60        F *");

  // Back to the default form: no longer required.
  result = Review({"N", "1", "1", "1", "Y"});
  // The second run started from form record 11 in the file. Putting 10 back still counts as an
  // edit, but level four is judged by the final list.
  EXPECT_TRUE(result.edited);
  EXPECT_FALSE(result.levelFourRequired);
  EXPECT_EQ(Listed(), (NameForms{{"CO-60", 10}, {"H-3", 2}}));
  EXPECT_EQ(TrimRight(screen.snapshots()[3].rows[10]), "           2           F    <-");
}

TEST_F(NuclideReviewFixture, LevelFourOnlyNuclideRequiresLevelFourWhateverItsForm) {
  WriteList({"H-3", "TE-132"});
  EXPECT_TRUE(Review({"Y"}).levelFourRequired);
  WriteList({"H-3", "I-131"});
  ReviewResult result = Review({"Y"});
  EXPECT_FALSE(result.levelFourRequired);
  EXPECT_FALSE(result.edited);
}

TEST_F(NuclideReviewFixture, OnlyOneFormIsNoEdit) {
  WriteList({"H-3"});
  ReviewResult result = Review({"N", "1", "1", "", "Y"});
  EXPECT_FALSE(result.edited);
  EXPECT_TRUE(SawText("*** No other forms available for this nuclide."));
  EXPECT_TRUE(SawText("*** Press \"Enter\" to continue..."));
  EXPECT_EQ(screen.bellCount(), 1);
}

TEST_F(NuclideReviewFixture, DeletingMovesTheLaterNuclidesUp) {
  WriteList({"H-3", "C-14", "CO-60", "SR-90"});
  // Change type 3 deletes nuclide 2. CO-60 moves from record 5 to 4 and SR-90 from 6 to 5, each
  // with its own form, and the header count goes from 4 to 3.
  ReviewResult result = Review({"N", "2", "3", "Y"});
  EXPECT_EQ(result.count, 3);
  EXPECT_TRUE(result.edited);
  EXPECT_EQ(Listed(), (NameForms{{"H-3", 2}, {"CO-60", 10}, {"SR-90", 18}}));
  EXPECT_EQ(TrimRight(screen.snapshots().back().rows[10]), "             2    CO-60        M");
}

TEST_F(NuclideReviewFixture, AddingAppendsWithTheFirstForm) {
  WriteList({"H-3"});
  {
    // Reals written by an earlier dialogue stay with their nuclide.
    NuclidesFile file(run);
    NuclideRecord h3 = ReadNuclide(file, 3);
    h3.secondReal = 5.0f;
    WriteNuclide(file, 3, h3);
  }
  // Number 0 adds a nuclide. The unknown name is refused and asked again, and the lower-case one
  // is stored in capitals at record 4, after H-3, with both reals at zero.
  ReviewResult result = Review({"N", "0", "XX-1", "u-238", "Y"});
  EXPECT_EQ(result.count, 2);
  EXPECT_TRUE(result.edited);
  EXPECT_EQ(Listed(), (NameForms{{"H-3", 2}, {"U-238", 42}}));
  EXPECT_TRUE(SawText("*** I CAN'T FIND XX-1     ON MY LIST."));
  NuclidesFile file(run);
  EXPECT_EQ(ReadNuclide(file, 3).secondReal, 5.0f);
  EXPECT_EQ(ReadNuclide(file, 4).secondReal, 0.0f);
  EXPECT_EQ(ReadNuclide(file, 4).releaseRate, 0.0f);
}

TEST_F(NuclideReviewFixture, TheLastNuclideIsReplacedInsteadOfDeleted) {
  WriteList({"H-3"});
  ReviewResult result = Review({"N", "1", "3", "C-14", "Y"});
  EXPECT_EQ(result.count, 1);
  EXPECT_TRUE(result.edited);
  EXPECT_EQ(Listed(), (NameForms{{"C-14", 4}}));
  EXPECT_TRUE(SawText("*** You can not delete the LAST nuclide."));
  EXPECT_TRUE(SawText("New NUCLIDE name  1:"));
}

TEST_F(NuclideReviewFixture, RenamingKeepsTheRealsAndTakesTheNewIndexNumbers) {
  WriteList({"CO-60", "H-3"});
  {
    NuclidesFile file(run);
    NuclideRecord co60 = ReadNuclide(file, 3);
    co60.releaseRate = 7.0f;
    co60.secondReal = 5.0f;
    // Form record 12 is not CO-60's first form, so the 32 expected after the rename shows that the
    // form comes from the new nuclide and is not carried over.
    co60.index[kIdxForm] = 12;
    WriteNuclide(file, 3, co60);
  }
  ReviewResult result = Review({"N", "1", "2", "rn-222", "i-133", "Y"});
  EXPECT_TRUE(result.edited);
  EXPECT_TRUE(SawText("*** I CAN'T FIND RN-222   ON MY LIST."));  // radon: refused to ordinary users
  NuclidesFile file(run);
  NuclideRecord renamed = ReadNuclide(file, 3);
  EXPECT_EQ(renamed.name, "I-133   ");
  EXPECT_EQ(renamed.releaseRate, 7.0f);
  EXPECT_EQ(renamed.secondReal, 5.0f);
  EXPECT_EQ(renamed.index[kIdxForm], 32);
  EXPECT_EQ(renamed.index[kIdxConcentrationLimit], 11);
}

TEST_F(NuclideReviewFixture, WrongNumbersAreRefusedWithoutTheNumberHelp) {
  WriteList({"H-3", "C-14", "CO-60", "SR-90"});
  // Nuclide numbers 5, -1 and "x" are refused, 2.9 selects 2; change types
  // 4 and "x" are refused; form numbers 4, 0 and "x" are refused.
  ReviewResult result =
      Review({"N", "5", "-1", "x", "2.9", "4", "x", "1", "", "N", "3", "1", "4", "0", "x", "3", "Y"});
  // The upper limit is the length of the list, and 0 is allowed because it adds a nuclide. The
  // form question's limit is the number of forms, 3 for CO-60, where form 3 is record 10 + 3 - 1 =
  // 12.
  EXPECT_TRUE(SawText("*** Value must be between 0 and   4."));
  EXPECT_TRUE(SawText("*** Value must be between 1 and 3."));
  EXPECT_TRUE(SawText("*** Value must be between 1 and  3."));
  EXPECT_FALSE(SawText("*** The following are acceptable forms of putting in numbers:"));
  EXPECT_EQ(screen.bellCount(), 3 + 2 + 1 + 3);  // the one-form message of C-14 too
  EXPECT_TRUE(result.edited);
  EXPECT_TRUE(result.levelFourRequired);
  EXPECT_EQ(Listed(), (NameForms{{"H-3", 2}, {"C-14", 4}, {"CO-60", 12}, {"SR-90", 18}}));
}

TEST_F(NuclideReviewFixture, StackLineWithSeveralStacks) {
  WriteList({"H-3"});
  // Review always passes stack number 1, so the dialogue is called directly here. The file still
  // holds one list, with its header at record 2 and one nuclide; 123 of 200 is there for the
  // heading.
  NewScreen({"Y"});
  NuclidesFile file(run);
  TableFile forms(run, Table::kTable21);
  ReviewNuclideList(run, file, forms, 123, 200, 2, 1);
  EXPECT_EQ(TrimRight(screen.snapshots()[0].rows[1]), "         Data entered for STACK 123.");
}

}  // namespace
}  // namespace talven
