// talven-tables: builds the binary reference tables from their text
// sources, writes a binary set back as sources, checks a binary set, and
// derives the Level 2 and 3 factors of a source set.
//
// Exit status: 0 success, 1 errors found (build errors, check violations,
// files that cannot be read or written), 2 wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tables/branching.h"
#include "tools/tables/compile.h"
#include "tools/tables/derive.h"
#include "tools/tables/dump.h"
#include "tools/tables/import_dataset.h"
#include "tools/tables/nuclide_list.h"
#include "tools/tables/table_check.h"
#include "tools/tables/table_set.h"

namespace {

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
    "       talven-tables --help          show this text\n"
    "       talven-tables --version       show the version\n"
    "The source format is described in FORMAT.md (PREFIX/share/doc/talven when\n"
    "installed, tools/tables in the source tree).\n"
    "Exit status: 0 success, 1 errors found, 2 a wrong command line.\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "talven-tables: %s\n%s", problem, kUsage);
  return 2;
}

int Build(const std::string& src, const std::string& dir) {
  std::vector<std::string> errors;
  if (talven::BuildTables(src, dir, &errors)) return 0;
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  std::fprintf(stderr, "talven-tables: build failed, %zu error%s; nothing written to %s\n",
               errors.size(), errors.size() == 1 ? "" : "s", dir.c_str());
  return 1;
}

int Dump(const std::string& dir, const std::string& out) {
  std::string err;
  if (talven::DumpTables(dir, out, &err)) return 0;
  std::fprintf(stderr, "talven-tables: %s\n", err.c_str());
  return 1;
}

int Import(const std::string& refdata, const std::string& src, talven::DecaySource decay) {
  std::string err;
  if (talven::ImportReferenceData(refdata, src, decay, &err)) return 0;
  std::fprintf(stderr, "talven-tables: import failed: %s\n", err.c_str());
  return 1;
}

int Check(const std::string& dir, bool derived) {
  talven::TableSet set;
  std::string err;
  if (!talven::LoadTableSet(dir, &set, &err)) {
    std::fprintf(stderr, "talven-tables: %s\n", err.c_str());
    return 1;
  }
  std::vector<std::string> problems;
  talven::CheckTableSet(set, &problems);
  if (derived) talven::CheckDerivedFactors(set, &problems);
  if (problems.empty()) {
    std::printf("%s: all checks passed%s\n", dir.c_str(),
                derived ? ", the derived Level 2 and 3 factors included" : "");
    return 0;
  }
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  std::fprintf(stderr, "talven-tables: %s: %zu problem%s found\n", dir.c_str(), problems.size(),
               problems.size() == 1 ? "" : "s");
  return 1;
}

int List(const std::string& dir) {
  talven::TableSet set;
  std::string err;
  std::string page;
  if (!talven::LoadTableSet(dir, &set, &err) || !talven::ListNuclides(set, &page, &err)) {
    std::fprintf(stderr, "talven-tables: %s: %s\n", dir.c_str(), err.c_str());
    return 1;
  }
  std::fputs(page.c_str(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    if (args.size() != 1) return Usage("--version takes no operands");
    std::puts("talven-tables " TALVEN_VERSION);
    return 0;
  }
  const size_t operands = args.size() - 1;
  if (command == "build") return operands == 2 ? Build(args[1], args[2]) : Usage("build takes SRC and DIR");
  if (command == "dump") return operands == 2 ? Dump(args[1], args[2]) : Usage("dump takes DIR and OUT");
  if (command == "import") {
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
  if (!command.empty() && command[0] == '-') return Usage(("unknown option '" + command + "'").c_str());
  return Usage(("unknown command '" + command + "'").c_str());
}
