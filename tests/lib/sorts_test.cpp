#include "lib/sorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace tolgar {
namespace {

struct SortCase {
  std::vector<int16_t> keys;
  std::vector<uint32_t> values;
  std::vector<int16_t> sortedKeys;
  std::vector<uint32_t> sortedValues;
};

TEST(SortByKey, SortsKeysAndCarriesTheirValues) {
  const SortCase cases[] = {
      {{3, 1, 2}, {10, 20, 30}, {1, 2, 3}, {20, 30, 10}},
      // Equal keys keep their order.
      {{5, 5, 4, 5}, {1, 2, 3, 4}, {4, 5, 5, 5}, {3, 1, 2, 4}},
      // Extreme keys: the interpolation spans the whole 16-bit range.
      {{-32768, 32767, 0}, {1, 2, 3}, {-32768, 0, 32767}, {1, 3, 2}},
      {{32767, -32768, 32767, -32768}, {1, 2, 3, 4}, {-32768, -32768, 32767, 32767}, {2, 4, 1, 3}},
      // A key far outside the range of the sorted prefix, either side.
      {{0, 1, 2, -30000, 30000}, {1, 2, 3, 4, 5}, {-30000, 0, 1, 2, 30000}, {4, 1, 2, 3, 5}},
      {{9, 8, 7, 6, 5}, {1, 2, 3, 4, 5}, {5, 6, 7, 8, 9}, {5, 4, 3, 2, 1}},
      {{7}, {42}, {7}, {42}},
  };
  for (const SortCase& c : cases) {
    std::vector<int16_t> keys = c.keys;
    std::vector<uint32_t> values = c.values;
    SortByKey(static_cast<int32_t>(keys.size()), keys.data(), values.data());
    EXPECT_EQ(keys, c.sortedKeys);
    EXPECT_EQ(values, c.sortedValues);
  }
}

TEST(SortByKey, CountOfZeroOrOneTouchesNothing) {
  int16_t keys[] = {2, 1};
  uint32_t values[] = {20, 10};
  SortByKey(0, keys, values);
  SortByKey(1, keys, values);
  SortByKey(-3, keys, values);
  EXPECT_EQ(keys[0], 2);
  EXPECT_EQ(keys[1], 1);
  EXPECT_EQ(values[0], 20u);
  EXPECT_EQ(values[1], 10u);
}

// Many keys with many ties and uneven gaps, as root move keys come: the
// result must match a stable sort of (key, value) pairs by key.
TEST(SortByKey, MatchesAStableSortOnManyTies) {
  const int16_t pool[] = {-32768, -500, -3, 0, 0, 1, 2, 40, 41, 900, 32767};
  constexpr int kCount = 300;
  std::vector<int16_t> keys;
  std::vector<uint32_t> values;
  uint32_t state = 12345;
  for (int i = 0; i < kCount; ++i) {
    state = state * 1103515245u + 12345u;
    keys.push_back(pool[(state >> 16) % std::size(pool)]);
    values.push_back(static_cast<uint32_t>(i));
  }
  std::vector<std::pair<int16_t, uint32_t>> expected;
  for (int i = 0; i < kCount; ++i) expected.emplace_back(keys[i], values[i]);
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  SortByKey(kCount, keys.data(), values.data());
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(keys[i], expected[i].first) << "at " << i;
    EXPECT_EQ(values[i], expected[i].second) << "at " << i;
  }
}

}  // namespace
}  // namespace tolgar
