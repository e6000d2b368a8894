#include "driver/command_line.h"

#include "data/table_layouts.h"

namespace talven {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool recordGiven = false;
  auto refuse = [](std::string problem) {
    CommandLine refused;
    refused.action = CommandLine::Action::kRefuse;
    refused.problem = std::move(problem);
    return refused;
  };
  std::string problem;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--record" || arg.rfind("--record=", 0) == 0) {
      std::string file;
      if (arg == "--record") {
        if (i + 1 == args.size()) {
          if (problem.empty()) problem = "--record needs the name of a file";
          continue;
        }
        file = args[++i];
      } else {
        file = arg.substr(9);
      }
      if (file.empty() && problem.empty()) problem = "--record needs the name of a file";
      if (recordGiven && problem.empty()) problem = "--record is given twice";
      recordGiven = true;
      line.recordFile = file;
    } else if (!arg.empty() && arg[0] == '-') {
      if (problem.empty()) problem = "unknown option '" + arg + "'";
    } else {
      if (problem.empty()) problem = "unexpected argument '" + arg + "' (talven takes no file names)";
    }
  }
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version && problem.empty()) {
    line.action = CommandLine::Action::kVersion;
  } else if (!problem.empty()) {
    return refuse(problem);
  }
  return line;
}

std::string UsageText() {
  return "usage: talven [--record FILE]\n"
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
         "  --record FILE  write every answer line typed in the run, in order, to FILE\n"
         "                 (a new file); \"talven < FILE\" then repeats the run\n"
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
         "     setting file, another run in the working directory, an answer file\n"
         "     that exists, modified tables for a user who may not use them\n";
}

std::string VersionText(const TableFolder& folder, const TableSetIdentity& identity) {
  std::string text = "talven " TALVEN_VERSION "\n";
  text += "reference tables: " + folder.folder.string() + " (" + folder.chosenBy + ")\n";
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
  text += "  " + std::to_string(identity.nameCount) + " nuclide names\n";
  text += "  SHA-256 of the fifteen files: " + identity.sha256 + "\n";
  return text;
}

}  // namespace talven
