// What one thread of the modern search keeps: per ply, the node's own
// generation, its undo record, its killers and its line; per thread, the
// histories of quiet moves and the root's moves with their results.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/game/board.h"
#include "engine/game/types.h"
#include "engine/rules/generator.h"
#include "engine/rules/make.h"
#include "engine/rules/move_id.h"

namespace tolgar::modern {

// Plies the modern search may reach from the root, quiescence included: far
// beyond any depth a game or an analysis reaches, so no line is cut short.
constexpr int32_t kMaxPly = 128;
constexpr int32_t kMaxDepth = kMaxPly - 8;

// Scores in the modern search are 32-bit, from the side to move's view.
constexpr int32_t kInfinite = 32500;
constexpr int32_t kMate = 32000;                 // mated at the root: -kMate
constexpr int32_t kMateBound = kMate - kMaxPly;  // |s| above this is a mate
constexpr int32_t kTableWin = 30000;             // an endgame-table win at the root
constexpr int32_t kTableWinBound = kTableWin - kMaxPly;
constexpr int32_t kNoValue = -kInfinite - 1;

inline int32_t MatedIn(int32_t ply) { return -kMate + ply; }
inline int32_t MateIn(int32_t ply) { return kMate - ply; }
inline bool IsMateScore(int32_t v) { return v > kMateBound || v < -kMateBound; }
// Scores that count plies from the root: mates and endgame-table results.
inline bool IsDistanceScore(int32_t v) { return v > kTableWinBound || v < -kTableWinBound; }

// History scores run within +-kHistoryMax (a bump's rounding may pass it by
// less than a tenth), so 16 bits hold them and a side's table stays small
// enough for the first-level cache.
constexpr int32_t kHistoryMax = 16384;
using HistoryScore = int16_t;
constexpr int32_t kHistoryCells = 128;

// Moves a history score by `bonus`, less the nearer it is to the bound.
inline void BumpHistory(HistoryScore& h, int32_t bonus) {
  const int32_t value = h;
  h = static_cast<HistoryScore>(value + bonus - value * std::abs(bonus) / kHistoryMax);
}

// Continuation history: a quiet move's score by its piece and square, after
// the piece and square of the move made one (or two) plies before. Pieces
// are indexed by code + kKing, squares 0 to 63 (SquareIndex, history.h).
constexpr int32_t kPieceIndices = 13;
constexpr int32_t kSquares = 64;
using ContinuationTable = HistoryScore[kPieceIndices][kSquares];

// A move of the node's list as the picker ranks it.
struct PickSlot {
  int32_t score = 0;
  int32_t index = 0;  // into the node's list
};

struct Ply {
  Generator gen;    // this node's own generation: never another's
  KingGuard guard;  // which of its moves leave the king attacked
  MoveUndo undo;    // of the move made from this node
  Move move = {};   // the move made from this node (piece 0: the null move)
  MoveId killers[2] = {};
  int32_t staticEval = kNoValue;
  uint32_t indexKey = 0;  // the node's keys, for repetitions along the line
  uint32_t checkKey = 0;
  int32_t pvLength = 0;
  Move pv[kMaxPly] = {};
  PickSlot slots[kRootMoveCapacity] = {};  // the move picker's, for this node's list
};

struct RootMove {
  Move move = {};
  MoveId id = kNoMoveId;     // its name, taken once: iterations and lines compare it
  int32_t score = kNoValue;  // of the last search of it, exact or a bound
  int32_t previousScore = kNoValue;
  uint8_t bound = 0;
  int32_t depth = 0;  // the depth its score and line are of
  int32_t selectiveDepth = 0;
  uint64_t nodes = 0;  // spent on it in the last iteration
  int32_t pvLength = 0;
  Move pv[kMaxPly] = {};
};

// What the whole search reads and never changes, fixed when it starts.
struct Settings {
  int32_t drawScore = 0;    // a draw's value for the root's side to move
  int32_t lines = 1;        // MultiPV
  bool nodeLimit = false;   // "go nodes" or a strength's budget: the limit is checked at every node
  bool tablebases = false;  // probes in the search
};

struct State {
  Settings settings;
  Ply ply[kMaxPly + 2];
  // [side][from][to], bumped by cut-offs, lowered for the quiets tried before.
  HistoryScore history[2][kHistoryCells][kHistoryCells] = {};
  // [piece + 6][to] of the opponent's last move: the quiet that refuted it.
  MoveId counter[13][kHistoryCells] = {};
  // [piece + 6][square] of a move made: the quiets that followed it, one or
  // two plies later, scored as the history is (1.3 MiB a thread).
  ContinuationTable continuation[kPieceIndices][kSquares] = {};
  RootMove rootMoves[kRootMoveCapacity];
  int32_t rootCount = 0;
  int32_t selectiveDepth = 0;
  int32_t completedDepth = 0;
  int32_t pvIndex = 0;  // the MultiPV line being searched
  uint32_t pollCountdown = 0;
  // The first two moves of the line last shown for the best move: the reply
  // announced with "bestmove" is its second move.
  int32_t shownCount = 0;
  Move shown[2] = {};
  // A limited strength chooses among lines searched exactly: the N lines
  // the last complete iteration ended with, and how many of the next one's
  // lines are done.
  std::vector<RootMove> lastLines;
  int32_t linesDone = 0;
  bool stopped = false;
};

}  // namespace tolgar::modern
