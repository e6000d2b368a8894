#include "dose/chain_listing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "report/debug_reports.h"
#include "report/report_file.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct ChainListingTest : ::testing::Test, testing::RunFixture {
  ChainListingTest() : RunFixture({.report = testing::ReportStart::kDialoguePage}) {}

  // The table report as copied into the compliance report, from the line
  // after its heading's blank line to the blank line that ends it.
  std::vector<std::string> TableReport() {
    WriteDebugLine(run, 0, kTableReport, "CloseReportFile");
    CloseReportFile(run);
    std::vector<std::string> lines = Report();
    auto heading = std::find(lines.begin(), lines.end(), "*** TABLE DATA USED ***");
    if (heading == lines.end()) return {};
    auto end = std::find(lines.rbegin(), lines.rend(), Fit(" ", 78)).base();
    return {heading + 2, end - 1};
  }
};

// The fixture tables hold no chain longer than four members, so a chain of
// six is listed here: a full group of four, then a group of two.
TEST_F(ChainListingTest, SixMembersMakeAGroupOfFourAndAGroupOfTwo) {
  run.problem.tableReport = true;
  WriteDebugLine(run, 0, kTableReport, "OpenReportFile");
  WriteChainListing(run, "    TITLE:",
                    {{"AA-1", 1.0e5f},
                     {"BB-2", 2.5e-3f},
                     {"CC-3", 0.0f},
                     {"DD-4", 4.0e10f},
                     {"EE-5", 5.5f},
                     {"FF-6", 6.0e-12f}});
  const std::vector<std::string> expected = {
      Fit(" ", 78),
      Fit("    TITLE:", 78),
      Fit(" ", 78),
      Fit("         AA-1          BB-2          CC-3          DD-4    ", 78),
      Fit("         --------      --------      --------      --------", 78),
      Fit("         1.00E+05      2.50E-03      0.00E+00      4.00E+10  ", 78),
      Fit(" ", 78),
      Fit("         EE-5          FF-6    ", 78),
      Fit("         --------      --------", 78),
      Fit("         5.50E+00      6.00E-12  ", 78),
  };
  EXPECT_EQ(TableReport(), expected);
}

}  // namespace
}  // namespace talven
