#include "driver/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "driver/run_setup.h"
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

// The setting lines. Blanks and tabs around the key, the "=" and the value
// are not part of them: "PRIVILEGED_COMPANY = ZIR MOLT" used to store
// " ZIR MOLT", which made the privileged user silently ordinary, and an
// empty name made a blank company answer privileged.
TEST(SettingsTest, FileLines) {
  struct Case {
    const char* text;
    const char* company;   // when read
    const char* tableDir;  // when read
    const char* error;     // when refused
  } cases[] = {
      {"# comment\nPRIVILEGED_COMPANY=ACME LABS\n", "ACME LABS", "", ""},
      {"PRIVILEGED_COMPANY = ZIR MOLT\n", "ZIR MOLT", "", ""},
      {"  PRIVILEGED_COMPANY\t=\t ACME  LABS \t\r\n", "ACME  LABS", "", ""},
      {"PRIVILEGED_COMPANY= LEADING BLANK   \r\n", "LEADING BLANK", "", ""},
      {"\n  \n\t# indented comment\n", "ZIR MOLT", "", ""},
      {"TABLE_DIR=/srv/talven/tables\n", "ZIR MOLT", "/srv/talven/tables", ""},
      {"TABLE_DIR =  ../my tables  \r\nPRIVILEGED_COMPANY=X\n", "X", "../my tables", ""},
      {"PRIVILEGED_COMPANY=0123456789012345678901234567890123456789012345678\n", "", "",
       "TALVEN.CFG line 1: the company name is longer than 48 characters."},
      {"# no name\nPRIVILEGED_COMPANY=\n", "", "", "TALVEN.CFG line 2: PRIVILEGED_COMPANY names no company."},
      {"PRIVILEGED_COMPANY =   \n", "", "", "TALVEN.CFG line 1: PRIVILEGED_COMPANY names no company."},
      {"TABLE_DIR=\n", "", "", "TALVEN.CFG line 1: TABLE_DIR names no folder."},
      {"PRIVILEGED_COMPANY=A\nPRIVILEGED_COMPANY=B\n", "", "",
       "TALVEN.CFG line 2: PRIVILEGED_COMPANY is given again (first on line 1)."},
      {"PRIVILEGED_COMPANY=ACME\x1b[2JLABS\n", "", "",
       "TALVEN.CFG line 1: PRIVILEGED_COMPANY holds a control character."},
      {"TABLE_DIR\n", "", "",
       "TALVEN.CFG line 1: not a setting (expected PRIVILEGED_COMPANY=name or TABLE_DIR=folder)."},
      {"COMPANY=X\n", "", "",
       "TALVEN.CFG line 1: not a setting (expected PRIVILEGED_COMPANY=name or TABLE_DIR=folder)."},
      {"privileged_company=X\n", "", "",
       "TALVEN.CFG line 1: not a setting (expected PRIVILEGED_COMPANY=name or TABLE_DIR=folder)."},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::ofstream(dir.path() / kSettingsFile) << c.text;
    Settings settings;
    std::string error;
    const bool read = LoadSettings(dir.path(), &settings, &error);
    EXPECT_EQ(read, *c.error == '\0') << c.text;
    if (read) {
      EXPECT_EQ(settings.privilegedCompany, c.company) << c.text;
      EXPECT_EQ(settings.tableDir, c.tableDir) << c.text;
    } else {
      EXPECT_EQ(error, c.error) << c.text;
    }
  }
}

// What the blanks did: the company typed at the start of a run is
// privileged with the name read from "PRIVILEGED_COMPANY = ZIR MOLT".
TEST(SettingsTest, BlanksAroundTheEqualsSignKeepThePrivilegedUser) {
  testing::TempDir dir;
  std::ofstream(dir.path() / kSettingsFile) << "PRIVILEGED_COMPANY = ZIR MOLT\n";
  Settings settings;
  std::string error;
  ASSERT_TRUE(LoadSettings(dir.path(), &settings, &error)) << error;
  EXPECT_TRUE(IsPrivilegedCompany("ZIR MOLT", settings.privilegedCompany));
  EXPECT_FALSE(IsPrivilegedCompany("        ", settings.privilegedCompany));
}

}  // namespace
}  // namespace talven
