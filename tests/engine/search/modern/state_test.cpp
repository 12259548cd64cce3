// History scores are kept in 16 bits: however bonuses of any size the search
// gives pile up, a score must stay near its bound and equal what the same
// bumps give in 32 bits.
#include "engine/search/modern/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tolgar::modern {
namespace {

struct BumpCase {
  const char* name;
  int32_t bonuses[3];  // applied in turn, over and over
};

// The search's bonus runs from 16 (depth 1) to 1600, either sign.
const BumpCase kBumpCases[] = {
    {"smallest bonus up", {16, 16, 16}},
    {"largest bonus up", {1600, 1600, 1600}},
    {"smallest bonus down", {-16, -16, -16}},
    {"largest bonus down", {-1600, -1600, -1600}},
    {"large up, small down", {1600, -16, 1600}},
    {"mixed sizes down", {-144, -1600, -16}},
};

TEST(HistoryScoreTest, BumpsStayNearTheBoundAndFitSixteenBits) {
  for (const BumpCase& c : kBumpCases) {
    SCOPED_TRACE(c.name);
    HistoryScore h = 0;
    int32_t wide = 0;
    int32_t farthest = 0;
    for (int round = 0; round < 20000; ++round) {
      const int32_t bonus = c.bonuses[round % 3];
      BumpHistory(h, bonus);
      wide += bonus - wide * std::abs(bonus) / kHistoryMax;
      ASSERT_EQ(h, wide) << "round " << round;
      farthest = std::max(farthest, std::abs(wide));
    }
    EXPECT_LE(farthest, kHistoryMax + kHistoryMax / 10);
    EXPECT_GE(farthest, kHistoryMax - kHistoryMax / 10);
  }
}

}  // namespace
}  // namespace tolgar::modern
