#include "lib/math.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tolgar {
namespace {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

TEST(RoundDiv, RoundsHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, q;
  };
  const Case cases[] = {
      {5, 2, 3},
      {-5, 2, -3},
      {4, 3, 1},
      {1, 2, 1},
      {-1, 2, -1},
      {0, 7, 0},
      {-4, 3, -1},
      {7, 4, 2},
      {6, 4, 2},
      {5, 4, 1},
      {-6, 4, -2},
      {100, 1, 100},
      // 32-bit arithmetic: the sum wraps rather than overflowing.
      {kMax32, 2, kMin32 / 2},
      {kMin32, -1, kMin32},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundDiv(c.a, c.b), c.q) << c.a << " / " << c.b;
}

TEST(RoundDiv64, RoundsHalvesUpForPositiveOperands) {
  struct Case {
    int64_t dividend, divisor, q;
  };
  const Case cases[] = {
      {7, 2, 4},
      {3000, 1000, 3},
      {1499, 1000, 1},
      {1500, 1000, 2},
      {0, 5, 0},
      {-7, 2, -3},  // the half is added whatever the sign
      {int64_t{1} << 40, 3, 366503875925},
      {std::numeric_limits<int64_t>::min(), -1, std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundDiv64(c.dividend, c.divisor), c.q) << c.dividend << " / " << c.divisor;
}

TEST(Clamp, LowTestComesFirst) {
  struct Case {
    int32_t low, value, high, result;
  };
  const Case cases[] = {
      {0, 9, 7, 7},
      {0, -1, 7, 0},
      {0, 3, 7, 3},
      {0, 0, 7, 0},
      {0, 7, 7, 7},
      {5, 3, 1, 5},  // crossed bounds: low wins
      {5, 9, 1, 1},
      {1, 0, 512, 1},
      {0, 99999, 2048, 2048},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Clamp(c.low, c.value, c.high), c.result) << c.low << " " << c.value << " " << c.high;
}

TEST(CeilLog2, SmallestPowerNotBelow) {
  const std::pair<uint32_t, int32_t> cases[] = {
      {0, -1},
      {1, 0},
      {2, 1},
      {3, 2},
      {4, 2},
      {5, 3},
      {1024, 10},
      {1025, 11},
      {0x80000000u, 31},
      {0x80000001u, 32},
      {0xFFFFFFFFu, 32},
  };
  for (auto [n, c] : cases) EXPECT_EQ(CeilLog2(n), c) << n;
}

TEST(DivMod, SplitsIntoQuotientAndRemainder) {
  uint8_t q8 = 0, r8 = 0;
  DivModWordByByte(3599, 60, q8, r8);
  EXPECT_EQ(q8, 59);
  EXPECT_EQ(r8, 59);
  DivModWordByByte(255 * 7 + 6, 7, q8, r8);
  EXPECT_EQ(q8, 255);
  EXPECT_EQ(r8, 6);

  uint32_t q32 = 0, r32 = 0;
  DivModQwordByDword(4294967294999ull, 1000, q32, r32);
  EXPECT_EQ(q32, 4294967294u);
  EXPECT_EQ(r32, 999u);
  DivModQwordByDword(90061001, 1000, q32, r32);
  EXPECT_EQ(q32, 90061u);
  EXPECT_EQ(r32, 1u);
}

class RandomTest : public testing::Test {
 protected:
  void SetUp() override { saved_ = randomGenerator.seed; }
  void TearDown() override { randomGenerator.seed = saved_; }

 private:
  uint32_t saved_ = 0;
};

TEST_F(RandomTest, FollowsTheSharedLinearCongruentialSequence) {
  randomGenerator.seed = 0;
  EXPECT_EQ(Random(0), 0u);
  EXPECT_EQ(randomGenerator.seed, 1u);
  // 134775814 is the seed after the second step; its upper 16 bits are 2056.
  EXPECT_EQ(Random(65536), 2056u);
  EXPECT_EQ(randomGenerator.seed, 134775814u);
  // The result is the upper half of seed * n: 4160191484 * 10 / 2^32.
  randomGenerator.seed = 0xFFFFFFFFu;
  EXPECT_EQ(Random(10), 9u);
}

TEST_F(RandomTest, Random32TakesTheLowHalfFirst) {
  randomGenerator.seed = 0;
  // Draws 0 (seed 1) then 2056 (seed 134775814).
  EXPECT_EQ(Random32(), 2056u * 65536u);
  // Then 56429 and 13276.
  EXPECT_EQ(Random32(), 56429u + 65536u * 13276u);
}

// Weights 3, 0 and 5 share out the draws 0 to 7 of Random(8): 0 to 2 to the
// first place, 3 to 7 to the third, none to the place that weighs nothing.
TEST_F(RandomTest, RandomByWeightDrawsInProportionAndNeverAWeightOfZero) {
  const uint32_t weights[] = {3, 0, 5};
  struct Case {
    uint32_t seed;
    uint32_t draw;
    int32_t place;
  };
  // The seeds that come before the draws 0, 3 (the first past the first
  // place) and 7.
  for (const Case& c : {Case{0, 0, 0}, Case{112219955, 3, 2}, Case{0xFFFFFFFFu, 7, 2}}) {
    SCOPED_TRACE("draw " + std::to_string(c.draw));
    randomGenerator.seed = c.seed;
    EXPECT_EQ(RandomByWeight(weights, 3), c.place);
    randomGenerator.seed = c.seed;
    EXPECT_EQ(Random(8), c.draw);
  }
}

}  // namespace
}  // namespace tolgar
