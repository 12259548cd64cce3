// A search line as plain data: what a printer needs to write one "info ...
// pv" line, and nothing of the search that found it. The search fills one and
// raises it (RaiseLineInfo); the printer never sees the search's state.
#pragma once

#include <cstdint>

#include "engine/game/types.h"

namespace tolgar {

constexpr int32_t kLineInfoMoves = 128;

struct LineInfo {
  int32_t multiPv = 0;  // the line's rank from 1; 0 when one line is asked for
  int32_t depth = 0;
  int32_t selectiveDepth = 0;
  uint32_t time = 0;  // ms since the search began
  uint64_t nodes = 0;
  uint64_t tbHits = 0;
  // The engine's score scale (a mate in n moves is kScoreBound - n, mated
  // in n is n - kScoreBound); kNoScore writes no score part.
  int16_t score = 0;
  uint8_t bound = 0;  // kExact, kLowerBound or kUpperBound
  int32_t moveCount = 0;
  Move moves[kLineInfoMoves] = {};
};

}  // namespace tolgar
