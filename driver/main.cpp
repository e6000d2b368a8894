// The talven program: one screening run in the current working directory,
// or the answer to --help or --version.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "console/answer_keeper.h"
#include "console/stdio_terminal.h"
#include "data/table_identity.h"
#include "driver/command_line.h"
#include "driver/run_lock.h"
#include "driver/screening_loop.h"
#include "driver/settings.h"
#include "driver/table_folder.h"
#include "run/run_end.h"

namespace {

// The program's own executable, for the installed table folder.
std::filesystem::path Executable(const char* argv0) {
  // The link names the running program however it was started. Without it, argv[0] serves if it
  // contains a slash; a bare name was found through PATH and says nothing about the folder, so the
  // result is then empty.
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self;
  if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) return argv0;
  return {};
}

}  // namespace

// The steps run from those that touch nothing to those that leave files behind: command line,
// settings, table folder, lock, checks of the named files, their creation, and then the run. Each
// refusal on the way returns kExitRefused with its reason on standard error, so a new check
// belongs before the first file is made, or must remove what was made.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const talven::CommandLine command = talven::ParseCommandLine(args);
  if (command.action == talven::CommandLine::Action::kRefuse) {
    std::cerr << "talven: " << command.problem << "\n"
              << talven::UsageText() << "Try 'talven --help' for more information.\n";
    return talven::kExitRefused;
  }
  // Answered before the working directory and the setting file are looked at, so a wrong setting
  // file does not keep the user from the help.
  if (command.action == talven::CommandLine::Action::kHelp) {
    std::cout << talven::HelpText();
    return 0;
  }

  std::error_code error;
  // The overload with an error code reports a failure, such as a deleted directory, without
  // throwing.
  std::filesystem::path workDir = std::filesystem::current_path(error);
  if (error) {
    std::cerr << "talven: cannot determine the working directory.\n";
    return 1;
  }
  talven::Settings settings;
  std::string problem;
  // Needed for --version too, because TABLE_DIR in the settings can decide which tables it
  // describes.
  if (!talven::LoadSettings(workDir, &settings, &problem)) {
    std::cerr << "talven: " << problem << "\n";
    return talven::kExitRefused;
  }
  const talven::TableFolder tables = talven::ChooseTableFolder(
      workDir, std::getenv(talven::kTablesVariable), settings,
      talven::InstalledTableFolder(Executable(argc > 0 ? argv[0] : nullptr), TALVEN_TABLES_FROM_BIN));
  // Handled before the lock is taken, so the version can be asked for while another run uses the
  // directory. An incomplete table set gives status 1, though the text is still printed.
  if (command.action == talven::CommandLine::Action::kVersion) {
    const talven::TableSetIdentity identity = talven::IdentifyTableSet(tables.folder);
    std::cout << talven::VersionText(tables, identity);
    return identity.missing.empty() ? 0 : 1;
  }

  const std::string folderProblem = talven::MissingTableFolderProblem(tables, settings);
  if (!folderProblem.empty()) {
    std::cerr << "talven: " << folderProblem << "\n";
    return talven::kExitRefused;
  }
  const std::vector<std::string> tableFolderNote = talven::PartialTableFolderNote(
      tables, workDir,
      talven::OtherTableFolder(
          workDir, std::getenv(talven::kTablesVariable), settings,
          talven::InstalledTableFolder(Executable(argc > 0 ? argv[0] : nullptr), TALVEN_TABLES_FROM_BIN)));

  // One run at a time per working directory: the lock is held until the
  // program ends, and taken before anything of the run is made.
  talven::RunLock lock;
  // Both other outcomes, held and failed, end here; Take has put the matching reason in problem.
  // The lock object lives in main itself, so each later return releases it.
  if (lock.Take(workDir, &problem) != talven::RunLock::Outcome::kTaken) {
    std::cerr << "talven: " << problem << "\n";
    return talven::kExitRefused;
  }

  // The files of the options, all checked before any is made: an answer
  // file that can be read, and a record, results file and picture that do
  // not exist yet.
  int answers = STDIN_FILENO;
  if (!command.answersFile.empty()) {
    // Joining with workDir leaves an absolute name as it is and takes a relative one from the
    // working directory.
    answers = open((workDir / command.answersFile).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Opening a folder for reading succeeds on POSIX systems, so the descriptor alone does not
    // show that there are answers to read.
    const bool folder = answers >= 0 && fstat(answers, &info) == 0 && S_ISDIR(info.st_mode);
    if (answers < 0 || folder) {
      std::cerr << "talven: cannot read the answer file " << command.answersFile << ": "
                << (folder ? "it is a folder" : std::strerror(errno)) << "\n";
      return talven::kExitRefused;
    }
  }
  const std::string picture = command.resultsFile.empty() ? "" : talven::PictureFileName(command.resultsFile);
  // An option that was not given has an empty name here and is passed over by the loop below.
  const std::pair<const char*, std::string> made[] = {{"the answer file ", command.recordFile},
                                                      {"the results file ", command.resultsFile},
                                                      {"the picture ", picture}};
  for (const auto& [what, name] : made) {
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link that points to nothing still counts as an
    // existing name.
    if (!name.empty() && std::filesystem::symlink_status(workDir / name, ignored).type() !=
                             std::filesystem::file_type::not_found) {
      std::cerr << "talven: cannot create " << what << name << ": it exists already\n";
      return talven::kExitRefused;
    }
  }
  std::FILE* record = nullptr;
  if (!command.recordFile.empty()) {
    // The "x" makes creation fail when the file exists, which covers a file that appeared after
    // the check above.
    record = std::fopen((workDir / command.recordFile).c_str(), "wx");
    if (record == nullptr) {
      std::cerr << "talven: cannot create the answer file " << command.recordFile << ": "
                << (errno == EEXIST ? "it exists already" : std::strerror(errno)) << "\n";
      return talven::kExitRefused;
    }
  }
  talven::ResultsOutput results;
  if (!command.resultsFile.empty()) {
    results.file = std::fopen((workDir / command.resultsFile).c_str(), "wx");
    if (results.file == nullptr) {
      std::cerr << "talven: cannot create the results file " << command.resultsFile << ": "
                << (errno == EEXIST ? "it exists already" : std::strerror(errno)) << "\n";
      // The record file was made a moment ago and is still empty. Left in place, it would make the
      // same command fail next time because the file exists already.
      if (record != nullptr) {
        std::fclose(record);
        std::filesystem::remove(workDir / command.recordFile);
      }
      return talven::kExitRefused;
    }
    results.fileName = command.resultsFile;
    results.pictureName = picture;
  }

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  talven::RunDate date =
      talven::ClockDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  std::unique_ptr<talven::Terminal> terminal = talven::MakeStdioTerminal(answers);
  int status = 0;
  std::vector<std::string> refusal;
  int commentLike = 0;
  bool recordWritten = true;
  // The keeper stands between the run and the terminal when answers are recorded or read from a
  // named file; otherwise the run talks to the terminal directly.
  if (record != nullptr || !command.answersFile.empty()) {
    talven::AnswerKeeper::Options options;
    options.record = record;
    options.answerFile = !command.answersFile.empty();
    options.answerFileName = command.answersFile;
    talven::AnswerKeeper keeper(*terminal, options);
    status = talven::RunProgram(keeper, workDir, tables.folder, date, settings, talven::DefaultComputations(),
                                tableFolderNote, results);
    // The keeper ends with this block, so its findings are copied to the outer variables. They are
    // reported after the terminal has been given back.
    recordWritten = keeper.Finish();
    refusal = keeper.refusal();
    commentLike = keeper.firstCommentLikeAnswer();
  } else {
    status = talven::RunProgram(*terminal, workDir, tables.folder, date, settings,
                                talven::DefaultComputations(), tableFolderNote, results);
  }
  terminal.reset();  // the terminal as it was found, before anything more is said
  if (answers != STDIN_FILENO) close(answers);
  // A refused answer is said on standard error too, where a transcript
  // sent to a file does not hide it.
  for (const std::string& line : refusal) std::cerr << "talven: " << line << "\n";
  if (record != nullptr) {
    bool failed = !recordWritten || std::ferror(record) != 0;
    // Buffered text may not reach the disk until the file is closed, so a full disk can show up
    // here first. The file is closed even when a failure is already known.
    if (std::fclose(record) != 0) failed = true;
    if (failed) {
      std::cerr << "talven: the answer file " << command.recordFile << " could not be written completely.\n";
    } else if (commentLike > 0) {
      // The count starts at 1, with 0 for no such answer. The advice holds because "#" lines are
      // comments to --answers, while answers redirected to standard input are taken as typed.
      std::cerr
          << "talven: line " << commentLike << " of " << command.recordFile
          << " is an answer that begins with \"#\", which --answers takes as a comment: repeat this run "
             "with \"talven < "
          << command.recordFile << "\"\n";
    }
  }
  return status;
}
