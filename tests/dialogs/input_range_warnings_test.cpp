/*
 * Sets unusual-input flags in run.problem, stores nuclide stacks, and checks the report section
 * that lists both. WriteStacks has to run before Section, because the form warnings depend on the
 * nuclide records it stores, while the low and high flags are set straight in run.problem. Section
 * writes the warnings, closes the report and returns its lines for comparison.
 */
#include "dialogs/input_range_warnings.h"

#include <gtest/gtest.h>

#include "data/nuclide_lookup.h"
#include "data/scratch_files.h"
#include "report/report_file.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct WarningsFixture : ::testing::Test, testing::RunFixture {
  WarningsFixture()
      : RunFixture(
            {.tables = testing::FixtureTables(), .date = {}, .report = testing::ReportStart::kDialogue}) {}
  // Stacks of nuclides given as name and form offset (1 = first form).
  void WriteStacks(const std::vector<std::vector<std::pair<std::string, int>>>& stacks) {
    std::vector<std::vector<NuclideRecord>> records;
    for (const auto& stack : stacks) {
      records.emplace_back();
      for (const auto& [name, form] : stack) {
        NuclideRecord n;
        n.name = name;
        // Set before the lookup, which refuses some names, such as RN-222, to an ordinary user.
        run.problem.privilegedUser = true;
        ASSERT_TRUE(LookUpNuclide(run, &n.name, &n.index)) << name;
        // Forms are numbered on from their header: CS-137's header is 35, so form 1 gives 36.
        n.index[kIdxForm] = n.index[kIdxFormHeader] + form;
        records.back().push_back(n);
      }
    }
    WriteNuclides(records);
  }
  std::vector<std::string> Section() {
    ReportUnusualInputs(run);
    // Closing comes before reading, so that Report sees the finished file with its end lines.
    CloseReportFile(run);
    auto lines = Report();
    return std::vector<std::string>(lines.begin(), lines.end() - 4);  // without the end lines
  }
};

TEST_F(WarningsFixture, NoneWhenNothingIsUnusual) {
  WriteStacks({{{"CS-137", 1}}});
  auto lines = Section();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], Fit("        Input parameters outside the \"normal\" range:", 80));
  EXPECT_EQ(lines[3], Fit("            None.", 80));
}

TEST_F(WarningsFixture, FlagsInTableOrderLowBeforeHighThenForms) {
  run.problem.unusual[kUnusualVegetableFarm][kHigh] = 1;
  run.problem.unusual[kUnusualBuildingHeight][kLow] = 1;
  run.problem.unusual[kUnusualBuildingHeight][kHigh] = 1;
  run.problem.unusual[kUnusualReceptor][kLow] = 1;
  std::vector<std::vector<std::pair<std::string, int>>> stacks(12, {{"CS-137", 1}});
  stacks[11] = {{"CO-60", 2}};  // stack 12 uses CO-60's second (non-default) form
  WriteStacks(stacks);
  auto lines = Section();
  // The heading takes the first three lines; index 3 is where "None." stands when nothing is
  // flagged.
  std::vector<std::string> items(lines.begin() + 3, lines.end());
  std::vector<std::string> expected = {
      "            Building is unusually SHORT.",
      "            Building is unusually TALL.",
      "            Vegetable farm is unsually FAR.",
      "            Receptor is unusually CLOSE.",
      "            Non-default INHALATION form used. Stack 12",
      "               Nuclide: CO-60    Class: F",
  };
  // An assert, because the loop below indexes expected by positions in items.
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], Fit(expected[i], 80)) << i;
}

}  // namespace
}  // namespace talven
