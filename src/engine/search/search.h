// The recursive alpha-beta search: one call of SearchNode handles one node
// whose moves the parent has already generated.
#pragma once

#include <cstdint>

#include "engine/game/board.h"
#include "engine/rules/generator.h"

namespace tolgar {

struct Worker;

// The line table holds plies 0 to 65; nodes live at plies 1 to 64.
constexpr int32_t kLastPly = 65;
constexpr int32_t kLinePlies = kLastPly + 1;
constexpr int32_t kLineRowLength = 65;

// Scores, 16-bit from the view of the side to move where they are held.
constexpr int16_t kScoreBound = 32767;   // bounds every score; mate at distance 0
constexpr int16_t kNoScore = -32768;
constexpr int16_t kMateScore = 32734;     // |s| of this or more is a mate
constexpr int32_t kMateBase = 32766;      // mate scores count down from this by one per move
constexpr int32_t kPlyUnits = 256;        // remaining depth counts 1/256 ply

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

// Move number while the null move is tried; chosen move of the null move.
constexpr int32_t kNullMoveNumber = -1;
constexpr int32_t kNullMoveIndex = 65535;

struct LineEntry {
  uint16_t moveCount = 0;
  int32_t moveNumber = 0;
  int32_t chosenMove = 0;  // read through ChosenMove: it may be pending
  bool choicePending = false;
  KeyPair savedKey = {};
  int16_t alpha = 0;
  int16_t beta = 0;
  int16_t staticScore = 0;
  // What the node is worth as a leaf: the static score, or the draw value
  // of a recognised drawn material balance.
  int16_t leafScore = 0;
  uint8_t threshold = 0;  // moves with a lower ordering key are not tried
  int32_t depth = 0;      // remaining depth in 1/256 ply
  uint8_t outcome = 0;
  uint8_t lineEnd = 0;    // last ply the row reaches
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
  Move move[2] = {};                  // the move tried at ply 1 and ply 2
  uint32_t tableUsed = 0;
  uint32_t tableSize = 0;
  uint32_t elapsed = 0;
  uint64_t nodes = 0;
  uint64_t nodesSinceReport = 0;
  uint64_t nodesPerSecond = 0;
};

// PollClock consults the clock every interval-th node entry.
constexpr int32_t kFirstPollInterval = 16;
constexpr int32_t kPollPeriod = 40;

struct PollState {
  int32_t countdown = 0;
  int32_t interval = kFirstPollInterval;
  uint32_t lastPoll = 0;
  int32_t period = kPollPeriod;  // wanted between two polls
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
  int32_t ply = 0;       // the node being searched
  int32_t childPly = 1;
  int32_t maxPly = kLastPly;
  uint8_t mateMode = 0;  // 0 none, 1 a mate for the root side is known, 2 against it
  uint32_t searchStart = 0;
};

// Searches the node at search.ply + 1; see the design of the root driver for
// what the caller prepares.
void SearchNode(Worker& w);
// The order in which the node at ply p tries its moves: the line memory's
// move first when it is one of the node's count moves, then falling
// ordering key, generation order among equal keys.
void OrderMoves(Worker& w, int32_t ply, const Move* list, int32_t count);
// The part of that order a node whose threshold is above 0 tries: the line
// memory's move if there is one, then the moves whose key reaches the
// threshold. Answers the entries written; `last` receives the index that
// would end the full order, `memoryMove` the line memory's move or -1.
int32_t OrderTriedMoves(Worker& w, int32_t ply, const Move* list, int32_t count, uint8_t threshold, int32_t& last,
                        int32_t& memoryMove);
// OrderTriedMoves for a list that holds moves only within the spans, in
// list order (a partial list); the rest are places below the threshold.
int32_t OrderTriedSpans(Worker& w, int32_t ply, const Move* list, int32_t count, uint8_t threshold, const MoveSpan* spans,
                        int32_t spanCount, int32_t& memoryMove);
// The index that ends the full order: the lowest key, generated last among
// equals, or the line memory's move `first` when it is the only one.
int32_t LastInOrder(const Move* list, int32_t count, int32_t first);
// The chosen move of the node at ply q, worked out first if it is pending.
// It generates the pending node's moves behind board.listStart, so it is
// called only where no generation awaits completion: between root moves.
int32_t ChosenMove(Worker& w, int32_t q);
// The search's null move: the halfmove clock advances and the en-passant
// square is taken away.
void MakeNullMove(Worker& w);
// Consults the clock about every 40 ms of nodes, more often when the time
// limit is short.
void PollClock(Worker& w);
// Starting values of the poll state for a new search.
void ResetPollClock(Worker& w);

}  // namespace tolgar
