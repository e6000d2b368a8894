// The real talven binary, run in a working directory with piped input, on
// a pseudo-terminal, with its options, and interrupted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "data/table_identity.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

using testing::ReadFile;

void WriteAnswers(const std::filesystem::path& file, const std::vector<std::string>& answers) {
  std::ofstream in(file);
  for (const std::string& answer : answers) in << answer << "\n";
}

// Runs the binary in `dir` with `answers` on standard input and `options`
// on its command line; returns its exit status, with the output (standard
// output and error) in *transcript.
int RunBinary(const std::filesystem::path& dir, const std::vector<std::string>& answers,
              std::string* transcript, const std::string& options = "") {
  WriteAnswers(dir / "answers.in", answers);
  std::string command = "cd '" + dir.string() + "' && env -u TALVEN_TABLES '" + std::string(TALVEN_BINARY) + "' " + options +
                        " < answers.in > transcript.out 2>&1";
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

TEST(ProgramBinaryTest, HelpVersionAndWrongCommandLines) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  std::string out;
  ASSERT_EQ(RunBinary(dir.path(), {}, &out, "--help"), 0) << out;
  EXPECT_EQ(out.rfind("usage: talven [--record FILE]\n", 0), 0u) << out;
  for (const char* part : {"TALVEN_TABLES", "TABLE_DIR=", "PRIVILEGED_COMPANY=", "_NUCLIDES.TMP", "Exit status:"}) {
    EXPECT_NE(out.find(part), std::string::npos) << part;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "_NUCLIDES.TMP"));  // no run

  ASSERT_EQ(RunBinary(dir.path(), {}, &out, "--version"), 0) << out;
  TableSetIdentity identity = IdentifyTableSet(testing::FixtureTables());
  const std::string canonical = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(out, "talven " TALVEN_VERSION "\nreference tables: " + canonical +
                     " (working directory)\n  24 nuclide names\n  SHA-256 of the fifteen files: " +
                     identity.sha256 + "\n");

  struct Case {
    const char* options;
    const char* problem;
  } refused[] = {
      {"--frobnicate", "talven: unknown option '--frobnicate'\n"},
      {"REPORT.LIS", "talven: unexpected argument 'REPORT.LIS'"},
      {"--record", "talven: --record needs the name of a file\n"},
      {"--record a --record b", "talven: --record is given twice\n"},
      {"--version --bogus", "talven: unknown option '--bogus'\n"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(RunBinary(dir.path(), {}, &out, c.options), 2) << c.options;
    EXPECT_EQ(out.rfind(c.problem, 0), 0u) << c.options << ":\n" << out;
    EXPECT_NE(out.find("\nusage: talven [--record FILE]\n"), std::string::npos) << out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a"));
}

TEST(ProgramBinaryTest, VersionNamesAnIncompleteTableSet) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  std::filesystem::remove(dir.path() / "TREE.DAT");
  std::string out;
  EXPECT_EQ(RunBinary(dir.path(), {}, &out, "--version"), 1) << out;
  EXPECT_NE(out.find("\n  missing: TREE.DAT\n"), std::string::npos) << out;
}

// A report with the date and time of its page headers blanked.
std::string WithoutDates(const std::string& report) {
  std::string out;
  for (std::string line : testing::ReportLines(report)) {
    if (line.rfind("   TALVEN: V1.7.", 0) == 0 && line.size() >= 57) line = line.substr(0, 56);
    out += line + "\n";
  }
  return out;
}

TEST(ProgramBinaryTest, ARecordedRunReplaysToTheSameReport) {
  const std::vector<std::string> answers =
      testing::ReadAnswerFile(testing::GoldenDir() / "level2_fails_then_level3_complies" / "answers.txt");
  testing::TempDir first;
  testing::CopyTables(testing::FixtureTables(), first.path());
  std::string out;
  ASSERT_EQ(RunBinary(first.path(), answers, &out, "--record ANSWERS.REC"), 0) << out;
  // Every line typed, in order, and nothing else.
  EXPECT_EQ(testing::ReadFile(first.path() / "ANSWERS.REC"), testing::ReadFile(first.path() / "answers.in"));

  testing::TempDir second;
  testing::CopyTables(testing::FixtureTables(), second.path());
  std::filesystem::copy_file(first.path() / "ANSWERS.REC", second.path() / "REPLAY.IN");
  const std::string replay = "cd '" + second.path().string() + "' && env -u TALVEN_TABLES '" +
                             std::string(TALVEN_BINARY) + "' < REPLAY.IN > transcript.out 2>&1";
  ASSERT_EQ(std::system(replay.c_str()), 0) << testing::ReadFile(second.path() / "transcript.out");
  const std::string report = testing::ReadFile(first.path() / "REPORT.LIS");
  EXPECT_NE(report.find("SCREENING LEVEL 3"), std::string::npos);
  EXPECT_EQ(WithoutDates(testing::ReadFile(second.path() / "REPORT.LIS")), WithoutDates(report));
  EXPECT_EQ(testing::ReadFile(second.path() / "transcript.out"), out);
  // The golden report of the same answers, apart from the date.
  EXPECT_EQ(WithoutDates(report),
            WithoutDates(testing::ReadFile(testing::GoldenDir() / "level2_fails_then_level3_complies" / "report.txt")));
}

TEST(ProgramBinaryTest, AnExistingAnswerFileIsRefused) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  std::ofstream(dir.path() / "LAST-YEAR.TXT") << "kept\n";
  std::string out;
  EXPECT_EQ(RunBinary(dir.path(), kLevelOneRun, &out, "--record LAST-YEAR.TXT"), 2);
  EXPECT_EQ(out, "talven: cannot create the answer file LAST-YEAR.TXT: it exists already\n");
  EXPECT_EQ(testing::ReadFile(dir.path() / "LAST-YEAR.TXT"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "REPORT.LIS"));
}

// The binary started in `dir` with a pipe on its standard input, which the
// test writes and keeps open, so that the program waits at its questions.
struct Child {
  pid_t pid = -1;
  int input = -1;
  std::filesystem::path dir;

  Child(const std::filesystem::path& workDir, const std::vector<std::string>& args) : dir(workDir) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const std::string out = (dir / "transcript.out").string();
    std::vector<std::string> argStrings = {TALVEN_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string where = dir.string();
    pid = fork();
    if (pid == 0) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || chdir(where.c_str()) != 0) _exit(127);
      dup2(fds[0], 0);
      dup2(fd, 1);
      dup2(fd, 2);
      close(fds[1]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[0]);
    input = fds[1];
  }
  ~Child() {
    if (input >= 0) close(input);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  void Send(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) {
      std::string line = answer + "\n";
      ASSERT_EQ(write(input, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
  }

  // Waits (a bounded while) until the output holds `text`.
  bool WaitForOutput(const std::string& text) {
    for (int i = 0; i < 2000; ++i) {
      if (testing::ReadFile(dir / "transcript.out").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The exit status once the child has ended (a bounded wait); -1 when it
  // did not end or was ended by a signal.
  int Status() {
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
};

TEST(ProgramBinaryTest, CtrlCEndsTheRunAsTheEndOfInputDoes) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  unsetenv("TALVEN_TABLES");
  Child child(dir.path(), {"--record", "SO-FAR.TXT"});
  const std::vector<std::string> answers(kLevelOneRun.begin(), kLevelOneRun.begin() + 8);  // up to the report name
  child.Send(answers);
  ASSERT_TRUE(child.WaitForOutput("Do you have multiple stacks")) << testing::ReadFile(dir.path() / "transcript.out");
  ASSERT_EQ(kill(child.pid, SIGINT), 0);
  EXPECT_EQ(child.Status(), 1);
  std::string transcript = testing::ReadFile(dir.path() / "transcript.out");
  EXPECT_NE(transcript.find(" *** The keyboard input ended before the problem was complete.\n"), std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("\n*** Abnormal Termination ***\n"), std::string::npos) << transcript;
  std::vector<std::string> report = testing::ReportLines(testing::ReadFile(dir.path() / "REPORT.LIS"));
  ASSERT_GE(report.size(), 6u);
  // The abnormal ending: the message, a blank line, the termination line,
  // then the end of the report.
  auto it = std::find(report.begin(), report.end(), "*** The keyboard input ended before the problem was complete.");
  ASSERT_NE(it, report.end());
  EXPECT_EQ(*(it + 1), " ");
  EXPECT_EQ(*(it + 2), "*** Abnormal Termination *** ");
  EXPECT_NE(report[report.size() - 2].find("END OF COMPLIANCE REPORT"), std::string::npos);
  // The answers typed before Ctrl-C were recorded.
  std::string typed;
  for (const std::string& a : answers) typed += a + "\n";
  EXPECT_EQ(testing::ReadFile(dir.path() / "SO-FAR.TXT"), typed);
  // The scratch file of the nuclides is left, as on every abnormal end.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "_NUCLIDES.TMP"));
}

TEST(ProgramBinaryTest, CtrlCBeforeTheReportEndsTheRunWithoutOne) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  unsetenv("TALVEN_TABLES");
  Child child(dir.path(), {});
  ASSERT_TRUE(child.WaitForOutput("Press the \"Enter\" key to continue..."));
  ASSERT_EQ(kill(child.pid, SIGINT), 0);
  EXPECT_EQ(child.Status(), 1);
  EXPECT_NE(testing::ReadFile(dir.path() / "transcript.out").find("keyboard input ended"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "REPORT.LIS"));
}

// Two runs in one working directory would share the scratch files (a second
// run deleted them at its end under the first, which then read zeros and
// said "in COMPLIANCE"): the second is refused at once, naming the first's
// process, and the first goes on to its own result. The lock goes with the
// process that held it, even when it is killed; its file stays.
TEST(ProgramBinaryTest, ASecondRunInTheSameFolderIsRefused) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  unsetenv("TALVEN_TABLES");
  auto second = [&](const std::vector<std::string>& answers, std::string* out) {
    WriteAnswers(dir.path() / "second.in", answers);
    const std::string command = "cd '" + dir.path().string() + "' && '" + std::string(TALVEN_BINARY) +
                                "' < second.in > second.out 2>&1";
    const int status = std::system(command.c_str());
    *out = ReadFile(dir.path() / "second.out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::vector<std::string> otherReport = kLevelOneRun;
  otherReport[7] = "OTHER.LIS";
  {
    Child first(dir.path(), {});
    ASSERT_TRUE(first.WaitForOutput("Press the \"Enter\" key to continue..."));
    std::string out;
    EXPECT_EQ(second(otherReport, &out), 2);
    EXPECT_EQ(out, "talven: another run is using this working directory (process " +
                       std::to_string(first.pid) + "); only one run at a time may use a directory.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "OTHER.LIS"));
    first.Send(kLevelOneRun);
    EXPECT_EQ(first.Status(), 0);
    EXPECT_NE(ReadFile(dir.path() / "REPORT.LIS").find("This facility is in COMPLIANCE."), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "_TALVEN.LCK"));
  std::filesystem::remove(dir.path() / "transcript.out");
  {
    Child killed(dir.path(), {});
    ASSERT_TRUE(killed.WaitForOutput("Press the \"Enter\" key to continue..."));
    ASSERT_EQ(kill(killed.pid, SIGKILL), 0);
    waitpid(killed.pid, nullptr, 0);
    killed.pid = -1;
  }
  std::string out;
  EXPECT_EQ(second(otherReport, &out), 0) << out;
  EXPECT_NE(ReadFile(dir.path() / "OTHER.LIS").find("This facility is in COMPLIANCE."), std::string::npos);
}

// Runs the binary on a pseudo-terminal of `rows` x `columns` (through
// script(1)) with the answers; returns its exit status and what the
// terminal received in *output.
int RunOnTerminal(const std::filesystem::path& dir, const std::vector<std::string>& answers, int rows,
                  int columns, std::string* output) {
  WriteAnswers(dir / "answers.in", answers);
  const std::string inner = "stty rows " + std::to_string(rows) + " cols " + std::to_string(columns) +
                            " && exec env -u TALVEN_TABLES '" + std::string(TALVEN_BINARY) + "'";
  const std::string command = "cd '" + dir.string() + "' && script -q -e -c \"" + inner +
                              "\" /dev/null < answers.in > terminal.out 2>&1";
  int status = std::system(command.c_str());
  *output = testing::ReadFile(dir / "terminal.out");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProgramBinaryTest, OnATerminalTheSizeIsCheckedAndTheTerminalRestored) {
  if (std::system("script --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "script(1) is not installed";
  struct Case {
    int rows, columns;
    bool note;
  } cases[] = {{24, 70, true}, {26, 80, false}};  // the other sizes: TerminalSizeNoteTest
  for (const Case& c : cases) {
    testing::TempDir dir;
    testing::CopyTables(testing::FixtureTables(), dir.path());
    std::string output;
    ASSERT_EQ(RunOnTerminal(dir.path(), kLevelOneRun, c.rows, c.columns, &output), 0) << output;
    const std::string note = "talven: this terminal has " + std::to_string(c.rows) + " rows and " +
                             std::to_string(c.columns) + " columns";
    const size_t at = output.find(note);
    const size_t firstScreen = output.find("\x1b[H\x1b[2J");
    ASSERT_NE(firstScreen, std::string::npos) << "no ANSI screen on a terminal";
    if (c.note) {
      ASSERT_NE(at, std::string::npos) << output.substr(0, 400);
      EXPECT_LT(at, firstScreen);
      EXPECT_EQ(output.find(note, at + 1), std::string::npos) << "said more than once";
    } else {
      EXPECT_EQ(output.find("talven: this terminal has"), std::string::npos);
    }
    // The run's last screen ends with the answer to "Do you want to go to a
    // HIGHER LEVEL?" on row 7 (1-based 8): the cursor goes to the start of
    // the row below it (the terminal turns the line end into \r\n), with the
    // attributes reset and the cursor shown.
    const std::string restore = "\x1b[8;1H\r\r\n\x1b[0m\x1b[?25h";
    ASSERT_GE(output.size(), restore.size());
    EXPECT_EQ(output.substr(output.size() - restore.size()), restore)
        << output.substr(output.size() - std::min<size_t>(output.size(), 120));
    EXPECT_NE(testing::ReadFile(dir.path() / "REPORT.LIS").find("*** Comply at level 1."), std::string::npos);
  }
}

}  // namespace
}  // namespace talven
