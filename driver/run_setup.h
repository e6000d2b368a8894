// The introductory screen and the run setup: tables check, title, company
// and facility identity, the privileged user's choices, the report file and
// its title page.
#pragma once

#include <string_view>

#include "run/run_state.h"

namespace talven {

// The first screen of every run; waits for Enter.
void ShowIntroductoryScreen(Run& run);

// Reads the tables-modified flag, asks the title and identity questions,
// recognises the privileged user, refuses an ordinary user on modified
// tables, opens the report and writes its title page.
void RunSetup(Run& run);

// Whether a typed company name is the privileged company name: equal
// character for character once both are blank-padded to the same length.
bool IsPrivilegedCompany(std::string_view typed, std::string_view privileged);

}  // namespace talven
