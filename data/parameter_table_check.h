// Lists in the report every Level 4 parameter whose current value differs
// from the value delivered in TABLEL4.DAT, for a run on modified tables.
#pragma once

#include <string>

#include "run/run_state.h"

namespace talven {

// Reads TABLEL4.DAT records 1 to 3; when the tables are marked modified,
// writes the "*** Modified TABLEL4.DAT data:" section with the delivered and
// the current value of every parameter that differs by more than 2.5E-6.
void CheckParameterTable(Run& run);

// A value in a Fortran-style Fw.d field: fixed notation right-justified in
// `width` characters with `decimals` decimals and the point always written;
// the zero before the point is left out when there is no room for it; a
// value that does not fit is written as `width` asterisks.
std::string FormatFixedField(float value, int width, int decimals);

}  // namespace talven
