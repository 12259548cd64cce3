// The score scale the search counts in and hands its reports: 16 bits from
// the view of the side to move where a score is held, mates at the top and
// bottom, and the bound a score may be.
#pragma once

#include <cstdint>

namespace tolgar {

constexpr int16_t kScoreBound = 32767;  // bounds every score; mate at distance 0
constexpr int16_t kNoScore = -32768;
constexpr int16_t kMateScore = 32734;  // |s| of this or more is a mate

// Bounds of a result.
constexpr uint8_t kExact = 0;
constexpr uint8_t kLowerBound = 1;
constexpr uint8_t kUpperBound = 2;

}  // namespace tolgar
