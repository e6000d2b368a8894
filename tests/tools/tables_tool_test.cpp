// The talven-tables binary itself: its command line, messages and exit
// status (0 success, 1 errors found, 2 wrong command line).
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/tools/tables_test_util.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

TEST(TablesTool, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string_view stdoutPart;
    std::string_view stderrPart;
  };
  // A wrong command line gives status 2 and the usage after the message; a command that is well
  // formed but cannot read its input gives 1. An empty part is found in any output, so it leaves
  // that stream unchecked.
  const Case cases[] = {
      {{"--help"}, 0, "usage: talven-tables build SRC DIR", ""},
      {{}, 2, "", "talven-tables: no command given\nusage: talven-tables build SRC DIR"},
      {{"frobnicate"}, 2, "", "talven-tables: unknown command 'frobnicate'\nusage:"},
      {{"--version"}, 0, "talven-tables " TALVEN_VERSION "\n", ""},
      {{"--version", "x"}, 2, "", "talven-tables: --version takes no operands\nusage:"},
      {{"--frobnicate"}, 2, "", "talven-tables: unknown option '--frobnicate'\nusage:"},
      {{"build", "only-one"}, 2, "", "talven-tables: build takes SRC and DIR\nusage:"},
      {{"dump", "a", "b", "c"}, 2, "", "talven-tables: dump takes DIR and OUT\nusage:"},
      {{"check"}, 2, "", "talven-tables: check takes DIR\nusage:"},
      {{"check", "/nonexistent/talven"}, 1, "", "talven-tables: /nonexistent/talven: not a directory"},
      {{"import", "--icrp107", "refdata"}, 2, "", "talven-tables: import takes REFDATA and SRC\nusage:"},
      {{"import", "--endf", "a", "b"}, 2, "", "talven-tables: import takes REFDATA and SRC\nusage:"},
      // The decay folder named in the message tells which source was asked for.
      {{"import", "/nonexistent/t", "out"}, 1, "", "/nonexistent/t/decay-endf/nuclides.tsv: cannot be read"},
      {{"import", "--icrp107", "/nonexistent/t", "out"}, 1, "", "/nonexistent/t/decay/nuclides.tsv: cannot"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    const int status = RunTablesTool(c.args, &out, &err);
    std::string shown;
    // Rebuilds the command line so that a failure tells which case it was.
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(status, c.status) << shown << "\n" << out << err;
    EXPECT_NE(out.find(c.stdoutPart), std::string::npos) << shown << "\n" << out;
    EXPECT_NE(err.find(c.stderrPart), std::string::npos) << shown << "\n" << err;
  }
}

TEST(TablesTool, BuildCheckDumpOfTheFixture) {
  TempDir work;
  std::string out, err;
  // Must succeed, since check and dump below read the set written here.
  ASSERT_EQ(RunTablesTool({"build", TALVEN_FIXTURE_TABLE_SOURCES, work / "set"}, &out, &err), 0)
      << err;
  // A build without errors prints nothing on either stream.
  EXPECT_EQ(out + err, "");
  EXPECT_EQ(RunTablesTool({"check", work / "set"}, &out, &err), 0) << out << err;
  EXPECT_EQ(out, (work / "set") + ": all checks passed\n");
  ASSERT_EQ(RunTablesTool({"dump", work / "set", work / "src"}, &out, &err), 0) << err;
  for (const TableInfo& info : AllTables()) {
    EXPECT_TRUE(fs::exists(work.path() / "src" / (std::string(info.stem) + ".tbl"))) << info.stem;
  }
}

TEST(TablesTool, BuildErrorsNameFileAndLineAndWriteNothing) {
  TempDir work;
  // The copy needs an existing directory to write into.
  fs::create_directory(work.path() / "src");
  CopyFixtureSources(work.path() / "src");
  // Two separate errors: five is not a number, and record 4 comes where 3 is due. Both must be
  // reported in one run, and the line with the bad real still counts as record 2, or the second
  // message would expect another number.
  WriteFileText(work.path() / "src" / "TABLE2.tbl", "1 H-3 1.5E+09\n2 C-14 five\n4 N-13 1\n");
  std::string out, err;
  EXPECT_EQ(RunTablesTool({"build", work / "src", work / "set"}, &out, &err), 1);
  EXPECT_EQ(err,
            "TABLE2.tbl:2: bad real five for the whole-body factor: not a number\n"
            "TABLE2.tbl:3: record number 4 out of sequence (expected 3)\n"
            "talven-tables: build failed, 2 errors; nothing written to " + (work / "set") + "\n");
  // The source of NUCS.DAT is intact, so this shows that an error in one table holds back the
  // others too.
  EXPECT_FALSE(fs::exists(work.path() / "set" / "NUCS.DAT"));
}

TEST(TablesTool, CheckListsProblemsAndFails) {
  TempDir work;
  std::string out, err;
  ASSERT_EQ(RunTablesTool({"build", TALVEN_FIXTURE_TABLE_SOURCES, work / "set"}, &out, &err), 0);
  // Leaves 2 whole records of 156 bytes, so the complaint is about their number and not about a
  // broken length.
  fs::resize_file(work.path() / "set" / "TABLEL4.DAT", 2 * 156);
  fs::remove(work.path() / "set" / "HALFLIFE.DAT");
  EXPECT_EQ(RunTablesTool({"check", work / "set"}, &out, &err), 1);
  // Problems go to standard output in the order of the check, not of the damage; the summary with
  // their number goes to standard error.
  EXPECT_EQ(out,
            "HALFLIFE.DAT: missing\n"
            "TABLEL4.DAT: 2 records (exactly 3 needed: current values, flag and note, delivered "
            "values)\n");
  EXPECT_EQ(err, "talven-tables: " + (work / "set") + ": 2 problems found\n");
  // dump refuses an incomplete set.
  EXPECT_EQ(RunTablesTool({"dump", work / "set", work / "src"}, &out, &err), 1);
  EXPECT_NE(err.find("HALFLIFE.DAT is missing"), std::string::npos) << err;
}

}  // namespace
}  // namespace talven
