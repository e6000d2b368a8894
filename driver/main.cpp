// The talven program: one screening run in the current working directory,
// or the answer to --help or --version.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "console/answer_recorder.h"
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
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self;
  if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) return argv0;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const talven::CommandLine command = talven::ParseCommandLine(args);
  if (command.action == talven::CommandLine::Action::kRefuse) {
    std::cerr << "talven: " << command.problem << "\n"
              << talven::UsageText() << "Try 'talven --help' for more information.\n";
    return talven::kExitRefused;
  }
  if (command.action == talven::CommandLine::Action::kHelp) {
    std::cout << talven::HelpText();
    return 0;
  }

  std::error_code error;
  std::filesystem::path workDir = std::filesystem::current_path(error);
  if (error) {
    std::cerr << "talven: cannot determine the working directory.\n";
    return 1;
  }
  talven::Settings settings;
  std::string problem;
  if (!talven::LoadSettings(workDir, &settings, &problem)) {
    std::cerr << "talven: " << problem << "\n";
    return talven::kExitRefused;
  }
  const talven::TableFolder tables = talven::ChooseTableFolder(
      workDir, std::getenv(talven::kTablesVariable), settings,
      talven::InstalledTableFolder(Executable(argc > 0 ? argv[0] : nullptr), TALVEN_TABLES_FROM_BIN));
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
  if (lock.Take(workDir, &problem) != talven::RunLock::Outcome::kTaken) {
    std::cerr << "talven: " << problem << "\n";
    return talven::kExitRefused;
  }

  std::FILE* record = nullptr;
  if (!command.recordFile.empty()) {
    record = std::fopen((workDir / command.recordFile).c_str(), "wx");
    if (record == nullptr) {
      std::cerr << "talven: cannot create the answer file " << command.recordFile << ": "
                << (errno == EEXIST ? "it exists already" : std::strerror(errno)) << "\n";
      return talven::kExitRefused;
    }
  }

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  talven::RunDate date =
      talven::ClockDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  std::unique_ptr<talven::Terminal> terminal = talven::MakeStdioTerminal();
  int status = 0;
  if (record != nullptr) {
    talven::AnswerRecorder recorder(*terminal, record);
    status = talven::RunProgram(recorder, workDir, tables.folder, date, settings,
                                talven::DefaultComputations(), tableFolderNote);
  } else {
    status = talven::RunProgram(*terminal, workDir, tables.folder, date, settings,
                                talven::DefaultComputations(), tableFolderNote);
  }
  terminal.reset();  // the terminal as it was found, before anything more is said
  if (record != nullptr) {
    bool failed = std::ferror(record) != 0;
    if (std::fclose(record) != 0) failed = true;
    if (failed) {
      std::cerr << "talven: the answer file " << command.recordFile << " could not be written completely.\n";
    }
  }
  return status;
}
