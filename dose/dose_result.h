// What a Level 2 to 4 computation hands back to the screening loop.
#pragma once

namespace talven {

struct DoseResult {
  float r = 0.0f;  // effective dose equivalent [mrem/yr]
  float s = 0.0f;  // its part due to nuclides whose names begin "I-" [mrem/yr]
};

}  // namespace talven
