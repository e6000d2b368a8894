// The program's setting file, "TALVEN.CFG" in the working directory. It is
// optional; without it every setting keeps its default. Lines:
//   # a comment
//   PRIVILEGED_COMPANY=ZIR MOLT
// The value is everything after the "=" (leading blanks count, as they do
// when the company name is compared; trailing blanks do not).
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
