#include "driver/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

TEST(SettingsTest, DefaultWithoutTheFile) {
  testing::TempDir dir;
  Settings settings;
  std::string error;
  EXPECT_TRUE(LoadSettings(dir.path(), &settings, &error));
  EXPECT_EQ(settings.privilegedCompany, "ZIR MOLT");
}

TEST(SettingsTest, FileLines) {
  struct Case {
    const char* text;
    bool ok;
    const char* company;   // when ok
    const char* tableDir;  // when ok
  } cases[] = {
      {"# comment\nPRIVILEGED_COMPANY=ACME LABS\n", true, "ACME LABS", ""},
      {"PRIVILEGED_COMPANY= LEADING BLANK   \r\n", true, " LEADING BLANK", ""},
      {"\n\n", true, "ZIR MOLT", ""},
      {"TABLE_DIR=/srv/talven/tables\n", true, "ZIR MOLT", "/srv/talven/tables"},
      {"TABLE_DIR =  ../my tables  \r\nPRIVILEGED_COMPANY=X\n", true, "X", "../my tables"},
      {"TABLE_DIR=\n", false, "", ""},
      {"TABLE_DIR\n", false, "", ""},
      {"COMPANY=X\n", false, "", ""},
      {"PRIVILEGED_COMPANY\n", false, "", ""},
      {"PRIVILEGED_COMPANY=0123456789012345678901234567890123456789012345678\n", false, "", ""},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::ofstream(dir.path() / kSettingsFile) << c.text;
    Settings settings;
    std::string error;
    EXPECT_EQ(LoadSettings(dir.path(), &settings, &error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(settings.privilegedCompany, c.company);
      EXPECT_EQ(settings.tableDir, c.tableDir) << c.text;
    } else {
      EXPECT_NE(error.find("TALVEN.CFG line"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace talven
