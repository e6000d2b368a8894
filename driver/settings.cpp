#include "driver/settings.h"

#include <fstream>

#include "run/text_format.h"

namespace talven {

bool LoadSettings(const std::filesystem::path& workDir, Settings* settings, std::string* error) {
  std::filesystem::path path = workDir / kSettingsFile;
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return true;
  std::ifstream in(path);
  if (!in) {
    *error = std::string(kSettingsFile) + ": cannot be read.";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    size_t equals = line.find('=');
    std::string key = equals == std::string::npos ? "" : std::string(TrimRight(line.substr(first, equals - first)));
    std::string value = equals == std::string::npos ? "" : std::string(TrimRight(line.substr(equals + 1)));
    if (key == "PRIVILEGED_COMPANY") {
      if (value.size() > 48) {
        *error = Printf("%s line %d: the company name is longer than 48 characters.", kSettingsFile, number);
        return false;
      }
      settings->privilegedCompany = value;
    } else if (key == "TABLE_DIR") {
      size_t start = value.find_first_not_of(" \t");
      if (start == std::string::npos) {
        *error = Printf("%s line %d: TABLE_DIR names no folder.", kSettingsFile, number);
        return false;
      }
      settings->tableDir = value.substr(start);
      settings->tableDirLine = number;
    } else {
      *error = Printf("%s line %d: not a setting (expected PRIVILEGED_COMPANY=name or TABLE_DIR=folder).",
                      kSettingsFile, number);
      return false;
    }
  }
  return true;
}

}  // namespace talven
