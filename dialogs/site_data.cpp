/*
 * Fills in the site data of each stack by asking for values that are still negative, the mark of a
 * question not yet answered. EnterSiteData reads a stack record into run.problem.stack, lets
 * AskStack put the questions, and writes the record back before the next stack takes its place.
 * The order in AskStack matters: the heights decide whether the stack is in the building wake, and
 * the wake, the same-building answer, the level and the wind rose flag then decide what else is
 * asked. A StackPass travels along so that the report heading appears once, before the stack's
 * first report line.
 */
#include "dialogs/site_data.h"

#include <algorithm>

#include "console/console.h"
#include "data/scratch_files.h"
#include "dialogs/receptor_distances.h"
#include "dialogs/site_questions.h"
#include "report/number_text.h"
#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

// The refusal takes in 0.1 itself, while the two warnings are strict: 2.5 and 50 pass without one.
// AskHeights works on a copy of this table, because it may drop the low warning.
const SiteQuestion kBuildingHeight = {
    3,
    {{{5, "I need the BUILDING HEIGHT."}, {7, "See User's Guide for definition of building height."}, {}}},
    {{{9, "Please type in a value for the BUILDING HEIGHT (meters): "}, {}}},
    11,
    {{RefuseAtOrBelow(0.1f, "*** The building height must be greater than 0.1 meters"), {}}},
    false,
    {2.5f, "That is a very SHORT building."},
    {50.0f, "That is a very TALL building. "},
    11,
    kUnusualBuildingHeight,
};

// A diameter of 0 is refused along with negative ones, so an unanswered negative start value
// cannot be kept by a lone slash.
const SiteQuestion kStackDiameter = {
    3,
    {{{5, "I need the STACK INSIDE DIAMETER."}, {}, {}}},
    {{{7, "Please type in a value for the STACK DIAMETER (meters): "}, {}}},
    9,
    {{RefuseAtOrBelow(0.0f, "*** The stack diameter must be positive."), {}}},
    false,
    {0.3f, "That is a very SMALL stack."},
    {2.0f, "That is a very BIG stack.  "},
    9,
    kUnusualStackDiameter,
};

// Asked only for stacks in the wake with a wind rose at Level 4, after the width is known.
const SiteQuestion kBuildingLength = {
    3,
    {{{5, "I need the building length."},
      {7, "See the User's Guide for definition of building length."},
      {}}},
    {{{9, "Please type in a value for the BUILDING LENGTH (meters): "}, {}}},
    11,
    {{RefuseAtOrBelow(0.1f, "*** The building LENGTH must be greater than 0.1 meters."), {}}},
    false,
    {3.0f, "That is a very NARROW building."},
    {100.0f, "That is a very WIDE building.  "},
    11,
    kUnusualBuildingLength,
};

// One stack in one pass over the stacks.
struct StackPass {
  int stackCount = 1;
  int stackNumber = 1;
  int level = 2;
  // Cleared by the first call of WriteHeadingIfPending, also with one stack, where no heading is
  // written.
  bool headingPending = true;  // the report's stack heading is still to be written
};

// The report's stack heading, before the first report line of the stack in
// this pass; only with several stacks.
void WriteHeadingIfPending(Run& run, StackPass* pass) {
  if (!pass->headingPending) return;
  pass->headingPending = false;
  // With a single stack the report lines need no heading to tell them apart.
  if (pass->stackCount <= 1) return;
  WriteReportLine(run, 4, " ");
  WriteReportLine(run, 1, Fit("        SITE DATA FOR STACK " + Digits(pass->stackNumber) + ".", 78));
}

// The screen for a stack lower than its building; true when the user wants
// to change the two heights.
bool WantsHeightsChanged(Run& run, const StackRecord& stack) {
  ClearScreen(run);
  // A blank line of 78 characters is filled by column: the release height starts at 15 and the
  // building height at 46, each directly after its label.
  std::string line(78, ' ');
  PutAt(&line, 0, "STACK height = ");
  PutAt(&line, 15, FormatNumber(stack.releaseHeight, 0));
  PutAt(&line, 28, "BUILDING height = ");
  PutAt(&line, 46, FormatNumber(stack.buildingHeight, 0));
  ShowText(run, 5, 8, line);
  ShowText(run, 7, 8, "The STACK is lower than the BUILDING.");
  ShowText(run, 8, 8, "This is possible but unlikely.");
  ShowText(run, 9, 8, "Do you want to CHANGE these values?");
  return AskYesNo(run, 11);
}

// The release height and, for a release above ground, the building height.
// When the user changes the heights after the lower-stack screen, the
// warning flags of both return to what they were before this stack's
// questions, so that only the final values' warnings remain.
void AskHeights(Run& run, StackPass* pass, StackRecord* stack) {
  UnusualFlags& flags = run.problem.unusual;
  // Copies taken before either question is asked. For example, a release height of 2 under a
  // building of 60 sets a low and a high flag; if the user then changes them to 30 and 20, putting
  // the copies back leaves neither flag set.
  const auto releaseFlags = flags[kUnusualReleaseHeight];
  const auto buildingFlags = flags[kUnusualBuildingHeight];
  if (stack->releaseHeight < 0.0f) {
    AskReleaseHeight(run, pass->stackCount, pass->stackNumber, &stack->releaseHeight);
  }
  // A ground-level release ends here, so its building height stays negative and InBuildingWake
  // later answers false.
  if (stack->buildingHeight >= 0.0f || stack->releaseHeight <= 0.0f) return;
  for (;;) {
    SiteQuestion question = kBuildingHeight;
    // Reached with a height of 0 only when the user has changed the release height to 0 in this
    // loop. An empty limit has no warning text, which turns the low check off.
    if (stack->releaseHeight <= 0.0f) question.low = {};  // no SHORT warning at ground level
    stack->buildingHeight =
        AskSiteValue(run, question, pass->stackCount, pass->stackNumber, stack->buildingHeight);
    // Equal heights count as consistent and end the loop; the screen comes up only for a building
    // higher than the release.
    if (stack->buildingHeight <= stack->releaseHeight || !WantsHeightsChanged(run, *stack)) break;
    flags[kUnusualReleaseHeight] = releaseFlags;
    flags[kUnusualBuildingHeight] = buildingFlags;
    // The old height goes in as the start value, so a lone slash keeps it; the loop then asks the
    // building height again and compares the new pair.
    AskReleaseHeight(run, pass->stackCount, pass->stackNumber, &stack->releaseHeight);
  }
  // Reporting waits until the loop is over, so heights that were replaced never reach the report.
  WriteHeadingIfPending(run, pass);
  ReportSiteValue(run, pass->stackCount,
                  "Release height " + MetersWithDigits(stack->releaseHeight) + " meters.");
  ReportSiteValue(run, pass->stackCount,
                  "Building height " + MetersWithDigits(stack->buildingHeight) + " meters.");
}

void AskSameBuilding(Run& run, StackPass* pass, StackRecord* stack) {
  ClearScreen(run);
  ShowStackHeading(run, pass->stackCount, pass->stackNumber, 2);
  ShowText(run, 4, 8, "Are the source and the receptor on the SAME BUILDING?");
  ShowText(run, 6, 8, "NOTE: See User's Guide if you do not understand this question.");
  // Stores 1 or 0; a negative value remains the mark of a question not asked.
  stack->sameBuilding = AskYesNo(run, 9) ? 1 : 0;
  WriteHeadingIfPending(run, pass);
  ReportSiteValue(run, pass->stackCount,
                  stack->sameBuilding == 1 ? "The source and receptor are on the same building."
                                           : "The source and receptor are not on the same building.");
}

void AskStackDiameter(Run& run, StackPass* pass, StackRecord* stack) {
  stack->stackDiameter =
      AskSiteValue(run, kStackDiameter, pass->stackCount, pass->stackNumber, stack->stackDiameter);
  WriteHeadingIfPending(run, pass);
  ReportSiteValue(run, pass->stackCount,
                  "Stack diameter " + Printf("%5.2f", stack->stackDiameter) + " meters.");
}

void AskBuildingLength(Run& run, StackPass* pass, StackRecord* stack) {
  stack->buildingLength =
      AskSiteValue(run, kBuildingLength, pass->stackCount, pass->stackNumber, stack->buildingLength);
  WriteHeadingIfPending(run, pass);
  ReportSiteValue(run, pass->stackCount,
                  "Building length " + MetersWithDigits(stack->buildingLength) + " meters.");
}

void AskWidth(Run& run, StackPass* pass, StackRecord* stack) {
  // The heading has to come first because AskBuildingWidth writes its own report line.
  WriteHeadingIfPending(run, pass);
  AskBuildingWidth(run, pass->stackCount, pass->stackNumber, &stack->buildingWidth);
  // Until a building length is known, the width stands as the smaller dimension; AskStack lowers
  // it afterwards if the length is less.
  stack->smallerBuildingDimension = stack->buildingWidth;
}

// The Level 4 choice between the mean wind speed and a wind rose.
void AskMeteorologyChoice(Run& run) {
  ClearScreen(run);
  ShowText(run, 2, 8, "You have two choices regarding the meteorology:");
  ShowText(run, 4, 8, "    1) you may either use the AVERAGE WIND SPEED or");
  ShowText(run, 5, 8, "    2) you may use a WIND ROSE.");
  ShowText(run, 7, 8, "If you choose to put in the WIND SPEED, then the wind");
  ShowText(run, 8, 8, "is assumed to blow toward the receptor 25% of the time.");
  ShowText(run, 10, 8, "If you choose to put in a WIND ROSE, then, for each");
  ShowText(run, 11, 8, "of 16 directions you will enter:");
  ShowText(run, 12, 8, "    1) the frequency the wind blows from each direction, and");
  ShowText(run, 13, 8, "    2) the wind speed from each direction.");
  ShowText(run, 14, 8, "In addition, for EACH stack specified, you will enter:");
  ShowText(run, 15, 8, "    3) the distance to the closest receptor at each direction.");
  ShowText(run, 18, 8, "Do you wish to put in a WIND ROSE for the 16 directions?");
  // The flag belongs to the problem and not to the stack, so one answer holds for all stacks.
  run.problem.windRoseFlag = AskYesNo(run, 20) ? 1 : 0;
}

// The questions one stack needs at this level and has not answered yet.
void AskStack(Run& run, StackPass* pass, bool* meteorologyAsked) {
  StackRecord* stack = &run.problem.stack;
  const bool level4 = pass->level == 4;
  AskHeights(run, pass, stack);
  // Worked out only after AskHeights, which may just have filled in both heights.
  const bool wake = InBuildingWake(stack->releaseHeight, stack->buildingHeight);
  if (stack->sameBuilding < 0 && wake) AskSameBuilding(run, pass, stack);
  // Inside the wake the diameter matters only on the same building; outside it, only at Level 4.
  // With a building of 10 m, a release at 30 m is outside the wake and is asked for its diameter
  // at Level 4 but not before.
  if (stack->stackDiameter < 0.0f && stack->releaseHeight != 0.0f &&
      (stack->sameBuilding == 1 || (!wake && level4))) {
    AskStackDiameter(run, pass, stack);
  }
  // Must come before windRose is read below, since the answer decides which distance questions
  // follow. The asked mark keeps a "no" from the first stack from being questioned again for the
  // next one.
  if (level4 && run.problem.windRoseFlag == 0 && !*meteorologyAsked) {
    AskMeteorologyChoice(run);
    *meteorologyAsked = true;
  }
  const bool windRose = run.problem.windRoseFlag == 1;
  if (stack->receptorDistance < 0.0f) {
    // In the wake of another building with a wind rose, the distances come by direction, so the
    // width is asked in place of the single distance. On the same building the single distance is
    // still needed, and outside the wake it is needed only without a wind rose.
    if (wake && stack->sameBuilding == 0 && windRose) {
      if (stack->buildingWidth < 0.0f) AskWidth(run, pass, stack);
    } else if (wake || !windRose) {
      WriteHeadingIfPending(run, pass);
      AskReceptorDistance(run, pass->stackCount, pass->stackNumber, stack->sameBuilding,
                          &stack->receptorDistance);
    }
  }
  // Skipped when the branch above has just asked the width, as it is then no longer negative.
  if (stack->buildingWidth < 0.0f && wake) AskWidth(run, pass, stack);
  if (level4 && stack->buildingLength < 0.0f && wake && windRose) {
    AskBuildingLength(run, pass, stack);
    // For example, a width of 20 and a length of 12 give 12.
    stack->smallerBuildingDimension = std::min(stack->buildingWidth, stack->buildingLength);
  }
  // Follows the same pattern as the diameter: no flow rate at ground level, for a wake release
  // onto another building, or outside the wake below Level 4.
  if (stack->flowRate < 0.0f && stack->releaseHeight != 0.0f &&
      ((wake && stack->sameBuilding != 0) || (!wake && level4))) {
    WriteHeadingIfPending(run, pass);
    AskFlowRate(run, pass->stackCount, pass->stackNumber, &stack->flowRate);
  }
  if (windRose) {
    // EnterReceptorDistances is not given the pass, so a pending heading has to be written before
    // the call.
    WriteHeadingIfPending(run, pass);
    EnterReceptorDistances(run, pass->stackNumber, &stack->directionDistance);
  }
}

}  // namespace

bool InBuildingWake(float releaseHeight, float buildingHeight) {
  // For a building of 10 m the limit is 25 m: a release at 25 is in the wake, one at 26 is not,
  // and a ground-level release never is.
  return buildingHeight >= 0.0f && releaseHeight > 0.0f && releaseHeight <= 2.5f * buildingHeight;
}

void EnterSiteData(Run& run) {
  ProblemState& p = run.problem;
  // Kept outside the loop so that the wind rose question is put at most once in a call, whatever
  // the number of stacks.
  bool meteorologyAsked = false;
  StacksFile file(run);
  for (int s = 1; s <= p.stackCount; ++s) {
    p.stack = ReadStack(file, s);
    StackPass pass;
    pass.stackCount = p.stackCount;
    pass.stackNumber = s;
    pass.level = p.currentLevel;
    AskStack(run, &pass, &meteorologyAsked);
    // Without this the answers would be lost when the next ReadStack overwrites p.stack, and a
    // later level would ask them again.
    WriteStack(file, s, p.stack);
  }
}

}  // namespace talven
