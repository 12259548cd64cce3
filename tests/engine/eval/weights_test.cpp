/*
 * Checks the evaluation's weight tables and how the style options and the random generator shape
 * them. SetOption stores a value and hands it on; RandomizeWeight follows it at once, but the
 * threat and mobility tables change only when SetUpWeights builds them again. The generator's seed
 * is shared state that each draw advances, so the tests that predict a draw set it first and
 * compare it afterwards.
 */
#include "engine/eval/weights.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/apply_options.h"
#include "engine/options/options.h"
#include "engine/standard_game.h"
#include "lib/math.h"

namespace tolgar {
namespace {

class WeightsTest : public StandardGameTest {
 protected:
  static void SetOption(OptionIndex index, int32_t value) {
    options.values[index].value = value;
    HandOptionValuesOn();
  }
};

// Both tables are indexed by piece kind, and entry 0 is not compared. A threat weight is a
// fiftieth of the material value, rounded down: the queen's 876 gives 17 and kind 17's 664 gives
// 13.
constexpr int16_t kDefaultThreat[kMaxKind + 1] = {0, 2, 4, 4, 8, 17, 7, 1, 2, 2, 3, 4, 4, 4, 4, 4, 9, 13};
constexpr int16_t kDefaultMobility[kMaxKind + 1] = {0, 6, 10, 6, 4, 1, 5, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST_F(WeightsTest, DefaultWeights) {
  for (int k = 1; k <= kMaxKind; ++k) {
    EXPECT_EQ(weights.threat[k], kDefaultThreat[k]) << k;
    EXPECT_EQ(weights.mobility[k], kDefaultMobility[k]) << k;
  }
  EXPECT_EQ(EvalWeights::kMaterial[kPawn], 100);
  EXPECT_EQ(EvalWeights::kMaterial[kQueen], 876);
  EXPECT_EQ(EvalWeights::kMaterial[17], 664);
}

// The bonus grows by one per step up to 6, then ever more slowly: a count of 8 gives 7, 12 gives
// 9, 16 gives 10, and from 25 on it stays at 11.
TEST_F(WeightsTest, MobilityBonus) {
  const int16_t first[25] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  for (int n = 0; n < 25; ++n) EXPECT_EQ(weights.mobilityBonus[n], first[n]) << n;
  for (int n = 25; n < kBoardCells; ++n) EXPECT_EQ(weights.mobilityBonus[n], 11) << n;
}

// The value is one more than the distance to the nearest edge, so file 2, rank 5 gives 3. The wall
// cells 20 and 99 hold 0.
TEST_F(WeightsTest, CentreTable) {
  struct Case {
    int file, rank, value;
  } cases[] = {{0, 0, 1}, {7, 7, 1}, {0, 4, 1}, {1, 1, 2}, {2, 5, 3}, {3, 3, 4}, {4, 4, 4}, {3, 4, 4}, {6, 3, 2}};
  for (const Case& c : cases) EXPECT_EQ(weights.centre[SquareAt(c.file, c.rank)], c.value) << c.file << c.rank;
  EXPECT_EQ(weights.centre[20], 0);
  EXPECT_EQ(weights.centre[99], 0);
}

TEST_F(WeightsTest, StyleOptionsScaleTheirWeights) {
  SetOption(kStyleMaterialPositional, 0);
  SetUpWeights();
  for (int k = 1; k <= kMaxKind; ++k) {
    EXPECT_EQ(weights.threat[k], 0) << k;
    EXPECT_EQ(weights.mobility[k], kDefaultMobility[k]) << k;
  }
  SetOption(kStyleMaterialPositional, 100);
  SetOption(kStylePassiveActive, 0);
  SetUpWeights();
  for (int k = 1; k <= kMaxKind; ++k) {
    EXPECT_EQ(weights.threat[k], kDefaultThreat[k]) << k;
    EXPECT_EQ(weights.mobility[k], 0) << k;
  }
  SetOption(kStyleMaterialPositional, 1000);
  SetOption(kStylePassiveActive, 1000);
  SetUpWeights();
  EXPECT_EQ(weights.threat[kQueen], 175);  // 876 * 1000 div 5000
  EXPECT_EQ(weights.mobility[kKnight], 100);
}

TEST_F(WeightsTest, RandomizerIsTheIdentityWhenRandomPlayIsOff) {
  randomGenerator.seed = 12345;
  EXPECT_EQ(RandomizeWeight(237), 237);
  EXPECT_EQ(randomGenerator.seed, 12345u);
}

// An independent copy of the program's generator: Random(2b + 1) picks the factor.
TEST_F(WeightsTest, RandomizerScalesByTheDrawnFactor) {
  SetOption(kRandomPlay, 1);
  SetOption(kRandomValue, 10);
  for (uint32_t seed : {0u, 1u, 77u, 0x80000000u, 0xFFFFFFFFu}) {
    randomGenerator.seed = seed;
    const uint32_t next = seed * 134775813u + 1u;
    // The high half of the product maps the draw to 0..20, which makes the factor 110 down to 90
    // percent; adding 50 rounds to the nearest whole. Seed 0 steps to 1, so r is 0 and 876 becomes
    // 964.
    const int32_t r = static_cast<int32_t>((static_cast<uint64_t>(next) * 21u) >> 32);
    EXPECT_EQ(RandomizeWeight(876), (876 * (110 - r) + 50) / 100) << seed;
    EXPECT_EQ(randomGenerator.seed, next);
  }
}

TEST_F(WeightsTest, RandomPlayKeepsWeightsWithinTheRandomValue) {
  SetOption(kRandomPlay, 1);
  SetOption(kRandomValue, 10);
  bool anyChanged = false;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    randomGenerator.seed = seed * 2654435761u;
    SetUpWeights();
    for (int k = 1; k <= kMaxKind; ++k) {
      for (auto [value, plain] : {std::pair<int, int>{weights.threat[k], kDefaultThreat[k]},
                                  std::pair<int, int>{weights.mobility[k], kDefaultMobility[k]}}) {
        EXPECT_GE(value, (plain * 90 + 50) / 100) << k;
        EXPECT_LE(value, (plain * 110 + 50) / 100) << k;
        // Small weights cannot move, since 4 rounds back to 4 at both 90 and 110 percent, so one
        // change anywhere is enough.
        anyChanged = anyChanged || value != plain;
      }
    }
  }
  EXPECT_TRUE(anyChanged);
  SetOption(kRandomPlay, 0);
  SetUpWeights();
  EXPECT_EQ(weights.threat[kQueen], 17);
}

// Each kind draws its threat weight, then its mobility weight.
TEST_F(WeightsTest, RandomDrawOrder) {
  SetOption(kRandomPlay, 1);
  SetOption(kRandomValue, 100);
  const uint32_t seed = 4242;
  randomGenerator.seed = seed;
  SetUpWeights();
  uint32_t s = seed;
  auto scaled = [&s](int plain) {
    s = s * 134775813u + 1u;
    const int r = static_cast<int>((static_cast<uint64_t>(s) * 201u) >> 32);
    return (plain * (200 - r) + 50) / 100;
  };
  // A weight of 0, such as kind 7's mobility, still takes its draw; skipping it would shift the
  // weights after it. The seed compared at the end shows that nothing else drew.
  for (int k = 1; k <= kMaxKind; ++k) {
    const int threat = scaled(kDefaultThreat[k]);
    const int mobility = scaled(kDefaultMobility[k]);
    EXPECT_EQ(weights.threat[k], threat) << k;
    EXPECT_EQ(weights.mobility[k], mobility) << k;
  }
  EXPECT_EQ(randomGenerator.seed, s);
}

}  // namespace
}  // namespace tolgar
