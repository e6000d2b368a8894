// Level 1: the choice between concentration and possession limits, and the
// concentration method: the user types each nuclide's concentration in each
// stack, which is compared with its maximum allowable concentration in
// XMPTCON.DAT (12-byte records: name(8), limit [Ci/m3], found by index
// number 14). A record number outside the file, or a limit that is not a
// positive number, is a damaged table and ends the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/result_sum.h"
#include "run/run_state.h"

namespace talven {

// What Level 1 screening hands back: the method and the two ratio sums
// (r = -1.0 when the method was refused).
struct LevelOneResult {
  bool concentrationMethod = true;  // false: possession limits
  ResultSum r{-1.0};                // ratio sum
  ResultSum s{-1.0};                // its iodine part
};

// The Level 1 entry point: asks the method, writes its report line and runs
// the concentration or the possession screening. r = s = -1.0 when the
// method was refused.
LevelOneResult ScreenLevelOne(Run& run);

// Level 1 by concentration. Sets *r to 0.25 times the sum over all nuclides
// of all stacks of concentration / limit and *s to the same over the
// nuclides whose names begin "I-"; both -1.0 when someone lives within 3
// stack diameters (the method is refused), 0.0 when there are no stacks.
void ScreenByConcentration(Run& run, ResultSum* r, ResultSum* s);

// What the two Level 1 methods share.

// A refused method: a blank line (keep 4), the two lines and a blank line
// in the report; the two lines on rows `row` and row + 1 of the screen and
// a pause at (23, 0).
void RefuseMethod(Run& run, std::string_view first, std::string_view second, int row);

// Shows the lines of a review list in pages of 7 from row 9 (rows 9 to 25
// cleared per page), with "Press "Enter" to continue..." on row 17 after
// every page but the last.
void ShowReviewPages(Run& run, const std::vector<std::string>& lines);

// Asks "Type in the sequential number: " on row 20 until the answer,
// truncated toward zero, lies from 1 to n; returns it.
int AskSequentialNumber(Run& run, int n);

// The latest entries of a stack, shown above the next question: at most
// capacity - 1 lines from `firstRow` down; when the slots are full the list
// scrolls up by one line.
struct EntryHistory {
  std::vector<std::string> slots;  // 40 characters each
  int count = 0;                   // slots in use
  int firstRow = 0;                // screen row of the first slot
};
EntryHistory NewEntryHistory(int capacity, int firstRow);

// Adds a line to the history and shows it (or the scrolled history).
void AddHistoryLine(Run& run, EntryHistory* history, std::string_view line);

// The report line of a table: `text` starting at the indent column (counted
// from 1), blank-padded to 78 characters.
std::string IndentedLine(int indent, std::string_view text);

}  // namespace talven
