// The single-value questions of the stack and site data. Each has a screen
// of its own: explanatory lines, a prompt, a free-form number checked
// against hard limits (a "***" message on row 23 and the question again)
// and soft limits (a warning and "Do you want to CHANGE it?"; showing the
// warning sets its unusual-input flag, whatever the answer). The release
// height, receptor distance, building width and flow rate questions are
// here; the stack and site dialogue and the temperatures describe their
// other questions with the same tables.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "run/run_state.h"

namespace talven {

// A text at (row, 8); an empty text marks an unused entry.
struct ScreenLine {
  int row = -1;
  std::string_view text;
};

// Refuses a value below `bound` (or equal to it when `inclusive`): the
// alarm, `message` on row 23 and, when given, `messageAbove` on row 22.
struct HardLimit {
  float bound = 0.0f;
  bool inclusive = false;
  std::string_view message;       // empty: no limit
  std::string_view messageAbove;  // optional first line, row 22
};

// The usual hard limits: refuse a value below `bound`, or at or below it.
constexpr HardLimit RefuseBelow(float bound, std::string_view message) { return {bound, false, message, {}}; }
constexpr HardLimit RefuseAtOrBelow(float bound, std::string_view message) {
  return {bound, true, message, {}};
}

// A soft limit: a low one warns below `bound`, a high one above it.
struct SoftLimit {
  float bound = 0.0f;
  std::string_view warning;  // empty: no limit
};

// What differs between the site questions.
struct SiteQuestion {
  int headingRow = -1;               // "ENTER DATA FOR STACK" row with several stacks; -1 never
  std::array<ScreenLine, 3> lines;   // explanatory lines
  std::array<ScreenLine, 2> prompt;  // the answer is typed after the last one used
  int clearFrom = 0;                 // rows cleared from here after each answer
  std::array<HardLimit, 2> hard;     // checked in order
  bool groundLevel = false;  // 0 asks the ground-level release questions (between the two hard limits)
  SoftLimit low;
  SoftLimit high;
  int warningRow = 0;                      // soft-limit warning; CHANGE and yes/no 2 and 4 rows below
  UnusualInput flag = kUnusualInputCount;  // the low/high pair the soft limits set
};

// "ENTER DATA FOR STACK " + stackNumber as %3d + "." at (row, 8), only when
// there are several stacks.
void ShowStackHeading(Run& run, int stackCount, int stackNumber, int row);

// Clears the screen and shows the question's heading and explanatory lines.
void ShowSiteScreen(Run& run, const SiteQuestion& question, int stackCount, int stackNumber);

// Asks the question's prompt until the value passes the hard limits and is
// kept through the soft limits; returns it. `start` is what a lone slash
// keeps.
float ReadSiteValue(Run& run, const SiteQuestion& question, float start);

// ShowSiteScreen and then ReadSiteValue.
float AskSiteValue(Run& run, const SiteQuestion& question, int stackCount, int stackNumber, float start);

// A report line of the site data: 8 blanks (one stack) or 12 (several)
// before the text, 78 characters.
std::string SiteReportLine(int stackCount, std::string_view text);

// A blank line and the site report line, keep 1 each.
void ReportSiteValue(Run& run, int stackCount, std::string_view text);

// A length [m] truncated to a whole number and written with exactly its
// digits (a value of 1000 or more with all of its digits).
std::string MetersWithDigits(float value);

// The release height [m]; 0 is a ground-level release, accepted only when
// it is not from a building. Writes nothing to the report.
void AskReleaseHeight(Run& run, int stackCount, int stackNumber, float* releaseHeight);

// The source-to-receptor distance [m]; the explanation and the prompt rows
// depend on whether source and receptor are on the same building
// (sameBuilding 1). Reports the distance.
void AskReceptorDistance(Run& run, int stackCount, int stackNumber, int sameBuilding, float* distance);

// The building width [m]; reports it.
void AskBuildingWidth(Run& run, int stackCount, int stackNumber, float* width);

// The volumetric flow rate [m3/s], default 0.3; reports whether the
// default was used.
void AskFlowRate(Run& run, int stackCount, int stackNumber, float* flowRate);

}  // namespace talven
