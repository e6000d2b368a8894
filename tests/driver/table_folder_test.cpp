// The choice of the table folder, and a run that reads its tables from a
// folder other than its working directory.
#include "driver/table_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

// The order of choice is the working directory if it holds a table, then the variable, then the
// setting, then the installed folder if it holds tables. When none of these applies, the working
// directory is returned after all.
TEST(TableFolderTest, WorkingDirectoryThenNamedFolderThenInstalled) {
  testing::TempDir root;
  const fs::path work = root.path() / "work";
  const fs::path installed = root.path() / "share";
  const fs::path bare = root.path() / "bare";  // an installed folder without tables
  fs::create_directories(work);
  fs::create_directories(installed);
  fs::create_directories(bare);
  testing::CopyTables(testing::FixtureTables(), installed);
  Settings none;
  Settings configured;
  // Relative to the working directory, so it means "configured" beside "work". That folder is
  // never created, nor is /elsewhere: a named folder is chosen without a check that it exists,
  // which is left to MissingTableFolderProblem.
  configured.tableDir = "../configured";
  struct Case {
    const char* what;
    bool tablesInWork;
    // Null stands for a variable that is not set, "" for one set to nothing; both let the choice
    // pass on to the setting.
    const char* variable;
    const Settings* settings;
    fs::path installed;
    fs::path folder;
    std::string chosenBy;
  } cases[] = {
      {"installed tables", false, nullptr, &none, installed, installed, "installed tables"},
      {"the working directory first", true, "/elsewhere", &configured, installed, work, "working directory"},
      {"the environment before the setting", false, "/elsewhere", &configured, installed, "/elsewhere",
       "TALVEN_TABLES in the environment"},
      {"a relative name from the working directory", false, "tables", &none, installed, work / "tables",
       "TALVEN_TABLES in the environment"},
      {"an empty variable counts as unset", false, "", &configured, installed, root.path() / "configured",
       "TABLE_DIR in TALVEN.CFG"},
      {"the setting before the installed tables", false, nullptr, &configured, installed,
       root.path() / "configured", "TABLE_DIR in TALVEN.CFG"},
      {"installed folder without tables", false, nullptr, &none, bare, work, "working directory"},
      {"no installed folder known", false, nullptr, &none, fs::path(), work, "working directory"},
  };
  for (const Case& c : cases) {
    // Takes away the table an earlier case may have copied; removing a file that is not there is
    // no error.
    fs::remove(work / "TABLEL4.DAT");
    // This one table is enough to make the working directory win over the variable, the setting
    // and the installed folder.
    if (c.tablesInWork) fs::copy_file(testing::FixtureTables() / "TABLEL4.DAT", work / "TABLEL4.DAT");
    TableFolder chosen = ChooseTableFolder(work, c.variable, *c.settings, c.installed);
    EXPECT_EQ(chosen.folder, c.folder) << c.what;
    EXPECT_EQ(chosen.chosenBy, c.chosenBy) << c.what;
  }
}

TEST(TableFolderTest, InstalledFolderIsFoundFromTheExecutable) {
  testing::TempDir root;
  fs::create_directories(root.path() / "prefix" / "bin");
  fs::create_directories(root.path() / "link");
  // An empty file will do, as only its place in the folders matters and it is never run.
  std::ofstream(root.path() / "prefix" / "bin" / "talven") << "";
  // Through a symbolic link the executable's own folder counts.
  fs::create_symlink(root.path() / "prefix" / "bin" / "talven", root.path() / "link" / "talven");
  // The temporary folder may itself be reached through a link, so the expected path is built on
  // its resolved form.
  const fs::path expected = fs::canonical(root.path()) / "prefix" / "share" / "talven" / "tables";
  // Resolving the link first gives prefix/bin, and the relative part leads from there to
  // prefix/share/talven/tables. Starting from the link's folder would give share/talven/tables
  // directly under the root. The result need not exist: no such folder is made here.
  EXPECT_EQ(InstalledTableFolder(root.path() / "link" / "talven", "../share/talven/tables"), expected);
  // With no executable to resolve, the result is an empty path, which ChooseTableFolder takes as
  // no installed folder known.
  EXPECT_EQ(InstalledTableFolder(root.path() / "nothing", "../share/talven/tables"), fs::path());
  EXPECT_EQ(InstalledTableFolder(fs::path(), "../share/talven/tables"), fs::path());
}

// A full set of answers for tests whose runs stop early because a table is missing.
std::vector<std::string> LevelTwoAnswers() {
  return testing::ReadAnswerFile(testing::GoldenDir() / "level2_complies" / "answers.txt");
}

TEST(TableFolderTest, TablesElsewhereGiveTheGoldenReportsAndFilesStayInTheWorkingDirectory) {
  // Levels 2, 3 and 4: every computation reads its tables from the folder.
  for (const char* scenario :
       {"level2_complies", "level3_then_level4_farm_match", "level4_tritium_carbon14"}) {
    SCOPED_TRACE(scenario);
    const fs::path golden = testing::GoldenDir() / scenario;
    testing::TempDir work;
    testing::TempDir tables;
    testing::CopyTables(testing::FixtureTables(), tables.path());
    VirtualScreen screen(testing::ReadAnswerFile(golden / "answers.txt"));
    int status = RunProgram(screen, work.path(), tables.path(), testing::TestDate(), Settings{});
    EXPECT_EQ(status, 0) << screen.Dump();
    EXPECT_EQ(screen.answersLeft(), 0u);
    EXPECT_EQ(testing::ReadFile(work.path() / "REPORT.LIS"), testing::ReadFile(golden / "report.txt"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(work.path())) {
      left.push_back(entry.path().filename().string());
    }
    // The comparison is with the exact list, so one extra file of whatever kind makes it fail.
    // With a single expected name the order in which the directory is listed does not matter.
    EXPECT_EQ(left, std::vector<std::string>{"REPORT.LIS"});  // scratch files deleted, no tables copied
    EXPECT_FALSE(fs::exists(tables.path() / "REPORT.LIS"));
  }
}

TEST(TableFolderTest, AMissingTableIsReportedFromTheChosenFolder) {
  testing::TempDir work;
  testing::TempDir tables;
  testing::CopyTables(testing::FixtureTables(), tables.path());
  // Level 2 needs this table, but the run gets as far as opening its report before it does. The
  // message is therefore looked for in REPORT.LIS and not only on the screen.
  fs::remove(tables.path() / "TABLE2.DAT");
  // The working directory holds a copy of the full set, which a run on the
  // chosen folder must not read.
  testing::CopyTables(testing::FixtureTables(), work.path());
  VirtualScreen screen(LevelTwoAnswers());
  // The folder is handed over directly, without ChooseTableFolder, which would have picked the
  // working directory because of the tables in it.
  int status = RunProgram(screen, work.path(), tables.path(), testing::TestDate(), Settings{});
  EXPECT_EQ(status, 1);
  std::string report = testing::ReadFile(work.path() / "REPORT.LIS");
  EXPECT_NE(report.find("*** File TABLE2.DAT not found."), std::string::npos) << report;
  EXPECT_NE(report.find("*** Abnormal Termination *** "), std::string::npos);
}

// A working directory that holds some of the tables is the table folder,
// and a run there stops at the first table it lacks: the message says so,
// naming the tables it lacks and the folder the tables would otherwise be
// read from (a nuclide list saved as NUCS.DAT used to leave only "*** File
// TABLEL4.DAT not found.").
TEST(TableFolderTest, APartialWorkingDirectoryIsNamedWithWhatItLacks) {
  testing::TempDir root;
  const fs::path work = root.path() / "work";
  const fs::path installed = root.path() / "share";
  fs::create_directories(work);
  fs::create_directories(installed);
  testing::CopyTables(testing::FixtureTables(), installed);
  // The fourteen tables other than NUCS.DAT, in the order in which the note lists them; the order
  // is part of the expected text.
  const std::string lacks =
      "INDX.DAT, TABLE2.DAT, TABLE3.DAT, TABLE7.DAT, TABLE21.DAT, TABLE22.DAT, TABLEC5.DAT, TABLEC6.DAT, "
      "TABLEB2.DAT, HALFLIFE.DAT, TREE.DAT, XMPTCON.DAT, XMPTPOS.DAT, TABLEL4.DAT.";
  struct Case {
    const char* what;
    // An empty list stands for the whole set, so a folder without tables needs the mark "NONE",
    // which is skipped when the files are copied.
    std::vector<const char*> tables;  // in the working directory
    fs::path installed;
    // Empty when there is nothing to explain: either no table is lacking, or there is none in the
    // working directory to make it the table folder.
    std::vector<std::string> note;
  } cases[] = {
      {"NUCS.DAT alone, tables installed",
       {"NUCS.DAT"},
       installed,
       {"*** The working directory " + work.string() +
            " holds 1 of the fifteen reference tables, so they are read from it; it lacks " + lacks,
        "*** Without any of them there, the tables would be read from " + installed.string() +
            " (installed tables)."}},
      {"NUCS.DAT alone, nothing else",
       {"NUCS.DAT"},
       fs::path(),
       {"*** The working directory " + work.string() +
            " holds 1 of the fifteen reference tables, so they are read from it; it lacks " + lacks,
        "*** Without any of them there, no other table folder is named (TALVEN_TABLES, TABLE_DIR) or "
        "installed."}},
      {"a whole set", {}, installed, {}},
      {"no table at all", {"NONE"}, installed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one working directory, and a table left from the case before would change
    // both the count and the list of what is lacking.
    for (const auto& entry : fs::directory_iterator(work)) fs::remove(entry.path());
    if (c.tables.empty()) testing::CopyTables(testing::FixtureTables(), work);
    for (const char* table : c.tables) {
      if (std::string(table) != "NONE") fs::copy_file(testing::FixtureTables() / table, work / table);
    }
    // With no variable and default settings, only the working directory and the installed folder
    // remain to choose from.
    const TableFolder chosen = ChooseTableFolder(work, nullptr, Settings{}, c.installed);
    // OtherTableFolder gives the folder that would be used if the working directory held no table;
    // the second line of the note names it, or says that there is none.
    EXPECT_EQ(PartialTableFolderNote(chosen, work, OtherTableFolder(work, nullptr, Settings{}, c.installed)),
              c.note);
  }
  // In a run: the message on the screen above the bottom row.
  for (const auto& entry : fs::directory_iterator(work)) fs::remove(entry.path());
  fs::copy_file(testing::FixtureTables() / "NUCS.DAT", work / "NUCS.DAT");
  VirtualScreen screen(LevelTwoAnswers());
  const TableFolder chosen = ChooseTableFolder(work, nullptr, Settings{}, installed);
  // The note is worked out before the run and passed in as the last argument; RunProgram shows it
  // below its own message about the missing table.
  const int status = RunProgram(
      screen, work, chosen.folder, testing::TestDate(), Settings{}, DefaultComputations(),
      PartialTableFolderNote(chosen, work, OtherTableFolder(work, nullptr, Settings{}, installed)));
  EXPECT_EQ(status, 1);
  std::string shown;
  // The rows are joined with line breaks so that one search can cover the end of the table message
  // and the start of the note on the next row.
  for (int row = 16; row <= 23; ++row) shown += screen.RowText(row) + "\n";
  EXPECT_NE(shown.find(" *** File TABLEL4.DAT not found.\n *** The working directory " + work.string()),
            std::string::npos)
      << shown;
  // The closing words of the note, which show that it fits on the screen down to its end.
  EXPECT_NE(shown.find("(installed tables).\n"), std::string::npos) << shown;
}

TEST(TableFolderTest, ANamedFolderThatIsNotThereIsNamed) {
  testing::TempDir work;
  Settings configured;
  configured.tableDir = "missing";
  // Set by hand, as no settings file is read here; the problem text takes its line number from
  // this field.
  configured.tableDirLine = 3;
  struct Case {
    // In the second case the variable wins over the setting, so the text names the variable and
    // gives no line number. In the third it names a folder that exists, and the problem is empty
    // although the setting still points to a missing one.
    const char* variable;
    const Settings* settings;
    std::string problem;
  } cases[] = {
      {nullptr, &configured,
       "TALVEN.CFG line 3: the table folder " + (work.path() / "missing").string() +
           " (TABLE_DIR) is not a folder."},
      {"/no/such/tables", &configured,
       "the table folder /no/such/tables (TALVEN_TABLES in the environment) is not a folder."},
      {work.path().c_str(), &configured, ""},
  };
  for (const Case& c : cases) {
    const TableFolder chosen = ChooseTableFolder(work.path(), c.variable, *c.settings, fs::path());
    EXPECT_EQ(MissingTableFolderProblem(chosen, *c.settings), c.problem);
  }
}

}  // namespace
}  // namespace talven
