// A strength below the engine's own, for "UCI_LimitStrength" with "UCI_Elo":
// a node budget for each move, so that the search misses what a weaker
// player misses, and a choice among the best few lines weighted by score,
// so that a level plays near-equal moves in varied order and now and then a
// plausibly worse one, never a random blunder.
#pragma once

#include <cstdint>

#include "engine/options/options.h"

namespace tolgar {

struct Worker;

struct StrengthLimit {
  uint64_t nodes = 0;  // for each move, all threads together; 0: no budget
  int32_t lines = 1;   // best lines searched exactly to choose from
  int32_t spread = 0;  // centipawns: a line this far below the best is e^-1 as likely; 0 plays the best
};

// The limit of a level of a search style; none at that style's top
// (kClassicTopElo, kModernTopElo) or above it.
StrengthLimit StrengthFor(int32_t elo, SearchStyle style);

// Draws come from 0 to kDrawRange - 1.
constexpr uint32_t kDrawRange = 1u << 16;
// The rank to play among `count` lines whose scores fall from scores[0].
int32_t PickRank(const int16_t* scores, int32_t count, int32_t spread, uint32_t draw);
// At the end of a limited classic search: the chosen line's move goes first
// in the root order, where the best move is announced from, and its line is
// written again, last, under rank 1, as the line of the move played.
void PlayWeakerMove(Worker& w);

}  // namespace tolgar
