// The results file: whole runs of the golden scenarios with --results. Its
// rows carry the very results the report shows (the privileged user's path
// and sector reports print every nuclide's doses and every sector's), one
// row per result, and its last row says how the run ended.
#include "report/results_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "report/number_text.h"
#include "run/text_format.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A CSV text read as RFC 4180 has it: records ended by CR LF, fields by
// commas, a quoted field with its quotes doubled. Fails the test on any
// other form.
Rows ParseCsv(const std::string& text) {
  Rows rows;
  std::vector<std::string> row;
  std::string field;
  size_t i = 0;
  bool quoted = false;
  while (i < text.size()) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        i += 2;
      } else if (c == '"') {
        quoted = false;
        ++i;
      } else {
        field += c;
        ++i;
      }
      continue;
    }
    if (c == '"' && field.empty()) {
      quoted = true;
      ++i;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
      ++i;
    } else if (c == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a CR without LF at byte " << i;
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
      i += 2;
    } else {
      EXPECT_NE(c, '\n') << "a line end without CR at byte " << i;
      EXPECT_NE(c, '"') << "a quote inside an unquoted field at byte " << i;
      field += c;
      ++i;
    }
  }
  EXPECT_FALSE(quoted) << "an unclosed quote";
  EXPECT_TRUE(row.empty() && field.empty()) << "the last record has no line end";
  return rows;
}

enum Column { kKind, kLevel, kPass, kStack, kNuclide, kPathway, kSector, kValue, kUnit, kIodine, kOutcome };

Rows OfKind(const Rows& rows, const std::string& kind) {
  Rows out;
  for (const auto& row : rows) {
    if (row[kKind] == kind) out.push_back(row);
  }
  return out;
}

std::string Stripped(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : std::string(TrimRight(text.substr(start)));
}

// %10.3E as the diagnostic reports print a dose, without its blanks.
std::string AsReported(const std::string& csvValue) {
  return Printf("%.3E", std::strtod(csvValue.c_str(), nullptr));
}

testing::RunOutcome RunScenario(const std::string& name, bool results = true) {
  const std::filesystem::path dir = testing::GoldenDir() / name;
  testing::RunOutcome outcome;
  outcome.dir = std::make_unique<testing::TempDir>();
  testing::CopyTables(testing::FixtureTables(), outcome.dir->path());
  if (std::filesystem::exists(dir / "files")) {
    std::filesystem::copy(dir / "files", outcome.dir->path(), std::filesystem::copy_options::recursive);
  }
  testing::RunOptions options;
  options.results = results;
  testing::RunScriptedIn(&outcome, testing::ReadAnswerFile(dir / "answers.txt"), options);
  return outcome;
}

// The lines of the report after the first line that begins with `from`.
std::vector<std::string> After(const std::vector<std::string>& lines, const std::string& from) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(from, 0) == 0) return std::vector<std::string>(lines.begin() + i + 1, lines.end());
  }
  return {};
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The "Effective dose equivalent:" figures of the report's results.
std::vector<std::string> ReportedResults(const std::vector<std::string>& report) {
  std::vector<std::string> figures;
  static const std::regex result(R"(Effective dose equivalent: +(\S+) mrem/yr)");
  for (const std::string& line : report) {
    std::smatch m;
    if (std::regex_search(line, m, result)) figures.push_back(m[1]);
  }
  return figures;
}

void ExpectCommonShape(const Rows& rows) {
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"kind", "level", "pass", "stack", "nuclide", "pathway",
                                               "sector", "value", "unit", "iodine", "outcome"}));
  for (const auto& row : rows) EXPECT_EQ(row.size(), 11u);
  EXPECT_EQ(rows.back()[kKind], "end");
  EXPECT_EQ(rows.back()[kOutcome], "normal end");
}

TEST(ResultsFileTest, LevelTwoRowsAreThePathReportsDoses) {
  const testing::RunOutcome run = RunScenario("privileged_level2_all_reports");
  const Rows rows = ParseCsv(run.results);
  ExpectCommonShape(rows);
  const std::vector<std::string> report = testing::ReportLines(run.report);
  const Rows nuclides = OfKind(rows, "nuclide");
  size_t k = 0;
  for (size_t i = 0; i < report.size(); ++i) {
    if (report[i].rfind("    Doses for nuclide ", 0) != 0) continue;
    ASSERT_LT(k, nuclides.size());
    const auto& row = nuclides[k++];
    EXPECT_EQ(row[kNuclide], Words(report[i])[3]);
    EXPECT_EQ(row[kLevel], "2");
    EXPECT_EQ(row[kPass], "average wind");
    EXPECT_EQ(row[kPathway], "whole body");
    EXPECT_EQ(row[kUnit], "mrem/yr");
    EXPECT_EQ(row[kIodine], row[kNuclide].rfind("I-", 0) == 0 ? "yes" : "no");
    EXPECT_EQ(AsReported(row[kValue]), Words(report[i + 1])[2]) << row[kNuclide];
  }
  EXPECT_EQ(k, nuclides.size());
  EXPECT_GT(k, 0u);
  // The level rows: the results as the report gives them, and the verdict.
  const Rows level = OfKind(rows, "level");
  ASSERT_EQ(level.size(), 2u);
  const std::vector<std::string> figures = ReportedResults(report);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(Stripped(FormatResult(std::strtod(level[0][kValue].c_str(), nullptr), 1)), figures[0]);
  EXPECT_EQ(Stripped(FormatResult(std::strtod(level[1][kValue].c_str(), nullptr), 1)), figures[1]);
  EXPECT_EQ(level[0][kOutcome], "failed");
  EXPECT_EQ(level[1][kPathway], "iodine");
  EXPECT_EQ(OfKind(rows, "final").at(0)[kOutcome], "not in compliance");
}

TEST(ResultsFileTest, LevelThreeRowsAreTheReceptorAndFoodPartsAndTheirTotal) {
  const testing::RunOutcome run = RunScenario("privileged_level3_all_reports");
  const Rows rows = ParseCsv(run.results);
  ExpectCommonShape(rows);
  const std::vector<std::string> report = testing::ReportLines(run.report);
  std::map<std::string, std::string> receptor, food;  // nuclide -> the path report's figure
  for (size_t i = 0; i + 1 < report.size(); ++i) {
    if (report[i].rfind("    External doses for nuclide ", 0) == 0)
      receptor[Words(report[i])[4]] = Words(report[i + 1])[2];
    if (report[i].rfind("    L3 Ingestion dose for nuclide ", 0) == 0)
      food[Words(report[i])[5]] = Words(report[i + 1])[2];
  }
  ASSERT_EQ(receptor.size(), 3u);
  std::map<std::string, std::map<std::string, double>> parts;
  for (const auto& row : OfKind(rows, "nuclide")) {
    EXPECT_EQ(row[kLevel], "3");
    parts[row[kNuclide]][row[kPathway]] = std::strtod(row[kValue].c_str(), nullptr);
    if (row[kPathway] == "receptor") {
      EXPECT_EQ(AsReported(row[kValue]), receptor[row[kNuclide]]);
    }
    if (row[kPathway] == "food") {
      EXPECT_EQ(AsReported(row[kValue]), food[row[kNuclide]]);
    }
  }
  ASSERT_EQ(parts.size(), 3u);
  for (const auto& [name, p] : parts) {
    ASSERT_EQ(p.size(), 3u) << name;
    // The sum of the two parts in 4-byte reals: within one part in 1E7.
    EXPECT_NEAR(p.at("total"), p.at("receptor") + p.at("food"), 1e-7 * p.at("total")) << name;
  }
}

TEST(ResultsFileTest, LevelFourWindRoseRowsArePathwayAndSectorDoses) {
  const testing::RunOutcome run = RunScenario("privileged_level4_windrose_all_reports");
  const Rows rows = ParseCsv(run.results);
  ExpectCommonShape(rows);
  const std::vector<std::string> report = testing::ReportLines(run.report);
  // Per nuclide: the path report's inhalation, ingestion, immersion, ground.
  std::map<std::string, std::vector<std::string>> path;
  for (size_t i = 0; i + 4 < report.size(); ++i) {
    if (report[i].rfind("    Doses for nuclide ", 0) == 0) path[Words(report[i])[3]] = Words(report[i + 4]);
  }
  ASSERT_EQ(path.size(), 2u);
  std::map<std::string, std::map<std::string, std::string>> doses;
  for (const auto& row : OfKind(rows, "nuclide")) {
    EXPECT_EQ(row[kPass], "wind rose");
    doses[row[kNuclide]][row[kPathway]] = row[kValue];
  }
  for (const auto& [name, figures] : path) {
    auto& d = doses[name];
    EXPECT_EQ(AsReported(d["inhalation"]), figures[0]) << name;
    EXPECT_EQ(AsReported(d["ingestion"]), figures[1]) << name;
    EXPECT_EQ(AsReported(d["immersion"]), figures[2]) << name;
    EXPECT_EQ(AsReported(d["ground"]), figures[3]) << name;
    double sum = 0;
    for (const char* p : {"inhalation", "ingestion", "immersion", "ground"})
      sum += std::strtod(d[p].c_str(), nullptr);
    EXPECT_NEAR(std::strtod(d["total"].c_str(), nullptr), sum, 1e-8 * sum) << name;  // 9 digits each
  }
  // The sector report's 16 doses are the rows of all stacks; one stack's
  // rows are the same.
  const std::vector<std::string> sectors = After(report, "    Dose to nearest receptor in each sector:");
  const Rows sectorRows = OfKind(rows, "sector");
  ASSERT_EQ(sectorRows.size(), 32u);
  for (int m = 0; m < 16; ++m) {
    const std::vector<std::string> line = Words(sectors.at(4 + m));
    const auto& stack = sectorRows[m];
    const auto& all = sectorRows[16 + m];
    EXPECT_EQ(stack[kStack], "1");
    EXPECT_EQ(all[kStack], "all");
    EXPECT_EQ(all[kSector], line[0]);
    EXPECT_EQ(AsReported(all[kValue]), line[1]) << line[0];
    EXPECT_EQ(stack[kValue], all[kValue]);
  }
}

TEST(ResultsFileTest, WithoutTheSectorReportTheSectorDosesAreStillThere) {
  // An ordinary user's wind rose run: the report has no sector report, the
  // results file has the sector rows, and the report is the golden one.
  const testing::RunOutcome run = RunScenario("level4_windrose_two_stacks_shared_distances");
  EXPECT_EQ(run.report, testing::ReadFile(testing::GoldenDir() /
                                          "level4_windrose_two_stacks_shared_distances" / "report.txt"));
  const Rows rows = ParseCsv(run.results);
  ExpectCommonShape(rows);
  const Rows sectors = OfKind(rows, "sector");
  ASSERT_EQ(sectors.size(), 48u);  // stacks 1 and 2, and all
  for (int m = 0; m < 16; ++m) {
    const double one = std::strtod(sectors[m][kValue].c_str(), nullptr);
    const double two = std::strtod(sectors[16 + m][kValue].c_str(), nullptr);
    const double all = std::strtod(sectors[32 + m][kValue].c_str(), nullptr);
    EXPECT_NEAR(all, one + two, 1e-6 * all) << sectors[m][kSector];  // summed in 4-byte reals
  }
  EXPECT_TRUE(run.pictureExists);
}

TEST(ResultsFileTest, LevelOneRatiosAddUpToTheLevelsResult) {
  const testing::RunOutcome run = RunScenario("level1_possession_gas_and_molybdenum");
  const Rows rows = ParseCsv(run.results);
  ExpectCommonShape(rows);
  double sum = 0;
  for (const auto& row : OfKind(rows, "nuclide")) {
    EXPECT_EQ(row[kPathway], "ratio");
    EXPECT_EQ(row[kUnit], "ratio");
    EXPECT_EQ(row[kPass], "");
    sum += std::strtod(row[kValue].c_str(), nullptr);
  }
  const Rows level = OfKind(rows, "level");
  ASSERT_EQ(level.size(), 2u);
  EXPECT_EQ(level[0][kValue], Printf("%.3g", RoundResult(sum)));
  EXPECT_FALSE(run.pictureExists);  // no wind rose, no picture
}

TEST(ResultsFileTest, ARefusedLevelOneMethodIsARowOfItsOwn) {
  const testing::RunOutcome run = RunScenario("level1_concentration_refused_then_level2");
  const Rows rows = ParseCsv(run.results);
  ExpectCommonShape(rows);
  const Rows level = OfKind(rows, "level");
  ASSERT_EQ(level.size(), 3u);
  EXPECT_EQ(level[0][kLevel], "1");
  EXPECT_EQ(level[0][kOutcome], "refused");
  EXPECT_EQ(level[0][kValue], "");
  EXPECT_EQ(level[1][kLevel], "2");
}

TEST(ResultsFileTest, AnAbnormalEndIsTheLastRow) {
  // The answers end at the release rates' units question: the rows computed
  // so far are kept, and the last says why the run ended.
  const testing::RunOutcome run = RunScenario("nuclides_forced_level4");
  EXPECT_EQ(run.exitStatus, 1);
  const Rows rows = ParseCsv(run.results);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.back()[kKind], "end");
  EXPECT_EQ(rows.back()[kOutcome],
            "abnormal end: *** The keyboard input ended before the problem was complete.");
  // A run that ends before its report exists says so the same way.
  testing::RunOutcome refused;
  refused.dir = std::make_unique<testing::TempDir>();
  testing::CopyTables(testing::FixtureTables(), refused.dir->path());
  testing::RunOptions options;
  options.results = true;
  testing::RunScriptedIn(&refused, {"", "TITLE", "ACME"}, options);
  EXPECT_EQ(ParseCsv(refused.results).back()[kOutcome],
            "abnormal end: *** The keyboard input ended before the problem was complete.");
}

TEST(ResultsFileTest, FieldsAreQuotedAsRfc4180Says) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"CS-137", "CS-137"},
      {"", ""},
      {"a, b", "\"a, b\""},
      {"say \"no\"", "\"say \"\"no\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
  // 9 significant digits give a 4-byte real back exactly.
  for (float value : {0.1f, 1.0f / 3.0f, 3.4028235e38f, 1.17549435e-38f, 123456789.0f}) {
    EXPECT_EQ(std::strtof(CsvNumber(value).c_str(), nullptr), value) << CsvNumber(value);
  }
}

}  // namespace
}  // namespace talven
