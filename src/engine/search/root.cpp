#include "engine/search/root.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "book/book_choice.h"
#include "engine/console.h"
#include "engine/control.h"
#include "engine/eval/weights.h"
#include "engine/game/types.h"
#include "engine/rules/legal.h"
#include "engine/search/events.h"
#include "engine/search/modern/root.h"
#include "engine/search/ordering.h"
#include "engine/search/ponder.h"
#include "engine/search/ranked_lines.h"
#include "engine/search/record_line.h"
#include "engine/search/strength.h"
#include "engine/search/tablebase.h"
#include "engine/search/threads.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

// A book move is played at once; never in analysis, which wants a searched
// line and score, whatever limit the GUI analyses with. The book chooses
// from the weights alone and its faults are told after the choice, whether
// or not it found a move.
bool PlayBookMove(Worker& w) {
  const SearchParams& params = w.params;
  if (!params.ownBook || params.analysis || EngineLimits().Mode == kModeInfinite) return false;
  const LegalFilter& legal = w.legal;
  const BookChoice choice = ChooseBookMove(
      BookWeights{legal.bookWeight, legal.rootMoveCount, legal.bookByWeight, legal.bookIllegal, legal.bookIllegalMove},
      params.bookAccept);
  if (!choice.note.empty()) InfoString(choice.note);
  if (choice.move < 0) return false;
  // The book's weights stand in for the nodes of a search.
  w.search.status.nodes = choice.weightSum;
  w.root.order[0] = choice.move;
  control.stopFlag.store(kStopBeforeSearch);
  return true;
}

void ClearStatus(Worker& w) {
  SearchStatus& status = w.search.status;
  status = SearchStatus{};
  status.rootMoveScore = kNoScore;
  status.rootAlpha = kNoScore;
  status.rootBeta = kNoScore;
  status.moveNumber[0] = -1;
  status.moveNumber[1] = -1;
  status.nodes = 1;
  status.nodesSinceReport = 0;
  w.nodes.store(status.nodes, std::memory_order_relaxed);
  w.tbHits.store(0, std::memory_order_relaxed);
}

void ResetLineStore(Worker& w) {
  RootDriver& r = w.root;
  r.lineCount = 0;
  r.lines.clear();
  r.lines.resize(1);
  r.lines[0] = PvLine{};
  r.lines[0].score = kNoScore;
  r.lineCount = 1;
  r.lineRank = -1;
  r.rankedCount = 0;
  r.rankShownCount = 0;
  r.rankShownAt = 0;
  r.shownScore = kNoScore;
}

// Everything a search starts from; false when the limit is already reached.
bool PrepareSearch(Worker& w) {
  Search& s = w.search;
  RootDriver& r = w.root;
  // "go infinite" is analysis, and must last until "stop".
  r.nodeBudget = EngineLimits().Mode == kModeInfinite ? 0 : w.params.strength.nodes;
  ClearStatus(w);
  if (w.IsMain() && LimitReached(w)) {
    // The announced move is then the most promising legal move, never one
    // left from an earlier search.
    BuildRootOrder(w);
    control.stopFlag.store(kStopBeforeSearch);
    return false;
  }
  s.mateMode = 0;
  // The weights are shared: the main thread draws them before helpers start.
  if (w.IsMain() && w.params.randomPlay) SetUpWeights();
  r.lastIterationTime = 0;
  r.previousIterationTime = 0;
  r.iterationEndElapsed = 0;
  // Before the helpers copy the root moves. The tables, the root order and
  // the line store read no search position: it is loaded last, with the
  // root copies, once the root moves are named.
  if (w.IsMain()) RankRootMovesByTables(w);
  const int32_t k = w.legal.rootMoveCount;
  r.moveCount = k;
  s.line[1].moveCount = static_cast<uint16_t>(k);
  s.status.rootMoveCount = static_cast<int16_t>(k);
  s.status.rootMoveScore = 0;
  s.status.replyCount = -1;
  r.stopRequest = kRequestNone;
  // A mate in N needs 2N - 1 moves and the mated side's last look: 2N + 1
  // plies, within what the line table holds.
  const SearchLimits& limits = EngineLimits();
  r.defaultMaxPly = limits.Mode == kModeMate ? std::min<int32_t>(kLastPly, limits.MatePlies + 1) : kLastPly;
  s.maxPly = r.defaultMaxPly;
  BuildRootOrder(w);
  s.status.iterationDepth = 0;
  ClearLineMemory(w);
  r.multiPv = w.params.lines;
  ResetLineStore(w);
  for (int32_t j = 0; j < k; ++j) r.moveIds[j] = MoveIdOf(w.pos.rootMoves[j]);
  LoadSearchPosition(w.pos, game.position);
  CopyPosition(w.pos.search, w.pos.root[0]);
  CopyPosition(w.pos.search, w.pos.root[1]);
  if (!w.IsMain()) return true;
  MoveClock(kMoveClockSearching);
  s.searchStart = timeManager.moveStart;
  for (uint8_t event : {kEventDepth,
                        kEventPeriodic,
                        kEventSelDepth,
                        kEventCurrentMove,
                        kEventStart,
                        kEventMoveScore,
                        kEventReply,
                        kEventReplyCount,
                        kEventWindow,
                        kEventStatus,
                        kEventLine,
                        kEventRootRecord})
    RaiseEvent(w, event);
  return true;
}

bool HelperStartsIteration(Worker& w);

void SetRootWindowForIteration(Worker& w) {
  LineEntry& top = w.search.line[1];
  const uint8_t done = w.search.status.iterationDepth;
  if (EngineLimits().Mode == kModeMate && done >= 2) {
    top.alpha = kMateScore;
    top.beta = kScoreBound;
  } else if (done == 0) {
    top.alpha = -kScoreBound;
    top.beta = kScoreBound;
  }
}

void RunIterations(Worker& w) {
  Search& s = w.search;
  RootDriver& r = w.root;
  LineEntry& top = s.line[1];
  for (;;) {
    std::memcpy(w.pos.stack, w.pos.rootMoves, sizeof(Move) * static_cast<size_t>(r.moveCount));
    SetRootWindowForIteration(w);
    if (!w.IsMain()) {
      if (!HelperStartsIteration(w)) return;
    } else {
      TakePonderHit(w);
      CheckStopRules(w, StopCheck::kBeforeIteration);
      if (LimitReached(w)) r.stopRequest = kRequestLimit;
      if (r.stopRequest != kRequestNone) {
        control.stopFlag.store(kStopBySearch);
        return;
      }
    }
    top.depth = s.status.iterationDepth * kPlyUnits;
    ++s.status.iterationDepth;
    RaiseEvent(w, kEventDepth);
    s.status.rootAlpha = top.alpha;
    s.status.rootBeta = top.beta;
    RaiseEvent(w, kEventWindow);
    s.status.selectiveDepth = 0;
    RaiseEvent(w, kEventSelDepth);
    CarryRankedLines(w);
    // The root tries every move, so its leaf score is never read.
    NodeInput in;
    in.window = Window{top.alpha, top.beta};
    in.depth = top.depth;
    in.moveCount = static_cast<uint16_t>(r.moveCount);
    SearchNode(w, in);
    top.chosenMove = -1;
    if (!w.IsMain()) {
      if (control.stopFlag.load() != kStopNone || r.stopRequest != kRequestNone) return;
      continue;
    }
    RefreshClock();
    s.status.elapsed = timeManager.currentTime - s.searchStart;
    if (control.stopFlag.load() != kStopNone) return;
    ShowRankedLines(w, RankedMoment::kIterationEnd);
    r.previousIterationTime = r.lastIterationTime;
    r.lastIterationTime = s.status.elapsed - r.iterationEndElapsed;
    r.iterationEndElapsed = s.status.elapsed;
  }
}

// A helper keeps no clock and no limit: it deepens until the main thread
// stops the search, passing over the depths it leaves to others, and ends
// only when the line table can go no deeper.
bool HelperStartsIteration(Worker& w) {
  Search& s = w.search;
  w.root.stopRequest = kRequestNone;
  while (HelperSkipsDepth(w.id, s.status.iterationDepth + 1)) ++s.status.iterationDepth;
  const int32_t d = s.status.iterationDepth;
  return d < kLastPly && d + 1 < s.maxPly;
}

bool BeforeIterationRule(Worker& w, const SearchLimits& limits) {
  RootDriver& r = w.root;
  const uint32_t d = w.search.status.iterationDepth;
  auto request = [&](StopRequest value) {
    r.stopRequest = value;
    return true;
  };
  if (d >= static_cast<uint32_t>(kLastPly)) return request(kRequestDepthExhausted);
  if (static_cast<int32_t>(d) + 1 >= w.search.maxPly) return request(kRequestDepthExhausted);
  if (d > w.search.status.selectiveDepth && transTable.size == 0) return request(kRequestShortIteration);
  if (limits.Mode == kModeClock) {
    // After one iteration, so that the move is shown with a score.
    if (r.moveCount == 1 && d >= 1) return request(kRequestSingleMove);
    if (d >= 1 && std::abs(static_cast<int32_t>(r.score[r.order[0]])) >= kMateScore) return request(kRequestMateKnown);
    if (w.search.mateMode != 0) return request(kRequestMateKnown);
    if (SoftLimitReached(w)) return request(kRequestLimit);
    return false;
  }
  if (limits.Mode == kModeDepth && limits.Depth <= d) return request(kRequestLimit);
  return false;
}

}  // namespace

void SearchAsHelper(Worker& w) {
  if (modern::ModernSearchChosen(w.params)) {
    modern::SearchAsHelperModern(w);
    return;
  }
  Search& s = w.search;
  s.ply = 0;
  s.childPly = 1;
  if (!PrepareSearch(w)) return;
  // Once: each iteration then keeps the order the last one left, whose
  // best move its search moved to the front.
  RotateRootOrder(w.id, ThreadCount(), w.root.order, w.root.moveCount);
  RunIterations(w);
}

void SearchRoot(Worker& w) {
  Search& s = w.search;
  s.ply = 0;
  s.childPly = 1;
  // "go" cleared the flag; a "stop" that came before this search could start
  // belongs to it and must not be lost, or "go infinite" + "stop" would hang.
  uint8_t flag = control.stopFlag.load();
  while (flag != kStopByProtocol && !control.stopFlag.compare_exchange_weak(flag, kStopNone)) {
  }
  w.params = ReadSearchParams();
  MoveClock(kMoveClockStopped);
  ResetPollClock(w);
  s.status.elapsed = 0;
  std::fill(std::begin(w.root.shownLine), std::end(w.root.shownLine), 0);
  w.root.replyKnown = false;
  ForgetRootTableResult();
  ClearHelperNodes();
  const bool book = PlayBookMove(w);
  if (!book && modern::ModernSearchChosen(w.params)) {
    modern::SearchRootModern(w);
  } else if (!book && PrepareSearch(w)) {
    StartHelpers(w);
    RunIterations(w);
    WaitForHelpers();
    // A stop within an iteration: the lines as far as it got.
    ShowRankedLines(w, RankedMoment::kSearchEnd);
    PlayFirstRankedMove(w);
    PlayWeakerMove(w);
  }
  if (book || !w.root.replyKnown) ShowLineOfBestMove(w, book);
  RaiseEvent(w, kEventStatus);
  const uint8_t stop = control.stopFlag.load();
  if (stop == kStopByProtocol) {
    MoveClock(kMoveClockStopped);
  } else if ((stop == kStopBySearch || stop == kStopBeforeSearch) && control.searchState.load() != kSearchRequested) {
    MoveClock(kMoveClockStopped);
  }
}

void CheckStopRules(Worker& w, StopCheck when) {
  RootDriver& r = w.root;
  r.stopRequest = kRequestNone;
  if (when == StopCheck::kBeforeIteration) {
    BeforeIterationRule(w, EngineLimits());
  } else if (static_cast<int32_t>(w.search.status.iterationDepth) > w.search.maxPly) {
    r.stopRequest = kRequestLimit;
  }
}

}  // namespace tolgar
