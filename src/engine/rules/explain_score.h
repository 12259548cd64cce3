// The static score of a position taken apart into its terms, for a reader
// (the `eval` command); the search never asks for it.
#pragma once

#include <cstdint>

#include "engine/eval/score_parts.h"
#include "engine/game/board.h"

namespace tolgar {

struct ScoreBreakdown {
  // Each side's own parts of its side score ([0] White): their sums are
  // the generator's side scores, and the side to move's mobility also holds
  // the bonus for its number of moves, so that
  //   staticScore = sum(part[mover]) - sum(part[other]).
  int32_t part[2][kScorePartCount] = {};
  int32_t staticScore = 0;  // the generator's, from the side to move's view
};

// Known in standard chess on 8 x 8 with chess pieces only (false for other
// games, whose scores are not taken apart). Reads the position and the
// weights; changes nothing else.
bool ExplainScore(const Position& position, ScoreBreakdown& out);

}  // namespace tolgar
