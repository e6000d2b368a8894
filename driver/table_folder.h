// Which folder a run reads its reference tables from. The scratch files, the
// report and the user's files stay in the working directory whatever the
// table folder is.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "run/run_state.h"

namespace talven {

inline constexpr const char* kTablesVariable = "TALVEN_TABLES";  // environment variable naming a table folder

struct TableFolder {
  std::filesystem::path folder;  // where the tables are read from
  std::string chosenBy;          // why this folder: "working directory", "TALVEN_TABLES", ...
};

// The table folder, the first of:
//   1. the working directory, when it holds any of the fifteen tables;
//   2. the folder named by the environment variable (`variable`, null or
//      empty when not set), or else by TABLE_DIR of the setting file; a
//      relative name is taken from the working directory, and a named
//      folder is used even when it lacks tables (the run then says which
//      table is missing) rather than passed over;
//   3. `installed` (the installed program's share/talven/tables), when it
//      holds tables;
//   4. the working directory, whose missing tables the run then reports.
TableFolder ChooseTableFolder(const std::filesystem::path& workDir, const char* variable,
                              const Settings& settings, const std::filesystem::path& installed);

// The folder the tables would be read from if the working directory held
// none (the rules above from 2 on).
TableFolder OtherTableFolder(const std::filesystem::path& workDir, const char* variable,
                             const Settings& settings, const std::filesystem::path& installed);

// When the working directory holds some but not all of the fifteen tables
// (so that it is the table folder, and a run stops at the first table it
// lacks): the "***" lines that say so, naming the tables it lacks and
// `otherwise`, the folder the tables would otherwise be read from. Empty
// for any other choice.
std::vector<std::string> PartialTableFolderNote(const TableFolder& chosen,
                                                const std::filesystem::path& workDir,
                                                const TableFolder& otherwise);

// A table folder named by the environment variable or by TABLE_DIR that is
// not a folder: what is wrong, naming the folder (and the line of
// TALVEN.CFG); empty when the chosen folder is no such one or exists.
std::string MissingTableFolderProblem(const TableFolder& chosen, const Settings& settings);

// The installed table folder of a program whose executable is `program`:
// `fromBin` (the path from the bin folder to the table folder) taken from
// the executable's folder. Empty when the executable is not known.
std::filesystem::path InstalledTableFolder(const std::filesystem::path& program, const std::string& fromBin);

}  // namespace talven
