/*
 * Checks that GrowToPowerOfTwo reports whether a new length is due and rounds the needed count up
 * in place, on single cases and over a run of appends.
 */
#include "lib/mem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tolgar {
namespace {

TEST(GrowToPowerOfTwo, GrowsOnlyWhenFull) {
  struct Case {
    int32_t capacity;
    int32_t needed;
    bool grow;
    // When the result is false the count stays as given: capacity 8, needed 3 leaves 3.
    int32_t after;
  };
  const Case cases[] = {
      {4, 5, true, 8},
      {4, 4, false, 4},
      {4, 0, true, 0},
      {0, 1, true, 1},
      {0, 0, false, 0},
      {1, 2, true, 2},
      {2, 3, true, 4},
      {8, 3, false, 3},
      {0, 1025, true, 2048},
      {1024, 1025, true, 2048},
      {0, 1 << 30, true, 1 << 30},
  };
  for (const Case& c : cases) {
    int32_t needed = c.needed;
    EXPECT_EQ(GrowToPowerOfTwo(c.capacity, needed), c.grow) << c.capacity << ", " << c.needed;
    EXPECT_EQ(needed, c.after) << c.capacity << ", " << c.needed;
  }
}

TEST(GrowToPowerOfTwo, AppendingOneAtATimeDoublesTheLength) {
  int32_t length = 0;
  std::vector<int32_t> lengths;
  for (int32_t k = 1; k <= 40; ++k) {
    int32_t needed = k;
    if (GrowToPowerOfTwo(length, needed)) {
      // The rounded count is the next capacity: 33 gives 64, so 34 to 40 add no entry.
      length = needed;
      lengths.push_back(length);
    }
  }
  EXPECT_EQ(lengths, (std::vector<int32_t>{1, 2, 4, 8, 16, 32, 64}));
}

}  // namespace
}  // namespace tolgar
