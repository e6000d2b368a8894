/*
 * Picks the folder for the reference tables and words the messages about that choice.
 * ChooseTableFolder tries the working directory and leaves the rest to OtherTableFolder, whose
 * answer can also be given to PartialTableFolderNote as the alternative. The chosenBy text travels
 * with the folder, and the message functions branch on it as well as print it.
 */
#include "driver/table_folder.h"

#include "data/table_identity.h"
#include "data/table_layouts.h"

namespace talven {

namespace {

// Compared as well as shown: the functions below recognise a choice by this text. The literal
// "installed tables" is matched in the same way and must stay alike in both places.
constexpr const char* kWorkingDirectory = "working directory";
constexpr const char* kNamedBySetting = "TABLE_DIR in TALVEN.CFG";

}  // namespace

TableFolder ChooseTableFolder(const std::filesystem::path& workDir, const char* variable,
                              const Settings& settings, const std::filesystem::path& installed) {
  if (HoldsTables(workDir)) return {workDir, kWorkingDirectory};
  return OtherTableFolder(workDir, variable, settings, installed);
}

TableFolder OtherTableFolder(const std::filesystem::path& workDir, const char* variable,
                             const Settings& settings, const std::filesystem::path& installed) {
  if (variable != nullptr && *variable != '\0') {
    // Joining with an absolute name yields that name alone; a relative one is resolved, so ../t in
    // /home/a gives /home/t.
    return {(workDir / variable).lexically_normal(), std::string(kTablesVariable) + " in the environment"};
  }
  if (!settings.tableDir.empty()) {
    return {(workDir / settings.tableDir).lexically_normal(), kNamedBySetting};
  }
  if (!installed.empty() && HoldsTables(installed)) return {installed, "installed tables"};
  return {workDir, kWorkingDirectory};
}

std::vector<std::string> PartialTableFolderNote(const TableFolder& chosen,
                                                const std::filesystem::path& workDir,
                                                const TableFolder& otherwise) {
  // The working directory is also the last resort when it holds no tables, so being chosen does
  // not prove that it has some.
  if (chosen.chosenBy != kWorkingDirectory || !HoldsTables(workDir)) return {};
  const std::vector<std::string> missing = MissingTables(workDir);
  if (missing.empty()) return {};
  std::string list;
  for (size_t i = 0; i < missing.size(); ++i) list += (i == 0 ? "" : ", ") + missing[i];
  std::vector<std::string> note = {"*** The working directory " + workDir.string() + " holds " +
                                   std::to_string(kTableCount - static_cast<int>(missing.size())) +
                                   " of the fifteen reference tables, so they are read from it; it lacks " +
                                   list + "."};
  if (otherwise.chosenBy == kWorkingDirectory) {
    note.push_back(
        "*** Without any of them there, no other table folder is named (TALVEN_TABLES, TABLE_DIR) "
        "or installed.");
  } else {
    note.push_back("*** Without any of them there, the tables would be read from " +
                   otherwise.folder.string() + " (" + otherwise.chosenBy + ").");
  }
  return note;
}

std::string MissingTableFolderProblem(const TableFolder& chosen, const Settings& settings) {
  if (chosen.chosenBy == kWorkingDirectory || chosen.chosenBy == "installed tables") return "";
  std::error_code error;
  // An error while asking also gives false, so a folder that cannot be examined is reported like a
  // missing one.
  if (std::filesystem::is_directory(chosen.folder, error)) return "";
  if (chosen.chosenBy == kNamedBySetting) {
    return std::string("TALVEN.CFG line ") + std::to_string(settings.tableDirLine) + ": the table folder " +
           chosen.folder.string() + " (TABLE_DIR) is not a folder.";
  }
  return "the table folder " + chosen.folder.string() + " (" + chosen.chosenBy + ") is not a folder.";
}

std::filesystem::path InstalledTableFolder(const std::filesystem::path& program, const std::string& fromBin) {
  if (program.empty()) return {};
  std::error_code error;
  // Follows symbolic links, so a link in /usr/bin to /opt/p/bin/x leads to the tables under
  // /opt/p. If it fails, the empty result makes OtherTableFolder pass over the installed tables.
  std::filesystem::path executable = std::filesystem::canonical(program, error);
  if (error) return {};
  return (executable.parent_path() / fromBin).lexically_normal();
}

}  // namespace talven
