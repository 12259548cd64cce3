#include "engine/search/search.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/control.h"
#include "engine/game/types.h"
#include "engine/options/options.h"
#include "engine/rules/draw.h"
#include "engine/search/events.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/search/ponder.h"
#include "engine/search/root.h"
#include "engine/search/tablebase.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
#include "lib/math.h"
#include "engine/worker.h"

namespace tolgar {


namespace {

// The table line of a move's child, loaded while the moves before it are
// searched: its probe comes right after the move is made, far too soon for
// a load from memory.
inline void PrefetchChild(Worker& w, const Move& move) {
  if (transTable.size != 0) PrefetchSlot(IndexKeyAfter(w.pos.search, move));
}

// How many moves ahead a child's table line is loaded: a child whose move
// leaves the king attacked is done with in far less than a load from memory.
constexpr int32_t kPrefetchAhead = 3;

// Below the horizon only moves whose ordering key reaches a threshold are
// tried: 130 at depth 0, rising by 4 per ply (one step per 64 depth units).
constexpr int32_t kQuiescenceBase = 130;
constexpr int32_t kThresholdUnits = 64;
constexpr int32_t kMaxThreshold = 255;
// A capture at least this promising keeps the halfmove rule from drawing.
constexpr uint8_t kHalfmoveKeyLimit = 140;
constexpr uint16_t kLowMaterialScore = 1150;
constexpr int32_t kNullReduction = 2 * kPlyUnits;  // on top of the ply every move costs
constexpr int32_t kIterationPlyMargin = 6;
// A time limit is checked at least this many times before it is reached, so
// that a short limit is not overrun by most of a poll period.
constexpr int64_t kPollsPerLimit = 8;
// A list needs this much room before a child's moves are generated into it.
constexpr int32_t kListRoom = kRootMoveCapacity;
// A window no score falls outside of: a table bound never decides against it.
constexpr int32_t kNoAlpha = std::numeric_limits<int32_t>::min();
constexpr int32_t kNoBeta = std::numeric_limits<int32_t>::max();

// Ordering keys are bytes; a bit set of 256 bits says which occur in a list.
constexpr int32_t kKeyValues = 256;
constexpr int32_t kWordBits = 64;
constexpr int32_t kKeyWords = kKeyValues / kWordBits;

// What a node keeps for its own duration.
struct Frame {
  Move* list = nullptr;
  int32_t halfmoveClock = 0;
  uint8_t epSquare = 0;
  bool castling[4] = {};
  int32_t best = kNoMove;
  int16_t entryAlpha = 0;  // the window's lower edge as the parent set it
  bool raised = false;
  bool cutOff = false;
  bool searched = false;
  // A tried move kept the mover's king safe.
  bool legalTried = false;
  // A move was passed over for a key below the threshold.
  bool skipped = false;
  // The list holds only the moves that may reach the threshold; the line
  // memory's move, if it named one, is kept for the order's last move.
  bool partialList = false;
  int32_t memoryMove = -1;
  int32_t spanCount = 0;  // with a partial list: the places that may hold a move
  MoveSpan spans[kMaxMoveSpans];
  // Which moves leave the king attacked, worked out before the first is made.
  bool guarded = false;
  KingGuard guard;
};

inline bool Stopped() { return control.stopFlag.load(std::memory_order_relaxed) != kStopNone; }

// The draw score is the root side's; the child of a node at an odd ply has
// the root side's opponent to move.
int16_t DrawLeafScore(int32_t p) {
  int16_t draw = Wrap(options.Value(kDrawScore));
  return (p & 1) != 0 ? Negate(draw) : draw;
}

// A leaf's score as the searching side sees it.
int16_t LeafValue(int16_t score) { return game.opt.goalReversed ? Negate(score) : score; }

void WriteLeaf(LineEntry& child, int16_t score, uint8_t outcome, int32_t lineEnd) {
  child.alpha = LeafValue(score);
  child.outcome = outcome;
  child.lineEnd = static_cast<uint8_t>(lineEnd);
}

// Whether the node at ply p wrote the leaf of a move that left the mover's
// king attacked: the only leaf whose line ends before the move.
inline bool KingCaptureLeaf(const LineEntry& child, int32_t p) {
  return child.outcome == kOutcomeMate && child.lineEnd == p - 1;
}

bool NullMoveAllowed(Worker& w, int32_t p, bool nodeInCheck) {
  return options.Value(kNullMovePruning) != 0 && w.search.line[p - 1].moveNumber != kNullMoveNumber &&
         !nodeInCheck && w.search.line[p].threshold == 0;
}

bool RepeatedOnLine(Worker& w, int32_t p) {
  const PositionState& st = w.pos.search.st;
  for (int32_t q = 1; q < p; ++q) {
    const KeyPair& saved = w.search.line[q].savedKey;
    if ((saved.index ^ board.sideKey.index) == st.indexKey && (saved.check ^ board.sideKey.check) == st.checkKey)
      return true;
  }
  return false;
}

void EnterReplyNode(Worker& w, const LineEntry& node) {
  SearchStatus& status = w.search.status;
  status.rootAlpha = w.search.line[1].alpha;
  status.rootBeta = w.search.line[1].beta;
  RaiseEvent(w, kEventWindow);
  status.replyCount = static_cast<int16_t>(node.moveCount);
  RaiseEvent(w, kEventReplyCount);
}

void ReplyStatus(Worker& w, int32_t n, const Move* move) {
  SearchStatus& status = w.search.status;
  status.moveNumber[1] = static_cast<int16_t>(n);
  status.move[1] = move != nullptr ? *move : Move{};
  if (n >= 1) {
    status.rootMoveScore = Negate(w.search.line[2].alpha);
    status.bound = kUpperBound;
    RaiseEvent(w, kEventMoveScore);
  }
  RaiseEvent(w, kEventReply);
}

// Moves are made with the mover to move; the node otherwise holds its
// children's side.
void MakeRealMove(Worker& w, Move* move) {
  PositionState& st = w.pos.search.st;
  const int32_t childSide = st.side;
  st.side = 1 - childSide;
  w.pos.currentMove = move;
  MakeCurrentMove(w.pos);
  st.side = childSide;
}

// Generates the child's moves behind the node's list. Without room for a
// whole list the child is a leaf scored statically: the stack never overruns.
bool GenerateChild(Worker& w, int32_t p, LineEntry& child) {
  const int32_t used = static_cast<int32_t>(w.pos.listStart - w.pos.stack);
  if (kMoveStackCapacity - used >= kListRoom) {
    // Most children are scored and left; SearchChild completes the list of
    // those that are searched.
    GenerateSummary(w.pos, w.gen, w.passes);
    child.staticScore = w.gen.staticScore;
    return true;
  }
  w.gen.storeFlag = false;
  GenerateMoves(w.pos, w.gen, w.passes);
  w.gen.storeFlag = true;
  child.staticScore = w.gen.staticScore;
  if (w.gen.inCheck[1 - w.pos.search.st.side])
    WriteLeaf(child, Wrap(kScoreBound - p / 2), kOutcomeMate, p - 1);
  else
    WriteLeaf(child, child.staticScore, kOutcomeMaximumPly, p);
  return false;
}

// The leaf tests made right after a real move; true when the child is a leaf.
bool LeafAfterMove(Worker& w, int32_t p, const LineEntry& node, LineEntry& child, const KingGuard& guard, const Move& move) {
  if (CountRepetitions(w.pos.search) >= 1) {
    WriteLeaf(child, DrawLeafScore(p), kOutcomeGameRepetition, p);
    return true;
  }
  if (RepeatedOnLine(w, p)) {
    WriteLeaf(child, DrawLeafScore(p), kOutcomeOnLineRepetition, p);
    return true;
  }
  // A root move's window is set only once the move is to be searched, so at
  // the root no bound can be judged against it: only an exact entry decides.
  const bool root = p == 1;
  const ProbeResult hit = ProbeTable(w, p, node.depth, root ? kNoAlpha : node.alpha, root ? kNoBeta : node.beta);
  if (hit.hit) {
    child.alpha = hit.score;
    child.outcome = hit.outcome;
    child.lineEnd = static_cast<uint8_t>(p);
    return true;
  }
  // A move that leaves its king attacked ends here, most often without a
  // generation: nothing else of the child is read.
  if (KingLeftAttacked(w.pos.search, w.gen, w.passes, guard, move)) {
    WriteLeaf(child, Wrap(kScoreBound - p / 2), kOutcomeMate, p - 1);
    return true;
  }
  if (!GenerateChild(w, p, child)) return true;
  const Generator& g = w.gen;
  const int32_t childSide = w.pos.search.st.side;
  if (g.inCheck[1 - childSide]) {
    WriteLeaf(child, Wrap(kScoreBound - p / 2), kOutcomeMate, p - 1);
    return true;
  }
  if (g.moveCount == 0) {
    const int16_t mated = Wrap(-kScoreBound + (p + 1) / 2);
    if (g.moverScore == 0)
      WriteLeaf(child, mated, kOutcomeNoPieces, p);
    else if (g.inCheck[childSide])
      WriteLeaf(child, mated, kOutcomeMate, p);
    else
      WriteLeaf(child, DrawLeafScore(p), kOutcomeStalemate, p);
    return true;
  }
  // A legal position the endgame tables know: their value ends the line.
  TableResult table;
  if (kTablebasesBuilt && tablebases.searchPieces != 0 && ProbeAfterMove(w, move, node.depth, table)) {
    WriteLeaf(child, TableLeafScore(table, p, DrawLeafScore(p)), kOutcomeTablebase, p);
    return true;
  }
  return false;
}

// The selectivity rule: a quiet position far from the root's score is not
// searched. `used` is the static score as the futility test saw it.
bool PrunedBySelectivity(Worker& w, int32_t p, const LineEntry& child, int16_t used) {
  const Generator& g = w.gen;
  const int32_t selectivity = options.Value(kSelectivity);
  if (g.moverCaptureState != 0 || g.moveCount <= 1) return false;
  if (selectivity <= 0 || child.depth > selectivity) return false;
  if (w.search.status.iterationDepth <= 1 && w.search.line[1].moveNumber <= 0) return false;
  const int32_t rootAlpha = w.search.line[1].alpha;
  if (std::abs(rootAlpha) >= kMateScore) return false;
  const int32_t h = rootAlpha / 2;
  const int32_t s = child.staticScore;
  const int32_t depth = child.depth;
  const bool even = (p & 1) == 0;
  const int32_t x = even ? std::abs(h + s) : std::abs(h - s);
  int32_t margin;
  if (rootAlpha >= -static_cast<int32_t>(used))
    margin = even ? depth * 64 + 64 : depth * 256 + 256;
  else
    margin = even ? depth * 256 + 384 : depth * 256 + 512;
  return x > std::abs(h) + margin;
}

// Depth, extensions and pruning of a child whose moves are generated; true
// when it is to be searched by a call.
bool ChildNeedsSearch(Worker& w, int32_t p, const LineEntry& node, LineEntry& child, bool isNull, uint8_t bestKey) {
  const Generator& g = w.gen;
  const PositionState& st = w.pos.search.st;
  if (bestKey < kHalfmoveKeyLimit && st.halfmoveClock + 1 >= board.halfmoveLimit) {
    WriteLeaf(child, DrawLeafScore(p), kOutcomeHalfmoveDraw, p);
    return false;
  }
  int16_t used = child.staticScore;
  const uint16_t moverScore = static_cast<uint16_t>(g.moverScore);
  const uint16_t otherScore = static_cast<uint16_t>(g.opponentScore);
  if (moverScore < kLowMaterialScore && otherScore < kLowMaterialScore && !game.opt.kingsNotRoyal) {
    const int verdict = RecognizeLowMaterial(w.pos.search, moverScore, otherScore);
    if (verdict == 2) {
      WriteLeaf(child, DrawLeafScore(p), kOutcomeLowMaterial, p);
      return false;
    }
    if (verdict == 1) {
      used = DrawLeafScore(p);
      WriteLeaf(child, used, kOutcomeLowMaterial, p);
    }
  }
  if (g.moveCount == 0) {
    WriteLeaf(child, used, kOutcomeNullNoMoves, p);
    return false;
  }
  if (p >= w.search.maxPly - 1) {
    WriteLeaf(child, used, kOutcomeMaximumPly, p);
    return false;
  }
  child.depth = node.depth;
  child.threshold = 0;
  if (g.moveCount != 1) {
    if (p >= 2 * w.search.status.iterationDepth + kIterationPlyMargin) {
      WriteLeaf(child, used, kOutcomeIterationPly, p);
      return false;
    }
    if (!(game.opt.capturesCompulsory && g.moverCaptureState != 0)) {
      const bool inCheck = g.inCheck[st.side];
      if (child.depth <= 0)
        child.threshold = static_cast<uint8_t>(std::min(kMaxThreshold, kQuiescenceBase - child.depth / kThresholdUnits));
      if (options.Value(kFutilityPruning) != 0 && node.depth <= kPlyUnits && !inCheck && Negate(used) < node.alpha) {
        WriteLeaf(child, used, kOutcomeFutility, p);
        return false;
      }
      child.depth -= kPlyUnits;
      if (inCheck) {
        child.threshold = 0;
      } else {
        if (isNull) child.depth -= kNullReduction;
        if (child.threshold > bestKey) {
          WriteLeaf(child, used, kOutcomeQuiescence, p);
          return false;
        }
      }
    }
  }
  if (PrunedBySelectivity(w, p, child, used)) {
    WriteLeaf(child, used, kOutcomeSelectivity, p);
    return false;
  }
  child.leafScore = used;
  return true;
}

void SetChildWindow(LineEntry& child, int16_t alpha, int16_t beta) {
  child.alpha = alpha;
  child.beta = beta;
}

// Whether the node at ply p tries only the moves whose key reaches its
// threshold (OrderTriedMoves) rather than all of them in order. The reply
// node keeps the full walk: its status reports every move.
bool ThresholdOrder(int32_t p, const LineEntry& node) {
  return node.threshold != 0 && p != 2 && !game.opt.goalReversed;
}

// Calls SearchNode for the child; false when the search was stopped.
bool SearchChild(Worker& w, int32_t p, int32_t n, const LineEntry& node, LineEntry& child, bool isNull, Frame& f) {
  f.searched = true;
  // A node that tries only the moves reaching its threshold needs no others.
  CompleteMoves(w.pos.search, w.gen, w.passes, ThresholdOrder(p + 1, child) ? child.threshold : 0);
  child.moveCount = static_cast<uint16_t>(w.gen.moveCount);
  if (p == 1) RootWindow(w, n);
  if (isNull) {
    SetChildWindow(child, Negate(node.beta), Wrap(1 - node.beta));
    SearchNode(w);
  } else if (p == 1 || options.Value(kAspirationWindow) == 0 || !f.raised) {
    SetChildWindow(child, Negate(node.beta), Negate(node.alpha));
    SearchNode(w);
  } else {
    SetChildWindow(child, Wrap(-node.alpha - 1), Negate(node.alpha));
    SearchNode(w);
    if (Stopped()) return false;
    const int16_t v = Negate(child.alpha);
    if (v > node.alpha && v < node.beta) {
      // The null-window search has overwritten the generator's outputs.
      GenerateMoves(w.pos, w.gen, w.passes);
      SetChildWindow(child, Negate(node.beta), Negate(node.alpha));
      SearchNode(w);
    }
  }
  if (Stopped()) return false;
  if (child.alpha == kNoScore) f.searched = false;
  return true;
}

void HandleResult(Worker& w, int32_t p, int32_t n, LineEntry& node, const LineEntry& child, bool isNull, int32_t index,
                  Frame& f) {
  const int16_t v = Negate(child.alpha);
  if (v >= node.beta) {
    node.alpha = node.beta;
    if (!f.raised) {
      f.best = index;
      node.outcome = kOutcomeCutOff;
      node.lineEnd = 1;
    }
    f.cutOff = true;
    return;
  }
  if (isNull || !(v > node.alpha || n == 0)) return;
  f.best = index;
  f.raised = true;
  // Only the illegal move itself leads to a position whose king can be
  // taken, and that is seen sooner than a probe would find it.
  if (!KingCaptureLeaf(child, p))
    StoreMoveResult(w, p, node.depth, static_cast<uint16_t>(index), v, child.outcome,
                    ResultKind(v, node.alpha, node.beta));
  node.alpha = v;
  node.outcome = child.outcome;
  node.lineEnd = child.lineEnd;
  node.row[0] = static_cast<uint16_t>(index);
  const int32_t c = p + 1;
  if (child.lineEnd >= c)
    std::memcpy(node.row + 1, child.row, sizeof(uint16_t) * static_cast<size_t>(child.lineEnd - c + 1));
}

void Undo(Worker& w, const LineEntry& node, const Frame& f, Move* move) {
  if (move != nullptr) {
    w.pos.currentMove = move;
    UnmakeCurrentMove(w.pos);
  }
  PositionState& st = w.pos.search.st;
  st.indexKey = node.savedKey.index;
  st.checkKey = node.savedKey.check;
  st.halfmoveClock = f.halfmoveClock;
  st.epSquare = f.epSquare;
  std::memcpy(st.castling, f.castling, sizeof st.castling);
}

// One move number of the node; false when the move loop ends (a cut-off or a stop).
bool TryMove(Worker& w, int32_t p, int32_t n, LineEntry& node, Frame& f) {
  Search& s = w.search;
  LineEntry& child = s.line[p + 1];
  const bool isNull = n == kNullMoveNumber;
  const int32_t index = isNull ? kNullMoveIndex : (p == 1 ? w.root.order[n] : s.order[p][n]);
  Move* move = isNull ? nullptr : f.list + index;
  f.searched = false;
  node.chosenMove = index;
  node.choicePending = false;
  w.pos.currentMove = move;
  if (p == 1 && !RootBeforeMove(w, n)) return true;
  if (p == 2) ReplyStatus(w, n, move);
  bool leaf;
  uint8_t bestKey = 0;
  if (isNull) {
    MakeNullMove(w);
    leaf = !GenerateChild(w, p, child);
  } else {
    if (move->key < node.threshold) {
      f.skipped = true;
      return true;
    }
    if (LimitReached(w)) {
      control.stopFlag.store(kStopBySearch);
      return false;
    }
    ++s.status.nodes;
    w.nodes.store(s.status.nodes, std::memory_order_relaxed);
    child.outcome = kOutcomeSearched;
    child.lineEnd = 0;
    if (!f.guarded) {
      f.guard = GuardKing(w.pos.search, w.gen, w.passes, 1 - w.pos.search.st.side);
      f.guarded = true;
    }
    MakeRealMove(w, move);
    leaf = LeafAfterMove(w, p, node, child, f.guard, *move);
    f.legalTried = f.legalTried || !leaf || !KingCaptureLeaf(child, p);
    bestKey = w.gen.bestKey;
  }
  if (!leaf) leaf = !ChildNeedsSearch(w, p, node, child, isNull, bestKey);
  bool goOn = true;
  if (!leaf) goOn = SearchChild(w, p, n, node, child, isNull, f);
  if (goOn) {
    if (p == 1)
      goOn = !RootAfterMove(w, n, f.searched);
    else
      HandleResult(w, p, n, node, child, isNull, index, f);
  }
  Undo(w, node, f, move);
  return goOn && !f.cutOff;
}

// Below the horizon a node tries only the moves whose key reaches its
// threshold, and those come first in key order. Sorting just them saves most
// of the work; the walk over the rest would only leave the last move of the
// full order as the node's chosen move, which PassUntriedMoves sets directly.
// Answers the move numbers to walk and the index of the last move in the full
// order.
int32_t OrderNodeMoves(Worker& w, int32_t p, const LineEntry& node, Frame& f, int32_t& last) {
  const int32_t count = node.moveCount;
  if (!ThresholdOrder(p, node)) {
    OrderMoves(w, p, f.list, count);
    return count;
  }
  if (f.partialList) return OrderTriedSpans(w, p, f.list, count, node.threshold, f.spans, f.spanCount, f.memoryMove);
  return OrderTriedMoves(w, p, f.list, count, node.threshold, last, f.memoryMove);
}

// With a partial list the last move of the full order is left pending.
void PassUntriedMoves(Worker& w, int32_t p, LineEntry& node, Frame& f, int32_t last) {
  node.moveNumber = node.moveCount - 1;
  node.chosenMove = last;
  node.choicePending = f.partialList;
  w.pos.currentMove = f.list + last;
  f.searched = false;
  if (!f.partialList) return;
  PendingChoice& pending = w.search.pendingChoice[p];
  CopyPosition(w.pos.search, pending.position);
  pending.mover = 1 - w.pos.search.st.side;
  pending.moveCount = node.moveCount;
  pending.memoryMove = f.memoryMove;
}

// Whether the side to move at the node has a legal move. The node's list
// may hold only the moves its threshold let through, so the position is
// generated again behind it; the generator's outputs are kept.
bool NodeHasLegalMove(Worker& w) {
  // Without room for a list the answer is the usual one.
  const int32_t used = static_cast<int32_t>(w.pos.listStart - w.pos.stack);
  if (kMoveStackCapacity - used < kListRoom) return true;
  PositionState& st = w.pos.search.st;
  const int32_t childSide = st.side;
  const Generator saved = w.gen;
  st.side = 1 - childSide;
  const bool any = AnyLegalMove(w.pos, w.gen, w.passes);
  st.side = childSide;
  w.gen = saved;
  return any;
}

// Below the horizon a node tries only some of its moves. When every one of
// them left the king attacked, or was answered by a mate, the node is not
// mated while another move is legal and was never tried: it takes the value
// it would have had with no move above its threshold, its leaf score. With
// no legal move at all it keeps the score the tried moves gave it, as a
// node that tries every move does.
void StandPatWhenTriedMovesLose(Worker& w, int32_t p, LineEntry& node, Frame& f) {
  if (!f.legalTried && !NodeHasLegalMove(w)) return;
  node.alpha = LeafValue(node.leafScore);
  node.outcome = kOutcomeQuiescence;
  node.lineEnd = static_cast<uint8_t>(p - 1);
  // No move is best, so the node leaves no entry for the line walk.
  f.raised = false;
  f.best = kNoMove;
}

void ExitNode(Worker& w, int32_t p, const LineEntry& node, const Frame& f) {
  Search& s = w.search;
  const bool running = !Stopped();
  if (running && !f.cutOff && f.raised && p >= 2)
    StoreNodeResult(w, p, node.depth, static_cast<uint16_t>(f.best), node.alpha, node.outcome,
                    ResultKind(node.alpha, f.entryAlpha, node.beta));
  if (running) {
    if (p == 2) {
      s.status.moveNumber[1] = -1;
      s.status.move[1] = Move{};
    } else if (p == 1) {
      RootNodeExit(w);
    }
  }
  --s.ply;
  --s.childPly;
  SwitchSide(w.pos);
  w.pos.listStart = f.list;
}

// Turns the count of moves with `key` into the place of the first of them.
inline int32_t PlaceKey(uint16_t* next, int32_t key, int32_t place) {
  const int32_t moves = next[key];
  next[key] = static_cast<uint16_t>(place);
  return place + moves;
}

// The line memory's move for this ply, if the list has it; the memory is
// spent either way, so it leads only the first ordering after it was set.
int32_t TakeMemoryMove(Worker& w, int32_t p, int32_t count) {
  uint16_t& memory = w.root.memory[w.search.line[1].chosenMove][p];
  int32_t first = -1;
  if (memory != kNoMove) {
    if (memory < count) first = memory;
    memory = kNoMove;
  }
  return first;
}

// The line memory's move in the first place of the node's order, when it
// names one of its moves; answers the places filled.
int32_t PlaceMemoryMove(Worker& w, int32_t p, int32_t count, int32_t& memoryMove) {
  memoryMove = TakeMemoryMove(w, p, count);
  if (memoryMove < 0) return 0;
  w.search.order[p][0] = static_cast<uint16_t>(memoryMove);
  return 1;
}

}  // namespace

// Falling ordering key (rising when the goal is reversed), generation order
// among equal keys, after the line memory's move when it names one of ours.
// A counting sort: keys are bytes and a list holds only a dozen or so
// distinct ones, so the occurring keys are walked through a bit set.
void OrderMoves(Worker& w, int32_t p, const Move* list, int32_t count) {
  uint16_t* order = w.search.order[p];
  int32_t first = -1;
  int32_t filled = PlaceMemoryMove(w, p, count, first);
  uint16_t next[kKeyValues];  // the moves of each key, then where they go
  uint64_t present[kKeyWords] = {};
  for (int32_t i = 0; i < count; ++i) {
    if (i == first) continue;
    const uint8_t key = list[i].key;
    const uint64_t bit = uint64_t{1} << (key % kWordBits);
    if ((present[key / kWordBits] & bit) == 0) {
      present[key / kWordBits] |= bit;
      next[key] = 0;
    }
    ++next[key];
  }
  if (game.opt.goalReversed) {
    for (int32_t w = 0; w < kKeyWords; ++w)
      for (uint64_t bits = present[w]; bits != 0; bits &= bits - 1)
        filled = PlaceKey(next, w * kWordBits + std::countr_zero(bits), filled);
  } else {
    for (int32_t w = kKeyWords - 1; w >= 0; --w)
      for (uint64_t bits = present[w]; bits != 0;) {
        const int32_t top = static_cast<int32_t>(std::bit_width(bits)) - 1;
        bits ^= uint64_t{1} << top;
        filled = PlaceKey(next, w * kWordBits + top, filled);
      }
  }
  for (int32_t i = 0; i < count; ++i) {
    if (i == first) continue;
    order[next[list[i].key]++] = static_cast<uint16_t>(i);
  }
}

int32_t LastInOrder(const Move* list, int32_t count, int32_t first) {
  int32_t lowest = first;
  int32_t lowestKey = kKeyValues;
  for (int32_t i = 0; i < count; ++i) {
    if (i == first) continue;
    const bool lower = list[i].key <= lowestKey;
    lowestKey = lower ? list[i].key : lowestKey;
    lowest = lower ? i : lowest;
  }
  return lowest;
}

namespace {

// Places move i among the moves from `sorted` on, after those of a key at
// least as high: moves offered in list order keep it among equals.
inline void InsertByKey(uint16_t* order, int32_t sorted, int32_t& filled, const Move* list, int32_t i) {
  const uint8_t key = list[i].key;
  int32_t j = filled;
  while (j > sorted && list[order[j - 1]].key < key) {
    order[j] = order[j - 1];
    --j;
  }
  order[j] = static_cast<uint16_t>(i);
  ++filled;
}

}  // namespace

int32_t OrderTriedSpans(Worker& w, int32_t p, const Move* list, int32_t count, uint8_t threshold, const MoveSpan* spans,
                        int32_t spanCount, int32_t& memoryMove) {
  uint16_t* order = w.search.order[p];
  const int32_t sorted = PlaceMemoryMove(w, p, count, memoryMove);
  const int32_t first = memoryMove;
  int32_t filled = sorted;
  for (int32_t s = 0; s < spanCount; ++s) {
    for (int32_t i = spans[s].begin; i < spans[s].end; ++i) {
      if (i != first && list[i].key >= threshold) InsertByKey(order, sorted, filled, list, i);
    }
  }
  return filled;
}

int32_t OrderTriedMoves(Worker& w, int32_t p, const Move* list, int32_t count, uint8_t threshold, int32_t& last,
                        int32_t& memoryMove) {
  uint16_t* order = w.search.order[p];
  const int32_t sorted = PlaceMemoryMove(w, p, count, memoryMove);
  const int32_t first = memoryMove;
  int32_t filled = sorted;
  // The last of the full order: the lowest key, generated last among equals.
  // Kept in locals, which the compiler updates without branches.
  int32_t lowest = first;
  int32_t lowestKey = kKeyValues;
  for (int32_t i = 0; i < count; ++i) {
    if (i == first) continue;
    const uint8_t key = list[i].key;
    const bool lower = key <= lowestKey;
    lowestKey = lower ? key : lowestKey;
    lowest = lower ? i : lowest;
    if (key < threshold) continue;
    InsertByKey(order, sorted, filled, list, i);
  }
  last = lowest;
  return filled;
}

int32_t ChosenMove(Worker& w, int32_t q) {
  LineEntry& node = w.search.line[q];
  if (!node.choicePending) return node.chosenMove;
  const PendingChoice& pending = w.search.pendingChoice[q];
  Position saved;
  CopyPosition(w.pos.search, saved);
  const Generator savedOutputs = w.gen;
  LoadSearchPosition(w.pos, pending.position);
  w.pos.search.st.side = pending.mover;
  GenerateMoves(w.pos, w.gen, w.passes);
  node.chosenMove = LastInOrder(w.pos.listStart, pending.moveCount, pending.memoryMove);
  node.choicePending = false;
  LoadSearchPosition(w.pos, saved);
  w.gen = savedOutputs;
  return node.chosenMove;
}

// The null move also takes the en-passant square away: the side that made the
// double step must not capture behind its own pawn.
void MakeNullMove(Worker& w) {
  w.pos.currentMove = nullptr;
  MakeCurrentMove(w.pos);
  PositionState& st = w.pos.search.st;
  if (st.epSquare != 0) {
    st.indexKey ^= board.enPassantKey.index;
    st.checkKey ^= board.enPassantKey.check;
    st.epSquare = 0;
  }
}

void SearchNode(Worker& w) {
  Search& s = w.search;
  // The parent's generation of this node: is its side to move in check?
  const bool nodeInCheck = w.gen.inCheck[w.pos.search.st.side];
  SwitchSide(w.pos);
  const int32_t p = ++s.ply;
  ++s.childPly;
  LineEntry& node = s.line[p];
  Frame f;
  f.list = w.pos.listStart;
  f.partialList = w.gen.listPartial && ThresholdOrder(p, node);
  if (f.partialList) {
    f.spanCount = w.gen.triedSpanCount;
    std::copy(w.gen.triedSpans, w.gen.triedSpans + f.spanCount, f.spans);
  }
  w.pos.listStart = f.list + node.moveCount;
  if (s.status.selectiveDepth < p) {
    s.status.selectiveDepth = static_cast<uint8_t>(p);
    RaiseEvent(w, kEventSelDepth);
  }
  node.moveNumber = (p >= 2 && NullMoveAllowed(w, p, nodeInCheck)) ? kNullMoveNumber : 0;
  if (p == 2) EnterReplyNode(w, node);
  const PositionState& st = w.pos.search.st;
  f.halfmoveClock = st.halfmoveClock;
  f.epSquare = st.epSquare;
  std::memcpy(f.castling, st.castling, sizeof f.castling);
  node.savedKey = KeyPair{st.indexKey, st.checkKey};
  f.entryAlpha = node.alpha;
  PollClock(w);
  if (!Stopped()) {
    // Move numbers from `tried` on hold only moves below the threshold.
    int32_t tried = node.moveCount;
    int32_t last = 0;
    bool completed = true;
    for (int32_t n = node.moveNumber; n < tried; ++n) {
      node.moveNumber = n;
      if (n == 0 && p >= 2) {
        tried = OrderNodeMoves(w, p, node, f, last);
        for (int32_t k = 0; k < kPrefetchAhead && k < tried; ++k) PrefetchChild(w, f.list[s.order[p][k]]);
      }
      if (n >= 0 && n + kPrefetchAhead < tried && p >= 2) PrefetchChild(w, f.list[s.order[p][n + kPrefetchAhead]]);
      if (!TryMove(w, p, n, node, f)) {
        completed = false;
        break;
      }
    }
    if (completed && tried < node.moveCount) PassUntriedMoves(w, p, node, f, last);
    const bool untriedMoves = f.skipped || f.partialList || tried < node.moveCount;
    if (completed && f.raised && node.threshold != 0 && (!f.legalTried || (untriedMoves && node.alpha <= -kMateScore)))
      StandPatWhenTriedMovesLose(w, p, node, f);
  }
  ExitNode(w, p, node, f);
}

void ResetPollClock(Worker& w) {
  const TimeManager& t = timeManager;
  const bool timeLimit = EngineLimits().Unit == kUnitTime && t.maximumLimit != kUnlimited;
  w.search.poll.period = static_cast<int32_t>(
      timeLimit ? std::clamp<int64_t>(t.maximumLimit / kPollsPerLimit, 1, kPollPeriod) : kPollPeriod);
  w.search.poll.interval = kFirstPollInterval;
  w.search.poll.countdown = 0;
  w.search.poll.lastPoll = timeManager.currentTime;
}

void PollClock(Worker& w) {
  // Helpers keep no clock: the main thread's stop reaches them.
  if (!w.IsMain()) return;
  Search& s = w.search;
  PollState& poll = s.poll;
  if (poll.countdown > 0) {
    --poll.countdown;
    return;
  }
  RefreshClock();
  const uint32_t now = timeManager.currentTime;
  const uint32_t gap = now - poll.lastPoll;
  // 32-bit arithmetic that wraps, as the poll values are 32-bit.
  if (gap == 0)
    poll.interval = static_cast<int32_t>(static_cast<uint32_t>(poll.interval) * 2u);
  else
    poll.interval = std::max(1, RoundDiv(static_cast<int32_t>(static_cast<uint32_t>(poll.interval) *
                                                              static_cast<uint32_t>(poll.period)),
                                         static_cast<int32_t>(gap)));
  poll.countdown = poll.interval;
  s.status.elapsed = now - s.searchStart;
  poll.lastPoll = now;
  TakePonderHit(w);
  TrackMoveTime(w);
  ShowRankedLines(w, RankedMoment::kDuringIteration);
  RefreshClock();
  // The bookkeeping does not count as search time.
  s.searchStart += timeManager.currentTime - now;
  poll.lastPoll = timeManager.currentTime;
}

}  // namespace tolgar
