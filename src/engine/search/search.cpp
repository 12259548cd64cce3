#include "engine/search/search.h"

#include <algorithm>
#include <cstring>

#include "engine/control.h"
#include "engine/game/types.h"
#include "engine/rules/draw.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/search/events.h"
#include "engine/search/leaves.h"
#include "engine/search/move_picker.h"
#include "engine/search/ordering.h"
#include "engine/search/root.h"
#include "engine/search/root_steps.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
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


// Loads the child's table line of the move k places after the next one.
inline void PrefetchAhead(Worker& w, const LineEntry& node, int32_t k) {
  const int32_t index = node.picker.Ahead(k);
  if (index >= 0) PrefetchChild(w, node.list[index]);
}

inline bool Stopped() { return control.stopFlag.load(std::memory_order_relaxed) != kStopNone; }

bool NullMoveAllowed(Worker& w, int32_t p, bool nodeInCheck) {
  return w.params.nullMove && w.search.line[p - 1].moveNumber != kNullMoveNumber && !nodeInCheck &&
         w.search.line[p].threshold == 0;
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

// The child window of a null move or of a scout search: the value of the
// child is only asked whether it stays below the node's beta, or whether it
// reaches above the node's alpha.
inline Window ChildWindowAtBeta(const LineEntry& node) { return Window{Negate(node.beta), Wrap(1 - node.beta)}; }
inline Window ChildWindowAtAlpha(const LineEntry& node) { return Window{Wrap(-node.alpha - 1), Negate(node.alpha)}; }

// The result of a node that was a leaf, as it wrote it into its record.
inline NodeResult LeafResult(const LineEntry& node) {
  return NodeResult{node.alpha, node.outcome, node.lineEnd, node.row, false};
}

// Whether the node at ply p tries only the moves whose key reaches its
// threshold (OrderTriedMoves) rather than all of them in order. The reply
// node keeps the full walk: its status reports every move.
bool ThresholdOrder(int32_t p, uint8_t threshold) { return threshold != 0 && p != 2 && !game.opt.goalReversed; }

// Whether the move the node tries is the null move.
inline bool TriesNullMove(const LineEntry& node) { return node.moveNumber == kNullMoveNumber; }

// Makes the move (nullptr: the null move), chooses the child's window,
// calls the child, and calls it again when a scout search lands inside the
// node's window. Answers the child's result in `result`; ends the move loop
// when the search was stopped.
MoveLoop SearchChild(Worker& w, int32_t p, LineEntry& node, Move* move, NodeResult& result) {
  const bool null = move == nullptr;
  w.pos.currentMove = move;
  if (null) {
    MakeNullMove(w.pos.search, node.undo);
  } else {
    if (!node.guarded) {
      node.guard = GuardKing(w.pos.search, w.gen, w.passes, w.pos.search.st.side);
      node.guarded = true;
    }
    MakeMove(w.pos.search, *move, node.undo);
  }
  // At ply 1 the reply takes the root window once it is known to be searched.
  const bool scout = !null && p != 1 && w.params.aspirationWindow && node.raised;
  NodeInput in;
  in.arrival = Arrival::kAfterMove;
  in.move = move;
  in.window = null ? ChildWindowAtBeta(node) : (scout ? ChildWindowAtAlpha(node) : ChildWindow(node));
  result = SearchNode(w, in);
  if (!null)
    node.legalTried = node.legalTried || result.searched || !KingCaptureLeaf(result.outcome, result.lineEnd, p);
  if (!result.searched) return MoveLoop::kGoOn;
  node.searched = true;
  if (Stopped()) return MoveLoop::kEnd;
  if (scout) {
    const int16_t v = Negate(result.value);
    if (v > node.alpha && v < node.beta) {
      in.arrival = Arrival::kAgain;
      in.window = ChildWindow(node);
      result = SearchNode(w, in);
      if (Stopped()) return MoveLoop::kEnd;
    }
  }
  if (result.value == kNoScore) node.searched = false;
  return MoveLoop::kGoOn;
}

// The child's result, taken into the node: a cut-off, a raised alpha (and
// the move's result stored), or nothing.
void HandleResult(Worker& w, int32_t p, LineEntry& node, const NodeResult& child) {
  const int32_t index = node.chosenMove;
  const bool null = TriesNullMove(node);
  const int16_t v = Negate(child.value);
  if (v >= node.beta) {
    node.alpha = node.beta;
    if (!node.raised) {
      node.best = index;
      node.outcome = kOutcomeCutOff;
      node.lineEnd = 1;
    }
    node.cutOff = true;
    return;
  }
  if (null || !(v > node.alpha || node.moveNumber == 0)) return;
  const MoveId id = MoveIdOf(node.list[index]);
  node.best = index;
  node.raised = true;
  // Only the illegal move itself leads to a position whose king can be
  // taken, and that is seen sooner than a probe would find it.
  if (!KingCaptureLeaf(child.outcome, child.lineEnd, p))
    StoreMoveResult(w, p, node.depth, id, v, child.outcome, ResultKind(v, node.alpha, node.beta));
  node.alpha = v;
  node.outcome = child.outcome;
  node.lineEnd = child.lineEnd;
  node.row[0] = LineMove{static_cast<uint16_t>(index), id};
  const int32_t c = p + 1;
  if (child.lineEnd >= c)
    std::memcpy(node.row + 1, child.line, sizeof(LineMove) * static_cast<size_t>(child.lineEnd - c + 1));
}

void Undo(Worker& w, const LineEntry& node, const Move* move) {
  if (move != nullptr)
    UnmakeMove(w.pos.search, *move, node.undo);
  else
    UnmakeNullMove(w.pos.search, node.undo);
}

// Move number n of the node, the move at `index` of its list (kNoMove for
// the null move); the move loop ends after a cut-off or a stop.
MoveLoop TryMove(Worker& w, int32_t p, int32_t n, int32_t index, LineEntry& node) {
  const MoveKind kind = n == kNullMoveNumber ? MoveKind::kNull : MoveKind::kListed;
  Move* move = kind == MoveKind::kNull ? nullptr : node.list + index;
  node.searched = false;
  node.chosenMove = index;
  node.choicePending = false;
  w.pos.currentMove = move;
  if (p == 1 && RootBeforeMove(w, n) == RootMove::kPass) return MoveLoop::kGoOn;
  if (p == 2) ReplyStatus(w, n, move);
  if (kind == MoveKind::kListed) {
    if (move->key < node.threshold) {
      node.skipped = true;
      return MoveLoop::kGoOn;
    }
    if (LimitReached(w)) {
      control.stopFlag.store(kStopBySearch);
      return MoveLoop::kEnd;
    }
  }
  NodeResult result;
  MoveLoop loop = SearchChild(w, p, node, move, result);
  if (loop == MoveLoop::kGoOn) {
    if (p == 1)
      loop = RootAfterMove(w, n, node.searched);
    else
      HandleResult(w, p, node, result);
  }
  Undo(w, node, move);
  return node.cutOff ? MoveLoop::kEnd : loop;
}

// Below the horizon a node tries only the moves whose key reaches its
// threshold, and those come first in key order. Sorting just them saves most
// of the work; the walk over the rest would only leave the last move of the
// full order as the node's chosen move, which PassUntriedMoves sets directly.
void StartPicker(Worker& w, int32_t p, LineEntry& node) {
  PickerList list;
  list.moves = node.list;
  list.count = node.moveCount;
  list.threshold = node.threshold;
  list.thresholdOrder = ThresholdOrder(p, node.threshold);
  if (node.partialList) {
    list.spans = node.spans;
    list.spanCount = node.spanCount;
  }
  node.picker.Start(w, p, list);
}

// The node's moves as the picker hands them out, after the null move when
// the node tries it. Answers false when a cut-off or a stop ended the loop.
// The child's table line is loaded a few moves ahead; the first loads
// follow the ordering at once.
bool RunMoveLoop(Worker& w, int32_t p, LineEntry& node) {
  if (p == 1) node.picker.StartRoot(w, node.moveCount);
  for (int32_t n = node.moveNumber;; ++n) {
    int32_t index = kNoMove;
    if (n >= 0) {
      if (n == 0 && p >= 2) {
        StartPicker(w, p, node);
        for (int32_t k = 0; k < kPrefetchAhead; ++k) PrefetchAhead(w, node, k);
      }
      if (p >= 2) PrefetchAhead(w, node, kPrefetchAhead);
      const PickedMove picked = node.picker.Next();
      if (picked.index < 0) return true;
      index = picked.index;
    }
    node.moveNumber = n;
    if (TryMove(w, p, n, index, node) == MoveLoop::kEnd) return false;
  }
}

// With a partial list the last move of the full order is left pending.
void PassUntriedMoves(Worker& w, int32_t p, LineEntry& node, int32_t last) {
  node.moveNumber = node.moveCount - 1;
  node.chosenMove = last;
  node.choicePending = node.partialList;
  w.pos.currentMove = node.list + last;
  node.searched = false;
  if (!node.partialList) return;
  PendingChoice& pending = w.search.pendingChoice[p];
  CopyPosition(w.pos.search, pending.position);
  pending.moveCount = node.moveCount;
  pending.memoryMove = node.picker.MemoryMove();
}

// Whether the side to move at the node has a legal move. The node's list
// may hold only the moves its threshold let through, so the position is
// generated again behind it. No node reads the generator's outputs once
// its input holds them, so they are not kept.
bool NodeHasLegalMove(Worker& w) {
  // Without room for a list the answer is the usual one.
  const int32_t used = static_cast<int32_t>(w.pos.listStart - w.pos.stack);
  if (kMoveStackCapacity - used < kListRoom) return true;
  return AnyLegalMove(w.pos, w.gen, w.passes);
}

// Below the horizon a node tries only some of its moves. When every one of
// them left the king attacked, or was answered by a mate, the node is not
// mated while another move is legal and was never tried: it takes the value
// it would have had with no move above its threshold, its leaf score. With
// no legal move at all it keeps the score the tried moves gave it, as a
// node that tries every move does.
void StandPatWhenTriedMovesLose(Worker& w, int32_t p, LineEntry& node) {
  if (!node.legalTried && !NodeHasLegalMove(w)) return;
  node.alpha = LeafValue(node.leafScore);
  node.outcome = kOutcomeQuiescence;
  node.lineEnd = static_cast<uint8_t>(p - 1);
  // No move is best, so the node leaves no entry for the line walk.
  node.raised = false;
  node.best = kNoMove;
}

// The node's first step: its input and its own state into its record, its
// list's place on the move stack, the selective depth, the null move.
void EnterNode(Worker& w, int32_t p, LineEntry& node, const NodeInput& in) {
  Search& s = w.search;
  node.alpha = in.window.alpha;
  node.beta = in.window.beta;
  node.depth = in.depth;
  node.threshold = in.threshold;
  node.leafScore = in.leafScore;
  node.moveCount = in.moveCount;
  node.inCheck = in.inCheck;
  node.best = kNoMove;
  node.raised = node.cutOff = node.searched = node.legalTried = node.skipped = node.guarded = false;
  node.picker = MovePicker{};
  node.list = w.pos.listStart;
  node.partialList = in.spans != nullptr && ThresholdOrder(p, node.threshold);
  node.spanCount = 0;
  if (node.partialList) {
    node.spanCount = in.spanCount;
    std::copy(in.spans, in.spans + in.spanCount, node.spans);
  }
  w.pos.listStart = node.list + node.moveCount;
  if (s.status.selectiveDepth < p) {
    s.status.selectiveDepth = static_cast<uint8_t>(p);
    RaiseEvent(w, kEventSelDepth);
  }
  node.moveNumber = (p >= 2 && NullMoveAllowed(w, p, node.inCheck)) ? kNullMoveNumber : 0;
  if (p == 2) EnterReplyNode(w, node);
  const PositionState& st = w.pos.search.st;
  node.entryKey = KeyPair{st.indexKey, st.checkKey};
  node.entryAlpha = node.alpha;
}

// After a move loop that ran to its end: the moves the picker never handed
// out (all below the threshold), and the node whose tried moves all lost.
void SettleUntriedMoves(Worker& w, int32_t p, LineEntry& node) {
  const int32_t tried = node.picker.Count();
  if (tried < node.moveCount) PassUntriedMoves(w, p, node, node.picker.Last());
  const bool untriedMoves = node.skipped || node.partialList || tried < node.moveCount;
  if (node.raised && node.threshold != 0 && (!node.legalTried || (untriedMoves && node.alpha <= -kMateScore)))
    StandPatWhenTriedMovesLose(w, p, node);
}

// The last step: the node's result into the table, and its ply left.
void ExitNode(Worker& w, int32_t p, const LineEntry& node) {
  Search& s = w.search;
  const bool running = !Stopped();
  if (running && !node.cutOff && node.raised && p >= 2)
    StoreNodeResult(w,
                    p,
                    node.depth,
                    MoveIdOf(node.list[node.best]),
                    node.alpha,
                    node.outcome,
                    ResultKind(node.alpha, node.entryAlpha, node.beta));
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
  w.pos.listStart = node.list;
}

// The node's own first steps after its parent's move; false when it is a
// leaf, its result then in its record. Their order is what fixes the node
// counts: the leaf tests right after the move (counted from the parent's
// ply, and judged by the parent's depth and window), then the depth and the
// pruning, then the node's own moves; at ply 2 the root window for the move
// only once the reply is known to be searched, so that a root move whose
// reply is a leaf keeps the window, ply limit and mate mode the last left.
// Inlined into SearchNode: most nodes are leaves, which then cost no second
// call.
[[gnu::always_inline]] inline bool JudgeArrival(Worker& w, int32_t p, LineEntry& node, NodeInput& in) {
  const int32_t q = p - 1;
  LineEntry& parent = w.search.line[q];
  const MoveKind kind = in.move == nullptr ? MoveKind::kNull : MoveKind::kListed;
  uint8_t bestKey = 0;
  if (kind == MoveKind::kNull) {
    if (!GenerateChild(w, q, node)) return false;
  } else {
    Search& s = w.search;
    ++s.status.nodes;
    w.nodes.store(s.status.nodes, std::memory_order_relaxed);
    node.outcome = kOutcomeSearched;
    node.lineEnd = 0;
    if (LeafAfterMove(w, q, parent, node, *in.move)) return false;
    bestKey = w.gen.bestKey;
  }
  if (!ChildNeedsSearch(w, q, parent, node, kind, bestKey, in)) return false;
  // A node that tries only the moves reaching its threshold needs no others.
  CompleteMoves(w.pos.search, w.gen, w.passes, ThresholdOrder(p, in.threshold) ? in.threshold : 0);
  in.moveCount = static_cast<uint16_t>(w.gen.moveCount);
  TakeGeneration(in, w.gen, w.pos.search.st.side);
  if (q == 1) {
    RootWindow(w, parent.moveNumber);
    in.window = ChildWindow(parent);
  }
  return true;
}

// A node searched again takes what its first entry found. The spans of its
// first list lay in the generator's outputs, which that search's
// descendants overwrote: the list is generated again, whole, as the
// re-search always took it.
void ArriveAgain(Worker& w, const LineEntry& node, NodeInput& in) {
  in.depth = node.depth;
  in.threshold = node.threshold;
  in.leafScore = node.leafScore;
  in.moveCount = node.moveCount;
  GenerateMoves(w.pos, w.gen, w.passes);
  TakeGeneration(in, w.gen, w.pos.search.st.side);
}

}  // namespace

void TakeGeneration(NodeInput& in, const Generator& gen, int32_t side) {
  in.inCheck = gen.inCheck[side];
  in.spans = gen.listPartial ? gen.triedSpans : nullptr;
  in.spanCount = gen.listPartial ? gen.triedSpanCount : 0;
}

NodeResult SearchNode(Worker& w, const NodeInput& given) {
  const int32_t p = w.search.ply + 1;
  LineEntry& node = w.search.line[p];
  NodeInput in = given;
  if (in.arrival == Arrival::kAfterMove && !JudgeArrival(w, p, node, in)) return LeafResult(node);
  if (in.arrival == Arrival::kAgain) ArriveAgain(w, node, in);
  ++w.search.ply;
  ++w.search.childPly;
  EnterNode(w, p, node, in);
  PollClock(w);
  if (!Stopped()) {
    if (RunMoveLoop(w, p, node)) SettleUntriedMoves(w, p, node);
  }
  ExitNode(w, p, node);
  return NodeResult{node.alpha, node.outcome, node.lineEnd, node.row};
}

}  // namespace tolgar
