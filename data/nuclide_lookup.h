// Turns a nuclide name into its 16 index numbers and decides whether the
// nuclide may be used in this run. The name list of NUCS.DAT is loaded at
// the first lookup and kept for the run.
#pragma once

#include <string>
#include <string_view>

#include "run/scratch_records.h"
#include "run/run_state.h"

namespace talven {

// Looks the 8-character name up. The name is turned to upper case in place
// (a..z only). Returns the found flag: true when the name is on the list and
// the nuclide may be used:
//   index numbers 1 and 2 both 1 -> usable; for the privileged user any
//   index number 1 other than 0 -> usable; names beginning "RN" are refused
//   to ordinary users; "N-13" and "O-15" are always usable.
// *index is set whenever the name is on the list. The name "CloseFil" (in
// this case) is the close request: the list is dropped and reloaded by the
// next lookup; it returns false.
bool LookUpNuclide(Run& run, std::string* name, IndexNumbers* index);

// The position (from 1) of the 8-character name on the name list, loading
// the list first when needed; 0 when the name is not on it. No other rule
// applies: the Level 4 computation finds the chain members this way and
// reads their index records itself.
int NamePosition(Run& run, std::string_view name);

}  // namespace talven
