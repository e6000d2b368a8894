// The choice of the table folder, and a run that reads its tables from a
// folder other than its working directory.
#include "driver/table_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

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
  configured.tableDir = "../configured";
  struct Case {
    const char* what;
    bool tablesInWork;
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
    fs::remove(work / "TABLEL4.DAT");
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
  std::ofstream(root.path() / "prefix" / "bin" / "talven") << "";
  // Through a symbolic link the executable's own folder counts.
  fs::create_symlink(root.path() / "prefix" / "bin" / "talven", root.path() / "link" / "talven");
  const fs::path expected = fs::canonical(root.path()) / "prefix" / "share" / "talven" / "tables";
  EXPECT_EQ(InstalledTableFolder(root.path() / "link" / "talven", "../share/talven/tables"), expected);
  EXPECT_EQ(InstalledTableFolder(root.path() / "nothing", "../share/talven/tables"), fs::path());
  EXPECT_EQ(InstalledTableFolder(fs::path(), "../share/talven/tables"), fs::path());
}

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
    EXPECT_EQ(left, std::vector<std::string>{"REPORT.LIS"});  // scratch files deleted, no tables copied
    EXPECT_FALSE(fs::exists(tables.path() / "REPORT.LIS"));
  }
}

TEST(TableFolderTest, AMissingTableIsReportedFromTheChosenFolder) {
  testing::TempDir work;
  testing::TempDir tables;
  testing::CopyTables(testing::FixtureTables(), tables.path());
  fs::remove(tables.path() / "TABLE2.DAT");
  // The working directory holds a copy of the full set, which a run on the
  // chosen folder must not read.
  testing::CopyTables(testing::FixtureTables(), work.path());
  VirtualScreen screen(LevelTwoAnswers());
  int status = RunProgram(screen, work.path(), tables.path(), testing::TestDate(), Settings{});
  EXPECT_EQ(status, 1);
  std::string report = testing::ReadFile(work.path() / "REPORT.LIS");
  EXPECT_NE(report.find("*** File TABLE2.DAT not found."), std::string::npos) << report;
  EXPECT_NE(report.find("*** Abnormal Termination *** "), std::string::npos);
}

}  // namespace
}  // namespace talven
