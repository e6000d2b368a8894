// The user's own text files: nuclide lists, wind roses and stack
// distances, read with a bound and written so that a failure is seen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace talven {

// These files are a few hundred bytes; anything larger is not one of them.
inline constexpr std::uintmax_t kMaxUserFileBytes = 1 << 20;

// Reads the whole file `name` of the working directory into *text. False
// when the name is blank or the file cannot be read, is not a regular file
// (a folder, a device such as /dev/zero) or holds more than 1 MB.
bool ReadUserFile(const Run& run, std::string_view name, std::string* text);

// The lines of a text, without their line ends (a carriage return before
// the line feed goes too); a last line without a line end counts. Control
// characters (a tab, a NUL) count as blanks, so that none reaches a report.
std::vector<std::string> TextLines(std::string_view text);

enum class FileSave {
  kSaved,       // the new file holds the text
  kOwnFile,     // the name is one of the program's own files: refused
  kNotCreated,  // the name is blank, the file exists, or it cannot be made
  kNotWritten,  // made, but not written completely: removed again
};

// Creates `name` as a new file (never over an existing one) and writes the
// text into it; a file that could not be written completely, or closed, is
// removed, so that nothing cut short stays behind. The name of one of the
// program's own files (a reference table, a scratch file, TALVEN.CFG, the
// lock file) is refused: a nuclide list saved as NUCS.DAT used to make the
// working directory a table folder that lacked the other tables.
FileSave SaveNewFile(const Run& run, std::string_view name, std::string_view text);

// The message of a save that failed after the file was made, for row 23.
std::string NotWrittenMessage(std::string_view name);

// The message of a save refused for one of the program's own names, for
// row 23.
std::string OwnFileMessage(std::string_view name);

}  // namespace talven
