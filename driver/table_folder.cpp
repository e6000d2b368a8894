#include "driver/table_folder.h"

#include "data/table_identity.h"

namespace talven {

TableFolder ChooseTableFolder(const std::filesystem::path& workDir, const char* variable,
                              const Settings& settings, const std::filesystem::path& installed) {
  if (HoldsTables(workDir)) return {workDir, "working directory"};
  if (variable != nullptr && *variable != '\0') {
    return {(workDir / variable).lexically_normal(), std::string(kTablesVariable) + " in the environment"};
  }
  if (!settings.tableDir.empty()) {
    return {(workDir / settings.tableDir).lexically_normal(), "TABLE_DIR in TALVEN.CFG"};
  }
  if (!installed.empty() && HoldsTables(installed)) return {installed, "installed tables"};
  return {workDir, "working directory"};
}

std::filesystem::path InstalledTableFolder(const std::filesystem::path& program, const std::string& fromBin) {
  if (program.empty()) return {};
  std::error_code error;
  std::filesystem::path executable = std::filesystem::canonical(program, error);
  if (error) return {};
  return (executable.parent_path() / fromBin).lexically_normal();
}

}  // namespace talven
