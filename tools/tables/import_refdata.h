// The public reference figures the shipped table set is imported from, as
// read from a refdata folder: decay data (half-lives and branches), dose
// coefficients by pathway, element transfer factors, the Level 1 limit
// tables and the Level 4 parameter list. Only the rows the import can use
// are kept: the dose coefficient files contribute their "modern" rows only
// (one dose basis, see tables/PROVENANCE.md). Every row remembers its file
// line, so that the written sources can cite it.
//
// The decay data come from one of two folders with the same files and
// columns: decay-endf/ (ENDF/B-VIII.1, freely usable: the shipped tables)
// or decay/ (ICRP 107, whose licence allows educational, research and
// not-for-profit use only: for comparison). The ENDF tables add a fifth
// progeny group, give the half-life exactly in seconds and list branches in
// ENDF's order; the reader takes the progeny groups by their column names
// and never depends on the order of the branches.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talven {

struct DecayBranch {
  std::string daughter;  // upper-case name, or "SF"
  double fraction = 0;   // branching fraction as given
  std::string status;    // "radioactive", "stable" or "fission"
  std::string mode;      // as given ("beta-", "EC", "beta-n", "alpha,beta+EC"); not interpreted
};

// Which folder of the refdata the decay data are read from.
enum class DecaySource {
  kEndf,     // decay-endf/: ENDF/B-VIII.1 decay sublibrary, no use restriction
  kIcrp107,  // decay/: ICRP Publication 107, educational, research, not-for-profit use only
};

// The folder of a decay source ("decay-endf", "decay").
const char* DecayFolder(DecaySource source);

struct DecayNuclide {
  std::string name;       // upper case: "CS-137", "BA-137M"
  std::string element;    // as in the source: "Cs"
  int z = 0;
  int a = 0;
  int isomer = 0;              // 0 ground state, 1 = m, 2 = n
  std::string halfLifeText;    // as written in the source, e.g. "30.1671"
  std::string halfLifeUnit;    // us, ms, s, m (minutes), h, d, y
  std::string halfLifeSeconds;        // ENDF: the half-life in seconds exactly as given; ICRP 107: empty
  double halfLifeDays = 0;            // [days]: ENDF seconds / 86400; ICRP 107 value x unit, 1 y = 365.2422 d
  std::vector<DecayBranch> branches;  // source order
  size_t line = 0;             // in nuclides.tsv
};

struct InhalationRow {   // inhalation.tsv, modern rows
  std::string name;
  std::string sourceName;
  char absorptionClass = ' ';  // F, M, S or V (gas or vapour)
  std::string f1;
  std::string form;            // chemical form where the source gives one
  double svPerBq = 0;          // [Sv/Bq]
  std::string source;          // source id
  size_t line = 0;
};

struct IngestionRow {    // ingestion.tsv, modern rows
  std::string name;
  std::string sourceName;
  std::string f1;
  std::string form;
  double svPerBq = 0;          // [Sv/Bq]
  size_t line = 0;
};

struct ExternalRow {     // submersion.tsv or ground_surface.tsv, modern rows
  std::string name;
  std::string sourceName;
  double si = 0;               // [Sv m3/(Bq s)] or [Sv m2/(Bq s)]
  size_t line = 0;
};

struct ElementRow {      // elements.tsv
  std::string symbol;          // "Cs"
  int z = 0;
  std::optional<double> bv, bf, fm, ff;             // leafy (dry), forage (dry), milk [d/L], meat [d/kg]
  std::optional<double> bvRoot, bvFruit, bvGrain;   // other crops (dry)
  std::optional<double> altFm, altFf;               // NUREG/CR-5512
  size_t line = 0;
};

struct ConcentrationLimitRow {   // concentration.tsv (40 CFR 61 App. E Table 2)
  std::string name;
  double ciPerM3 = 0;
  size_t line = 0;
};

struct PossessionLimitRow {      // possession.tsv (40 CFR 61 App. E Table 1)
  std::string name;
  double gas = 0;                       // [Ci/yr]
  std::optional<double> liquid, solid;  // empty for the noble gases
  size_t line = 0;
};

struct ParameterRow {            // level4.tsv
  int k = 0;
  std::string name;
  std::string unit;
  double value = 0;
  std::string status;
  std::string source;
  std::optional<double> alt;
  std::string altBasis;
  std::string altStatus;
  std::string altSource;
  size_t line = 0;
};

struct RefDataFile {
  std::string relativePath;  // "decay/nuclides.tsv"
  std::string sha256;
  size_t rows = 0;
};

struct RefData {
  DecaySource decaySource = DecaySource::kEndf;
  std::map<std::string, DecayNuclide> nuclides;   // by upper-case name
  std::map<std::string, std::vector<InhalationRow>> inhalation;  // by name, source order
  std::map<std::string, std::vector<IngestionRow>> ingestion;
  std::map<std::string, ExternalRow> submersion;
  std::map<std::string, ExternalRow> ground;
  std::map<std::string, ElementRow> elements;     // by upper-case symbol
  std::map<std::string, ConcentrationLimitRow> concentrationLimits;
  std::map<std::string, PossessionLimitRow> possessionLimits;
  std::vector<ParameterRow> parameters;           // k = 1..39 in order
  std::vector<RefDataFile> files;                 // every file read, in reading order
};

// Reads the refdata folder (the decay folder of `decay`, dose/, transfer/,
// limits/, params/). Returns false with *err naming the file and line of
// the first problem: a missing file or column, a number that does not
// read, a duplicate row, a radioactive daughter without a row.
bool ReadRefData(const std::string& dir, DecaySource decay, RefData* data, std::string* err);

// The half-life in days of a value and an ICRP 107 unit code; false for an
// unknown unit.
bool HalfLifeInDays(double value, const std::string& unit, double* days);

}  // namespace talven
