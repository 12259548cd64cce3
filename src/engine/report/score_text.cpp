#include "engine/report/score_text.h"

#include <cstdlib>

namespace tolgar {

namespace {

constexpr int32_t kLargestPlain = 32733;
constexpr int32_t kInfinite = 32767;
constexpr int32_t kUnknown = -32768;
constexpr uint8_t kLower = 1;
constexpr uint8_t kUpper = 2;

constexpr const char* kCentipawnText = "cp ";
constexpr const char* kMateText = "mate ";
constexpr const char* kMatedText = "mate -";
constexpr const char* kLowerText = " lowerbound";
constexpr const char* kUpperText = " upperbound";

}  // namespace

std::string ScoreText(int16_t score, uint8_t bound) {
  const int32_t s = score;
  // No score yet, or only the window's edge: nothing a client could read.
  if (s == kUnknown || std::abs(s) == kInfinite) return std::string();
  std::string text;
  if (std::abs(s) <= kLargestPlain)
    text = kCentipawnText + std::to_string(s);
  else if (s > 0)
    text = kMateText + std::to_string(kInfinite - s);
  else
    text = kMatedText + std::to_string(s + kInfinite);
  if (bound == kLower)
    text += kLowerText;
  else if (bound == kUpper)
    text += kUpperText;
  return text;
}

}  // namespace tolgar
