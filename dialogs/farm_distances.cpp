/*
 * Asks for the distances from each stack to the farms that feed the receptor and keeps them in the
 * stack's record. A negative distance means not yet given, and exactly 0, paired with a home flag
 * of 1, means that the food is produced at home. EnterFarmDistances reads a record, lets the
 * dialog for the current level fill it in and writes it back. Level 3 has one farm for milk and
 * meat together; Level 4 splits it in two, and at least one of those must keep the Level 3
 * distance. AskFarmDistance checks each typed answer, and ReportFarmDistance puts the accepted
 * value in the report.
 */
#include "dialogs/farm_distances.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "console/console.h"
#include "data/scratch_files.h"
#include "dialogs/site_questions.h"
#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr float kCloseFarm = 100.0f;     // [m]: a farm nearer than this (not at home) is unusually close
constexpr float kFarFarm = 5000.0f;      // [m]: a farm farther than this is unusually far
constexpr float kHomeDistance = 0.001f;  // [m]: a kept distance below this is a farm at home

std::string Line(std::string_view text) { return Fit(text, 78); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The lines common to the Level 3 and Level 4 introductions.
void ShowFoodIntroduction(Run& run, int stackNumber) {
  ClearScreen(run);
  ShowStackHeading(run, run.problem.stackCount, stackNumber, 0);
  ShowText(run, 2, 8, "The receptor is assumed to obtain all of his food locally,");
  ShowText(run, 3, 8, "either from a 'backyard garden' or from a local farm.");
}

// Each distance is reported as soon as it is accepted, since no later answer at this level can
// change it.
void AskLevelThreeFarms(Run& run, int stackNumber, StackRecord* stack) {
  ShowFoodIntroduction(run, stackNumber);
  ShowText(run, 5, 8, "There are two kinds of farms: one producing vegetables, and");
  ShowText(run, 6, 8, "one producing BOTH milk and meat.");
  ShowText(run, 8, 8, "I need the distance to each.");
  ShowText(run, 9, 8, "Note: If the receptor produces vegetables or milk");
  ShowText(run, 10, 8, "      and meat at HOME, type in an H.");
  ShowText(run, 11, 8, "                  ----             -");
  const int stackCount = run.problem.stackCount;
  AskFarmDistance(run, "VEGETABLES", kUnusualVegetableFarm, stack->sameBuilding,
                  &stack->vegetableFarmDistance, &stack->vegetableFarmHome);
  ReportFarmDistance(run, "VEGETABLES", stack->vegetableFarmDistance, stackCount, stackNumber);
  ClearRows(run, 12);
  AskFarmDistance(run, "MILK and MEAT", kUnusualMilkMeatFarm, stack->sameBuilding,
                  &stack->milkMeatFarmDistance, &stack->milkMeatFarmHome);
  ReportFarmDistance(run, "MILK and MEAT", stack->milkMeatFarmDistance, stackCount, stackNumber);
}

// The exact comparison with 0 works because AskFarmDistance stores a plain 0 for a farm at home,
// however small the number typed.
std::string FarmLine(std::string_view kind, float distance) {
  if (distance == 0.0f) return "He produces his " + std::string(kind) + " at HOME.";
  return "Distance to farm producing " + std::string(kind) + " is: " + Printf("%8.1f", distance);
}

// The Level 4 milk and meat farms must agree with the Level 3 farm that
// produced both: at least one of them at its distance. Shows the change
// made and asks whether the distances are right; false when the user wants
// to type both again.
bool MatchLevelThreeFarm(Run& run, int stackNumber, StackRecord* stack) {
  // The caller comes here only when this distance is 0 or more, so 0 can be worded as HOME and the
  // rest as meters.
  const float f = stack->milkMeatFarmDistance;
  ClearScreen(run);
  SoundAlarm(run);
  ShowStackHeading(run, run.problem.stackCount, stackNumber, 0);
  ShowText(run, 5, 8, "*** At least one of the two distances to the farms");
  ShowText(run, 6, 8, "*** producing milk and meat MUST match the distance");
  ShowText(run, 7, 8, "*** you put in at Level 3 to the farm producing both products");
  ShowText(run, 9, 8, "If you do not specify otherwise, I will change");
  ShowText(run, 10, 8,
           f != 0.0f ? "the distance to the farm producing MILK to: " + Printf("%8.1f", f) + " meters."
                     : std::string("the distance to the farm producing MILK to HOME."));
  ShowText(run, 12, 8, "Would you rather have me change the distance ");
  ShowText(run, 13, 8, "to the farm producing MEAT?");
  // Yes moves the meat farm, no moves the milk farm, and the other one keeps its distance. With
  // 500 from Level 3, milk at 800 and meat at 1200, yes leaves milk at 800 and puts meat at 500.
  // The home flag is copied along with the distance so that the two cannot disagree.
  if (AskYesNo(run, 15)) {
    stack->meatFarmDistance = f;
    stack->meatFarmHome = stack->milkMeatFarmHome;
    ShowText(run, 19, 8, "I have changed the distance to the farm producing");
    ShowText(run, 20, 8,
             f != 0.0f ? "MEAT to: " + Printf("%8.1f", f) + " meters." : std::string("MEAT to HOME."));
    ShowText(run, 23, 8, "Please press the \"Enter\" key to continue.");
    // Waits for the user, because the summary below takes the place of this message.
    ReadKeyboardLine(run);
  } else {
    stack->milkFarmDistance = f;
    stack->milkFarmHome = stack->milkMeatFarmHome;
  }
  ClearRows(run, 12);
  ShowText(run, 12, 8, "The distances are now as follows:");
  ShowText(run, 14, 8, FarmLine("MILK", stack->milkFarmDistance));
  ShowText(run, 16, 8, FarmLine("MEAT", stack->meatFarmDistance));
  ShowText(run, 18, 8, "Is that OK?");
  return AskYesNo(run, 20);
}

// Asks only for what is still negative, so a vegetable distance given at Level 3 is kept and
// neither asked for nor reported again. The milk and meat distances are then held against the
// Level 3 farm until they agree with it or there is none to agree with.
void AskLevelFourFarms(Run& run, int stackNumber, StackRecord* stack) {
  const int stackCount = run.problem.stackCount;
  if (stack->meatFarmDistance < 0.0f) {
    ShowFoodIntroduction(run, stackNumber);
    ShowText(run, 5, 8, "There are three kinds of farms: one producing VEGTABLES,");
    ShowText(run, 6, 8, "one producing MILK, and one producing MEAT.");
    ShowText(run, 8, 8, "I need the distance to each.");
    ShowText(run, 9, 8, "NOTE: If the receptor produces vegetables or milk");
    ShowText(run, 10, 8, "      and meat at HOME, type in an H.");
    ShowText(run, 11, 8, "                  ----             -");
  }
  if (stack->vegetableFarmDistance < 0.0f) {
    AskFarmDistance(run, "VEGETABLES", kUnusualVegetableFarm, stack->sameBuilding,
                    &stack->vegetableFarmDistance, &stack->vegetableFarmHome);
    ReportFarmDistance(run, "VEGETABLES", stack->vegetableFarmDistance, stackCount, stackNumber);
  }
  bool asked = false;
  // When the milk distance is already known, the first pass skips the questions and goes straight
  // to the comparison.
  bool ask = stack->milkFarmDistance < 0.0f;
  for (;;) {
    if (ask) {
      AskFarmDistance(run, "MILK", kUnusualMilkFarm, stack->sameBuilding, &stack->milkFarmDistance,
                      &stack->milkFarmHome);
      AskFarmDistance(run, "MEAT", kUnusualMeatFarm, stack->sameBuilding, &stack->meatFarmDistance,
                      &stack->meatFarmHome);
      asked = true;
    }
    const float f = stack->milkMeatFarmDistance;
    // A negative f means that Level 3 gave no distance to match. Otherwise one exact match is
    // enough: with f = 500, milk at 500 and meat at 800 pass. Two farms at home match as well,
    // both being 0.
    if (f < 0.0f || stack->milkFarmDistance == f || stack->meatFarmDistance == f) break;
    // Once the user accepts, one distance has been set to f, so no further comparison is needed. A
    // refusal has both typed again and compared anew.
    if (MatchLevelThreeFarm(run, stackNumber, stack)) break;
    ask = true;
  }
  // Reporting waits until the loop is over, so that the report gets the distances finally agreed
  // on and not those of a rejected round.
  if (asked) {
    ReportFarmDistance(run, "MILK", stack->milkFarmDistance, stackCount, stackNumber);
    ReportFarmDistance(run, "MEAT", stack->meatFarmDistance, stackCount, stackNumber);
  }
}

}  // namespace

// Reads a number more freely than strtod does: blanks are dropped wherever they stand, the
// exponent letter may be D, and a sign alone may start the exponent. "1 500", "1.5D3" and "1.5+3"
// all give 1500. On failure *value is left as it was.
bool ReadFarmNumber(std::string_view field, float* value) {
  std::string text;
  for (char c : field) {
    if (c != ' ') text += c;
  }
  size_t i = 0;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  // Counts the digits on both sides of the point together, so "5." and ".5" are numbers but "."
  // and "-" are not.
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) number += text[i++], ++digits;
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && IsDigit(text[i])) number += text[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size()) {
    // A letter is skipped here, while a bare sign is left in place for the sign step below. Either
    // way an E goes into the rebuilt text, the form strtod understands.
    const char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    number += 'E';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) number += text[i++], ++exponentDigits;
    // Refuses an exponent without digits, as in "1E", and anything left over after it, as in
    // "1E3m".
    if (exponentDigits == 0 || i != text.size()) return false;
  }
  const double read = std::strtod(number.c_str(), nullptr);
  // The check is made in double, before narrowing: 1E39 is finite there but too large for a float,
  // and 1E999 has already become infinite.
  if (!std::isfinite(read) || std::fabs(read) > FLT_MAX) return false;
  *value = static_cast<float>(read);
  return true;
}

// Repeats the question until an answer is accepted; *distance and *home are written only then,
// always as a pair.
void AskFarmDistance(Run& run, std::string_view kind, UnusualInput flags, int sameBuilding, float* distance,
                     int32_t* home) {
  const std::string name(kind);
  ClearRows(run, 12);
  for (;;) {
    ShowText(run, 13, 8, "Please type in the distance from the SOURCE to");
    ShowText(run, 14, 8, "the FARM producing " + name + " (meters, \"H\" if at Home): ");
    const std::string answer = ReadAnswerLine(run, 12);
    if (IsBlank(answer)) {
      ShowNumberHelp(run);
      continue;
    }
    float value = 0.0f;
    // The first letter alone decides for H. It leaves value at 0, so home and a typed 0 take the
    // same path from here on.
    const bool read = answer[0] == 'H' || answer[0] == 'h' || ReadFarmNumber(answer, &value);
    ClearRows(run, 15);
    if (!read) {
      ShowNumberHelp(run);
      continue;
    }
    // Negative values must not get through, because the callers take them as a distance not yet
    // given.
    if (value < 0.0f) {
      SoundAlarm(run);
      ShowText(run, 23, 8, "*** The distance must not be less than 0.");
      continue;
    }
    // A source on the receptor's own building makes food produced at home doubtful, so it has to
    // be confirmed. If the user keeps the value, control falls through to the store below.
    if (sameBuilding == 1 && value == 0.0f) {
      ShowText(run, 16, 8, "You have the receptor producing his " + name + " on the BUILDING.");
      ShowText(run, 18, 8, "Do you want to CHANGE the value?");
      if (AskYesNo(run, 20)) {
        ShowText(run, 20, 8, "If the receptor does not produce his " + name + " on");
        ShowText(run, 21, 8, "the building, he must get them from a local farm.");
        ShowText(run, 22, 8, "I need the distance to the closest farm that could");
        ShowText(run, 23, 8, "be used to produce " + name + ".");
        continue;
      }
    } else {
      // Home is left out of the closeness check. Both limits are exclusive: 100 and 5000 pass
      // without a question.
      if (value != 0.0f && value < kCloseFarm) {
        // The mark is set before the user answers and is not cleared here if the value is then
        // changed.
        run.problem.unusual[flags][kLow] = 1;
        ShowText(run, 16, 8, "That is a very SHORT distance.");
        ShowText(run, 18, 8, "Do you want to CHANGE it?");
        if (AskYesNo(run, 20)) continue;
      }
      if (value > kFarFarm) {
        run.problem.unusual[flags][kHigh] = 1;
        ShowText(run, 16, 8, "That is a very LONG distance.");
        ShowText(run, 18, 8, "Do you want to CHANGE it?");
        if (AskYesNo(run, 20)) continue;
      }
    }
    // Turns tiny distances into an exact 0: 0.0005 is first questioned as very short and, if kept,
    // is stored as 0 with the home flag set.
    if (value < kHomeDistance) {
      *distance = 0.0f;
      *home = 1;
    } else {
      *distance = value;
      *home = 0;
    }
    return;
  }
}

void ReportFarmDistance(Run& run, std::string_view kind, float distance, int stackCount, int stackNumber) {
  const std::string name(kind);
  WriteReportLine(run, 1, " ");
  if (distance > 0.0f) {
    WriteReportLine(run, 2, "        Distance from the SOURCE to the FARM producing");
    // The fraction is dropped, not rounded, and the field widens with the number: 45.9 prints as "
    // 45", 1234.9 as "1234", and 100000 or more as five asterisks.
    const int meters = Truncate(distance);
    std::string field = meters <= 999     ? Printf("%3d", meters)
                        : meters <= 9999  ? Printf("%4d", meters)
                        : meters <= 99999 ? Printf("%5d", meters)
                                          : std::string(5, '*');
    std::string line = Line("        " + name + " is " + field + " meters.");
    // With several stacks the stack number shares the line with the distance; for food produced at
    // home it gets a line of its own.
    if (stackCount > 1) PutAt(&line, 38, "Stack number " + Digits(stackNumber) + ".");
    WriteReportLine(run, 1, Line(line));
    return;
  }
  WriteReportLine(run, 2, Line("        He produces his own " + name + " at home."));
  if (stackCount > 1) WriteReportLine(run, 1, Line("        Stack number " + Digits(stackNumber) + "."));
}

void EnterFarmDistances(Run& run) {
  ProblemState& p = run.problem;
  StacksFile file(run);
  for (int s = 1; s <= p.stackCount; ++s) {
    StackRecord stack = ReadStack(file, s);
    // At Level 3 both distances must be open before the dialog starts, since it asks for the two
    // together. At Level 4 the dialog is called for every stack and decides for itself what to
    // ask.
    if (p.currentLevel == 3 && stack.vegetableFarmDistance < 0.0f && stack.milkMeatFarmDistance < 0.0f) {
      AskLevelThreeFarms(run, s, &stack);
    } else if (p.currentLevel == 4) {
      AskLevelFourFarms(run, s, &stack);
    }
    // The dialogs change only the local copy, so their answers would be lost without this write.
    WriteStack(file, s, stack);
  }
}

}  // namespace talven
