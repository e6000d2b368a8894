// talven-tables: builds the binary reference tables from their text
// sources, writes a binary set back as sources, checks a binary set, and
// derives the Level 2 and 3 factors of a source set.
//
// Exit status: 0 success, 1 errors found (build errors, check violations,
// files that cannot be read or written), 2 wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "driver/table_folder.h"
#include "tools/tables/branching.h"
#include "tools/tables/compile.h"
#include "tools/tables/derive.h"
#include "tools/tables/dump.h"
#include "tools/tables/import_dataset.h"
#include "tools/tables/nuclide_list.h"
#include "tools/tables/nuclide_sheet.h"
#include "tools/tables/table_check.h"
#include "tools/tables/table_set.h"
#include "tools/tables/wind_rose_sheet.h"

namespace {

// Printed by --help on standard output and by Usage on standard error, each time as data (fputs or
// a %s argument) and not as a format string, so a percent sign added here prints as it stands.
// main reads the command words by hand, so a command or option changed there has to be changed
// here too.
const char kUsage[] =
    "usage: talven-tables build SRC DIR   compile the fifteen .tbl sources of SRC into the\n"
    "                                     binary tables in DIR (created when needed)\n"
    "       talven-tables dump DIR OUT    write the binary tables of DIR as .tbl sources\n"
    "                                     into OUT\n"
    "       talven-tables check DIR       verify the binary tables of DIR and list every\n"
    "                                     problem found\n"
    "       talven-tables check --derived DIR  the same, and verify that the Level 2 and 3\n"
    "                                     factors (TABLE2, TABLE3, TABLE7) match a fresh\n"
    "                                     derivation from the Level 4 model (the largest over\n"
    "                                     the travel times, with the regulation floor) and\n"
    "                                     give 10 mrem/yr at the XMPTCON concentrations\n"
    "       talven-tables derive SRC      derive the Level 2 and 3 factors of the sources of\n"
    "                                     SRC from the Level 4 model and write them into\n"
    "                                     TABLE2.tbl, TABLE3.tbl and TABLE7.tbl of SRC (and\n"
    "                                     the floors into its IMPORT-NOTES.md, if any)\n"
    "       talven-tables branching SRC   the Level 4 dose of each name's chain against the\n"
    "                                     full branched decay of SRC/BRANCHES.tbl, per pathway\n"
    "                                     and in total, at a near and a far receptor with the\n"
    "                                     farms at home and away; names the totals below 0.99\n"
    "       talven-tables import [--icrp107] REFDATA SRC  import the public reference\n"
    "                                     figures of REFDATA into the fifteen .tbl sources of\n"
    "                                     SRC, with the decay data of REFDATA/decay-endf\n"
    "                                     (ENDF/B-VIII.1); --icrp107 takes REFDATA/decay\n"
    "                                     (ICRP 107, not freely usable) instead, to compare\n"
    "       talven-tables list DIR        print the names of the binary tables of DIR, with\n"
    "                                     their forms, levels, users and chains, as Markdown\n"
    "                                     (the nuclide appendix of the User's Guide)\n"
    "       talven-tables nuclide-file [--tables DIR] INPUT OUTPUT  write the program's\n"
    "                                     nuclide file OUTPUT from the spreadsheet INPUT\n"
    "                                     (CSV or tab-separated: name, class, rate, unit);\n"
    "                                     its rates, when given, as answer-file lines on\n"
    "                                     standard output; the names are looked up in DIR,\n"
    "                                     or in the table folder talven --version names\n"
    "       talven-tables wind-rose-file INPUT OUTPUT  write the program's wind rose file\n"
    "                                     OUTPUT from the spreadsheet INPUT (16 directions\n"
    "                                     and CALM: direction, frequency, speed, unit)\n"
    "       talven-tables --help          show this text\n"
    "       talven-tables --version       show the version\n"
    "The source format is described in FORMAT.md (PREFIX/share/doc/talven when\n"
    "installed, tools/tables in the source tree).\n"
    "Exit status: 0 success, 1 errors found, 2 a wrong command line.\n";

// Returns the exit status instead of ending the program, so main can write `return Usage(...)`
// wherever it rejects the command line. The problem is read only during the call, which is why
// main may pass the c_str() of a temporary string.
int Usage(const char* problem) {
  std::fprintf(stderr, "talven-tables: %s\n%s", problem, kUsage);
  return 2;
}

// The messages come back as a list, so one run can report several of them; each gets its own line
// ahead of the count. Success prints nothing and shows only in the status.
int Build(const std::string& src, const std::string& dir) {
  std::vector<std::string> errors;
  if (talven::BuildTables(src, dir, &errors)) return 0;
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  std::fprintf(stderr, "talven-tables: build failed, %zu error%s; nothing written to %s\n",
               errors.size(), errors.size() == 1 ? "" : "s", dir.c_str());
  return 1;
}

// Gets back a single message where Build gets a list, so a failure prints one line and no count.
int Dump(const std::string& dir, const std::string& out) {
  std::string err;
  if (talven::DumpTables(dir, out, &err)) return 0;
  std::fprintf(stderr, "talven-tables: %s\n", err.c_str());
  return 1;
}

// The decay source is settled by main from the command line: kEndf unless --icrp107 was given.
int Import(const std::string& refdata, const std::string& src, talven::DecaySource decay) {
  std::string err;
  if (talven::ImportReferenceData(refdata, src, decay, &err)) return 0;
  std::fprintf(stderr, "talven-tables: import failed: %s\n", err.c_str());
  return 1;
}

// The set must load before a check can run: a folder that cannot be loaded gives one message and
// status 1, with no list of problems.
int Check(const std::string& dir, bool derived) {
  talven::TableSet set;
  std::string err;
  if (!talven::LoadTableSet(dir, &set, &err)) {
    std::fprintf(stderr, "talven-tables: %s\n", err.c_str());
    return 1;
  }
  std::vector<std::string> problems;
  // Both checks are handed the same list and the verdict is taken after the second, so with
  // --derived a set passes only when neither of them leaves a problem.
  talven::CheckTableSet(set, &problems);
  if (derived) talven::CheckDerivedFactors(set, &problems);
  if (problems.empty()) {
    std::printf("%s: all checks passed%s\n", dir.c_str(),
                derived ? ", the derived Level 2 and 3 factors included" : "");
    return 0;
  }
  // The problems are the result asked for and go to standard output; the count goes to standard
  // error, so that it does not end up in a saved list.
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  std::fprintf(stderr, "talven-tables: %s: %zu problem%s found\n", dir.c_str(), problems.size(),
               problems.size() == 1 ? "" : "s");
  return 1;
}

int List(const std::string& dir) {
  talven::TableSet set;
  std::string err;
  std::string page;
  // The || stops at a failed load, so ListNuclides is not called on a set that did not load, and
  // either failure leaves its reason in err for the one message.
  if (!talven::LoadTableSet(dir, &set, &err) || !talven::ListNuclides(set, &page, &err)) {
    std::fprintf(stderr, "talven-tables: %s: %s\n", dir.c_str(), err.c_str());
    return 1;
  }
  std::fputs(page.c_str(), stdout);
  // fputs may only have filled the buffer. The flush forces the write and ferror catches a failure
  // before it; without them a page cut short by a full disk would still give status 0.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// SRC is both the input and the place of the results, so there is no output operand. The summary
// is printed on success only.
int Derive(const std::string& src) {
  std::vector<std::string> errors;
  std::string summary;
  if (talven::DeriveSources(src, &summary, &errors)) {
    std::printf("%s\n", summary.c_str());
    return 0;
  }
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  std::fprintf(stderr, "talven-tables: derive failed, %zu error%s; nothing written to %s\n",
               errors.size(), errors.size() == 1 ? "" : "s", src.c_str());
  return 1;
}

// The status follows the return value of BranchingReport alone; the text of the report is not
// looked at here. It is printed as it stands, where Derive adds a line end to its summary.
int Branching(const std::string& src) {
  std::vector<std::string> errors;
  std::string report;
  if (!talven::BranchingReport(src, &report, &errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "talven-tables: branching failed, %zu error%s\n", errors.size(),
                 errors.size() == 1 ? "" : "s");
    return 1;
  }
  std::fputs(report.c_str(), stdout);
  return 0;
}

// The whole of a user's file, read as the program reads its user files
// (at most 1 MB); false with *err.
bool ReadInput(const std::string& name, std::string* text, std::string* err) {
  std::error_code error;
  // The kind of file is tested before opening, since a folder may open as a stream and fail only
  // when read. The calls taking an error_code report trouble through it instead of throwing.
  if (!std::filesystem::is_regular_file(name, error)) {
    *err = name + ": " + (std::filesystem::exists(name, error) ? "not a file" : "no such file");
    return false;
  }
  // The limit is 1,048,576 bytes: a file of exactly that size is read, one byte more is refused.
  // file_size returns the largest possible value when it fails, so a size that cannot be
  // determined is refused here too.
  if (std::filesystem::file_size(name, error) > (1u << 20)) {
    *err = name + ": larger than 1 MB, which no nuclide list or wind rose is";
    return false;
  }
  // Binary mode passes the bytes on unchanged, line ends included.
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  // The test is on in and not on out: copying an empty file inserts nothing and sets the fail bit
  // of out, although the file is fine and gives an empty text. A file that could not be opened,
  // for lack of permission for example, has the fail bit of in set and is refused.
  if (!in.good() && !in.eof()) {
    *err = name + ": cannot be read";
    return false;
  }
  *text = out.str();
  return true;
}

// Creates `name` as a new file holding the text; a file that could not be
// written completely is removed.
bool WriteNewFile(const std::string& name, const std::string& text, std::string* err) {
  // The x makes fopen fail when the file exists. Test and creation are one step, so an existing
  // file is not emptied even if it appears just before the call.
  std::FILE* file = std::fopen(name.c_str(), "wx");
  if (file == nullptr) {
    *err = name + ": " +
           (errno == EEXIST ? "exists already (the tool writes a new file only)" : std::strerror(errno));
    return false;
  }
  // A write error may show only when the buffer is flushed or the file closed, so all three
  // results count. fflush and fclose stand to the left of && so that they run after an earlier
  // failure as well; the other way round, a failed write would leave the file open.
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    // Reached only when this call created the file, so it does not delete an older one. Removing
    // the partial file also frees the name, which a second try needs because of the x mode.
    std::remove(name.c_str());
    *err = name + ": could not be written completely";
  }
  return ok;
}

// Prints the messages of a user-file command; returns 1 when there were
// errors (nothing was written).
int SheetFailed(const std::string& input, const std::vector<std::string>& errors, const std::string& output) {
  // Each message is headed by the input name, the same form in which NuclideFile prints its notes.
  for (const std::string& e : errors) std::fprintf(stderr, "%s: %s\n", input.c_str(), e.c_str());
  std::fprintf(stderr, "talven-tables: %zu error%s; %s not written\n", errors.size(),
               errors.size() == 1 ? "" : "s", output.c_str());
  return 1;
}

// The program's own executable, for the installed table folder.
std::filesystem::path Executable(const char* argv0) {
  std::error_code error;
  // On Linux this link leads to the running program, even when it was started by its bare name
  // through PATH. Where the link cannot be read, the error code leads on to argv0.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self;
  // Only a name with a slash tells where the program lies: "./talven-tables" is used, relative to
  // the current directory, while "talven-tables" was found through PATH and gives the empty path.
  if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) return argv0;
  return {};
}

// Settles the table folder, loads the tables and the input, converts, writes the file, and only
// then prints the rate answers. Standard output therefore stays empty when an earlier step fails,
// and notes and messages go to standard error, so the answer lines can be redirected into a file
// by themselves.
int NuclideFile(const std::string& tablesOption, const std::string& input, const std::string& output,
                const char* argv0) {
  std::string folder = tablesOption;
  std::string err;
  if (folder.empty()) {
    // The folder a run in the current directory would read, as talven
    // --version names it.
    std::error_code error;
    const std::filesystem::path workDir = std::filesystem::current_path(error);
    talven::Settings settings;
    // When the current directory is unknown, || skips LoadSettings and err is still empty, which
    // is why the message below has its own words for that case.
    if (error || !talven::LoadSettings(workDir, &settings, &err)) {
      std::fprintf(stderr, "talven-tables: %s\n",
                   error ? "cannot determine the current directory" : err.c_str());
      return 1;
    }
    // The order of preference among the environment variable, the settings and the installed
    // folder is left to ChooseTableFolder and not repeated here. getenv gives null when the
    // variable is not set.
    const talven::TableFolder chosen =
        talven::ChooseTableFolder(workDir, std::getenv(talven::kTablesVariable), settings,
                                  talven::InstalledTableFolder(Executable(argv0), TALVEN_TABLES_FROM_BIN));
    const std::string problem = talven::MissingTableFolderProblem(chosen, settings);
    if (!problem.empty()) {
      std::fprintf(stderr, "talven-tables: %s\n", problem.c_str());
      return 1;
    }
    folder = chosen.folder.string();
    // The user did not name this folder, so it is told together with what chose it: other tables
    // may know other names.
    std::fprintf(stderr, "talven-tables: the names looked up in %s (%s)\n", folder.c_str(),
                 chosen.chosenBy.c_str());
  }
  talven::TableSet tables;
  std::string text;
  // The tables come first, so a bad folder is reported before a bad input file; one run reports
  // only one of the two.
  if (!talven::LoadTableSet(folder, &tables, &err) || !ReadInput(input, &text, &err)) {
    std::fprintf(stderr, "talven-tables: %s\n", err.c_str());
    return 1;
  }
  const talven::NuclideSheet sheet = talven::ReadNuclideSheet(tables, text, input, output);
  // Notes are printed before the errors are tested, so they appear for a refused sheet as well.
  for (const std::string& note : sheet.notes) std::fprintf(stderr, "%s: %s\n", input.c_str(), note.c_str());
  // Must come before WriteNewFile, so that a sheet with errors leaves no output file behind.
  if (!sheet.errors.empty()) return SheetFailed(input, sheet.errors, output);
  if (!WriteNewFile(output, sheet.nuclideFile, &err)) {
    std::fprintf(stderr, "talven-tables: %s\n", err.c_str());
    return 1;
  }
  // The nuclide file is complete by now and stays even if these lines cannot be written. Status 1
  // then concerns the answers only, and a second run with the same OUTPUT is refused because the
  // file exists.
  std::fputs(sheet.rateAnswers.c_str(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// Goes the way of NuclideFile without a table folder. Standard output carries no answer lines
// here, so the notes go there, once the file has been written.
int WindRoseFile(const std::string& input, const std::string& output) {
  std::string text;
  std::string err;
  if (!ReadInput(input, &text, &err)) {
    std::fprintf(stderr, "talven-tables: %s\n", err.c_str());
    return 1;
  }
  const talven::WindRoseSheet sheet = talven::ReadWindRoseSheet(text, input);
  if (!sheet.errors.empty()) return SheetFailed(input, sheet.errors, output);
  if (!WriteNewFile(output, sheet.windRoseFile, &err)) {
    std::fprintf(stderr, "talven-tables: %s\n", err.c_str());
    return 1;
  }
  for (const std::string& note : sheet.notes) std::printf("%s: %s\n", input.c_str(), note.c_str());
  std::printf(
      "%s: lines 3 to 5 (the dates covered, the location of the measurements, the distance to the "
      "facility) are blank: the report prints them, so fill them in after the blank in column 1\n",
      output.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  const std::string& command = args[0];
  // Help is given whatever follows the word, so `--help build` prints the text with status 0,
  // while --version refuses operands.
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    if (args.size() != 1) return Usage("--version takes no operands");
    std::puts("talven-tables " TALVEN_VERSION);
    return 0;
  }
  // The command word is not counted: `build SRC DIR` has three arguments, two operands, and SRC in
  // args[1]. Each branch tests this count before it reads args[1] and beyond.
  const size_t operands = args.size() - 1;
  if (command == "build") return operands == 2 ? Build(args[1], args[2]) : Usage("build takes SRC and DIR");
  if (command == "dump") return operands == 2 ? Dump(args[1], args[2]) : Usage("dump takes DIR and OUT");
  if (command == "import") {
    // rfind from position 0 can match only at the start, so this asks whether the operand begins
    // with a dash. `import --icrp107 REFDATA`, with SRC forgotten, is thus refused instead of
    // reading a folder called --icrp107.
    if (operands == 2 && args[1].rfind("-", 0) != 0) {
      return Import(args[1], args[2], talven::DecaySource::kEndf);
    }
    if (operands == 3 && args[1] == "--icrp107") {
      return Import(args[2], args[3], talven::DecaySource::kIcrp107);
    }
    return Usage("import takes REFDATA and SRC");
  }
  if (command == "check") {
    if (operands == 1) return Check(args[1], false);
    if (operands == 2 && args[1] == "--derived") return Check(args[2], true);
    return Usage("check takes DIR");
  }
  if (command == "list") return operands == 1 ? List(args[1]) : Usage("list takes DIR");
  if (command == "branching") return operands == 1 ? Branching(args[1]) : Usage("branching takes SRC");
  if (command == "derive") return operands == 1 ? Derive(args[1]) : Usage("derive takes SRC");
  if (command == "nuclide-file") {
    if (operands == 2 && args[1].rfind("-", 0) != 0) return NuclideFile("", args[1], args[2], argv[0]);
    if (operands == 4 && args[1] == "--tables") return NuclideFile(args[2], args[3], args[4], argv[0]);
    // The prefix has 9 characters, so `--tables=/opt/t` passes on "/opt/t". A bare `--tables=` is
    // refused, because an empty folder would make NuclideFile choose one by itself.
    if (operands == 3 && args[1].rfind("--tables=", 0) == 0 && args[1].size() > 9) {
      return NuclideFile(args[1].substr(9), args[2], args[3], argv[0]);
    }
    return Usage("nuclide-file takes [--tables DIR] INPUT OUTPUT");
  }
  if (command == "wind-rose-file") {
    return operands == 2 ? WindRoseFile(args[1], args[2]) : Usage("wind-rose-file takes INPUT OUTPUT");
  }
  // Reached only by words no branch above took. An empty word, as a shell passes for "", falls
  // through to the last line and is reported as an unknown command.
  if (!command.empty() && command[0] == '-') return Usage(("unknown option '" + command + "'").c_str());
  return Usage(("unknown command '" + command + "'").c_str());
}
