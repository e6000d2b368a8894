/*
 * Turns the program's arguments into a CommandLine and composes the texts for usage, help and
 * version. Parsing collects flags, file names and the first problem in one pass, then checks the
 * file names against one another, and last of all settles the action, so the order of the
 * arguments does not decide which action wins. The rule for the picture's name lives here too,
 * because parsing needs it to notice a clash with the other files. Nothing here opens a file or
 * prints; the caller does both.
 */
#include "driver/command_line.h"

#include <iterator>

#include "data/table_layouts.h"

namespace talven {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool help = false;
  bool version = false;
  // A refusal starts from a fresh CommandLine, so file names already parsed are not passed on with
  // it.
  auto refuse = [](std::string problem) {
    CommandLine refused;
    refused.action = CommandLine::Action::kRefuse;
    refused.problem = std::move(problem);
    return refused;
  };
  // The file pointers lead into the local result, so storing through an option fills the matching
  // field of the line returned at the end.
  struct FileOption {
    const char* name;
    std::string* file;
    bool given = false;
  };
  FileOption options[] = {
      {"--record", &line.recordFile}, {"--answers", &line.answersFile}, {"--results", &line.resultsFile}};
  std::string problem;
  // The first problem found is the one reported; later calls leave it alone. Parsing still goes on
  // after a problem, so that a --help further along is seen.
  auto note = [&problem](std::string what) {
    if (problem.empty()) problem = std::move(what);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      continue;
    }
    if (arg == "--version") {
      version = true;
      continue;
    }
    FileOption* option = nullptr;
    std::string file;
    for (FileOption& o : options) {
      const std::string name = o.name;
      if (arg == name) {
        option = &o;
        // The next argument is taken as the file name whatever it looks like: "--record --help"
        // records to a file named "--help" and asks for no help. When the option is the last
        // argument, the name stays empty and is noted below.
        if (i + 1 < args.size()) file = args[++i];
      } else if (arg.rfind(name + "=", 0) == 0) {
        // The name must be followed directly by "=", so "--recorder=x" does not match. For
        // "--record=a=b" the name has 8 characters and the text from position 9, "a=b", is the
        // file.
        option = &o;
        file = arg.substr(name.size() + 1);
      }
      if (option != nullptr) break;
    }
    if (option != nullptr) {
      // An empty name arises in three ways: nothing follows the option, the text after "=" is
      // empty, or the next argument is itself empty.
      if (file.empty()) note(std::string(option->name) + " needs the name of a file");
      if (option->given) note(std::string(option->name) + " is given twice");
      option->given = true;
      *option->file = file;
    } else if (!arg.empty() && arg[0] == '-') {
      // A lone "-" lands here as well, so it does not stand for standard input. An empty argument
      // goes to the branch below.
      note("unknown option '" + arg + "'");
    } else {
      note("unexpected argument '" + arg + "' (talven takes no file names)");
    }
  }
  // Starting b after a compares each pair once: with three options, 0 with 1, 0 with 2 and 1 with
  // 2. Empty names are left out, as they already have a problem of their own.
  for (size_t a = 0; a < std::size(options); ++a) {
    for (size_t b = a + 1; b < std::size(options); ++b) {
      if (options[a].given && options[b].given && !options[a].file->empty() &&
          *options[a].file == *options[b].file) {
        note(std::string(options[a].name) + " and " + options[b].name + " name the same file");
      }
    }
  }
  // The picture is an output that is not named on the command line, so its derived name is checked
  // as well: "--results out.csv --answers out.svg" is refused. Without the test for an empty
  // results name, the derived name would be ".svg" and could match by accident.
  if (!line.resultsFile.empty() && PictureFileName(line.resultsFile) == line.answersFile) {
    note("--answers names the picture of --results (" + PictureFileName(line.resultsFile) + ")");
  }
  if (!line.resultsFile.empty() && PictureFileName(line.resultsFile) == line.recordFile) {
    note("--record names the picture of --results (" + PictureFileName(line.resultsFile) + ")");
  }
  // Help is tested first and ignores any problem, while --version with a problem falls through to
  // the refusal. With no flag and no problem the action keeps its default, kRun.
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version && problem.empty()) {
    line.action = CommandLine::Action::kVersion;
  } else if (!problem.empty()) {
    return refuse(problem);
  }
  return line;
}

std::string PictureFileName(const std::string& resultsFile) {
  const size_t n = resultsFile.size();
  // "out.csv" has 7 characters, so the first 3 are kept and the result is "out.svg". A name that
  // is just ".csv" fails n > 4 and becomes ".csv.svg"; mixed case such as "out.Csv" also gets the
  // ending added.
  if (n > 4 && resultsFile.compare(n - 4, 4, ".csv") == 0) return resultsFile.substr(0, n - 4) + ".svg";
  if (n > 4 && resultsFile.compare(n - 4, 4, ".CSV") == 0) return resultsFile.substr(0, n - 4) + ".SVG";
  return resultsFile + ".svg";
}

std::string UsageText() {
  return "usage: talven [--answers FILE] [--record FILE] [--results FILE.csv]\n"
         "       talven --help\n"
         "       talven --version\n";
}

std::string HelpText() {
  return UsageText() +
         "\n"
         "Screens a facility's airborne radionuclide emissions against the annual dose\n"
         "limit (10 mrem/yr, 3 mrem/yr from iodine) and writes a paged compliance\n"
         "report. The program asks its questions on the console, one screen at a time;\n"
         "without options it runs one screening in the current (working) directory.\n"
         "\n"
         "Options:\n"
         "  --answers FILE  take the answers from FILE, one a line (\"#\" lines are\n"
         "                 comments); the first answer the program refuses ends the\n"
         "                 run, naming the line, the answer and the question\n"
         "  --record FILE  write every answer the program accepted, in order, to FILE\n"
         "                 (a new file); \"talven --answers FILE\" or \"talven < FILE\"\n"
         "                 then repeats the run\n"
         "  --results FILE.csv  also write one CSV row per result of the run to\n"
         "                 FILE.csv (a new file), and with a wind rose a picture of the\n"
         "                 wind rose and of the dose by sector to FILE.svg\n"
         "  --help         show this text\n"
         "  --version      show the version and the reference table set a run would use\n"
         "\n"
         "Files read:\n"
         "  the fifteen reference tables NUCS.DAT ... TABLEL4.DAT, from the first of:\n"
         "    the working directory, when it holds any of them;\n"
         "    the folder named by the environment variable TALVEN_TABLES, or else by\n"
         "    TABLE_DIR= in TALVEN.CFG (relative names from the working directory);\n"
         "    the installed tables, PREFIX/share/talven/tables;\n"
         "  TALVEN.CFG, the setting file of the working directory (optional);\n"
         "  the nuclide, wind rose and stack distance files named in the dialogue.\n"
         "Files written, in the working directory (names relative to it):\n"
         "  the scratch files _NUCLIDES.TMP and _STACKS.TMP while the run goes on\n"
         "  (deleted at a normal end); the report and any nuclide, wind rose or stack\n"
         "  distance files saved, under the names typed (they must not exist yet);\n"
         "  the lock file _TALVEN.LCK, left in place: one run at a time per working\n"
         "  directory, a second one is refused while the first runs.\n"
         "\n"
         "Setting file TALVEN.CFG, one setting a line (blanks around the key, the \"=\"\n"
         "and the value do not count), \"#\" lines are comments:\n"
         "  PRIVILEGED_COMPANY=name  the company name of the privileged user (ZIR MOLT)\n"
         "  TABLE_DIR=folder         the reference tables' folder (see above)\n"
         "\n"
         "When standard output is a terminal the screens use ANSI cursor control (80\n"
         "columns, 26 rows); otherwise the program writes a plain transcript.\n"
         "Ctrl-C, SIGTERM, a hang-up (SIGHUP) and a screen that can no longer be\n"
         "written end the run as the end of the input does.\n"
         "\n"
         "Exit status:\n"
         "  0  the run ended normally\n"
         "  1  the run ended early: a missing or damaged reference table, an invalid\n"
         "     user file, the end of the input, Ctrl-C or another signal, a closed\n"
         "     screen (the report, when it was created, ends with \"*** Abnormal\n"
         "     Termination ***\"); for --version, an incomplete table set\n"
         "  2  refused before the report was created: a wrong command line, a wrong\n"
         "     setting file, another run in the working directory, a record or\n"
         "     results file that exists, an answer file that cannot be read or whose\n"
         "     answer was refused before the report existed, modified tables for a\n"
         "     user who may not use them\n";
}

std::string VersionText(const TableFolder& folder, const TableSetIdentity& identity) {
  // TALVEN_VERSION is joined to its neighbours as the code is compiled, so the build must define
  // it as a quoted string.
  std::string text = "talven " TALVEN_VERSION "\n";
  text += "reference tables: " + folder.folder.string() + " (" + folder.chosenBy + ")\n";
  // Tested before the list of missing names, which would otherwise name the whole set. "Fifteen"
  // is written out in the texts, so a change of kTableCount must be carried over by hand.
  if (identity.missing.size() == static_cast<size_t>(kTableCount)) {
    text += "  none of the fifteen table files is there\n";
    return text;
  }
  if (!identity.missing.empty()) {
    text += "  missing:";
    for (const std::string& name : identity.missing) text += " " + name;
    text += "\n";
    return text;
  }
  // The name count and the checksum appear for a complete set alone; both branches above return
  // first.
  text += "  " + std::to_string(identity.nameCount) + " nuclide names\n";
  text += "  SHA-256 of the fifteen files: " + identity.sha256 + "\n";
  return text;
}

}  // namespace talven
