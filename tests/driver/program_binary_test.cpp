// The real talven binary, run in a working directory with piped input, on
// a pseudo-terminal, with its options, and interrupted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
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
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"SECRET=1\n",
       "talven: TALVEN.CFG line 1: not a setting (expected PRIVILEGED_COMPANY=name or TABLE_DIR=folder).\n"},
      {"# the privileged user\nPRIVILEGED_COMPANY=\n",
       "talven: TALVEN.CFG line 2: PRIVILEGED_COMPANY names no company.\n"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    testing::CopyTables(testing::FixtureTables(), dir.path());
    std::ofstream(dir.path() / "TALVEN.CFG") << c.text;
    std::string transcript;
    EXPECT_EQ(RunBinary(dir.path(), {}, &transcript), 2) << c.text;
    EXPECT_EQ(transcript, c.message);
  }
}

// A table folder named in TALVEN.CFG or in the environment that is not
// there is named, and the run refused; it used to start and stop with
// "*** File TABLEL4.DAT not found.", naming no folder.
TEST(ProgramBinaryTest, ANamedTableFolderThatIsNotThereIsNamed) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "TALVEN.CFG") << "# tables\nTABLE_DIR=/srv/no-such-tables\n";
  std::string transcript;
  EXPECT_EQ(RunBinary(dir.path(), {""}, &transcript), 2);
  EXPECT_EQ(transcript,
            "talven: TALVEN.CFG line 2: the table folder /srv/no-such-tables (TABLE_DIR) is not a folder.\n");
  const std::string command = "cd '" + dir.path().string() + "' && TALVEN_TABLES=/srv/none '" +
                              std::string(TALVEN_BINARY) + "' < answers.in > transcript.out 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  EXPECT_EQ(ReadFile(dir.path() / "transcript.out"),
            "talven: the table folder /srv/none (TALVEN_TABLES in the environment) is not a folder.\n");
}

TEST(ProgramBinaryTest, APartialWorkingDirectoryIsNamedWithTheTablesItLacks) {
  testing::TempDir dir;
  std::filesystem::copy_file(testing::FixtureTables() / "NUCS.DAT", dir.path() / "NUCS.DAT");
  std::string transcript;
  EXPECT_EQ(RunBinary(dir.path(), {""}, &transcript), 1);
  std::string
      joined;  // the transcript's lines joined, blanks run together, so that wrapped lines read as one
  for (char c : transcript) {
    if (c == '\n') c = ' ';
    if (c != ' ' || joined.empty() || joined.back() != ' ') joined += c;
  }
  for (const char* part : {"*** File TABLEL4.DAT not found.", " holds 1 of the fifteen reference tables",
                           "it lacks INDX.DAT, TABLE2.DAT,", "XMPTPOS.DAT, TABLEL4.DAT.",
                           "no other table folder is named (TALVEN_TABLES, TABLE_DIR) or installed."}) {
    EXPECT_NE(joined.find(part), std::string::npos) << part << "\n" << transcript;
  }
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
  EXPECT_EQ(out.rfind("usage: talven [--answers FILE] [--record FILE] [--results FILE.csv]\n", 0), 0u) << out;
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
    EXPECT_NE(out.find("\nusage: talven [--answers FILE] [--record FILE] [--results FILE.csv]\n"),
              std::string::npos)
        << out;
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

// An answer file (--answers): comment lines in place, the run goes as the
// answers say; the first refused answer ends it at once, naming the line,
// the answer and the question, with the exit status of where it stopped,
// the report closed and no scratch file left; the results file's last row
// says so.
TEST(ProgramBinaryTest, AnAnswerFileRunsItsAnswersAndStopsAtTheFirstRefused) {
  std::vector<std::string> commented = {"# The introductory screen, title and identity."};
  commented.insert(commented.end(), kLevelOneRun.begin(), kLevelOneRun.begin() + 8);
  commented.push_back("# One stack with CS-137.");
  commented.insert(commented.end(), kLevelOneRun.begin() + 8, kLevelOneRun.end());
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    bool reportThere;  // REPORT.LIS exists before the run
    int exitStatus;
    std::string stop;  // the start of the refusal message; "" none
  } cases[] = {
      {"accepted throughout", commented, false, 0, ""},
      {"a report name that exists", commented, true, 2,
       "*** Line 9 of the answer file ANSWERS.TXT: the answer \"REPORT.LIS\" to \"Type in file name:\" was refused."},
      {"a level that is not one, after the report and the nuclides",
       {"", "T", "ACME LABS", "F", "A", "C", "P", "REPORT.LIS", "N", "K", "CS-137", "", "Y", "N", "N", "5", "2"},
       false, 1,
       "*** Line 16 of the answer file ANSWERS.TXT: the answer \"5\" to \"Please type in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::CopyTables(testing::FixtureTables(), dir.path());
    WriteAnswers(dir.path() / "ANSWERS.TXT", c.answers);
    if (c.reportThere) std::ofstream(dir.path() / "REPORT.LIS") << "last year\n";
    std::string out;
    // Nothing on standard input: the answers come from the file.
    EXPECT_EQ(RunBinary(dir.path(), {}, &out, "--answers ANSWERS.TXT --results RESULTS.CSV"), c.exitStatus) << out;
    const std::string results = testing::ReadFile(dir.path() / "RESULTS.CSV");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "_NUCLIDES.TMP"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "_STACKS.TMP"));
    if (c.stop.empty()) {
      EXPECT_NE(testing::ReadFile(dir.path() / "REPORT.LIS").find("This facility is in COMPLIANCE."), std::string::npos);
      EXPECT_NE(results.find("\r\nend,,,,,,,,,,normal end\r\n"), std::string::npos) << results;
      continue;
    }
    // Said on standard error (and on the screen, here the same output).
    EXPECT_NE(out.find("talven: " + c.stop), std::string::npos) << out;
    EXPECT_NE(results.find("end,,,,,,,,,,\"abnormal end: " + c.stop.substr(0, 40)), std::string::npos) << results;
    const std::string report = testing::ReadFile(dir.path() / "REPORT.LIS");
    if (c.reportThere) {
      EXPECT_EQ(report, "last year\n");
      continue;
    }
    const std::vector<std::string> lines = testing::ReportLines(report);
    auto it = std::find(lines.begin(), lines.end(), c.stop);
    ASSERT_NE(it, lines.end()) << report;
    EXPECT_NE(std::find(it, lines.end(), "*** Abnormal Termination *** "), lines.end());
    EXPECT_NE(lines[lines.size() - 2].find("END OF COMPLIANCE REPORT"), std::string::npos);
  }
}

TEST(ProgramBinaryTest, AnAnswerFileThatCannotBeReadIsRefused) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  std::filesystem::create_directory(dir.path() / "FOLDER");
  std::string out;
  EXPECT_EQ(RunBinary(dir.path(), {}, &out, "--answers NONE.TXT"), 2);
  EXPECT_EQ(out, "talven: cannot read the answer file NONE.TXT: No such file or directory\n");
  EXPECT_EQ(RunBinary(dir.path(), {}, &out, "--answers FOLDER"), 2);
  EXPECT_EQ(out, "talven: cannot read the answer file FOLDER: it is a folder\n");
  std::ofstream(dir.path() / "R.svg") << "kept\n";
  EXPECT_EQ(RunBinary(dir.path(), kLevelOneRun, &out, "--results R.csv"), 2);
  EXPECT_EQ(out, "talven: cannot create the picture R.svg: it exists already\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "R.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "REPORT.LIS"));
}

// A refused answer typed at the keyboard is left out of the record, which
// then replays the run as an answer file.
TEST(ProgramBinaryTest, TheRecordLeavesOutARefusedAnswer) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  std::vector<std::string> typed = kLevelOneRun;
  typed.insert(typed.begin() + 8, "MAYBE");  // at "Do you have multiple stacks": refused
  std::string out;
  ASSERT_EQ(RunBinary(dir.path(), typed, &out, "--record TYPED.TXT"), 0) << out;
  std::string recorded;
  for (const std::string& answer : kLevelOneRun) recorded += answer + "\n";
  EXPECT_EQ(testing::ReadFile(dir.path() / "TYPED.TXT"), recorded);
  std::filesystem::rename(dir.path() / "REPORT.LIS", dir.path() / "FIRST.LIS");
  ASSERT_EQ(RunBinary(dir.path(), {}, &out, "--answers TYPED.TXT"), 0) << out;
  EXPECT_EQ(WithoutDates(testing::ReadFile(dir.path() / "REPORT.LIS")),
            WithoutDates(testing::ReadFile(dir.path() / "FIRST.LIS")));
}

// The binary started in `dir` with a pipe on its standard input, which the
// test writes and keeps open, so that the program waits at its questions.
struct Child {
  pid_t pid = -1;
  int input = -1;
  std::filesystem::path dir;

  // `screen`: the descriptor standard output goes to instead of the file
  // transcript.out (standard error still goes there).
  Child(const std::filesystem::path& workDir, const std::vector<std::string>& args, int screen = -1)
      : dir(workDir) {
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
      dup2(screen >= 0 ? screen : fd, 1);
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

TEST(ProgramBinaryTest, CtrlCEndsTheRunAsTheEndOfInputDoesAndSaysItWasInterrupted) {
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
  EXPECT_NE(transcript.find(" *** The run was interrupted (Ctrl-C) before the problem was complete.\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("\n*** Abnormal Termination ***\n"), std::string::npos) << transcript;
  std::vector<std::string> report = testing::ReportLines(testing::ReadFile(dir.path() / "REPORT.LIS"));
  ASSERT_GE(report.size(), 6u);
  // The abnormal ending: the message, a blank line, the termination line,
  // then the end of the report.
  auto it = std::find(report.begin(), report.end(),
                      "*** The run was interrupted (Ctrl-C) before the problem was complete.");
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
  EXPECT_NE(testing::ReadFile(dir.path() / "transcript.out").find("The run was interrupted (Ctrl-C)"),
            std::string::npos);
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
                  int columns, std::string* output, const std::string& options = "") {
  WriteAnswers(dir / "answers.in", answers);
  const std::string inner = "stty rows " + std::to_string(rows) + " cols " + std::to_string(columns) +
                            " && exec env -u TALVEN_TABLES '" + std::string(TALVEN_BINARY) + "' " + options;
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
    // On a smaller terminal the note waits for Enter before the first
    // screen (the keyboard is a terminal too); that line is not an answer
    // and is not recorded.
    std::vector<std::string> typed = kLevelOneRun;
    if (c.note) typed.insert(typed.begin(), "");
    ASSERT_EQ(RunOnTerminal(dir.path(), typed, c.rows, c.columns, &output, "--record TYPED.TXT"), 0)
        << output;
    std::string recorded;
    for (const std::string& answer : kLevelOneRun) recorded += answer + "\n";
    EXPECT_EQ(testing::ReadFile(dir.path() / "TYPED.TXT"), recorded);
    const std::string note = "talven: this terminal has " + std::to_string(c.rows) + " rows and " +
                             std::to_string(c.columns) + " columns";
    const size_t at = output.find(note);
    const size_t firstScreen = output.find("\x1b[H\x1b[2J");
    ASSERT_NE(firstScreen, std::string::npos) << "no ANSI screen on a terminal";
    if (c.note) {
      ASSERT_NE(at, std::string::npos) << output.substr(0, 400);
      EXPECT_LT(at, firstScreen);
      EXPECT_EQ(output.find(note, at + 1), std::string::npos) << "said more than once";
      EXPECT_LT(output.find("Press Enter to go on, or Ctrl-C to stop.", at), firstScreen);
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

// A screen pipe whose reader goes away (talven < answers | head) ends the
// run as the end of the input does: the report is closed with its
// abnormal-termination lines, the exit status is 1 and the scratch files are
// left as on that path. (It used to kill the program with SIGPIPE: status
// 141, an empty report.)
TEST(ProgramBinaryTest, AScreenPipeThatClosesEndsTheRunAsTheEndOfInputDoes) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  unsetenv("TALVEN_TABLES");
  int screen[2];
  ASSERT_EQ(pipe2(screen, O_CLOEXEC), 0);  // the program holds only the write end
  Child child(dir.path(), {}, screen[1]);
  close(screen[1]);
  const std::vector<std::string> answers(kLevelOneRun.begin(), kLevelOneRun.begin() + 13);  // up to the list
  child.Send(answers);
  // The reader reads until the program asks whether to save the list, then
  // goes away.
  std::string shown;
  char chunk[4096];
  while (shown.find("Do you want to save the NUCLIDES in a FILE ?") == std::string::npos) {
    const ssize_t got = read(screen[0], chunk, sizeof chunk);
    ASSERT_GT(got, 0) << shown;
    shown.append(chunk, static_cast<size_t>(got));
  }
  close(screen[0]);
  child.Send({kLevelOneRun.begin() + 13, kLevelOneRun.end()});
  EXPECT_EQ(child.Status(), 1);
  const std::vector<std::string> report = testing::ReportLines(ReadFile(dir.path() / "REPORT.LIS"));
  auto it = std::find(report.begin(), report.end(),
                      "*** The screen output was closed before the problem was complete.");
  ASSERT_NE(it, report.end()) << ReadFile(dir.path() / "REPORT.LIS");
  EXPECT_EQ(*(it + 2), "*** Abnormal Termination *** ");
  EXPECT_NE(report[report.size() - 2].find("END OF COMPLIANCE REPORT"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "_NUCLIDES.TMP"));
}

// The binary on a pseudo-terminal of its own, 26 x 80, as its controlling
// terminal with flow control (Ctrl-S stops its output): the test types on
// the keyboard and reads the screen through the master side.
struct TerminalChild {
  pid_t pid = -1;
  int master = -1;
  std::string screen;  // what the terminal received so far

  explicit TerminalChild(const std::filesystem::path& dir) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("pty");
    const std::string slave = ptsname(master);
    const std::string where = dir.string();
    pid = fork();
    if (pid == 0) {
      close(master);  // the terminal hangs up when the test closes its side
      setsid();
      int fd = open(slave.c_str(), O_RDWR);  // the controlling terminal of the new session
      if (fd < 0 || chdir(where.c_str()) != 0) _exit(127);
      struct winsize size {};
      size.ws_row = 26;
      size.ws_col = 80;
      ioctl(fd, TIOCSWINSZ, &size);
      struct termios modes {};
      tcgetattr(fd, &modes);
      modes.c_iflag |= IXON;
      modes.c_iflag &= ~static_cast<tcflag_t>(IXANY);
      tcsetattr(fd, TCSANOW, &modes);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      if (fd > 2) close(fd);
      unsetenv("TALVEN_TABLES");
      execl(TALVEN_BINARY, TALVEN_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~TerminalChild() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }

  void Drain() {
    char chunk[4096];
    ssize_t got;
    while (master >= 0 && (got = read(master, chunk, sizeof chunk)) > 0)
      screen.append(chunk, static_cast<size_t>(got));
  }
  bool WaitForScreen(const std::string& text) {
    for (int i = 0; i < 2000; ++i) {
      Drain();
      if (screen.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // The exit status once the child has ended (a bounded wait, reading the
  // screen meanwhile); -1 when it did not end or a signal ended it.
  int Status() {
    for (int i = 0; i < 2000; ++i) {
      Drain();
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

// Ctrl-C, SIGTERM and SIGHUP (the terminal closed, an ssh connection lost)
// end a run on a terminal as the end of the input does, with the report
// closed and its abnormal-termination lines naming what ended it, exit
// status 1; so they do while the terminal takes no output (after Ctrl-S),
// where the program used to wait, signals blocked, until output flowed
// again (and a hang-up killed it, leaving the report cut short).
TEST(ProgramBinaryTest, SignalsEndARunOnATerminalEvenWhenItTakesNoOutput) {
  const std::string interrupted = "*** The run was interrupted (Ctrl-C) before the problem was complete.";
  const std::string terminated = "*** The run was interrupted (SIGTERM) before the problem was complete.";
  const std::string hungUp = "*** The terminal hung up (SIGHUP) before the problem was complete.";
  struct Case {
    const char* what;
    bool stopOutput;  // Ctrl-S typed, and an answer after it, so that the next screen waits
    std::function<void(TerminalChild&)> end;
    const std::string& message;
  } cases[] = {
      {"Ctrl-C typed", false, [](TerminalChild& t) { t.Type("\x03"); }, interrupted},
      {"SIGTERM", false, [](TerminalChild& t) { kill(t.pid, SIGTERM); }, terminated},
      {"SIGHUP", false, [](TerminalChild& t) { kill(t.pid, SIGHUP); }, hungUp},
      {"the terminal closed", false,
       [](TerminalChild& t) {
         close(t.master);
         t.master = -1;
       },
       hungUp},
      {"SIGINT while the output is stopped", true, [](TerminalChild& t) { kill(t.pid, SIGINT); },
       interrupted},
      {"SIGTERM while the output is stopped", true, [](TerminalChild& t) { kill(t.pid, SIGTERM); },
       terminated},
      {"SIGHUP while the output is stopped", true, [](TerminalChild& t) { kill(t.pid, SIGHUP); }, hungUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::CopyTables(testing::FixtureTables(), dir.path());
    TerminalChild child(dir.path());
    ASSERT_TRUE(child.WaitForScreen("Press the \"Enter\" key to continue...")) << child.screen;
    for (size_t i = 0; i < 8; ++i) child.Type(kLevelOneRun[i] + "\r");  // up to the report name
    ASSERT_TRUE(child.WaitForScreen("Do you have multiple stacks")) << child.screen;
    if (c.stopOutput) {
      child.Type("\x13");                  // Ctrl-S: the terminal takes no more output
      child.Type(kLevelOneRun[8] + "\r");  // the answer draws the next screen
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    c.end(child);
    EXPECT_EQ(child.Status(), 1);
    const std::vector<std::string> report = testing::ReportLines(ReadFile(dir.path() / "REPORT.LIS"));
    auto it = std::find(report.begin(), report.end(), c.message);
    if (it == report.end() || report.end() - it < 3) {
      ADD_FAILURE() << "no \"" << c.message << "\" in the report:\n" << ReadFile(dir.path() / "REPORT.LIS");
      continue;
    }
    EXPECT_EQ(*(it + 2), "*** Abnormal Termination *** ");
    EXPECT_NE(report[report.size() - 2].find("END OF COMPLIANCE REPORT"), std::string::npos);
  }
}

// A transcript pipe that nobody reads: the program waits for it to take
// its output, but a signal still ends the run at once.
TEST(ProgramBinaryTest, ASignalEndsARunWhoseScreenPipeIsFull) {
  testing::TempDir dir;
  testing::CopyTables(testing::FixtureTables(), dir.path());
  unsetenv("TALVEN_TABLES");
  int screen[2];
  ASSERT_EQ(pipe2(screen, O_CLOEXEC), 0);
  const int capacity = fcntl(screen[1], F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);
  const std::string filler(static_cast<size_t>(capacity), 'x');
  ASSERT_EQ(write(screen[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  Child child(dir.path(), {}, screen[1]);
  close(screen[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the program is at its first screen
  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  EXPECT_EQ(child.Status(), 1);
  close(screen[0]);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "REPORT.LIS"));
}

}  // namespace
}  // namespace talven
