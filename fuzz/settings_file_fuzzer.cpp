// The setting file TALVEN.CFG: ReadSettings on the input either refuses it
// with a message naming TALVEN.CFG and a line of the input (nothing of that
// line or after it read), or reads settings that keep the reader's contract:
// a company name of 1 to 48 characters without blanks around it or control
// characters, a table folder likewise (or none) with the line that named
// it; and the settings written out again as a file read back the same. The
// same bytes as the file of a working directory give the same (LoadSettings).
#include <cstdlib>
#include <string>

#include "driver/settings.h"
#include "fuzz/fuzz_support.h"

namespace talven::fuzz {
namespace {

bool Clean(const std::string& value) {
  if (value.empty() || value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
      value.back() == '\t') {
    return false;
  }
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace
}  // namespace talven::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(SplitLines(text).size());

  Settings settings;
  std::string error;
  const bool read = ReadSettings(text, &settings, &error);
  if (!read) {
    Check(error.rfind("TALVEN.CFG line ", 0) == 0, "a refusal names TALVEN.CFG and a line: " + error);
    const int line = std::atoi(error.c_str() + 16);
    Check(line >= 1 && line <= lines, "the line named is one of the input's: " + error);
    Check(settings.tableDir.empty() || settings.tableDirLine < line, "nothing read from the refused line on");
  } else {
    Check(Clean(settings.privilegedCompany) && settings.privilegedCompany.size() <= 48,
          "a company name of 1 to 48 characters, no blanks around it: [" + settings.privilegedCompany + "]");
    Check(settings.tableDir.empty() || Clean(settings.tableDir),
          "a clean table folder: [" + settings.tableDir + "]");
    Check(settings.tableDir.empty() == (settings.tableDirLine == 0), "the table folder comes with its line");
    Check(settings.tableDirLine <= lines, "the table folder's line is one of the input's");
    // Written out and read back: the same settings.
    std::string again = "PRIVILEGED_COMPANY=" + settings.privilegedCompany + "\n";
    if (!settings.tableDir.empty()) again += "TABLE_DIR=" + settings.tableDir + "\n";
    Settings back;
    std::string backError;
    Check(ReadSettings(again, &back, &backError), "the settings written out read back: " + backError);
    Check(back.privilegedCompany == settings.privilegedCompany && back.tableDir == settings.tableDir,
          "the settings read back are the same");
  }

  // The same bytes as the working directory's file.
  WriteWorkFile(kSettingsFile, text);
  Settings loaded;
  std::string loadError;
  Check(LoadSettings(WorkDir(), &loaded, &loadError) == read && loadError == error &&
            loaded.privilegedCompany == settings.privilegedCompany && loaded.tableDir == settings.tableDir,
        "the file of the working directory reads as its text");
  return 0;
}
