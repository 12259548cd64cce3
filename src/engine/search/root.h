// The root driver: book move, iterative deepening and the stop rules, and
// what it keeps per root move. What the search does at ply 1 is in
// root_steps.h, the recorded lines in record_line.h and ranked_lines.h.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/control.h"
#include "engine/game/board.h"
#include "engine/rules/move_id.h"
#include "engine/search/search.h"

namespace tolgar {

struct Worker;

enum StopRequest : uint8_t {
  kRequestNone = 0,
  kRequestDepthExhausted = 1,
  kRequestShortIteration = 2,
  kRequestSingleMove = 3,
  kRequestLimit = 4,
  kRequestMateKnown = 5,
};

enum class StopCheck { kBeforeIteration, kAfterRootMove };

constexpr int32_t kPvMoves = 56;

// One recorded line, 128 bytes.
struct PvLine {
  uint32_t time;
  uint32_t nodes;
  int16_t score;
  uint8_t bound;
  int8_t moveCount;
  uint8_t outcome;
  uint8_t depth;
  uint8_t selectiveDepth;
  uint8_t moveCountAgain;
  // The moves by name, from the root move on.
  MoveId moves[kPvMoves];
};
static_assert(sizeof(PvLine) == 128, "a recorded line is 128 bytes");

struct RootDriver {
  // Per legal root move: the last result and how it was found.
  int16_t score[kRootMoveCapacity] = {};
  uint8_t depth[kRootMoveCapacity] = {};
  uint8_t bound[kRootMoveCapacity] = {};
  uint8_t outcome[kRootMoveCapacity] = {};
  int32_t order[kRootMoveCapacity] = {};
  int32_t moveCount = 0;
  // Per legal root move: its name, taken once a search has its root moves;
  // the lines and the path the search is on begin with it.
  MoveId moveIds[kRootMoveCapacity] = {};
  // Per root move and ply, the move tried first at that ply next time, as a
  // place in the list: the first node to order its moves at that ply spends
  // it, and that is often another position than the one it was found in
  // (the null move's child, a sibling after a leaf). There a place names some
  // move where a name would name none, and the node counts rest on that.
  uint16_t memory[kRootMoveCapacity][kLinePlies] = {};
  // The line store: entry 0 is the cleared line a search starts with, and
  // an index of 0 names no line.
  std::vector<PvLine> lines;
  int32_t lineCount = 0;
  // Per legal root move: the newest line shown for it, 0 for none. Its second
  // move is the reply the engine expects.
  int32_t shownLine[kRootMoveCapacity] = {};
  // Place in the root order of the newest line's move; -1 for the cleared
  // entry the search starts with.
  int32_t lineRank = -1;
  // Per legal root move: its newest line in the store; 0 for none.
  int32_t lineOf[kRootMoveCapacity] = {};
  // With several lines asked for: the best N root moves whose newest line
  // is still their current result, by falling score of that line.
  int32_t ranked[kRootMoveCapacity] = {};
  int32_t rankedCount = 0;
  // Per legal root move: it stood among the best N when the last iteration
  // ended, so its line stays shown until this one searches it.
  bool carried[kRootMoveCapacity] = {};
  // The lines of the last ranked block written, by rank, and the elapsed
  // time it was written at.
  int32_t rankShown[kRootMoveCapacity] = {};
  int32_t rankShownCount = 0;
  uint32_t rankShownAt = 0;
  // Score of the newest line written for the best move; kNoScore before the
  // first. A bound line is written only when it moves past it.
  int16_t shownScore = kNoScore;
  int32_t multiPv = 1;
  // Nodes a limited strength allows this move, all threads together; 0: none.
  uint64_t nodeBudget = 0;
  int32_t defaultMaxPly = kLastPly;
  uint8_t stopRequest = kRequestNone;
  uint64_t lastIterationTime = 0;
  uint64_t previousIterationTime = 0;
  uint32_t iterationEndElapsed = 0;
  // A search that keeps its lines as moves names the reply it expects to
  // the best move here (a move with no piece: none), instead of in a
  // recorded line.
  bool replyKnown = false;
  Move reply = {};
};

// Searches the game position, whose legal moves are in the root move list.
void SearchRoot(Worker& w);
// A helper thread's search of the root the main thread handed it, until the
// main thread stops the search.
void SearchAsHelper(Worker& w);

// Whether the search ends here: before an iteration, the depth, a single
// move, a known mate and the soft limit (time.h); after a root move, the
// depth a mate needs.
void CheckStopRules(Worker& w, StopCheck when);

}  // namespace tolgar
