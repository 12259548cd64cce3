#include "engine/search/root_steps.h"

#include <algorithm>
#include <cstdlib>

#include "engine/control.h"
#include "engine/game/types.h"
#include "engine/rules/generator.h"
#include "engine/search/events.h"
#include "engine/search/ordering.h"
#include "engine/search/record_line.h"
#include "engine/search/root.h"
#include "engine/search/time.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

constexpr int32_t kAspirationHalfWidth = 32;


bool MateMode() { return EngineLimits().Mode == kModeMate; }

void SetWindow(LineEntry& entry, int16_t alpha, int16_t beta) {
  entry.alpha = alpha;
  entry.beta = beta;
}

void UpdateRecord(Worker& w, int32_t rootIndex, int16_t v, uint8_t bound) {
  RootDriver& r = w.root;
  const uint8_t depth = w.search.status.iterationDepth;
  const uint8_t outcome = w.search.line[2].outcome;
  if (v == r.score[rootIndex] && depth == r.depth[rootIndex] && outcome == r.outcome[rootIndex]) return;
  r.score[rootIndex] = v;
  r.bound[rootIndex] = bound;
  r.depth[rootIndex] = depth;
  r.outcome[rootIndex] = outcome;
  RaiseEvent(w, kEventRootRecord);
}

// Outside the best N a result counts only when it beats the N-th best.
bool ResultTaken(Worker& w, int32_t n, int16_t v) {
  const RootDriver& r = w.root;
  if (n < r.multiPv) return true;
  if (v <= r.score[r.order[r.multiPv - 1]]) return false;
  return w.search.mateMode == 0 || std::abs(static_cast<int32_t>(v)) > kMateScore;
}

void WindowForNextMove(Worker& w, int32_t n, int16_t v) {
  LineEntry& top = w.search.line[1];
  if (MateMode())
    SetWindow(top, kMateScore, kScoreBound);
  else if (n + 1 >= w.root.multiPv)
    SetWindow(top, v, Wrap(v + 1));
  else
    SetWindow(top, -kScoreBound, kScoreBound);
  top.outcome = w.search.line[2].outcome;
  top.lineEnd = w.search.line[2].lineEnd;
}

}  // namespace

RootMove RootBeforeMove(Worker& w, int32_t n) {
  RootDriver& r = w.root;
  SearchStatus& status = w.search.status;
  const int32_t index = r.order[n];
  status.moveNumber[0] = static_cast<int16_t>(n);
  status.move[0] = w.pos.stack[index];  // ply 1 lists the root moves at the stack's start
  status.rootMoveScore = r.score[index];
  status.bound = r.bound[index];
  RaiseEvent(w, kEventCurrentMove);
  RaiseEvent(w, kEventMoveScore);
  // A move already found to lose to a mate is not searched again.
  const int16_t score = r.score[index];
  const uint8_t outcome = r.outcome[index];
  if (score != kNoScore && score < -kMateScore && w.search.mateMode != 2 && outcome != kOutcomeFutility &&
      outcome != kOutcomeCutOff)
    return RootMove::kPass;
  RaiseEvent(w, kEventRootRecord);
  return RootMove::kTry;
}

void RootWindow(Worker& w, int32_t n) {
  Search& s = w.search;
  RootDriver& r = w.root;
  LineEntry& top = s.line[1];
  s.mateMode = 0;
  s.maxPly = r.defaultMaxPly;
  if (n + 1 > r.multiPv) {
    const int16_t bar = r.score[r.order[r.multiPv - 1]];
    SetWindow(top, bar, Wrap(bar + 1));
  } else {
    const int32_t index = r.order[n];
    const uint8_t outcome = r.outcome[index];
    const int16_t score = r.score[index];
    if (outcome == kOutcomeSearched || outcome == kOutcomeFutility || outcome == kOutcomeCutOff) {
      SetWindow(top, -kScoreBound, kScoreBound);
    } else if (score <= -kMateScore) {
      s.maxPly = MateDistance(score) * 2 - 3;
      s.mateMode = 2;
      SetWindow(top, Wrap(score + 1), kScoreBound);
    } else if (score >= kMateScore) {
      s.maxPly = MateDistance(score) * 2 - 3;
      s.mateMode = 1;
      SetWindow(top, Wrap(score + 1), kScoreBound);
    } else if (r.multiPv >= 2) {
      // Each of the best N needs its exact score. A window around the root
      // alpha does not fit them: after the first, that alpha is the full
      // window's lower edge, and the window wrapped round.
      SetWindow(top, -kScoreBound, kScoreBound);
    } else {
      const int32_t a = top.alpha;
      SetWindow(top, Wrap(a - kAspirationHalfWidth), Wrap(a + kAspirationHalfWidth));
    }
  }
}

MoveLoop RootAfterMove(Worker& w, int32_t n, bool searched) {
  LineEntry& top = w.search.line[1];
  const int32_t rootIndex = top.chosenMove;
  bool research = false;
  for (;;) {
    const int16_t v = Negate(w.search.line[2].alpha);
    uint8_t bound = kExact;
    // A move whose child was a leaf has its exact score whatever the window;
    // with several lines asked for, it is shown as such, and so is a table
    // result, which no deeper search would change.
    const bool exactLeaf = !searched && (w.root.multiPv >= 2 || w.search.line[2].outcome == kOutcomeTablebase);
    if (!research && !exactLeaf) bound = v <= top.alpha ? kUpperBound : (v >= top.beta ? kLowerBound : kExact);
    if (n > 0) RaiseEvent(w, kEventRefutation);
    RememberChosenMoves(w, rootIndex);
    UpdateRecord(w, rootIndex, v, bound);
    if (research || ResultTaken(w, n, v)) {
      RememberBestLine(w, rootIndex);
      // First the move's new place, which decides whether its line is shown.
      if (!research && n > 0) MoveUpRootOrder(w, n, v);
      if (research && w.root.multiPv >= 2) PlaceAmongSearched(w, n, rootIndex, v);
      RecordLine(w, bound);
    }
    CheckStopRules(w, StopCheck::kAfterRootMove);
    if (w.root.stopRequest != kRequestNone) {
      // A helper's own end stops no other thread.
      if (w.IsMain()) control.stopFlag.store(kStopBySearch);
      return MoveLoop::kEnd;
    }
    if (!searched || bound == kExact || MateMode()) {
      WindowForNextMove(w, n, v);
      return MoveLoop::kGoOn;
    }
    GenerateMoves(w.pos, w.gen, w.passes);
    if (bound == kLowerBound)
      SetWindow(top, v, kScoreBound);
    else
      SetWindow(top, -kScoreBound, Wrap(v - 1));
    // The move's child again, as it was searched, in the wider window.
    const LineEntry& reply = w.search.line[2];
    SearchNode(w, NodeInput{ChildWindow(top), reply.depth, reply.threshold, reply.leafScore, reply.moveCount});
    if (control.stopFlag.load() != kStopNone) return MoveLoop::kEnd;
    research = true;
  }
}

void RootNodeExit(Worker& w) {
  Search& s = w.search;
  s.line[1].chosenMove = -1;
  s.line[1].moveNumber = -1;
  s.status.moveNumber[0] = -1;
  s.status.move[0] = Move{};
  RaiseEvent(w, kEventCurrentMove);
  RaiseEvent(w, kEventRootRecord);
}

}  // namespace tolgar
