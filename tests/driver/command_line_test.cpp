#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace talven {
namespace {

TEST(CommandLineTest, Arguments) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string record;   // for kRun
    std::string problem;  // for kRefuse
  } cases[] = {
      {{}, Action::kRun, "", ""},
      {{"--record", "ANSWERS.TXT"}, Action::kRun, "ANSWERS.TXT", ""},
      {{"--record=2024/answers.txt"}, Action::kRun, "2024/answers.txt", ""},
      {{"--help"}, Action::kHelp, "", ""},
      {{"-h"}, Action::kHelp, "", ""},
      {{"--bogus", "--help"}, Action::kHelp, "", ""},  // asking for help is never refused
      {{"--version"}, Action::kVersion, "", ""},
      {{"--record", "A", "--version"}, Action::kVersion, "", ""},
      {{"--help", "--version"}, Action::kHelp, "", ""},
      {{"--version", "extra"},
       Action::kRefuse,
       "",
       "unexpected argument 'extra' (talven takes no file names)"},
      {{"--bogus"}, Action::kRefuse, "", "unknown option '--bogus'"},
      {{"-"}, Action::kRefuse, "", "unknown option '-'"},
      {{"REPORT.LIS"}, Action::kRefuse, "", "unexpected argument 'REPORT.LIS' (talven takes no file names)"},
      {{"--record"}, Action::kRefuse, "", "--record needs the name of a file"},
      {{"--record="}, Action::kRefuse, "", "--record needs the name of a file"},
      {{"--record", "A", "--record", "B"}, Action::kRefuse, "", "--record is given twice"},
      {{"--bogus", "--other"}, Action::kRefuse, "", "unknown option '--bogus'"},  // the first problem
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << shown;
    if (c.action == Action::kRun) {
      EXPECT_EQ(line.recordFile, c.record) << shown;
    }
    if (c.action == Action::kRefuse) {
      EXPECT_EQ(line.problem, c.problem) << shown;
    }
  }
}

TEST(CommandLineTest, VersionTextNamesTheTableSet) {
  TableFolder folder{"/opt/talven/share/talven/tables", "installed tables"};
  TableSetIdentity complete;
  complete.nameCount = 833;
  complete.sha256 = std::string(64, 'a');
  EXPECT_EQ(VersionText(folder, complete),
            "talven " TALVEN_VERSION
            "\n"
            "reference tables: /opt/talven/share/talven/tables (installed tables)\n"
            "  833 nuclide names\n"
            "  SHA-256 of the fifteen files: " +
                std::string(64, 'a') + "\n");
  TableSetIdentity partial;
  partial.missing = {"TABLE2.DAT", "TREE.DAT"};
  EXPECT_EQ(VersionText(folder, partial),
            "talven " TALVEN_VERSION
            "\n"
            "reference tables: /opt/talven/share/talven/tables (installed tables)\n"
            "  missing: TABLE2.DAT TREE.DAT\n");
}

}  // namespace
}  // namespace talven
