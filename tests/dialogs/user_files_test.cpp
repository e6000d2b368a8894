// The user's own files: read with a bound (a device or a huge file is not
// one of them), split into lines, and saved so that a failed write is told
// and leaves nothing behind.
#include "dialogs/user_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <array>
#include <filesystem>

#include "dialogs/nuclide_entry.h"
#include "dialogs/receptor_distances.h"
#include "run/run_end.h"
#include "run/run_state.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct UserFilesTest : ::testing::Test, testing::RunFixture {
  UserFilesTest() : RunFixture({.tables = testing::FixtureTables()}) {}
};

TEST_F(UserFilesTest, ReadsOnlySmallRegularFiles) {
  WriteFile("NUCS1.DAT", "   1\nCS-137   18\n");
  WriteFile("HUGE.DAT", std::string(static_cast<size_t>(kMaxUserFileBytes) + 1, ' '));
  WriteFile("LIMIT.DAT", std::string(static_cast<size_t>(kMaxUserFileBytes), ' '));
  std::filesystem::create_directory(dir.path() / "FOLDER");
  std::string text;
  EXPECT_TRUE(ReadUserFile(run, "NUCS1.DAT", &text));
  EXPECT_EQ(text, "   1\nCS-137   18\n");
  EXPECT_TRUE(ReadUserFile(run, "LIMIT.DAT", &text)) << "exactly 1 MB is allowed";
  for (const char* refused : {"HUGE.DAT", "FOLDER", "/dev/zero", "NOSUCH.DAT", "   "}) {
    EXPECT_FALSE(ReadUserFile(run, refused, &text)) << refused;
  }
}

TEST(TextLinesTest, SplitsAtLineEnds) {
  struct Case {
    std::string_view text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      // Control characters count as blanks.
      {std::string_view("x\ty\0z\x1b", 6), {"x y z "}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextLines(c.text), c.lines) << c.text;
}

// While alive, files cannot grow beyond `bytes` in this process; a write
// beyond fails instead of raising the file-size signal.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

TEST_F(UserFilesTest, ASaveThatCannotBeWrittenLeavesNothing) {
  WriteFile("OLD.DAT", "x");
  {
    FileSizeLimit limit(8);
    EXPECT_EQ(SaveNewFile(run, "CUT.DAT", "more than eight bytes\n"), FileSave::kNotWritten);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "CUT.DAT"));
  EXPECT_EQ(SaveNewFile(run, "OLD.DAT", "y"), FileSave::kNotCreated);
  EXPECT_EQ(testing::ReadFile(dir.path() / "OLD.DAT"), "x");
  EXPECT_EQ(SaveNewFile(run, "NEW.DAT", "y\n"), FileSave::kSaved);
  EXPECT_EQ(testing::ReadFile(dir.path() / "NEW.DAT"), "y\n");
}

// The saves refuse the program's own file names, as the report name is
// refused: a nuclide list saved as NUCS.DAT made the working directory a
// table folder that lacked fourteen tables, and every later run there
// stopped. Nothing is created under such a name; other names are saved.
TEST(SaveNewFileTest, RefusesTheProgramsOwnNames) {
  testing::TempDir tables;
  testing::RunFixture fixture;  // a working directory without tables
  fixture.run.tableDir = tables.path();
  const std::string work = fixture.dir.path().string();
  std::vector<std::string> refused = {
      "NUCS.DAT",     "INDX.DAT",     "TABLE2.DAT",  "TABLE3.DAT",    "TABLE7.DAT",   "TABLE21.DAT",
      "TABLE22.DAT",  "TABLEC5.DAT",  "TABLEC6.DAT", "TABLEB2.DAT",   "HALFLIFE.DAT", "TREE.DAT",
      "XMPTCON.DAT",  "XMPTPOS.DAT",  "TABLEL4.DAT", "_NUCLIDES.TMP", "_STACKS.TMP",  "_ZULPATH.TMP",
      "_ZULSECT.TMP", "_ZULTABL.TMP", "_TALVEN.LCK", "TALVEN.CFG",    "./NUCS.DAT   "};
  refused.push_back(work + "/TABLEL4.DAT");
  refused.push_back((tables.path() / "TREE.DAT").string());  // in the table folder
  for (const std::string& name : refused) {
    EXPECT_EQ(SaveNewFile(fixture.run, name, "   1\nCS-137   18\n"), FileSave::kOwnFile) << name;
    EXPECT_FALSE(std::filesystem::exists(WorkPath(fixture.run, name))) << name;
  }
  for (const std::string name : {"nucs.dat", "NUCS.DAT.TXT"}) {
    EXPECT_EQ(SaveNewFile(fixture.run, name, "   1\nCS-137   18\n"), FileSave::kSaved) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(tables.path() / "TREE.DAT"));
}

// Each save dialogue says why and asks for another name.
TEST_F(UserFilesTest, EachSaveRefusesAnOwnNameAndAsksAgain) {
  // The nuclide list, under the example name of its own screen.
  NewScreen({"N", "K", "CS-137", "", "Y", "Y", "NUCS.DAT", "MINE.DAT"});
  EXPECT_EQ(testing::ExitStatusOf(run, [&] { EnterNuclideLists(run); }), -1);
  EXPECT_TRUE(SawText(" *** NUCS.DAT is one of TALVEN's own files.  Enter a new name."));
  EXPECT_EQ(testing::ReadFile(dir.path() / "MINE.DAT"), "   1\nCS-137    36\n");
  EXPECT_EQ(testing::ReadFile(dir.path() / "NUCS.DAT"),
            testing::ReadFile(testing::FixtureTables() / "NUCS.DAT"));
  // The stack distances.
  run.problem.stackCount = 1;
  std::vector<std::string> answers = {"K"};
  for (int p = 0; p < 16; ++p) answers.push_back("100");
  answers.insert(answers.end(), {"Y", "_TALVEN.LCK", "STACK1.DAT"});
  NewScreen(answers);
  std::array<float, 16> distances{};
  EXPECT_EQ(testing::ExitStatusOf(run, [&] { EnterReceptorDistances(run, 1, &distances); }), -1);
  EXPECT_TRUE(SawText(" *** _TALVEN.LCK is one of TALVEN's own files.  Enter a new name."));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "_TALVEN.LCK"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "STACK1.DAT"));
}

// The stack distance save tells the user and asks for another name.
TEST_F(UserFilesTest, StackDistanceSaveToldWhenItCannotBeWritten) {
  run.problem.stackCount = 1;
  std::vector<std::string> answers = {"K"};
  for (int p = 0; p < 16; ++p) answers.push_back("100");
  answers.insert(answers.end(), {"Y", "STACK1.DAT"});  // accepted; the save fails; the input ends
  NewScreen(answers);
  std::array<float, 16> distances{};
  int status = 0;
  {
    FileSizeLimit limit(16);
    status = testing::ExitStatusOf(run, [&] { EnterReceptorDistances(run, 1, &distances); });
  }
  EXPECT_EQ(status, kExitAbnormal) << "the input ends at the next name";
  EXPECT_TRUE(SawText(" *** STACK1.DAT could not be written.  Enter a new name."));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "STACK1.DAT"));
}

// A device given as the nuclide file is refused like a missing file, and
// the name is asked again instead of the run reading forever.
TEST_F(UserFilesTest, DeviceAsNuclideFileIsAskedAgain) {
  NewScreen({"N", "F", "/dev/zero"});
  EXPECT_EQ(testing::ExitStatusOf(run, [&] { EnterNuclideLists(run); }), kExitAbnormal);
  EXPECT_TRUE(SawText("*** I can't find file /dev/zero"));
  EXPECT_EQ(screen.answersLeft(), 0u);
}

}  // namespace
}  // namespace talven
