// The command line of talven: no arguments for a run, or one of the
// options below.
#pragma once

#include <string>
#include <vector>

#include "data/table_identity.h"
#include "driver/table_folder.h"

namespace talven {

struct CommandLine {
  enum class Action {
    kRun,      // a screening run
    kHelp,     // --help: say how to use the program
    kVersion,  // --version: the version and the table set a run would use
    kRefuse,   // a wrong command line (exit status 2)
  };
  Action action = Action::kRun;
  std::string recordFile;   // --record FILE: the accepted answers of the run go there too; "" none
  std::string answersFile;  // --answers FILE: the answers are read from FILE; "" from the keyboard
  std::string resultsFile;  // --results FILE: one CSV row per result goes there; "" none
  std::string problem;      // kRefuse: what is wrong with the command line
};

// Reads the arguments after the program name. --help wins over everything
// else, then --version; an unknown option, an argument that is not an
// option, an option given twice, an option without its file, and the same
// file named by two of --record, --answers and --results are refused.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "usage: talven [--answers FILE] [--record FILE] [--results FILE.csv]"
// and the other forms, one line each.
std::string UsageText();

// The text of --help: the usage, what the program reads and writes, the
// setting file and the exit statuses.
std::string HelpText();

// The name of the picture written beside a results file: its name with
// the extension .csv (or .CSV) replaced by .svg (.SVG), or .svg added.
std::string PictureFileName(const std::string& resultsFile);

// The text of --version for the table folder a run would use and its
// identity.
std::string VersionText(const TableFolder& folder, const TableSetIdentity& identity);

}  // namespace talven
