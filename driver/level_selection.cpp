/*
 * Decides, through questions on the screen, whether another screening pass follows and at which
 * level. The answer goes back through the three pointers: the caller keeps the level and the wind
 * rose flag between calls and passes them in again after a pass.
 */
#include "driver/level_selection.h"

#include "console/console.h"

namespace talven {

namespace {

// Asks for a level from `lowest` to 4 at row 12.
int ChooseLevel(Run& run, int lowest) {
  if (lowest == 2) {
    ShowText(run, 11, 8, "You may choose levels 2, 3 or 4:");
  } else {
    ShowText(run, 11, 8, "You may choose levels 3 or 4:");
  }
  float value = 0.0f;
  for (;;) {
    value = AskNumber(run, 12, "Please type in the LEVEL you want: ", 13, value);
    int level = Truncate(value);
    // The sole way out of the loop, so callers can store the result unchecked.
    if (level >= lowest && level <= 4) return level;
    ShowText(run, 23, 8, lowest == 2 ? "*** The level MUST be 2, 3 or 4." : "*** The level MUST be 3 or 4.");
  }
}

}  // namespace

void SelectLevel(Run& run, int* goOn, int* windRoseFlag, int* currentLevel) {
  *goOn = 1;
  ClearScreen(run);
  int level = *currentLevel;
  // Declining Level 1 leads to a choice from 2 upwards, so it cannot be picked there after all.
  if (level == 0) {
    ShowText(run, 5, 8, "This is Compliance Level 1.  It is a computer version of the table");
    ShowText(run, 6, 8, "of maximum allowable CONCENTRATION limits or the table of annual");
    ShowText(run, 7, 8, "POSSESSION limits.");
    ShowText(run, 9, 8, "Do you want to use this level?");
    if (AskYesNo(run, 11)) {
      *currentLevel = 1;
      return;
    }
    *currentLevel = ChooseLevel(run, 2);
    return;
  }
  // Once a wind rose is in, this question is skipped, and at level 4 the code falls through to the
  // end.
  if (*windRoseFlag == 0) {
    ShowText(run, 5, 8, "Do you want to go to a HIGHER LEVEL?");
    if (!AskYesNo(run, 7)) {
      *goOn = 0;
      return;
    }
  }
  if (level == 1 || level == 2) {
    ShowText(run, 9, 8, "You are currently at Level: " + std::to_string(level));
    *currentLevel = ChooseLevel(run, level == 1 ? 2 : 3);
    return;
  }
  if (level == 3) {
    ShowText(run, 11, 8, "You are now at level 4.");
    *currentLevel = 4;
    ShowText(run, 13, 8, "Press the \"Enter\" key to continue... ");
    ReadKeyboardLine(run);
    return;
  }
  if (*windRoseFlag == 0) {
    ShowText(run, 11, 8, "Your only other option at level 4 is to put in a WIND ROSE.");
    ShowText(run, 13, 8, "Do you want to do that?");
    // The level stays 4 and *goOn stays 1: one more pass, now with the wind rose.
    if (AskYesNo(run, 15)) {
      *windRoseFlag = 1;
      return;
    }
    ShowText(run, 17, 8, "As you do not want to put in a wind rose I can go no further.");
    ShowText(run, 18, 8, " ");
  }
  *goOn = 0;
}

}  // namespace talven
