/*
 * Turns a search score into the value that follows "score" in an info line. Scores below
 * kMateScore in size print as centipawns, larger ones as the distance left to kScoreBound, and the
 * bound adds a suffix.
 */
#include "engine/report/score_text.h"

#include <cstdlib>

#include "engine/search/line_info.h"

namespace tolgar {

namespace {

constexpr int32_t kLargestPlain = kMateScore - 1;

constexpr const char* kCentipawnText = "cp ";
constexpr const char* kMateText = "mate ";
constexpr const char* kMatedText = "mate -";
constexpr const char* kLowerText = " lowerbound";
constexpr const char* kUpperText = " upperbound";

}  // namespace

std::string ScoreText(int16_t score, uint8_t bound) {
  const int32_t s = score;
  // No score yet, or only the window's edge: nothing a client could read.
  if (s == kNoScore || std::abs(s) == kScoreBound) return std::string();
  std::string text;
  // A score of kScoreBound - 3 gives "mate 3", and 3 - kScoreBound gives "mate -3", the minus
  // coming from the text.
  if (std::abs(s) <= kLargestPlain)
    text = kCentipawnText + std::to_string(s);
  else if (s > 0)
    text = kMateText + std::to_string(kScoreBound - s);
  else
    text = kMatedText + std::to_string(s + kScoreBound);
  if (bound == kLowerBound)
    text += kLowerText;
  else if (bound == kUpperBound)
    text += kUpperText;
  return text;
}

}  // namespace tolgar
