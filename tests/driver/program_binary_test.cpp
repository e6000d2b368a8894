// The real talven binary, run in a working directory with piped input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

using testing::ReadFile;

// Runs the binary in `dir` with `answers` on standard input; returns its
// exit status, with the output in *transcript.
int RunBinary(const std::filesystem::path& dir, const std::vector<std::string>& answers,
              std::string* transcript) {
  {
    std::ofstream in(dir / "answers.in");
    for (const std::string& answer : answers) in << answer << "\n";
  }
  std::string command = "cd '" + dir.string() + "' && '" + std::string(TALVEN_BINARY) +
                        "' < answers.in > transcript.out 2>&1";
  int status = std::system(command.c_str());
  *transcript = ReadFile(dir / "transcript.out");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::vector<std::string> kLevelOneRun = {
    "", "PIPED RUN", "ACME LABS", "ACME FACILITY", "1 MAIN ST", "J. DOE", "555-0100", "REPORT.LIS",
    "N", "K", "cs-137", "", "Y", "N",   // one stack, CS-137, list accepted, not saved
    "Y", "C", "N", "1E-9", "Y",         // Level 1 by concentration
    "", "N"};                           // results; no higher level

TEST(ProgramBinaryTest, PipedLevelOneRunWritesATranscriptAndTheReport) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  std::string transcript;
  ASSERT_EQ(RunBinary(dir.path(), kLevelOneRun, &transcript), 0) << transcript;
  // A plain transcript: every shown text on a line of its own, no escapes.
  EXPECT_EQ(transcript.find('\x1b'), std::string::npos);
  EXPECT_NE(transcript.find("\n Please type in a TITLE for this problem.\n"), std::string::npos);
  EXPECT_NE(transcript.find("\n *** Comply at level 1.\n"), std::string::npos);
  std::string report = ReadFile(dir.path() / "REPORT.LIS");
  EXPECT_NE(report.find("        This facility is in COMPLIANCE."), std::string::npos);
  EXPECT_NE(report.find("END OF COMPLIANCE REPORT"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "_NUCLIDES.TMP"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "_STACKS.TMP"));
}

TEST(ProgramBinaryTest, EndOfInputEndsTheRunWithTheReportClosed) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  std::string transcript;
  std::vector<std::string> answers(kLevelOneRun.begin(), kLevelOneRun.begin() + 10);
  EXPECT_EQ(RunBinary(dir.path(), answers, &transcript), 1) << transcript;
  EXPECT_NE(transcript.find("*** The keyboard input ended before the problem was complete."), std::string::npos);
  std::string report = ReadFile(dir.path() / "REPORT.LIS");
  EXPECT_NE(report.find("*** Abnormal Termination *** "), std::string::npos);
  EXPECT_NE(report.find("END OF COMPLIANCE REPORT"), std::string::npos);
}

TEST(ProgramBinaryTest, BadSettingFileIsRefusedBeforeTheRun) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  std::ofstream(dir.path() / "TALVEN.CFG") << "SECRET=1\n";
  std::string transcript;
  EXPECT_EQ(RunBinary(dir.path(), {}, &transcript), 2);
  EXPECT_NE(transcript.find("TALVEN.CFG line 1"), std::string::npos) << transcript;
}

TEST(ProgramBinaryTest, MissingTablesStopBeforeTheReport) {
  testing::TempDir dir;
  std::string transcript;
  EXPECT_EQ(RunBinary(dir.path(), {""}, &transcript), 1);
  EXPECT_NE(transcript.find("*** File TABLEL4.DAT not found."), std::string::npos) << transcript;
}

}  // namespace
}  // namespace talven
