/*
 * Puts single-value questions to the user from tables that hold the texts, screen rows and limits.
 * AskSiteValue draws the screen and hands over to ReadSiteValue, which repeats the prompt until a
 * value passes the hard limits and the user keeps it through the soft ones. The release height,
 * distance, width and flow rate functions choose a table, store the result through the caller's
 * pointer and, except for the release height, write it to the report. The unusual-input flags in
 * run.problem are set along the way, when a soft warning is shown.
 */
#include "dialogs/site_questions.h"

#include <cmath>

#include "console/console.h"
#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

// The flow rate question and the report line both spell out 0.3 in their text, so a change here
// has to be made there too.
inline constexpr float kDefaultFlowRate = 0.3f;  // [m3/s]

// Zero has to pass between the two hard limits: the first refuses negatives, then 0 goes to the
// ground-level questions, and only then does the second refuse values such as 0.05. With a single
// limit of 0.1 a ground-level release could not be entered.
const SiteQuestion kReleaseHeight = {
    2,
    {{{4, "I need the RELEASE HEIGHT."},
      {6, "See the User's Guide for the definition of release height."},
      {}}},
    {{{8, "Please type in a value for the RELEASE HEIGHT (meters): "}, {}}},
    10,
    {{RefuseBelow(0.0f, "*** The release height may not be negative."),
      RefuseBelow(0.1f, "*** The release height must be 0 or greater than 0.1 meters.")}},
    true,
    {2.5f, "That is a very LOW release height."},
    {100.0f, "That is a very HIGH release height."},
    10,
    kUnusualReleaseHeight,
};

// The trailing blanks in the high warning bring it to the length of the low one.
const SiteQuestion kBuildingWidth = {
    3,
    {{{5, "I need the building width."}, {7, "See the User's Guide for definition of building width."}, {}}},
    {{{9, "Please type in a value for the BUILDING WIDTH (meters): "}, {}}},
    11,
    {{RefuseAtOrBelow(0.1f, "*** The building WIDTH must be greater than 0.1 meters."), {}}},
    false,
    {3.0f, "That is a very NARROW building."},
    {100.0f, "That is a very WIDE building.  "},
    11,
    kUnusualBuildingWidth,
};

// The third line is a yes/no question answered on row 10, between the explanation and the prompt
// on row 12; the prompt is shown only when the default is declined.
const SiteQuestion kFlowRate = {
    3,
    {{{5, "The default value for the VOLUMETRIC FLOW RATE"},
      {6, "from the stack is 0.3 cu m/sec."},
      {8, "Do you want to use the DEFAULT value?"}}},
    {{{12, "Enter a new value for the flow rate (cu m/sec): "}, {}}},
    14,
    {{RefuseAtOrBelow(0.0f, "*** The flow rate must be greater than 0."), {}}},
    false,
    {0.1f, "That is a very SMALL flow rate."},
    {5.0f, "That is a very LARGE flow rate."},
    15,
    kUnusualStackFlow,
};

// The distance question: its explanation is shown only on the same
// building, and its prompt starts on row 10 there, on row 5 otherwise.
SiteQuestion ReceptorDistanceQuestion(bool onSameBuilding) {
  // The other rows follow from this one: on the same building the prompt takes 10 and 11, clearing
  // starts at 12 and the warning is on 13; otherwise they are 5 and 6, 7, and 8.
  const int b = onSameBuilding ? 10 : 5;
  SiteQuestion q;
  q.headingRow = 3;
  if (onSameBuilding) {
    q.lines = {{{5, "I need the DISTANCE between the SOURCE and the RECEPTOR."},
                {7, "See the User's Guide for the definition of this distance,"},
                {8, "particularly when the source and receptor are on the same building."}}};
  }
  q.prompt = {{{b, "Please type in the DISTANCE"}, {b + 1, "from the SOURCE to the RECEPTOR (meters): "}}};
  q.clearFrom = b + 2;
  q.hard = {{RefuseAtOrBelow(0.0f, "*** This distance must be greater than 0."), {}}};
  q.low = {3.0f, "That is a very SHORT distance."};
  q.high = {500.0f, "That is a very LONG distance. "};
  q.warningRow = b + 3;
  q.flag = kUnusualReceptor;
  return q;
}

bool Refuses(const HardLimit& limit, float value) {
  // An empty message marks an unused entry, whose bound of 0 must not refuse anything.
  if (limit.message.empty()) return false;
  return value < limit.bound || (limit.inclusive && value == limit.bound);
}

void ShowRefusal(Run& run, const HardLimit& limit) {
  SoundAlarm(run);
  if (!limit.messageAbove.empty()) ShowText(run, 22, 8, limit.messageAbove);
  ShowText(run, 23, 8, limit.message);
}

// The ground-level release questions for a release height of 0; true when
// the 0 is accepted.
bool AcceptGroundLevel(Run& run, int warningRow) {
  // The user wants another value, so the 0 is turned down without asking about the building.
  if (AskToChange(run, warningRow, "That is a GROUND-LEVEL release.")) return false;
  // Six and eight rows down keep clear of the change question, which uses the rows up to four
  // below the warning.
  ShowText(run, warningRow + 6, 8, "Is this ground-level release from a building?");
  if (!AskYesNo(run, warningRow + 8)) return true;
  SoundAlarm(run);
  ShowText(run, 21, 8, "*** A ground-level release from a building is not allowed.");
  ShowText(run, 22, 8, "*** See the User's Guide for more information.");
  ShowText(run, 23, 8, "*** Please reenter the release height.");
  return false;
}

// The soft limit's warning, when it applies: sets the flag and asks
// whether to change the value; true when the user wants to.
bool WantsChange(Run& run, const SiteQuestion& question, const SoftLimit& limit, int side) {
  // Set before the question, so the flag stays even if the user goes on to change the value. The
  // count value stands for no flag pair and must not be used as an index.
  if (question.flag != kUnusualInputCount) run.problem.unusual[question.flag][side] = 1;
  return AskToChange(run, question.warningRow, limit.warning);
}

}  // namespace

void ShowStackHeading(Run& run, int stackCount, int stackNumber, int row) {
  if (stackCount > 1) ShowText(run, row, 8, "ENTER DATA FOR STACK " + Printf("%3d", stackNumber) + ".");
}

void ShowSiteScreen(Run& run, const SiteQuestion& question, int stackCount, int stackNumber) {
  ClearScreen(run);
  if (question.headingRow >= 0) ShowStackHeading(run, stackCount, stackNumber, question.headingRow);
  for (const ScreenLine& line : question.lines) {
    if (!line.text.empty()) ShowText(run, line.row, 8, line.text);
  }
}

float ReadSiteValue(Run& run, const SiteQuestion& question, float start) {
  // Each answer becomes the start of the next round, so a lone slash after a refusal offers the
  // refused value again and it is refused again.
  float value = start;
  const ScreenLine& first = question.prompt[0];
  const ScreenLine& second = question.prompt[1];
  for (;;) {
    // With a two-line prompt the first line is only shown; the number is typed after the second.
    if (second.text.empty()) {
      value = AskNumber(run, first.row, first.text, question.clearFrom, value);
    } else {
      ShowText(run, first.row, 8, first.text);
      value = AskNumber(run, second.row, second.text, question.clearFrom, value);
    }
    if (Refuses(question.hard[0], value)) {
      ShowRefusal(run, question.hard[0]);
      continue;
    }
    // Zero returns from here or is asked again, so it never meets the second hard limit or the low
    // warning.
    if (question.groundLevel && value == 0.0f) {
      if (AcceptGroundLevel(run, question.warningRow)) return value;
      continue;
    }
    if (Refuses(question.hard[1], value)) {
      ShowRefusal(run, question.hard[1]);
      continue;
    }
    // Both soft limits are strict, and a wish to change restarts the whole round, so the new value
    // passes through the hard limits too.
    if (!question.low.warning.empty() && value < question.low.bound &&
        WantsChange(run, question, question.low, kLow)) {
      continue;
    }
    if (!question.high.warning.empty() && value > question.high.bound &&
        WantsChange(run, question, question.high, kHigh)) {
      continue;
    }
    return value;
  }
}

float AskSiteValue(Run& run, const SiteQuestion& question, int stackCount, int stackNumber, float start) {
  ShowSiteScreen(run, question, stackCount, stackNumber);
  return ReadSiteValue(run, question, start);
}

std::string SiteReportLine(int stackCount, std::string_view text) {
  // The stack heading in the report is indented by 8, so with several stacks the 12 blanks set
  // these lines four columns inside it.
  return Fit(std::string(stackCount > 1 ? 12 : 8, ' ') + std::string(text), 78);
}

void ReportSiteValue(Run& run, int stackCount, std::string_view text) {
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, SiteReportLine(stackCount, text));
}

std::string MetersWithDigits(float value) { return WholeNumber(value); }

void AskReleaseHeight(Run& run, int stackCount, int stackNumber, float* releaseHeight) {
  *releaseHeight = AskSiteValue(run, kReleaseHeight, stackCount, stackNumber, *releaseHeight);
}

void AskReceptorDistance(Run& run, int stackCount, int stackNumber, int sameBuilding, float* distance) {
  *distance =
      AskSiteValue(run, ReceptorDistanceQuestion(sameBuilding == 1), stackCount, stackNumber, *distance);
  // Truncating before the width is chosen matters near the steps: 999.6 becomes 999 and gets a
  // width of 3, where the untruncated value would get 4. Likewise 1250.7 becomes 1250 with a width
  // of 4.
  const double meters = std::trunc(static_cast<double>(*distance));
  const std::string field = WholeNumber(meters, meters <= 999 ? 3 : meters <= 9999 ? 4 : 5);
  ReportSiteValue(run, stackCount, "Distance from the source to the receptor is " + field + " meters.");
}

void AskBuildingWidth(Run& run, int stackCount, int stackNumber, float* width) {
  *width = AskSiteValue(run, kBuildingWidth, stackCount, stackNumber, *width);
  ReportSiteValue(run, stackCount, "Building width " + MetersWithDigits(*width) + " meters.");
}

void AskFlowRate(Run& run, int stackCount, int stackNumber, float* flowRate) {
  *flowRate = kDefaultFlowRate;
  ShowSiteScreen(run, kFlowRate, stackCount, stackNumber);
  if (!AskYesNo(run, 10)) *flowRate = ReadSiteValue(run, kFlowRate, *flowRate);
  // The exact comparison works because an accepted default is this same constant, unchanged. A
  // typed value equal to it is reported as the default as well.
  if (*flowRate == kDefaultFlowRate) {
    ReportSiteValue(run, stackCount, "Default volumetric flow rate from the stack used (0.3 cu m/sec).");
    return;
  }
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 2,
                  SiteReportLine(stackCount, "Default volumetric flow rate from the stack not used."));
  WriteReportLine(
      run, 1,
      SiteReportLine(stackCount, "Volumetric flow rate is " + Printf("%6.3f", *flowRate) + " cu m/sec."));
}

}  // namespace talven
