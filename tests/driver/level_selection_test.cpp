/*
 * Drives the level dialogue with scripted keyboard answers on a virtual screen. One test checks
 * the values SelectLevel hands back through its pointers, the other the text it shows. The level
 * goes in as the current one and comes back as the chosen one, so each call depends on what the
 * caller left there.
 */
#include "driver/level_selection.h"

#include <gtest/gtest.h>

#include "console/virtual_screen.h"

namespace talven {
namespace {

struct Choice {
  const char* what;
  int level;       // current level before the call
  int windRose;    // wind rose flag before the call
  // One entry per question asked, refused entries included.
  std::vector<std::string> answers;
  int goOn;        // expected afterwards
  int newLevel;
  int newWindRose;
};

TEST(SelectLevelTest, MovesOnlyUpward) {
  // The first answer changes meaning with the level: at 0 an "N" turns down Level 1 and leads to
  // the choice of 2 to 4, while from 1 upward it ends the run. Fractions are cut, not rounded: 3.7
  // gives 3, and 1.9 gives 1, which is refused.
  const Choice choices[] = {
      {"first call, Level 1", 0, 0, {"y"}, 1, 1, 0},
      {"first call, 3.7 is Level 3", 0, 0, {"N", "3.7"}, 1, 3, 0},
      {"first call, 1.9 is refused as 1", 0, 0, {"N", "1.9", "5", "x", "2"}, 1, 2, 0},
      {"after Level 1, stop", 1, 0, {"N"}, 0, 1, 0},
      {"after Level 1, Level 1 is not offered", 1, 0, {"Y", "1", "4"}, 1, 4, 0},
      {"after Level 2, 3 or 4 only", 2, 0, {"Y", "2", "3"}, 1, 3, 0},
      {"after Level 3, Level 4 at once", 3, 0, {"Y", ""}, 1, 4, 0},
      {"after Level 4, a wind rose", 4, 0, {"Y", "Y"}, 1, 4, 1},
      {"after Level 4, no wind rose", 4, 0, {"Y", "N"}, 0, 4, 0},
      {"after Level 4, not higher", 4, 0, {"N"}, 0, 4, 0},
  };
  for (const Choice& c : choices) {
    VirtualScreen screen(c.answers);
    talven::Run run;
    run.terminal = &screen;
    // Starting at -1, goOn fails the check if the call never sets it.
    int goOn = -1, windRose = c.windRose, level = c.level;
    SelectLevel(run, &goOn, &windRose, &level);
    EXPECT_EQ(goOn, c.goOn) << c.what;
    EXPECT_EQ(level, c.newLevel) << c.what;
    EXPECT_EQ(windRose, c.newWindRose) << c.what;
    // An answer left over means a level was accepted too early or a question was skipped.
    EXPECT_EQ(screen.answersLeft(), 0u) << c.what;
  }
}

TEST(SelectLevelTest, Screens) {
  VirtualScreen screen({"N", "1.9", "2"});
  talven::Run run;
  run.terminal = &screen;
  int goOn = 0, windRose = 0, level = 0;
  SelectLevel(run, &goOn, &windRose, &level);
  // The out-of-range message on row 23 is there when the level is asked again.
  EXPECT_EQ(screen.snapshots()[2].rows[23].substr(9, 32), "*** The level MUST be 2, 3 or 4.");
  EXPECT_EQ(screen.snapshots()[1].rows[11].substr(9, 32), "You may choose levels 2, 3 or 4:");
  EXPECT_EQ(screen.bellCount(), 0);  // no alarm for a level out of range

  VirtualScreen after({"Y", ""});
  run.terminal = &after;
  // The call above left level at 2, which would bring up the choice between 3 and 4 instead.
  level = 3;
  SelectLevel(run, &goOn, &windRose, &level);
  EXPECT_EQ(after.snapshots()[1].rows[11].substr(9, 23), "You are now at level 4.");
  EXPECT_EQ(after.snapshots()[1].rows[13].substr(9, 37), "Press the \"Enter\" key to continue... ");

  VirtualScreen noRose({"Y", "N"});
  run.terminal = &noRose;
  level = 4;
  SelectLevel(run, &goOn, &windRose, &level);
  EXPECT_EQ(noRose.RowText(17), "         As you do not want to put in a wind rose I can go no further.");
}

}  // namespace
}  // namespace talven
