// The chain listings of the table report (diagnostic report 3): the dose
// factors of a nuclide and its daughters, four members to a group.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace talven {

// One member of a listing: the name of the factor record and its factor.
struct ListedFactor {
  std::string name;  // 8 characters
  float factor = 0;
};

// Writes a listing to the table report when it is on: " " (keep 18) and the
// title, then per group of four members " " (keep 5), the names (9 blanks,
// 6 between two), a line of dashes under them and the factors (7 blanks,
// each %10.2E and two blanks, 2 more between two).
void WriteChainListing(Run& run, std::string_view title, const std::vector<ListedFactor>& members);

}  // namespace talven
