#include "position_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tolgar::tool {
namespace {

// Distinct positions that all start in the same slot region of a small table.
uint64_t Light(uint32_t i) { return (uint64_t{i} << 32) | (i * 2654435761u); }
uint64_t Heavy(uint32_t i) { return (uint64_t{0xFFFF0000u + i} << 32) | i; }

TEST(PositionCounterTest, CountsExactlyWhileThereIsRoom) {
  PositionCounter counter(4);
  EXPECT_EQ(counter.Capacity(), 12u);
  for (uint32_t i = 0; i < 12; ++i)
    for (uint32_t unit = 0; unit <= i; ++unit) counter.Add(Light(i));
  EXPECT_EQ(counter.Size(), 12u);
  EXPECT_EQ(counter.Dropped(), 0u);
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(counter.WeightOf(Light(i)), i + 1);
  EXPECT_EQ(counter.WeightOf(Light(99)), 0u);
  // Sightings are numbered in the order positions were first seen.
  std::vector<CountedPosition> held = counter.Positions();
  std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(held[i].pair, Light(i));
}

TEST(PositionCounterTest, DropsTheLightestWhenFullAndKeepsTheHeavy) {
  PositionCounter counter(6);  // 48 positions at most
  constexpr uint32_t kHeavy = 10, kLight = 5000;
  for (uint32_t i = 0; i < kLight; ++i) {
    counter.Add(Light(i));
    if (i % 100 == 0)
      for (uint32_t h = 0; h < kHeavy; ++h) counter.Add(Heavy(h));
    ASSERT_LE(counter.Size(), counter.Capacity());
  }
  EXPECT_GT(counter.Prunes(), 0u);
  EXPECT_EQ(counter.Dropped() + counter.Size(), kLight + kHeavy);
  for (uint32_t h = 0; h < kHeavy; ++h) EXPECT_EQ(counter.WeightOf(Heavy(h)), kLight / 100) << h;
  // Among equal weights the ones seen last go first, as in the book's own
  // cut: the first light position stays throughout. The newest is always
  // held, since room is made before a position is added.
  EXPECT_EQ(counter.WeightOf(Light(0)), 1u);
  EXPECT_EQ(counter.WeightOf(Light(kLight - 1)), 1u);
  EXPECT_EQ(counter.WeightOf(Light(kLight / 2)), 0u);
}

TEST(PositionCounterTest, WeightStopsAt65535) {
  PositionCounter counter(4);
  for (int i = 0; i < 70000; ++i) counter.Add(Light(1));
  EXPECT_EQ(counter.WeightOf(Light(1)), kMaxBookWeight);
}

}  // namespace
}  // namespace tolgar::tool
