// Whole runs on the virtual screen: a text written onto a row that holds a
// longer earlier text or an earlier answer leaves nothing of it behind. Each
// check compares the whole 80-column row with what the user should see.
#include <gtest/gtest.h>

#include "run/text_format.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

// One stack of CS-137, H-3 and CO-60 typed with a refused name between;
// the first nuclide renamed in the review; Level 2 with a refused release
// rate number and one rate changed.
// clang-format off
const std::vector<std::string> kAnswers = {
    "", "CLEAN SCREENS", "ACME LABS", "ACME FACILITY", "1 MAIN ST", "J. DOE", "555-0100", "REPORT.LIS",
    "N", "K", "cs-137", "h-3", "xx-999", "co-60", "",  // 8-14: names, one refused
    "N", "1", "2", "cs-137", "Y", "N",                  // 15-20: rename nuclide 1; accept; not saved
    "N", "2", "Y", "1e-3", "0.1", "0.1",                // 21-26: Level 2, curies per year
    "N", "5", "1", "2e-3", "Y",                         // 27-31: number 5 refused, rate 1 changed
    "20", "5", "100", "Y", "", "N"};                    // 32-37: site, wind, results, no higher level
// clang-format on

// Row `row` of the screen as it was when answer `answer` was asked for.
std::string RowAt(const testing::RunOutcome& run, size_t answer, int row) {
  return run.screen->snapshots().at(answer).rows[row];
}

std::string Whole(const std::string& text) { return Fit(text, 80); }

TEST(CleanScreensTest, RowsHoldOnlyTheirLastText) {
  const testing::RunOptions options;  // named: g++ 12 at -O3 warns falsely of a temporary's strings
  testing::RunOutcome run = testing::RunScripted(kAnswers, options);
  ASSERT_EQ(run.exitStatus, 0) << run.screen->Dump();
  ASSERT_EQ(run.screen->answersLeft(), 0u);
  struct Case {
    const char* what;
    size_t answer;
    int row;
    std::string shown;
  } cases[] = {
      {"a refused name: the entry asked again on its row without the old answer", 13, 13,
       "         NUCLIDE  3:"},
      {"the name typed after it", 14, 13, "         NUCLIDE  3:  co-60"},
      {"change menu over the longer edit explanation", 17, 16, "         1. Change nuclide form (class)."},
      {"", 17, 17, "         2. Change nuclide name."},
      {"", 17, 18, "         3. Delete nuclide from list."},
      {"", 17, 19, ""},
      {"", 17, 20, "         Enter change type for nuclide number  1:"},
      {"new-name prompt over the change-type prompt and its answer", 18, 20, "         New NUCLIDE name  1:"},
      {"release rate confirmation over its longer prompt and the answer", 25, 8,
       "         Release rate for CS-137  (F):  1.000E-03"},
      {"", 26, 9, "         Release rate for H-3     (V):  1.000E-01"},
      {"release rate number asked again without the refused answer", 29, 19,
       "         Type in the release rate number:"},
      {"", 29, 20, ""},
      {"", 29, 23, "         *** Value must be between 1 and   3."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowAt(run, c.answer, c.row), Whole(c.shown))
        << c.what << " (answer " << c.answer << ", row " << c.row << ")";
  }
}

}  // namespace
}  // namespace talven
