// What a search hands its printer for one "info" line, or one "bestmove":
// plain data, and nothing of the search that found it. The search fills a
// record and raises it (RaiseEvent, RaiseLineInfo); the printer never sees
// the search's state. Every record carries the search's status of the
// moment; a line's record adds the line.
#pragma once

#include <cstdint>

#include "engine/game/types.h"
#include "engine/search/score.h"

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
  // The table's fill in thousandths; -1 for a search without a table.
  int32_t hashFull = -1;
  // Whether endgame tables are loaded: only then is "tbhits" written.
  bool tablebases = false;
  // The root move being searched, and its place in the root order from 1;
  // 0 between root moves.
  Move currentMove = {};
  int32_t moveNumber = 0;
  // The engine's own search has always written a blank after every move of
  // a line, the last too, and clients and recorded transcripts hold that
  // form; others separate the moves only.
  bool blankAfterEachMove = false;
};

// The move "bestmove" names and the reply the engine expects to it, if any.
struct BestMoveInfo {
  Move move = {};
  bool hasReply = false;
  Move reply = {};
};

}  // namespace tolgar
