/*
 * Turns file names into paths by joining text alone; the disk is not consulted, so a path may name
 * a missing file.
 */
#include "run/run_state.h"

#include "run/text_format.h"

namespace talven {

std::filesystem::path WorkPath(const Run& run, std::string_view name) {
  std::filesystem::path path{std::string(TrimRight(name))};
  if (path.is_absolute()) return path;
  return run.workDir / path;
}

std::filesystem::path TablePath(const Run& run, std::string_view fileName) {
  return (run.tableDir.empty() ? run.workDir : run.tableDir) / std::string(fileName);
}

}  // namespace talven
