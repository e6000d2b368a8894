/*
 * Gets the air and stack temperatures of one stack and turns them into gas densities. The entry
 * point asks for the air first, then the stack, since the air value becomes a lower limit of the
 * stack question, and computes the densities last from both. Each asking function puts the default
 * into the stack record, shows the screen, replaces the default when the user declines it, and
 * writes the outcome to the report. The record carries the values from step to step, and a
 * negative temperature in it marks one still to be asked.
 */
#include "dialogs/temperatures.h"

#include "console/console.h"
#include "dialogs/site_questions.h"
#include "report/number_text.h"
#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

// The question texts and the report lines spell out 55 themselves, so a change here must be made
// there too.
constexpr float kDefaultTemperature = 55.0f;       // [deg F]
constexpr float kRankineOffset = 460.0f;           // deg R = deg F + 460
constexpr float kAirDensityTimesRankine = 39.69f;  // [lb/ft3 x deg R]
constexpr float kGramsPerPound = 454.0f;
constexpr float kCubicMetersPerCubicFoot = 0.028316848f;

const SiteQuestion kAirTemperature = {
    -1,
    {{{5, "The default value for the average AIR TEMPERATURE is 55 degrees F."},
      {7, "Do you want to use the DEFAULT value?"},
      {}}},
    {{{11, "Please type in a value for the AIR TEMPERATURE degrees F: "}, {}}},
    12,
    {{RefuseAtOrBelow(0.0f, "*** The air temperature must be greater than 0."), {}}},
    false,
    {45.0f, "That is a very LOW air temperature."},
    {65.0f, "That is a very HIGH air temperature."},
    13,
    kUnusualAirTemperature,
};

// The stack temperature; its second hard limit (not colder than the air)
// gets the air temperature when asked.
const SiteQuestion kStackTemperature = {
    3,
    {{{5, "The default value for the average STACK TEMPERATURE is 55 degrees F."},
      {7, "Do you want to use the DEFAULT value?"},
      {}}},
    {{{11, "Please type in a value for the STACK TEMPERATURE degrees F: "}, {}}},
    12,
    {{RefuseAtOrBelow(0.0f, "*** The stack temperature must be greater than 0."),
      RefuseBelow(0.0f, "*** The STACK temperature must not be less than the AIR temperature.")}},
    false,
    {45.0f, "That is a very LOW stack temperature."},
    {150.0f, "That is a very HIGH stack temperature."},
    13,
    kUnusualStackTemperature,
};

std::string Line(std::string_view text) { return Fit(text, 78); }

void AskAirTemperature(Run& run, int stackNumber, StackRecord* stack) {
  stack->airTemperature = kDefaultTemperature;
  ShowSiteScreen(run, kAirTemperature, run.problem.stackCount, stackNumber);
  if (!AskYesNo(run, 9)) stack->airTemperature = ReadSiteValue(run, kAirTemperature, stack->airTemperature);
  WriteReportLine(run, 1, " ");
  // The test is on the value, not on the answer: a user who declines the default and then types 55
  // is also reported as using it.
  if (stack->airTemperature == kDefaultTemperature) {
    WriteReportLine(run, 1, "        Default air temperature used (55.0 degrees F).");
    return;
  }
  WriteReportLine(run, 2, "        Default air temperature not used.");
  WriteReportLine(
      run, 1, Line("        Air temperature " + Printf("%5.1f", stack->airTemperature) + " (degrees F)."));
}

void AskStackTemperature(Run& run, int stackNumber, StackRecord* stack) {
  const int stackCount = run.problem.stackCount;
  const std::string airLine = Line("*** The AIR temperature is: " + FormatNumber(stack->airTemperature, 1));
  SiteQuestion question = kStackTemperature;
  // The constant question has 0 as a stand-by bound here; this copy gets the real one, so the
  // shared constant stays unchanged for the next stack.
  question.hard[1].bound = stack->airTemperature;
  question.hard[1].messageAbove = airLine;

  stack->stackTemperature = kDefaultTemperature;
  ShowSiteScreen(run, question, stackCount, stackNumber);
  bool typed = !AskYesNo(run, 9);
  // With air at 60, accepting the default of 55 lands here, because the yes/no answer bypasses the
  // limits that a typed value has to meet.
  if (!typed && stack->stackTemperature < stack->airTemperature) {
    // The default is colder than the air: the user must type a value.
    SoundAlarm(run);
    ShowText(run, 22, 8, airLine);
    ShowText(run, 23, 8, question.hard[1].message);
    typed = true;
  }
  if (typed) stack->stackTemperature = ReadSiteValue(run, question, stack->stackTemperature);

  // The stack number is added only when there are several stacks to tell apart.
  const std::string ofStack = stackCount > 1 ? " Stack " + Digits(stackNumber) + "." : std::string();
  WriteReportLine(run, 1, " ");
  if (stack->stackTemperature == kDefaultTemperature) {
    WriteReportLine(run, 1, Line("        Default stack temperature used (55.0 degrees F)." + ofStack));
    return;
  }
  WriteReportLine(run, 2, Line("        Default stack temperature not used." + ofStack));
  WriteReportLine(
      run, 1,
      Line("        Stack temperature " + Printf("%5.1f", stack->stackTemperature) + " (degrees F)."));
}

}  // namespace

void GetTemperatures(Run& run, int stackNumber, StackRecord* stack) {
  if (stack->sameBuilding == 1) return;
  // Below Level 4 nothing is asked, but the densities are still computed from the temperatures
  // already in the record.
  const bool asks = run.problem.currentLevel >= 4;
  if (asks && stack->airTemperature < 0.0f) AskAirTemperature(run, stackNumber, stack);
  if (asks && stack->stackTemperature < 0.0f) AskStackTemperature(run, stackNumber, stack);
  const float airRankine = stack->airTemperature + kRankineOffset;
  const float stackRankine = stack->stackTemperature + kRankineOffset;
  // The result is in g/m3: at 55 deg F, 39.69 / 515 is about 0.0771 lb/ft3, which becomes about
  // 1236 g/m3.
  stack->airDensity = kAirDensityTimesRankine / airRankine * kGramsPerPound / kCubicMetersPerCubicFoot;
  // Density falls as absolute temperature rises: with air at 55 and the stack at 150 deg F, 1236 x
  // 515 / 610 gives about 1043 g/m3.
  stack->stackGasDensity = stack->airDensity * airRankine / stackRankine;
}

}  // namespace talven
