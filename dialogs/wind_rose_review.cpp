/*
 * Shows a wind rose on one screen and loops until the user accepts it. Each pass redraws
 * everything from the current values and recomputes the sum, so a correction is judged on the next
 * pass. One value is changed per pass: the calm, or the frequency and speed of one direction. The
 * edits go straight into the caller's wind rose.
 */
#include "dialogs/wind_rose_review.h"

#include "console/console.h"
#include "dialogs/meteorology.h"
#include "run/text_format.h"

namespace talven {

namespace {

// Direction i (0-based) on the review screen: its number, name, frequency
// and speed.
std::string DirectionFields(const WindRose& rose, int i) {
  return Printf("%2d %s    %5.3f    %6.1f", i + 1, WindDirectionNames()[i].c_str(),
                static_cast<double>(rose.frequency[i]), static_cast<double>(rose.speed[i]));
}

void DrawWindRose(Run& run, const WindRose& rose) {
  const std::string label = UnitsOf(rose.units).reviewLabel;
  ShowText(run, 0, 0, " Percent calm: " + Printf("%5.3f", static_cast<double>(rose.calm)));
  ShowText(run, 1, 0, "   Wind             Speed     |     Wind             Speed  ");
  ShowText(run, 2, 0, "   FROM Frequency (" + label + ")  |  " + "   FROM Frequency (" + label + ")");
  ShowText(run, 3, 0, "   ---- --------- ----------  |     ---- --------- ----------");
  // Each row pairs direction i with i + 8, so the first one shows 1 (N) beside 9 (S) and the
  // eighth 8 (SSE) beside 16 (NNW).
  for (int i = 0; i < 8; ++i) {
    ShowText(run, 4 + i, 0, DirectionFields(rose, i) + "  " + "   |  " + DirectionFields(rose, i + 8) + "  ");
  }
}

// The number of the value to change: 0 the calm, 1..16 a direction.
int AskChangeNumber(Run& run) {
  for (;;) {
    // The fraction is dropped before the range check, so 16.9 counts as 16.
    int number = Truncate(
        AskNumber(run, 13, "Type in the NUMBER of the one you want to change (0 for calm): ", 14, 0.0f));
    if (number >= 0 && number <= kDirectionCount) return number;
    SoundAlarm(run);
    ShowText(run, 23, 0, "*** NUMBER must be between 0 and 16.");
  }
}

}  // namespace

float WindRoseSum(const WindRose& rose) {
  float sum = rose.calm;
  for (float f : rose.frequency) sum += f;
  return sum;
}

bool WindRoseSumInLimits(float sum) { return sum <= 1.01f && sum >= 0.99f; }

bool ReviewWindRose(Run& run, WindRose* rose) {
  bool modified = false;
  for (;;) {
    ClearScreen(run);
    const float sum = WindRoseSum(*rose);
    DrawWindRose(run, *rose);
    // The question that can end the loop is asked only in this branch; with a sum outside the
    // limits the user goes straight on to a correction.
    if (WindRoseSumInLimits(sum)) {
      ShowText(run, 13, 8, "Are the above values OK?");
      if (AskYesNo(run, 15)) return modified;
    } else {
      SoundAlarm(run);
      ShowText(run, 22, 8, "*** CALM plus FREQUENCIES sum to: " + Printf("%5.3f", static_cast<double>(sum)));
      ShowText(run, 23, 0, "*** Please correct frequencies so sum is between 0.99 and 1.01");
    }
    modified = true;
    // Row 15 held the yes/no question and is used next by the calm prompt or the direction
    // heading.
    ShowText(run, 15, 8, std::string(28, ' '));
    const int number = AskChangeNumber(run);
    if (number == 0) {
      rose->calm = AskCalm(run, 15, rose->calm);
      continue;
    }
    // The screen numbers directions from 1, the arrays from 0: 16 typed by the user is index 15,
    // NNW.
    const int k = number - 1;
    ClearRows(run, 15);
    ShowText(run, 15, 8, "Wind FROM: " + WindDirectionNames()[k] + "   ");
    rose->frequency[k] = AskWindFrequency(run, rose->frequency[k]);
    ClearRows(run, 17);
    // The speed is asked in the wind rose's own units and has no part in the sum.
    rose->speed[k] = AskWindSpeed(run, rose->units, rose->speed[k]);
  }
}

}  // namespace talven
