#include "engine/report/score_text.h"

#include <gtest/gtest.h>

namespace tolgar {
namespace {

// A score without a protocol form is empty, so that the line omits it: a
// client reading "None" or "inf" as a score fails.
TEST(ScoreTextTest, ScoresBoundsAndSpecialValues) {
  const struct {
    int16_t score;
    uint8_t bound;
    const char* text;
  } cases[] = {
      {0, 0, "cp 0"},
      {-50, 0, "cp -50"},
      {32733, 0, "cp 32733"},
      {-32733, 0, "cp -32733"},
      {32734, 0, "mate 33"},
      {32766, 0, "mate 1"},
      {-32766, 0, "mate -1"},
      {-32734, 0, "mate -33"},
      {-32768, 0, ""},
      {32767, 0, ""},
      {-32767, 0, ""},
      {32767, 1, ""},
      {-32767, 2, ""},
      {25, 1, "cp 25 lowerbound"},
      {32765, 2, "mate 2 upperbound"},
      {-32768, 1, ""},
      {7, 3, "cp 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScoreText(c.score, c.bound), c.text) << c.score << " " << int{c.bound};
}

}  // namespace
}  // namespace tolgar
