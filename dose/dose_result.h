// What a Level 2 to 4 computation hands back to the screening loop.
#pragma once

#include "run/result_sum.h"

namespace talven {

struct DoseResult {
  ResultSum r;  // effective dose equivalent [mrem/yr]
  ResultSum s;  // its part due to nuclides whose names begin "I-" [mrem/yr]
};

}  // namespace talven
