// Distances from every stack to the farms that produce the food.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "run/run_state.h"

namespace talven {

// At Levels 3 and 4 asks, for every stack, the farm distances that are
// still missing, checks the Level 4 milk and meat farms against the Level 3
// milk-and-meat farm, stores and reports them.
void EnterFarmDistances(Run& run);

// One farm question for the farm producing `kind` ("VEGETABLES", "MILK and
// MEAT", "MILK", "MEAT"): sets *distance [m] (0 for a farm at home, typed
// as H), *home (1 at home, 0 elsewhere) and, when their warnings are
// shown, the farm's unusual-input flags.
void AskFarmDistance(Run& run, std::string_view kind, UnusualInput flags, int sameBuilding, float* distance,
                     int32_t* home);

// The report lines of one farm distance [m]; with several stacks they name
// the stack.
void ReportFarmDistance(Run& run, std::string_view kind, float distance, int stackCount, int stackNumber);

// Reads a farm distance answer of 12 characters as a number: blanks
// anywhere are ignored; a sign, digits with an optional point and an
// optional exponent (E or D with an optional sign, or a sign alone, and
// digits). Returns false for anything else (an all-blank field included).
bool ReadFarmNumber(std::string_view field, float* value);

}  // namespace talven
