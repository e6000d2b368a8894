// The program's setting file, "TALVEN.CFG" in the working directory. It is
// optional; without it every setting keeps its default. Lines:
//   # a comment
//   PRIVILEGED_COMPANY=ZIR MOLT
//   TABLE_DIR=/srv/talven/tables
// The company name is everything after the "=" (leading blanks count, as
// they do when the company name is compared; trailing blanks do not). The
// table folder is used when the working directory holds no reference
// tables; a relative name is taken from the working directory.
#pragma once

#include <filesystem>
#include <string>

#include "run/run_state.h"

namespace talven {

inline constexpr const char* kSettingsFile = "TALVEN.CFG";

// Reads the setting file of the working directory into *settings. Returns
// false with a message in *error when the file exists but cannot be read or
// holds a line it does not understand.
bool LoadSettings(const std::filesystem::path& workDir, Settings* settings, std::string* error);

}  // namespace talven
