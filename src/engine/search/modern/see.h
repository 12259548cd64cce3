// Static exchange evaluation: what a capture wins or loses once both sides
// have taken on its square with their cheapest pieces for as long as it pays.
#pragma once

#include <cstdint>

#include "engine/game/types.h"

namespace tolgar::modern {

// Exchange values of the chess kinds (index by kind).
constexpr int32_t kSeeValue[kKing + 1] = {0, 100, 300, 300, 500, 900, 20000};

// The exchange's result for the mover, in centipawns: the captured piece
// (and a promotion's gain) less what the exchange then costs. Moves without
// a capture start from nothing, so a quiet move onto a defended square
// scores below zero.
int32_t StaticExchange(const Position& position, const Move& move);
// Whether the exchange's result reaches `threshold`; cheaper than computing
// it when a bound is all the caller needs.
bool ExchangeAtLeast(const Position& position, const Move& move, int32_t threshold);

}  // namespace tolgar::modern
