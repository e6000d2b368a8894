// The program's setting file, "TALVEN.CFG" in the working directory. It is
// optional; without it every setting keeps its default. Lines:
//   # a comment
//   PRIVILEGED_COMPANY=ZIR MOLT
//   TABLE_DIR=/srv/talven/tables
// Blanks and tabs around the key, the "=" and the value are not part of
// them ("PRIVILEGED_COMPANY = ZIR MOLT" names ZIR MOLT); blanks inside the
// value are. Empty lines and lines whose first character (after blanks) is
// "#" are comments. Refused, naming the line: a line that is no setting, a
// setting given twice, an empty value, a company name longer than 48
// characters, a control character in a value. The table folder is used
// when the working directory holds no reference tables; a relative name is
// taken from the working directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "run/run_state.h"

namespace talven {

inline constexpr const char* kSettingsFile = "TALVEN.CFG";

// Reads the setting file of the working directory into *settings. Returns
// false with a message in *error when the file exists but cannot be read or
// holds a line that is refused.
bool LoadSettings(const std::filesystem::path& workDir, Settings* settings, std::string* error);

// Reads the text of a setting file into *settings, as LoadSettings does.
bool ReadSettings(std::string_view text, Settings* settings, std::string* error);

}  // namespace talven
