/*
 * Checks how lists of nuclides are read, written and entered. The first tests parse and format the
 * fixed-column text of a nuclide file without a run. The others put scripted answers through
 * EnterNuclideLists over the fixture tables and then read the scratch file record by record:
 * record 1 holds the number of stacks, and each stack adds a header with its count followed by its
 * nuclides. Enter starts each dialogue on a new screen, so messages and bells are those of the
 * latest call only.
 */
#include "dialogs/nuclide_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "console/console.h"
#include "console/virtual_screen.h"
#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// The field is four characters wide and starts at a zero-based index, so 8 reads columns 9 to 12,
// just behind an eight-character name. Blanks are skipped wherever they stand, even between a sign
// and its digit.
TEST(NuclideFileTest, FixedColumnIntegers) {
  struct Case {
    const char* line;
    size_t first;
    bool ok;
    int value;
  } cases[] = {
      {"   3", 0, true, 3},
      {"3   ", 0, true, 3},
      {" 1 2", 0, true, 12},  // blanks count as nothing
      {"    ", 0, true, 0},   // an all-blank field is 0
      {"", 0, true, 0},
      {"  -5", 0, true, -5},
      {"- 5 ", 0, true, -5},
      {"  +7", 0, true, 7},
      {"   -", 0, false, 0},  // a sign without digits
      {"12a ", 0, false, 0},
      {" 1.0", 0, false, 0},
      {"\t  3", 0, false, 0},
      {"5-  ", 0, false, 0},
      {"   4 and more", 0, true, 4},  // only columns 1-4 count
      {"CS-137    36", 8, true, 36},
      {"CS-137  0036", 8, true, 36},
      {"CS-137  123456", 8, true, 1234},
      {"CS-137", 8, true, 0},  // a short line reads as blanks
      {"CS-137    3x", 8, false, 0},
  };
  for (const Case& c : cases) {
    // The value is compared only after a success; what a failed read leaves in it is not laid down
    // here.
    int value = -99;
    EXPECT_EQ(ReadFixedColumnInteger(c.line, c.first, 4, &value), c.ok) << "'" << c.line << "'";
    if (c.ok) {
      EXPECT_EQ(value, c.value) << "'" << c.line << "'";
    }
  }
}

// A first line that gives no positive count makes the file empty, whatever follows it. Once the
// count is good, a missing or malformed entry makes the file invalid, and lines beyond the count
// are ignored.
TEST(NuclideFileTest, EmptyShortAndMalformedFiles) {
  using Lines = std::vector<std::string>;
  struct Case {
    Lines lines;
    NuclideFileStatus status;
    size_t entries;
  } cases[] = {
      {{}, NuclideFileStatus::kEmpty, 0},
      {{""}, NuclideFileStatus::kEmpty, 0},
      {{"   0", "CS-137    36"}, NuclideFileStatus::kEmpty, 0},
      {{"  -1", "CS-137    36"}, NuclideFileStatus::kEmpty, 0},
      {{"ONE ", "CS-137    36"}, NuclideFileStatus::kEmpty, 0},
      {{"   2", "CS-137    36"}, NuclideFileStatus::kInvalid, 0},  // ends before the count
      {{"   1", "CS-137    3x"}, NuclideFileStatus::kInvalid, 0},
      {{"   2", "CS-137    36", "I-131   2.8 "}, NuclideFileStatus::kInvalid, 0},
      {{"   1", "CS-137    36", "anything after the list"}, NuclideFileStatus::kOk, 1},
      {{"   2", "CS-137    36", "i-131     28"}, NuclideFileStatus::kOk, 2},
  };
  for (const Case& c : cases) {
    std::vector<NuclideFileLine> entries;
    std::string shown = c.lines.empty() ? "(no lines)" : c.lines[0] + " / " + std::to_string(c.lines.size());
    EXPECT_EQ(ParseNuclideFile(c.lines, &entries), c.status) << shown;
    // An invalid file hands back no entries at all, even if its first lines were good, as with the
    // CS-137 line before the malformed I-131 one.
    EXPECT_EQ(entries.size(), c.entries) << shown;
  }
  std::vector<NuclideFileLine> entries;
  ASSERT_EQ(ParseNuclideFile({"   2", "CS-137    36", "i-131     28"}, &entries), NuclideFileStatus::kOk);
  // Names come back padded to eight characters and in the case in which they were written.
  EXPECT_EQ(entries[0].name, "CS-137  ");
  EXPECT_EQ(entries[0].formRecord, 36);
  EXPECT_EQ(entries[1].name, "i-131   ");  // the lookup upper-cases it later
  EXPECT_EQ(entries[1].formRecord, 28);
}

TEST(NuclideFileTest, WrittenFileReadsBackTheSame) {
  // KR-85M is deliberately unpadded: the writer has to fill it to eight columns so that its form
  // number lands in columns 9 to 12.
  const std::vector<NuclideFileLine> entries = {{"CS-137  ", 36}, {"KR-85M", 7}, {"U-238   ", 43}};
  const std::string text = FormatNuclideFile(entries);
  EXPECT_EQ(text, "   3\nCS-137    36\nKR-85M     7\nU-238     43\n");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<NuclideFileLine> back;
  ASSERT_EQ(ParseNuclideFile(lines, &back), NuclideFileStatus::kOk);
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Padded before comparing, because the reader returns the full eight-character field.
    EXPECT_EQ(back[i].name, Fit(entries[i].name, 8));
    EXPECT_EQ(back[i].formRecord, entries[i].formRecord);
  }
}

// The nuclide list entry over the fixture tables in a temporary directory.
struct NuclideEntryFixture : ::testing::Test, testing::RunFixture {
  NuclideEntryFixture() : RunFixture({.tables = testing::FixtureTables(), .date = {}}) {}

  // Runs the dialogue on a fresh screen; returns the exit status when it
  // stopped the run, -1 when it returned.
  int Enter(const std::vector<std::string>& answers) {
    NewScreen(answers);
    // Reset because a list can raise the level to 4, and the tests that call Enter twice would
    // otherwise see the earlier result.
    run.problem.currentLevel = 0;
    const int status = testing::ExitStatusOf(run, [&] { EnterNuclideLists(run); });
    // A run that was stopped may leave answers unused, so they are checked only when the dialogue
    // returned.
    if (status == -1) {
      EXPECT_EQ(screen.answersLeft(), 0u);
    }
    return status;
  }

  int Count(int record) {
    // Opened anew for each call, so the tests read what the dialogue left in the file and not a
    // copy held in memory.
    NuclidesFile file(run);
    return ReadCount(file, record);
  }
  NuclideRecord Record(int record) {
    NuclidesFile file(run);
    return ReadNuclide(file, record);
  }
};

TEST_F(NuclideEntryFixture, ThreeStacksOfTwoOneAndThree) {
  // Within each stack a blank name ends the list, Y accepts it and N declines to save it.
  const std::vector<std::string> answers = {
      "Y", "3",                                        // three stacks
      "K", "H-3",   "C-14",  "",      "Y", "N",        // stack 1: typed, accepted, not saved
      "K", "CO-60", "",      "Y",     "N",             // stack 2
      "K", "SR-90", "MO-99", "I-131", "",  "Y", "N"};  // stack 3
  ASSERT_EQ(Enter(answers), -1);
  EXPECT_EQ(run.problem.stackCount, 3);
  EXPECT_EQ(run.problem.currentLevel, 0);
  // Stacks of 2, 1 and 3 nuclides put their headers at records 2, 5 and 7: each header lies one
  // record past the previous stack's last nuclide.
  EXPECT_EQ(Count(1), 3);
  EXPECT_EQ(Count(2), 2);
  EXPECT_EQ(Count(5), 1);
  EXPECT_EQ(Count(7), 3);
  const struct {
    int record;
    const char* name;
    int form;
  } expected[] = {{3, "H-3     ", 2},  {4, "C-14    ", 4},  {6, "CO-60   ", 10},
                  {8, "SR-90   ", 18}, {9, "MO-99   ", 22}, {10, "I-131   ", 28}};
  TableFile index(run, Table::kIndx);
  for (const auto& e : expected) {
    NuclideRecord nuclide = Record(e.record);
    EXPECT_EQ(nuclide.name, e.name) << e.record;
    EXPECT_EQ(nuclide.index[kIdxForm], e.form) << e.record;
    // The dialogue asks for names only, so both real numbers are stored as zero.
    EXPECT_EQ(nuclide.releaseRate, 0.0f);
    EXPECT_EQ(nuclide.secondReal, 0.0f);
  }
  // The other index numbers are the INDX.DAT record's (I-131 is name 13).
  IndexNumbers i131 = ReadIndexRecord(index, 13).index;
  // The table record holds the form header, 27, and the stored nuclide its first form, 28. The
  // other index numbers have to match unchanged.
  i131[kIdxForm] += 1;
  EXPECT_EQ(Record(10).index, i131);
  // The two texts pad the stack number differently, to two columns here and to three in the next
  // line.
  EXPECT_TRUE(SawText("ENTER DATA FOR STACK  3."));
  EXPECT_TRUE(SawText("Please type in the NAMES of the nuclides for STACK   3."));
}

TEST_F(NuclideEntryFixture, StackCountIsTruncatedAndMustBePositive) {
  // 0, -1 and x are refused with one bell each, and 2.9 is cut to 2, so the answers go on with two
  // stacks.
  ASSERT_EQ(Enter({"Y", "0", "-1", "x", "2.9", "K", "H-3", "", "Y", "N", "K", "C-14", "", "Y", "N"}), -1);
  EXPECT_EQ(run.problem.stackCount, 2);
  EXPECT_TRUE(SawText("The number of stacks must be greater than zero."));
  EXPECT_TRUE(SawText("*** Please try typing your input value in again."));
  EXPECT_EQ(screen.bellCount(), 3);

  // One stack: no stack numbers anywhere.
  ASSERT_EQ(Enter({"N", "K", "H-3", "", "Y", "N"}), -1);
  EXPECT_EQ(run.problem.stackCount, 1);
  EXPECT_FALSE(SawText("STACK"));
}

TEST_F(NuclideEntryFixture, KeyboardEntryRefusesEmptyListsAndUnknownNames) {
  // Four answers are refused with a bell: x, the blank first name, XX-1 and RN-222, which an
  // ordinary user may not enter. Only the first eight characters of "i-131   and more" count, and
  // "end" closes the list as a blank would.
  ASSERT_EQ(Enter({"N", "x", "k", "", "XX-1", "RN-222", "i-131   and more", "end", "Y", "N"}), -1);
  EXPECT_TRUE(SawText("*** Please type either an F or a K."));
  EXPECT_TRUE(SawText("*** You must enter at least 1 nuclide."));
  EXPECT_TRUE(SawText("*** I CAN'T FIND XX-1     ON MY LIST."));
  EXPECT_TRUE(SawText("*** I CAN'T FIND RN-222   ON MY LIST."));
  EXPECT_TRUE(SawText("*** or you may have made a typo. Please reenter the name."));
  EXPECT_EQ(screen.bellCount(), 4);
  EXPECT_EQ(Count(2), 1);
  EXPECT_EQ(Record(3).name, "I-131   ");
  // The refused names were asked again as nuclide 1 on the first row.
  const auto& snapshots = screen.snapshots();
  // Snapshot 5 was taken while RN-222 was being typed, just after XX-1 was refused. A refused name
  // uses up no number and no row.
  EXPECT_EQ(TrimRight(snapshots[5].rows[11]).substr(0, 20), "         NUCLIDE  1:");
  EXPECT_EQ(snapshots[5].cursorRow, 11);
}

TEST_F(NuclideEntryFixture, TheTenthNameIsAskedOnRow19AfterTheListScrolled) {
  const std::vector<std::string> names = {"H-3",   "C-14",  "N-13",  "O-15",   "CO-60",
                                          "KR-88", "SR-90", "MO-99", "IN-111", "I-131"};
  std::vector<std::string> answers = {"N", "K"};
  answers.insert(answers.end(), names.begin(), names.end());
  answers.insert(answers.end(), {"", "", "Y", "N"});  // end of list, first review page, OK, no save
  ASSERT_EQ(Enter(answers), -1);
  EXPECT_EQ(Count(2), 10);
  const auto& snapshots = screen.snapshots();
  // snapshots[2 + k - 1] is the question for nuclide k.
  const VirtualScreen::Snapshot& tenth = snapshots[11];
  for (int row = 11; row <= 18; ++row) {
    const int k = row - 9;
    // Comparing 33 characters also covers the blanks behind the name, so text left over from
    // scrolling would show.
    EXPECT_EQ(tenth.rows[row].substr(0, 33),
              Fit("         " + Printf("NUCLIDE %2d: ", k) + Fit(names[static_cast<size_t>(k - 1)], 8), 33))
        << "row " << row;
  }
  EXPECT_EQ(TrimRight(tenth.rows[19]), "         NUCLIDE 10:");
  EXPECT_EQ(tenth.cursorRow, 19);
  EXPECT_EQ(tenth.cursorColumn, 22);
  const VirtualScreen::Snapshot& eleventh = snapshots[12];
  // Each further name scrolls the list once more, while the question stays on row 19.
  EXPECT_EQ(eleventh.rows[18].substr(0, 33), Fit("         NUCLIDE 10: I-131", 33));
  EXPECT_EQ(TrimRight(eleventh.rows[19]), "         NUCLIDE 11:");
}

TEST_F(NuclideEntryFixture, LevelFourIsSetWhenAListNeedsIt) {
  ASSERT_EQ(Enter({"N", "K", "H-3", "TE-132", "", "Y", "N"}), -1);
  EXPECT_EQ(run.problem.currentLevel, 4);
  // Enter sets the level to 0 itself, so this shows that a list of H-3 alone does not raise it;
  // TE-132 did so above.
  ASSERT_EQ(Enter({"N", "K", "H-3", "", "Y", "N"}), -1);
  EXPECT_EQ(run.problem.currentLevel, 0);
}

TEST_F(NuclideEntryFixture, AFileListIsReadWithItsFormsAndNotOfferedForSaving) {
  WriteFile("NUCS1.DAT", "   2\nCS-137    36\nU-238     43\n");
  // A missing file does not stop the run: the dialogue goes on to NUCS1.DAT. No answer to a save
  // question is queued, since a list taken unchanged from a file needs none.
  ASSERT_EQ(Enter({"N", "F", "MISSING.DAT", "", "NUCS1.DAT", "Y"}), -1);
  EXPECT_TRUE(SawText("*** I can't find file MISSING.DAT"));
  EXPECT_FALSE(SawText("Do you want to save the NUCLIDES in a FILE ?"));
  EXPECT_EQ(Count(2), 2);
  EXPECT_EQ(Record(3).name, "CS-137  ");
  EXPECT_EQ(Record(3).index[kIdxForm], 36);
  EXPECT_EQ(Record(4).index[kIdxForm], 43);  // U-238's second form, not its default
  EXPECT_EQ(run.problem.currentLevel, 4);
}

TEST_F(NuclideEntryFixture, InvalidNuclideFilesStopTheRun) {
  // The two messages follow the parser's two failures. Names and forms that do not fit the tables
  // are also reported as invalid, although such a file parses without error.
  const std::string empty = "*** Problem stopped.  Invalid (empty) nuclide file.";
  const std::string invalid = "*** Problem stopped.  Invalid nuclide file.";
  struct Case {
    const char* what;
    const char* text;
    const std::string& message;
  } cases[] = {
      {"no lines at all", "", empty},
      {"blank first line", "\nCS-137    36\n", empty},
      {"count 0", "   0\nCS-137    36\n", empty},
      {"negative count", "  -2\nCS-137    36\n", empty},
      {"count not a number", "TWO \nCS-137    36\n", empty},
      {"ends before the count", "   3\nCS-137    36\nI-131     28\n", invalid},
      {"form field not an integer", "   1\nCS-137    3x\n", invalid},
      {"no form field", "   1\nCS-137\n", invalid},
      {"form header instead of a form", "   1\nCS-137    35\n", invalid},
      {"form of the next nuclide", "   1\nCS-137    37\n", invalid},
      {"form of another nuclide", "   1\nCS-137    28\n", invalid},
      {"unknown name", "   1\nXX-1      36\n", invalid},
      {"radon for an ordinary user", "   1\nRN-222    40\n", invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same file, so the answers can stay the same.
    WriteFile("BAD.DAT", c.text);
    EXPECT_EQ(Enter({"N", "F", "BAD.DAT"}), kExitAbnormal);
    EXPECT_TRUE(SawText(c.message));
    EXPECT_TRUE(SawText("*** Abnormal Termination ***"));
    // The stack header never counts records that were not written.
    EXPECT_EQ(Count(2), 0);
  }
}

TEST_F(NuclideEntryFixture, AnEditedListIsSavedAndReadsBackTheSame) {
  WriteFile("TAKEN.DAT", "already here\n");
  // Typed list, U-238 changed to its second form, saved after a refused name.
  ASSERT_EQ(
      Enter({"N", "K", "CS-137", "U-238", "", "N", "2", "1", "2", "Y", "Y", "TAKEN.DAT", "", "MINE.DAT"}),
      -1);
  EXPECT_TRUE(SawText(" *** TAKEN.DAT                     already exists.  Enter a new name."));
  EXPECT_EQ(screen.bellCount(), 2);
  EXPECT_EQ(testing::ReadFile(dir.path() / "MINE.DAT"), "   2\nCS-137    36\nU-238     43\n");
  EXPECT_EQ(testing::ReadFile(dir.path() / "TAKEN.DAT"), "already here\n");
  // Copied before the scratch file is deleted, to be compared with the records of the next run.
  const NuclideRecord cs137 = Record(3);
  const NuclideRecord u238 = Record(4);

  // Read back in a later run: the same records, not offered for saving.
  std::filesystem::remove(dir.path() / "_NUCLIDES.TMP");
  ASSERT_EQ(Enter({"N", "F", "MINE.DAT", "Y"}), -1);
  EXPECT_EQ(Record(3).name, cs137.name);
  EXPECT_EQ(Record(3).index, cs137.index);
  EXPECT_EQ(Record(4).index, u238.index);
  EXPECT_EQ(run.problem.currentLevel, 4);

  // A file list that was edited is offered for saving.
  ASSERT_EQ(Enter({"N", "F", "MINE.DAT", "N", "2", "3", "Y", "Y", "MINE2.DAT"}), -1);
  EXPECT_EQ(testing::ReadFile(dir.path() / "MINE2.DAT"), "   1\nCS-137    36\n");
}

TEST_F(NuclideEntryFixture, StackNumbersOf100AndMoreAreShownInFull) {
  std::vector<std::string> answers = {"Y", "100"};
  // Five answers per stack, each with a single nuclide, so every stack takes two records and the
  // file ends at 1 + 2 x 100 = 201.
  for (int s = 1; s <= 100; ++s) answers.insert(answers.end(), {"K", "H-3", "", "Y", "N"});
  ASSERT_EQ(Enter(answers), -1);
  EXPECT_TRUE(SawText("ENTER DATA FOR STACK 100."));
  EXPECT_TRUE(SawText("Please type in the NAMES of the nuclides for STACK 100."));
  EXPECT_TRUE(SawText("Data entered for STACK 100."));
  EXPECT_EQ(Count(1), 100);
  EXPECT_EQ(Count(200), 1);  // stack 100's header: 2 + 99 x 2
  EXPECT_EQ(Record(201).name, "H-3     ");
}

}  // namespace
}  // namespace talven
