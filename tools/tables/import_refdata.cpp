/*
 * Fills a RefData from the tab-separated files of a refdata folder, stopping at the first problem
 * with a message in *err. ReadRefData clears the result and runs the readers in turn. Each reader
 * opens its tables through Open, which checks the columns and adds the file to data->files, then
 * converts the rows with Number, Integer and OptionalNumber and stores them in RefData. The
 * columns have to be checked before any row is read, because a field of an absent column reads as
 * empty text.
 */
#include "tools/tables/import_refdata.h"

#include <cctype>
#include <cmath>
#include <filesystem>

#include "tools/tables/import_tsv.h"

namespace talven {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Where(const TsvFile& file, const TsvRow& row) {
  return file.path + ":" + std::to_string(row.line());
}

// Opens dir/relative, checks its columns and records its digest.
bool Open(const std::string& dir, const std::string& relative,
          const std::vector<std::string_view>& columns, RefData* data, TsvFile* file,
          std::string* err) {
  const std::string path = (std::filesystem::path(dir) / relative).string();
  if (!ReadTsvFile(path, file, err) || !RequireColumns(*file, columns, err)) return false;
  // Recorded only once the columns are right. The count is of all data rows, so for the dose files
  // it includes rows that ReadDose later skips.
  data->files.push_back({relative, file->sha256, file->rows.size()});
  return true;
}

bool Number(const TsvFile& file, const TsvRow& row, std::string_view column, double* value,
            std::string* err) {
  if (ParseNumber(row[column], value)) return true;
  *err = Where(file, row) + ": column " + std::string(column) + ": '" + row[column] +
         "' is not a number";
  return false;
}

// An optional number: empty or NA gives no value; anything else must read.
bool OptionalNumber(const TsvFile& file, const TsvRow& row, std::string_view column,
                    std::optional<double>* value, std::string* err) {
  // Cleared first, so that a blank field or a failure leaves no value from before. A field of 0
  // gives the value 0, which stays distinct from no value.
  value->reset();
  const std::string& text = row[column];
  if (text.empty() || text == "NA") return true;
  double v = 0;
  if (!Number(file, row, column, &v, err)) return false;
  *value = v;
  return true;
}

bool Integer(const TsvFile& file, const TsvRow& row, std::string_view column, int* value,
             std::string* err) {
  double v = 0;
  if (!Number(file, row, column, &v, err)) return false;
  *value = static_cast<int>(v);
  // The cast drops the fraction, so a difference from v shows there was one: 2.5 becomes 2 and is
  // refused, while 3.0 becomes 3 and passes.
  if (*value != v) {
    *err = Where(file, row) + ": column " + std::string(column) + " is not a whole number";
    return false;
  }
  return true;
}

// Callers have to ask before they insert, since emplace on an existing key keeps the first row and
// drops the second without an error.
template <typename Map>
bool Unique(const Map& map, const std::string& key, const TsvFile& file, const TsvRow& row,
            std::string* err) {
  if (map.count(key) == 0) return true;
  *err = Where(file, row) + ": a second row for " + key;
  return false;
}

// The number of progeny groups (progeny_upper_N, branch_N, mode_N,
// status_N) the header holds: 4 in ICRP 107's table, 5 in ENDF's.
int ProgenyGroups(const TsvFile& file) {
  // Counts upward from 1 and stops at the first number without a column, so the groups have to be
  // numbered without a gap: with 1, 2 and 4 present the result is 2.
  int groups = 0;
  while (ColumnOf(file, "progeny_upper_" + std::to_string(groups + 1)) >= 0) ++groups;
  return groups;
}

// Works in two passes: the first converts and checks each row, the second looks up daughters in
// the finished map, since a daughter's row may come after its parent's.
bool ReadDecay(const std::string& dir, DecaySource source, RefData* data, std::string* err) {
  TsvFile file;
  const std::string relative = std::string(DecayFolder(source)) + "/nuclides.tsv";
  std::vector<std::string_view> columns = {"name_upper", "element", "Z", "A", "isomer",
                                           "half_life", "half_life_unit", "num_progeny"};
  if (source == DecaySource::kEndf) columns.push_back("half_life_seconds");
  if (!Open(dir, relative, columns, data, &file, err)) return false;
  const int groups = ProgenyGroups(file);
  // ProgenyGroups looked only at the progeny_upper_ columns, so the other three of each group are
  // required here. All names are built before the string_views are taken, because the views point
  // into these strings and a growing vector could move them.
  std::vector<std::string> branchColumns;
  for (int i = 1; i <= groups; ++i) {
    for (const char* c : {"branch_", "mode_", "status_"}) branchColumns.push_back(c + std::to_string(i));
  }
  if (!RequireColumns(file, std::vector<std::string_view>(branchColumns.begin(), branchColumns.end()), err)) {
    return false;
  }
  for (size_t r = 0; r < file.rows.size(); ++r) {
    const TsvRow row(file, r);
    DecayNuclide n;
    n.name = row["name_upper"];
    n.element = row["element"];
    n.line = row.line();
    n.halfLifeText = row["half_life"];
    n.halfLifeUnit = row["half_life_unit"];
    double value = 0;
    int count = 0;
    if (!Integer(file, row, "Z", &n.z, err) || !Integer(file, row, "A", &n.a, err) ||
        !Integer(file, row, "isomer", &n.isomer, err) ||
        !Number(file, row, "half_life", &value, err) ||
        !Integer(file, row, "num_progeny", &count, err)) {
      return false;
    }
    // The unit has to be known for ENDF rows too, although their result is replaced just below.
    if (!HalfLifeInDays(value, n.halfLifeUnit, &n.halfLifeDays)) {
      *err = Where(file, row) + ": half-life unit '" + n.halfLifeUnit + "' is not known";
      return false;
    }
    if (source == DecaySource::kEndf) {
      // ENDF gives the half-life in seconds; the value in the ICRP 107 unit
      // beside it is a rounded rendering of the same number.
      double seconds = 0;
      n.halfLifeSeconds = row["half_life_seconds"];
      if (!Number(file, row, "half_life_seconds", &seconds, err)) return false;
      n.halfLifeDays = seconds / 86400.0;
    }
    // Written as !(x > 0) so that NaN fails as well as zero and negative values; strtod accepts
    // the words nan and inf, so both can get this far.
    if (!(n.halfLifeDays > 0) || !std::isfinite(n.halfLifeDays)) {
      *err = Where(file, row) + ": half-life '" + n.halfLifeText + " " + n.halfLifeUnit +
             "' cannot be read";
      return false;
    }
    // Keeps the column names built in the loop below within the header. With 4 groups a
    // num_progeny of 5 is refused here, rather than reading empty text from a progeny_upper_5 that
    // does not exist.
    if (count < 0 || count > groups) {
      *err = Where(file, row) + ": num_progeny " + std::to_string(count) + " outside 0 to " +
             std::to_string(groups);
      return false;
    }
    for (int i = 1; i <= count; ++i) {
      const std::string suffix = std::to_string(i);
      DecayBranch b;
      b.daughter = row["progeny_upper_" + suffix];
      b.status = row["status_" + suffix];
      b.mode = row["mode_" + suffix];
      if (!Number(file, row, "branch_" + suffix, &b.fraction, err)) return false;
      if (b.status != "radioactive" && b.status != "stable" && b.status != "fission") {
        *err = Where(file, row) + ": status_" + suffix + " '" + b.status + "' is not known";
        return false;
      }
      n.branches.push_back(std::move(b));
    }
    if (!Unique(data->nuclides, n.name, file, row, err)) return false;
    data->nuclides.emplace(n.name, std::move(n));
  }
  // Every radioactive daughter must itself be a nuclide of the file.
  for (const auto& [name, n] : data->nuclides) {
    for (const DecayBranch& b : n.branches) {
      // Stable and fission daughters pass without a row; SF, for one, is no nuclide.
      if (b.status == "radioactive" && data->nuclides.count(b.daughter) == 0) {
        *err = file.path + ":" + std::to_string(n.line) + ": radioactive daughter " + b.daughter +
               " of " + name + " is not in the file";
        return false;
      }
    }
  }
  return true;
}

bool ReadDose(const std::string& dir, RefData* data, std::string* err) {
  TsvFile file;
  if (!Open(dir, "dose/inhalation.tsv",
            {"name", "source_name", "class", "f1", "coefficient_Sv_per_Bq", "set", "source", "form"},
            data, &file, err)) {
    return false;
  }
  for (size_t r = 0; r < file.rows.size(); ++r) {
    const TsvRow row(file, r);
    // Skipped before anything is parsed, so rows of other sets may have a class or coefficient
    // that would be refused in a modern one.
    if (row["set"] != "modern") continue;
    InhalationRow in;
    in.name = row["name"];
    in.sourceName = row["source_name"];
    const std::string& cls = row["class"];
    // Each accepted class is exactly one letter, so cls[0] below is the whole class and is never
    // taken from an empty field.
    if (cls != "F" && cls != "M" && cls != "S" && cls != "V") {
      *err = Where(file, row) + ": class '" + cls + "' of a modern row is not F, M, S or V";
      return false;
    }
    in.absorptionClass = cls[0];
    in.f1 = row["f1"];
    in.form = row["form"];
    in.source = row["source"];
    in.line = row.line();
    if (!Number(file, row, "coefficient_Sv_per_Bq", &in.svPerBq, err)) return false;
    // Repeated names are allowed here: the rows of one nuclide gather in a vector in file order,
    // so there is no Unique check.
    data->inhalation[in.name].push_back(std::move(in));
  }
  // ReadTsvFile clears the old columns and rows, so file can be used again. A TsvRow points at
  // file and must not outlive this call.
  if (!Open(dir, "dose/ingestion.tsv",
            {"name", "source_name", "f1", "coefficient_Sv_per_Bq", "set", "form"}, data, &file,
            err)) {
    return false;
  }
  for (size_t r = 0; r < file.rows.size(); ++r) {
    const TsvRow row(file, r);
    if (row["set"] != "modern") continue;
    IngestionRow in;
    in.name = row["name"];
    in.sourceName = row["source_name"];
    in.f1 = row["f1"];
    in.form = row["form"];
    in.line = row.line();
    if (!Number(file, row, "coefficient_Sv_per_Bq", &in.svPerBq, err)) return false;
    data->ingestion[in.name].push_back(std::move(in));
  }
  // The two external files differ only in path, coefficient column and target map, so one loop
  // reads both.
  struct External {
    const char* path;
    const char* column;
    std::map<std::string, ExternalRow>* rows;
  };
  const External externals[] = {
      {"dose/submersion.tsv", "coefficient_Sv_m3_per_Bq_s", &data->submersion},
      {"dose/ground_surface.tsv", "coefficient_Sv_m2_per_Bq_s", &data->ground},
  };
  for (const External& e : externals) {
    if (!Open(dir, e.path, {"name", "source_name", e.column, "set"}, data, &file, err)) return false;
    for (size_t r = 0; r < file.rows.size(); ++r) {
      const TsvRow row(file, r);
      if (row["set"] != "modern") continue;
      ExternalRow x;
      x.name = row["name"];
      x.sourceName = row["source_name"];
      x.line = row.line();
      if (!Number(file, row, e.column, &x.si, err)) return false;
      // A repeated modern name is an error here, but the same name may stand in both files.
      if (!Unique(*e.rows, x.name, file, row, err)) return false;
      e.rows->emplace(x.name, std::move(x));
    }
  }
  return true;
}

bool ReadTransfer(const std::string& dir, RefData* data, std::string* err) {
  TsvFile file;
  if (!Open(dir, "transfer/elements.tsv",
            {"symbol", "Z", "Bv", "Bf", "Fm", "Ff", "Bv_root_veg", "Bv_fruit", "Bv_grain",
             "alt_nureg5512_Fm", "alt_nureg5512_Ff"},
            data, &file, err)) {
    return false;
  }
  for (size_t r = 0; r < file.rows.size(); ++r) {
    const TsvRow row(file, r);
    ElementRow e;
    e.symbol = row["symbol"];
    e.line = row.line();
    // The chain of || stops at the first field that fails, so *err describes that field. Only Z
    // has to be present; a blank factor stays without a value.
    if (!Integer(file, row, "Z", &e.z, err) || !OptionalNumber(file, row, "Bv", &e.bv, err) ||
        !OptionalNumber(file, row, "Bf", &e.bf, err) ||
        !OptionalNumber(file, row, "Fm", &e.fm, err) ||
        !OptionalNumber(file, row, "Ff", &e.ff, err) ||
        !OptionalNumber(file, row, "Bv_root_veg", &e.bvRoot, err) ||
        !OptionalNumber(file, row, "Bv_fruit", &e.bvFruit, err) ||
        !OptionalNumber(file, row, "Bv_grain", &e.bvGrain, err) ||
        !OptionalNumber(file, row, "alt_nureg5512_Fm", &e.altFm, err) ||
        !OptionalNumber(file, row, "alt_nureg5512_Ff", &e.altFf, err)) {
      return false;
    }
    // Cs is stored under CS with its own spelling kept in symbol. Rows spelled Cs and CS therefore
    // count as duplicates.
    const std::string key = Upper(e.symbol);
    if (!Unique(data->elements, key, file, row, err)) return false;
    data->elements.emplace(key, std::move(e));
  }
  return true;
}

bool ReadLimits(const std::string& dir, RefData* data, std::string* err) {
  TsvFile file;
  if (!Open(dir, "limits/concentration.tsv", {"name", "concentration_ci_per_m3"}, data, &file,
            err)) {
    return false;
  }
  for (size_t r = 0; r < file.rows.size(); ++r) {
    const TsvRow row(file, r);
    ConcentrationLimitRow c;
    c.name = row["name"];
    c.line = row.line();
    if (!Number(file, row, "concentration_ci_per_m3", &c.ciPerM3, err)) return false;
    if (!Unique(data->concentrationLimits, c.name, file, row, err)) return false;
    data->concentrationLimits.emplace(c.name, std::move(c));
  }
  if (!Open(dir, "limits/possession.tsv",
            {"name", "gaseous_ci_per_yr", "liquid_powder_ci_per_yr", "solid_ci_per_yr"}, data,
            &file, err)) {
    return false;
  }
  for (size_t r = 0; r < file.rows.size(); ++r) {
    const TsvRow row(file, r);
    PossessionLimitRow p;
    p.name = row["name"];
    p.line = row.line();
    if (!Number(file, row, "gaseous_ci_per_yr", &p.gas, err) ||
        !OptionalNumber(file, row, "liquid_powder_ci_per_yr", &p.liquid, err) ||
        !OptionalNumber(file, row, "solid_ci_per_yr", &p.solid, err)) {
      return false;
    }
    if (!Unique(data->possessionLimits, p.name, file, row, err)) return false;
    data->possessionLimits.emplace(p.name, std::move(p));
  }
  return true;
}

bool ReadParameters(const std::string& dir, RefData* data, std::string* err) {
  TsvFile file;
  if (!Open(dir, "params/level4.tsv",
            {"k", "name", "unit", "value", "source", "status", "alt_value", "alt_unit_or_basis",
             "alt_source", "alt_status"},
            data, &file, err)) {
    return false;
  }
  for (size_t r = 0; r < file.rows.size(); ++r) {
    const TsvRow row(file, r);
    ParameterRow p;
    p.name = row["name"];
    p.unit = row["unit"];
    p.status = row["status"];
    p.source = row["source"];
    p.altBasis = row["alt_unit_or_basis"];
    p.altStatus = row["alt_status"];
    p.altSource = row["alt_source"];
    p.line = row.line();
    if (!Integer(file, row, "k", &p.k, err) || !Number(file, row, "value", &p.value, err) ||
        !OptionalNumber(file, row, "alt_value", &p.alt, err)) {
      return false;
    }
    // k must be one more than the number of rows already kept: after 5 rows the next has to be 6.
    // Parameter k is therefore found at index k - 1.
    if (p.k != static_cast<int>(data->parameters.size()) + 1) {
      *err = Where(file, row) + ": parameter k = " + std::to_string(p.k) + " out of order";
      return false;
    }
    data->parameters.push_back(std::move(p));
  }
  return true;
}

}  // namespace

bool HalfLifeInDays(double value, const std::string& unit, double* days) {
  struct Unit {
    const char* code;
    double days;
  };
  // ICRP 107 units; its year is 365.2422 days.
  static constexpr Unit kUnits[] = {
      {"us", 1e-6 / 86400.0}, {"ms", 1e-3 / 86400.0}, {"s", 1.0 / 86400.0},
      {"m", 60.0 / 86400.0},  {"h", 3600.0 / 86400.0}, {"d", 1.0},
      {"y", 365.2422},
  };
  // Codes match exactly, including case. For example, 90 m is 90 x 60 / 86400 = 0.0625 days. *days
  // is not written when no code matches.
  for (const Unit& u : kUnits) {
    if (unit == u.code) {
      *days = value * u.days;
      return true;
    }
  }
  return false;
}

const char* DecayFolder(DecaySource source) { return source == DecaySource::kEndf ? "decay-endf" : "decay"; }

// Earlier content of *data is lost even if reading fails, and after a failure it holds only what
// was read up to then.
bool ReadRefData(const std::string& dir, DecaySource decay, RefData* data, std::string* err) {
  *data = RefData();
  data->decaySource = decay;
  // This order is also the order of data->files. The && stops at the first reader that fails, so
  // its message is not overwritten.
  return ReadDecay(dir, decay, data, err) && ReadDose(dir, data, err) && ReadTransfer(dir, data, err) &&
         ReadLimits(dir, data, err) && ReadParameters(dir, data, err);
}

}  // namespace talven
