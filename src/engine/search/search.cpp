#include "engine/search/search.h"

#include <algorithm>
#include <cstring>

#include "engine/control.h"
#include "engine/game/types.h"
#include "engine/options/options.h"
#include "engine/rules/draw.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/search/events.h"
#include "engine/search/leaves.h"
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

bool NullMoveAllowed(Worker& w, int32_t p, bool nodeInCheck) {
  return options.Value(kNullMovePruning) != 0 && w.search.line[p - 1].moveNumber != kNullMoveNumber && !nodeInCheck &&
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

// The child window of a null move or of a scout search: the value of the
// child is only asked whether it stays below the node's beta, or whether it
// reaches above the node's alpha.
inline Window ChildWindowAtBeta(const LineEntry& node) { return Window{Negate(node.beta), Wrap(1 - node.beta)}; }
inline Window ChildWindowAtAlpha(const LineEntry& node) { return Window{Wrap(-node.alpha - 1), Negate(node.alpha)}; }

// The result a child that was never called left in its line entry.
inline NodeResult LeafResult(const LineEntry& child) {
  return NodeResult{child.alpha, child.outcome, child.lineEnd, child.row};
}

// Whether the node at ply p tries only the moves whose key reaches its
// threshold (OrderTriedMoves) rather than all of them in order. The reply
// node keeps the full walk: its status reports every move.
bool ThresholdOrder(int32_t p, uint8_t threshold) { return threshold != 0 && p != 2 && !game.opt.goalReversed; }

// Calls SearchNode for the child, whose result it answers in `result`; ends
// the move loop when the search was stopped.
MoveLoop SearchChild(Worker& w, int32_t p, int32_t n, const LineEntry& node, MoveKind kind, NodeInput& in, Frame& f,
                     NodeResult& result) {
  f.searched = true;
  // A node that tries only the moves reaching its threshold needs no others.
  CompleteMoves(w.pos.search, w.gen, w.passes, ThresholdOrder(p + 1, in.threshold) ? in.threshold : 0);
  in.moveCount = static_cast<uint16_t>(w.gen.moveCount);
  if (p == 1) RootWindow(w, n);
  if (kind == MoveKind::kNull) {
    in.window = ChildWindowAtBeta(node);
    result = SearchNode(w, in);
  } else if (p == 1 || options.Value(kAspirationWindow) == 0 || !f.raised) {
    in.window = ChildWindow(node);
    result = SearchNode(w, in);
  } else {
    in.window = ChildWindowAtAlpha(node);
    result = SearchNode(w, in);
    if (Stopped()) return MoveLoop::kEnd;
    const int16_t v = Negate(result.value);
    if (v > node.alpha && v < node.beta) {
      // The null-window search has overwritten the generator's outputs.
      GenerateMoves(w.pos, w.gen, w.passes);
      in.window = ChildWindow(node);
      result = SearchNode(w, in);
    }
  }
  if (Stopped()) return MoveLoop::kEnd;
  if (result.value == kNoScore) f.searched = false;
  return MoveLoop::kGoOn;
}

void HandleResult(Worker& w, int32_t p, int32_t n, LineEntry& node, const NodeResult& child, MoveKind kind,
                  int32_t index, Frame& f) {
  const int16_t v = Negate(child.value);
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
  if (kind == MoveKind::kNull || !(v > node.alpha || n == 0)) return;
  f.best = index;
  f.raised = true;
  // Only the illegal move itself leads to a position whose king can be
  // taken, and that is seen sooner than a probe would find it.
  if (!KingCaptureLeaf(child.outcome, child.lineEnd, p))
    StoreMoveResult(
        w, p, node.depth, static_cast<uint16_t>(index), v, child.outcome, ResultKind(v, node.alpha, node.beta));
  node.alpha = v;
  node.outcome = child.outcome;
  node.lineEnd = child.lineEnd;
  node.row[0] = static_cast<uint16_t>(index);
  const int32_t c = p + 1;
  if (child.lineEnd >= c)
    std::memcpy(node.row + 1, child.line, sizeof(uint16_t) * static_cast<size_t>(child.lineEnd - c + 1));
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

// Makes move n of the node and finds what its child is: true when the child
// is a leaf, whose result WriteLeaf or the table wrote into its line entry.
// `in` receives the input of a child still to search.
bool MakeAndJudge(Worker& w, int32_t p, LineEntry& node, LineEntry& child, MoveKind kind, Move* move, Frame& f,
                  NodeInput& in) {
  uint8_t bestKey = 0;
  if (kind == MoveKind::kNull) {
    MakeNullMove(w);
    if (!GenerateChild(w, p, child)) return true;
  } else {
    Search& s = w.search;
    ++s.status.nodes;
    w.nodes.store(s.status.nodes, std::memory_order_relaxed);
    child.outcome = kOutcomeSearched;
    child.lineEnd = 0;
    if (!f.guarded) {
      f.guard = GuardKing(w.pos.search, w.gen, w.passes, 1 - w.pos.search.st.side);
      f.guarded = true;
    }
    MakeRealMove(w, move);
    const bool leaf = LeafAfterMove(w, p, node, child, f.guard, *move);
    f.legalTried = f.legalTried || !leaf || !KingCaptureLeaf(child.outcome, child.lineEnd, p);
    if (leaf) return true;
    bestKey = w.gen.bestKey;
  }
  return !ChildNeedsSearch(w, p, node, child, kind, bestKey, in);
}

// One move number of the node; the move loop ends after a cut-off or a stop.
MoveLoop TryMove(Worker& w, int32_t p, int32_t n, LineEntry& node, Frame& f) {
  Search& s = w.search;
  LineEntry& child = s.line[p + 1];
  const MoveKind kind = n == kNullMoveNumber ? MoveKind::kNull : MoveKind::kListed;
  const int32_t index = kind == MoveKind::kNull ? kNoMove : (p == 1 ? w.root.order[n] : s.order[p][n]);
  Move* move = kind == MoveKind::kNull ? nullptr : f.list + index;
  f.searched = false;
  node.chosenMove = index;
  node.choicePending = false;
  w.pos.currentMove = move;
  if (p == 1 && RootBeforeMove(w, n) == RootMove::kPass) return MoveLoop::kGoOn;
  if (p == 2) ReplyStatus(w, n, move);
  if (kind == MoveKind::kListed) {
    if (move->key < node.threshold) {
      f.skipped = true;
      return MoveLoop::kGoOn;
    }
    if (LimitReached(w)) {
      control.stopFlag.store(kStopBySearch);
      return MoveLoop::kEnd;
    }
  }
  NodeInput in;
  NodeResult result;
  MoveLoop loop = MoveLoop::kGoOn;
  if (MakeAndJudge(w, p, node, child, kind, move, f, in))
    result = LeafResult(child);
  else
    loop = SearchChild(w, p, n, node, kind, in, f, result);
  if (loop == MoveLoop::kGoOn) {
    if (p == 1)
      loop = RootAfterMove(w, n, f.searched);
    else
      HandleResult(w, p, n, node, result, kind, index, f);
  }
  Undo(w, node, f, move);
  return f.cutOff ? MoveLoop::kEnd : loop;
}

// Below the horizon a node tries only the moves whose key reaches its
// threshold, and those come first in key order. Sorting just them saves most
// of the work; the walk over the rest would only leave the last move of the
// full order as the node's chosen move, which PassUntriedMoves sets directly.
// Answers the move numbers to walk and the index of the last move in the full
// order.
int32_t OrderNodeMoves(Worker& w, int32_t p, const LineEntry& node, Frame& f, int32_t& last) {
  const int32_t count = node.moveCount;
  if (!ThresholdOrder(p, node.threshold)) {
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
    StoreNodeResult(w,
                    p,
                    node.depth,
                    static_cast<uint16_t>(f.best),
                    node.alpha,
                    node.outcome,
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

}  // namespace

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

NodeResult SearchNode(Worker& w, const NodeInput& in) {
  Search& s = w.search;
  // The parent's generation of this node: is its side to move in check?
  const bool nodeInCheck = w.gen.inCheck[w.pos.search.st.side];
  SwitchSide(w.pos);
  const int32_t p = ++s.ply;
  ++s.childPly;
  LineEntry& node = s.line[p];
  node.alpha = in.window.alpha;
  node.beta = in.window.beta;
  node.depth = in.depth;
  node.threshold = in.threshold;
  node.leafScore = in.leafScore;
  node.moveCount = in.moveCount;
  Frame f;
  f.list = w.pos.listStart;
  f.partialList = w.gen.listPartial && ThresholdOrder(p, node.threshold);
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
      if (TryMove(w, p, n, node, f) == MoveLoop::kEnd) {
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
  return NodeResult{node.alpha, node.outcome, node.lineEnd, node.row};
}

}  // namespace tolgar
