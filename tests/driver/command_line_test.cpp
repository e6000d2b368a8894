/*
 * Calls the command line functions directly and compares what they return with exact values, so a
 * changed word in a message fails a test. An argument list is turned into an action, with file
 * names for a run or one problem text for a refusal. The other tests cover the picture name worked
 * out from a results name and the version text built from a table folder and its identity. The
 * tests share no state and can run in any order.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace talven {
namespace {

// The rows also fix which outcome wins when several apply: help beats both an unknown option and
// --version, but --version followed by a stray argument is refused. A clash can be indirect:
// --results R.csv implies the picture R.svg, so --answers R.svg is refused although the two typed
// names differ.
TEST(CommandLineTest, Arguments) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string record;   // for kRun
    std::string problem;  // for kRefuse
    // The defaults let rows that expect no such file stop early; rows are filled by position, so a
    // new field belongs at the end.
    std::string answers = "";
    std::string results = "";
  } cases[] = {
      {{}, Action::kRun, "", ""},
      {{"--record", "ANSWERS.TXT"}, Action::kRun, "ANSWERS.TXT", ""},
      {{"--record=2024/answers.txt"}, Action::kRun, "2024/answers.txt", ""},
      {{"--answers", "LAST.TXT", "--record", "NEW.TXT", "--results=R.csv"},
       Action::kRun,
       "NEW.TXT",
       "",
       "LAST.TXT",
       "R.csv"},
      {{"--answers=a b.txt"}, Action::kRun, "", "", "a b.txt"},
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
      {{"--answers"}, Action::kRefuse, "", "--answers needs the name of a file"},
      {{"--results", "A.csv", "--results", "B.csv"}, Action::kRefuse, "", "--results is given twice"},
      {{"--answers", "A.TXT", "--record", "A.TXT"},
       Action::kRefuse,
       "",
       "--record and --answers name the same file"},
      {{"--record", "R.csv", "--results", "R.csv"},
       Action::kRefuse,
       "",
       "--record and --results name the same file"},
      {{"--answers", "R.svg", "--results", "R.csv"},
       Action::kRefuse,
       "",
       "--answers names the picture of --results (R.svg)"},
      {{"--bogus", "--other"}, Action::kRefuse, "", "unknown option '--bogus'"},  // the first problem
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets keep argument boundaries visible in a failure: "[--answers=a b.txt]" is one
    // argument.
    for (const std::string& a : c.args) shown += "[" + a + "]";
    CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << shown;
    // File names are compared for runs only, so names put in a help, version or refusal row would
    // go unchecked.
    if (c.action == Action::kRun) {
      EXPECT_EQ(line.recordFile, c.record) << shown;
      EXPECT_EQ(line.answersFile, c.answers) << shown;
      EXPECT_EQ(line.resultsFile, c.results) << shown;
    }
    if (c.action == Action::kRefuse) {
      EXPECT_EQ(line.problem, c.problem) << shown;
    }
  }
}

// The extension's case is kept, a name without one gains .svg, and a leading dot does not start an
// extension, so ".csv" becomes ".csv.svg".
TEST(CommandLineTest, ThePictureLiesBesideTheResults) {
  EXPECT_EQ(PictureFileName("results.csv"), "results.svg");
  EXPECT_EQ(PictureFileName("2024/RESULTS.CSV"), "2024/RESULTS.SVG");
  EXPECT_EQ(PictureFileName("results"), "results.svg");
  EXPECT_EQ(PictureFileName(".csv"), ".csv.svg");
}

TEST(CommandLineTest, VersionTextNamesTheTableSet) {
  TableFolder folder{"/opt/talven/share/talven/tables", "installed tables"};
  TableSetIdentity complete;
  complete.nameCount = 833;
  // A SHA-256 digest is 32 bytes, hence 64 hexadecimal digits.
  complete.sha256 = std::string(64, 'a');
  EXPECT_EQ(VersionText(folder, complete),
            "talven " TALVEN_VERSION
            "\n"
            "reference tables: /opt/talven/share/talven/tables (installed tables)\n"
            "  833 nuclide names\n"
            "  SHA-256 of the fifteen files: " +
                std::string(64, 'a') + "\n");
  // With files missing, the text lists them in the vector's order and leaves out the name count
  // and the digest.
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
