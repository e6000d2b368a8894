/*
 * Turns the text of the setting file into a Settings, stopping at the first line it refuses.
 * LoadSettings finds and reads the file, treating an absent one as success, and passes the text to
 * ReadSettings, which handles it line by line. Values are stored as they are accepted, so after a
 * refusal the Settings may already hold those of earlier lines.
 */
#include "driver/settings.h"

#include <fstream>
#include <sstream>

#include "run/text_format.h"

namespace talven {

namespace {

constexpr const char* kBlanks = " \t";

// The text without the blanks and tabs around it.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  // Text of blanks alone has to return here, because substr would throw on npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

bool ReadSettings(std::string_view text, Settings* settings, std::string* error) {
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  int companyLine = 0;
  int tableDirLine = 0;
  auto refuse = [&](const std::string& problem) {
    *error = Printf("%s line %d: %s", kSettingsFile, number, problem.c_str());
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view content = Trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    // Only the first "=" separates, so TABLE_DIR=/a=b names the folder /a=b.
    const size_t equals = content.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? content : Trimmed(content.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : Trimmed(content.substr(equals + 1));
    if (equals == std::string_view::npos || (key != "PRIVILEGED_COMPANY" && key != "TABLE_DIR")) {
      return refuse("not a setting (expected PRIVILEGED_COMPANY=name or TABLE_DIR=folder).");
    }
    // Refers to the line where this key was first seen; 0 means not yet, as line numbers start at
    // 1.
    int& seen = key == "PRIVILEGED_COMPANY" ? companyLine : tableDirLine;
    if (seen != 0)
      return refuse(Printf("%s is given again (first on line %d).", std::string(key).c_str(), seen));
    seen = number;
    if (HasControlCharacter(value)) return refuse(std::string(key) + " holds a control character.");
    if (key == "PRIVILEGED_COMPANY") {
      if (value.empty()) return refuse("PRIVILEGED_COMPANY names no company.");
      if (value.size() > 48) return refuse("the company name is longer than 48 characters.");
      settings->privilegedCompany = std::string(value);
    } else {
      if (value.empty()) return refuse("TABLE_DIR names no folder.");
      settings->tableDir = std::string(value);
      // Kept so that MissingTableFolderProblem can name the line later.
      settings->tableDirLine = number;
    }
  }
  return true;
}

bool LoadSettings(const std::filesystem::path& workDir, Settings* settings, std::string* error) {
  std::filesystem::path path = workDir / kSettingsFile;
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return true;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // An empty file sets the fail bit of text, not of in, so it passes as a file without settings.
  if (!in || in.bad()) {
    *error = std::string(kSettingsFile) + ": cannot be read.";
    return false;
  }
  return ReadSettings(text.str(), settings, error);
}

}  // namespace talven
