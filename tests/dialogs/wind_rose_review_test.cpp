#include "dialogs/wind_rose_review.h"

#include <gtest/gtest.h>

#include "console/virtual_screen.h"
#include "run/text_format.h"

namespace talven {
namespace {

WindRose Rose(float calm, float frequency, int units = kMetersPerSecond) {
  WindRose rose;
  rose.units = units;
  rose.calm = calm;
  rose.frequency.fill(frequency);
  rose.speed.fill(3.0f);
  return rose;
}

// The review on its own screen with scripted answers.
struct Review {
  VirtualScreen screen;
  talven::Run run;
  WindRose rose;
  bool modified = false;
  Review(const WindRose& start, const std::vector<std::string>& answers) : screen(answers), rose(start) {
    run.terminal = &screen;
    modified = ReviewWindRose(run, &rose);
  }
  // Text at (row, column) when answer `answer` (from 0) was asked for.
  std::string At(size_t answer, int row, int column) const {
    return std::string(TrimRight(screen.snapshots().at(answer).rows[row].substr(column + 1)));
  }
};

TEST(WindRoseReview, SumMustBeWithinOnePercentOfOne) {
  struct Case {
    float calm, frequency;  // the 16 frequencies are equal
    bool accepted;          // "Are the above values OK?" at once
    const char* sum;        // as shown when refused
  };
  // Single-precision sums: 0.03 + 16 x 0.06 is 0.99 and 0.05 + 16 x 0.06 is
  // 1.01 exactly as the program compares them.
  const Case cases[] = {
      {0.03f, 0.06f, true, ""},       {0.05f, 0.06f, true, ""},       {0.2f, 0.05f, true, ""},
      {0.06f, 0.06f, false, "1.020"}, {0.02f, 0.06f, false, "0.980"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.calm << " + 16 x " << c.frequency);
    const WindRose start = Rose(c.calm, c.frequency);
    EXPECT_EQ(WindRoseSumInLimits(WindRoseSum(start)), c.accepted);
    if (c.accepted) {
      Review r(start, {"Y"});
      EXPECT_FALSE(r.modified);
      EXPECT_EQ(r.At(0, 13, 8), "Are the above values OK?");
      EXPECT_EQ(r.At(0, 15, 8), "Enter Y (YES) or N (NO):");
      EXPECT_EQ(r.screen.bellCount(), 0);
    } else {
      // The user cannot accept it: straight to the number, then a calm that
      // brings the sum to 1.
      Review r(start, {"0", "0.04", "Y"});
      EXPECT_TRUE(r.modified);
      EXPECT_EQ(r.At(0, 22, 8), std::string("*** CALM plus FREQUENCIES sum to: ") + c.sum);
      EXPECT_EQ(r.At(0, 23, 0), "*** Please correct frequencies so sum is between 0.99 and 1.01");
      EXPECT_EQ(r.At(0, 13, 8), "Type in the NUMBER of the one you want to change (0 for calm):");
      EXPECT_EQ(r.At(1, 15, 8), "Please type in the percentage CALM (ex. .125 for 12.5%):");
      EXPECT_GE(r.screen.bellCount(), 1);
      EXPECT_EQ(r.screen.answersLeft(), 0u);
    }
  }
}

TEST(WindRoseReview, ChoosingTheValueToChange) {
  // Refused numbers, 16.7 for NNW, -0.5 for the calm.
  Review r(Rose(0.2f, 0.05f), {"N", "17", "-1", "x", "16.7", "0.055", "4", "N", "-0.5", "0.19", "Y"});
  EXPECT_EQ(r.screen.answersLeft(), 0u);
  EXPECT_TRUE(r.modified);
  EXPECT_EQ(r.At(1, 13, 8), "Type in the NUMBER of the one you want to change (0 for calm):");
  EXPECT_EQ(r.At(1, 15, 8), "");  // the yes/no prompt is blanked
  EXPECT_EQ(r.At(2, 23, 0), "*** NUMBER must be between 0 and 16.");
  EXPECT_EQ(r.At(3, 23, 0), "*** NUMBER must be between 0 and 16.");
  EXPECT_EQ(r.At(4, 23, 8), "*** Please try typing your input value in again.");
  EXPECT_EQ(r.At(5, 15, 8), "Wind FROM: NNW");
  EXPECT_EQ(r.At(5, 17, 8), "Please type in the FREQUENCY (ex. .125 for 12.5%):");
  EXPECT_EQ(r.At(6, 17, 8), "Please type in the wind SPEED (meters/s):");
  EXPECT_EQ(r.At(9, 15, 8), "Please type in the percentage CALM (ex. .125 for 12.5%):");
  EXPECT_FLOAT_EQ(r.rose.frequency[15], 0.055f);
  EXPECT_FLOAT_EQ(r.rose.speed[15], 4.0f);
  EXPECT_FLOAT_EQ(r.rose.frequency[14], 0.05f);
  EXPECT_FLOAT_EQ(r.rose.calm, 0.19f);
  // The screen is drawn anew with the changed values.
  EXPECT_EQ(r.At(7, 11, 0), " 8 SSE    0.050       3.0     |  16 NNW    0.055       4.0");
  EXPECT_EQ(r.At(10, 0, 0), " Percent calm: 0.190");
}

TEST(WindRoseReview, ShorterTextsLeaveNoTailOfLongerAnswers) {
  // A long "no", a refused number, then the calm changed.
  Review r(Rose(0.2f, 0.05f), {"nope, change it", "17", "0", "0.2", "Y"});
  EXPECT_EQ(r.screen.answersLeft(), 0u);
  const auto& shots = r.screen.snapshots();
  // The blanks over the yes/no prompt take its answer with them.
  EXPECT_EQ(shots.at(1).rows[15], std::string(80, ' '));
  EXPECT_EQ(shots.at(1).rows[13], Fit("         Type in the NUMBER of the one you want to change (0 for calm):", 80));
  // Asked again: the refused 17 is gone from the prompt's row.
  EXPECT_EQ(shots.at(2).rows[13], Fit("         Type in the NUMBER of the one you want to change (0 for calm):", 80));
  EXPECT_EQ(shots.at(3).rows[15], Fit("         Please type in the percentage CALM (ex. .125 for 12.5%):", 80));
}

TEST(WindRoseReview, RetypingTheOldValueStillCountsAsAChange) {
  Review r(Rose(0.2f, 0.05f), {"N", "3", "0.05", "3", "Y"});
  EXPECT_EQ(r.screen.answersLeft(), 0u);
  EXPECT_TRUE(r.modified);
  EXPECT_FLOAT_EQ(r.rose.frequency[2], 0.05f);
  EXPECT_FLOAT_EQ(r.rose.speed[2], 3.0f);
}

TEST(WindRoseReview, ChangedValuesHaveTheEntryLimits) {
  // Frequency 0.01 refused, 0.3 HIGH and changed; speed 0.1 refused; 2
  // knots is 1.02 m/s, normal.
  Review r(Rose(0.2f, 0.05f, kKnots), {"N", "1", "0.01", "0.3", "Y", "0.05", "0.1", "2", "Y"});
  EXPECT_EQ(r.screen.answersLeft(), 0u);
  EXPECT_EQ(r.At(3, 23, 0), "*** The frequency must be greater than 0.01");
  EXPECT_EQ(r.At(4, 19, 8), "That is a very HIGH frequency. Do you want to CHANGE it?");
  EXPECT_EQ(r.At(6, 17, 8), "Please type in the wind SPEED (knots):");
  EXPECT_EQ(r.At(7, 23, 0), "*** The wind speed must be greater than 0.1");
  EXPECT_FLOAT_EQ(r.rose.speed[0], 2.0f);
}

TEST(WindRoseReview, ScreenLayout) {
  WindRose rose = Rose(0.127f, 0.05f, kKnots);
  rose.frequency[8] = 0.123f;
  rose.speed[8] = 12.34f;
  Review r(rose, {"Y"});
  const std::vector<std::string> expected = {
      " Percent calm: 0.127",
      "   Wind             Speed     |     Wind             Speed",
      "   FROM Frequency ( knots  )  |     FROM Frequency ( knots  )",
      "   ---- --------- ----------  |     ---- --------- ----------",
      " 1 N      0.050       3.0     |   9 S      0.123      12.3",
      " 2 NNE    0.050       3.0     |  10 SSW    0.050       3.0",
  };
  for (size_t row = 0; row < expected.size(); ++row)
    EXPECT_EQ(r.At(0, static_cast<int>(row), 0), expected[row]);
  Review m(Rose(0.2f, 0.05f, kMilesPerHour), {"Y"});
  EXPECT_EQ(m.At(0, 2, 0), "   FROM Frequency (miles/hr)  |     FROM Frequency (miles/hr)");
}

}  // namespace
}  // namespace talven
