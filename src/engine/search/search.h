// The recursive alpha-beta search: one call of SearchNode handles one node
// whose moves the parent has already generated.
#pragma once

#include <cstdint>

#include "engine/game/board.h"
#include "engine/rules/generator.h"
#include "engine/search/time.h"

namespace tolgar {

struct Worker;

// The line table holds plies 0 to 65; nodes live at plies 1 to 64.
constexpr int32_t kLastPly = 65;
constexpr int32_t kLinePlies = kLastPly + 1;
constexpr int32_t kLineRowLength = 65;

// Scores, 16-bit from the view of the side to move where they are held.
constexpr int16_t kScoreBound = 32767;  // bounds every score; mate at distance 0
constexpr int16_t kNoScore = -32768;
constexpr int16_t kMateScore = 32734;  // |s| of this or more is a mate
constexpr int32_t kMateBase = 32766;   // mate scores count down from this by one per move
constexpr int32_t kPlyUnits = 256;     // remaining depth counts 1/256 ply

// Scores are held in 16 bits and wrap there, as negation of -32768 does.
inline int16_t Wrap(int32_t value) { return static_cast<int16_t>(value); }
inline int16_t Negate(int16_t value) { return Wrap(-static_cast<int32_t>(value)); }

// Why a ply's value is what it is.
enum Outcome : uint8_t {
  kOutcomeSearched = 0,
  kOutcomeFutility = 2,
  kOutcomeCutOff = 3,
  kOutcomeIterationPly = 4,
  kOutcomeNullNoMoves = 5,
  kOutcomeQuiescence = 6,
  kOutcomeSelectivity = 7,
  kOutcomeGameRepetition = 8,
  kOutcomeOnLineRepetition = 9,
  kOutcomeMaximumPly = 10,
  kOutcomeMate = 11,
  kOutcomeNoPieces = 12,
  kOutcomeLowMaterial = 14,
  kOutcomeStalemate = 15,
  kOutcomeHalfmoveDraw = 16,
  kOutcomeTablebase = 17,
};

// Move number while the null move is tried. The null move's chosen move is
// kNoMove: it names no move of the list.
constexpr int32_t kNullMoveNumber = -1;

// The score of the side to move at the child of a node at ply p whose move
// left the mover's king attacked: the child takes the king.
inline int16_t KingCaptureScore(int32_t p) { return Wrap(kScoreBound - p / 2); }
// The score of the side to move at the child of a node at ply p that has no
// move and is mated (or has no pieces left).
inline int16_t MatedScore(int32_t p) { return Wrap(-kScoreBound + (p + 1) / 2); }
// The moves to the mate a mate score tells, counted from the root as the
// scores count them, either side's.
inline int32_t MateDistance(int16_t score) { return kMateBase - (score < 0 ? -score : score); }

// A node's window, from the view of its side to move.
struct Window {
  int16_t alpha = 0;
  int16_t beta = 0;
};

// What the parent hands a node it searches. The node's moves are generated
// at w.pos.listStart, and the search position holds the node's position
// with the parent's side still to move.
struct NodeInput {
  Window window;
  int32_t depth = 0;      // remaining depth in 1/256 ply
  uint8_t threshold = 0;  // moves with a lower ordering key are not tried
  // What the node is worth when it tries nothing: the static score, or the
  // draw value of a recognised drawn material balance.
  int16_t leafScore = 0;
  uint16_t moveCount = 0;
};

// What a node answers: its value from its own side's view, why it is what it
// is, and its best line, the moves from the node's own on (`line`, a row of
// the line table), which reaches ply `lineEnd`.
struct NodeResult {
  int16_t value = 0;
  uint8_t outcome = 0;
  uint8_t lineEnd = 0;
  const uint16_t* line = nullptr;
};

// Whether a node's move loop goes on after a move.
enum class MoveLoop : uint8_t { kGoOn, kEnd };
// The move a node tries: one of its list, or the null move.
enum class MoveKind : uint8_t { kListed, kNull };

// One ply of the line table: the node's input and result as it is
// searched (the fields of NodeInput and NodeResult), and what the node keeps
// for its children and the reports.
struct LineEntry {
  uint16_t moveCount = 0;
  int32_t moveNumber = 0;
  int32_t chosenMove = 0;  // read through ChosenMove: it may be pending
  bool choicePending = false;
  KeyPair savedKey = {};
  int16_t alpha = 0;
  int16_t beta = 0;
  int16_t staticScore = 0;
  int16_t leafScore = 0;
  uint8_t threshold = 0;
  int32_t depth = 0;
  uint8_t outcome = 0;
  uint8_t lineEnd = 0;  // last ply the row reaches
  uint16_t row[kLineRowLength] = {};
};

// What the reports read while a search runs.
struct SearchStatus {
  uint8_t iterationDepth = 0;
  uint8_t selectiveDepth = 0;
  int16_t rootMoveScore = kNoScore;
  uint8_t bound = 0;
  int16_t rootAlpha = kNoScore;
  int16_t rootBeta = kNoScore;
  int16_t moveNumber[2] = {-1, -1};  // at ply 1 and ply 2
  int16_t rootMoveCount = 0;
  int16_t replyCount = -1;
  Move move[2] = {};  // the move tried at ply 1 and ply 2
  uint32_t tableUsed = 0;
  uint32_t tableSize = 0;
  uint32_t elapsed = 0;
  uint64_t nodes = 0;
  uint64_t nodesSinceReport = 0;
  uint64_t nodesPerSecond = 0;
};

// A node below the horizon that tried every move without a cut-off ends on
// the last move of its full order. Its list held only the moves it could
// try, and only the line memory ever asks for that move, seldom: so the
// node keeps its position, and the move is found when it is asked for.
struct PendingChoice {
  Position position;
  int32_t mover = 0;
  int32_t moveCount = 0;
  int32_t memoryMove = -1;
};

struct Search {
  LineEntry line[kLinePlies];
  PendingChoice pendingChoice[kLinePlies];
  uint16_t order[kLinePlies][kRootMoveCapacity] = {};
  SearchStatus status;
  PollState poll;
  int32_t ply = 0;  // the node being searched
  int32_t childPly = 1;
  int32_t maxPly = kLastPly;
  uint8_t mateMode = 0;  // 0 none, 1 a mate for the root side is known, 2 against it
  uint32_t searchStart = 0;
};

// Searches the node at search.ply + 1. The node keeps its input and its
// result in its line entry too, where the root driver and the reports read
// them while the search runs.
NodeResult SearchNode(Worker& w, const NodeInput& in);
// The window a node's child is searched with: the node's, seen from the
// other side.
inline Window ChildWindow(const LineEntry& node) { return Window{Negate(node.beta), Negate(node.alpha)}; }
// The search's null move: the halfmove clock advances and the en-passant
// square is taken away.
void MakeNullMove(Worker& w);

}  // namespace tolgar
