#include "engine/search/modern/root.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/control.h"
#include "engine/game/board.h"
#include "engine/rules/generator.h"
#include "engine/search/events.h"
#include "engine/search/line_info.h"
#include "engine/search/modern/node.h"
#include "engine/search/modern/state.h"
#include "engine/search/modern/steps.h"
#include "engine/search/modern/table.h"
#include "engine/search/params.h"
#include "engine/search/ponder.h"
#include "engine/search/root.h"
#include "engine/search/strength.h"
#include "engine/search/tablebase.h"
#include "engine/search/threads.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
#include "engine/worker.h"
#include "lib/math.h"

namespace tolgar::modern {

namespace {

// Aspiration: the first window of an iteration lies this far either side
// of the last score, from this depth on, and grows by half on each failure.
constexpr int32_t kAspirationDepth = 5;
constexpr int32_t kAspirationWindow = 20;
// Bound lines are shown only once the search has run this long: earlier
// they come and go faster than anyone reads them.
constexpr uint32_t kBoundLinesAfter = 1000;
constexpr uint32_t kCurrentMoveAfter = 3000;
// The soft limit, in hundredths of the average time: a new iteration starts
// only below it. With the best move stable it falls towards the low end,
// after a change it rises.
// Measured in games: 60 left a third of the clock unused; 80, then 110,
// each gained (the README's steps 10 and 14).
constexpr int64_t kSoftShare = Has(kStepLongerTime) ? 110 : Has(kStepMoreTime) ? 80 : 60;
constexpr int64_t kSoftShareStable = 35;
constexpr int64_t kSoftShareUnstable = 130;
constexpr int32_t kStableIterations = 4;

State& StateOf(Worker& w) { return *w.modern; }

// Raises a line, keeping the first two moves of the best one shown; `first`
// is the name of its root move, its first.
void Show(Worker& w, const LineInfo& info, MoveId first) {
  State& st = StateOf(w);
  if (info.multiPv <= 1) {
    st.shownCount = std::min(info.moveCount, 2);
    std::copy(info.moves, info.moves + st.shownCount, st.shown);
  }
  RaiseLineInfo(w, info, first);
}

int16_t EngineScore(int32_t v) {
  if (v == kNoValue) return kNoScore;
  if (v > kMateBound) return static_cast<int16_t>(kScoreBound - (kMate - v + 1) / 2);
  if (v < -kMateBound) return static_cast<int16_t>(-kScoreBound + (kMate + v) / 2);
  if (v > kTableWinBound) return static_cast<int16_t>(kTablebaseWin - (kTableWin - v));
  if (v < -kTableWinBound) return static_cast<int16_t>(-kTablebaseWin + (kTableWin + v));
  return static_cast<int16_t>(std::clamp<int32_t>(v, -(kMateScore - 1), kMateScore - 1));
}

// A limited strength's nodes a move, all threads together; "go infinite" is
// analysis, and lasts until "stop".
uint64_t BudgetOf(const SearchParams& params) {
  return EngineLimits().Mode == kModeInfinite ? 0 : params.strength.nodes;
}

Settings SettingsOf(const SearchParams& params) {
  Settings s;
  s.drawScore = std::clamp<int32_t>(params.drawScore, -kTableWinBound + 1, kTableWinBound - 1);
  s.lines = std::max(1, params.lines);
  const SearchLimits& limits = EngineLimits();
  s.nodeLimit = (limits.Mode == kModeFixed && limits.Unit == kUnitNodes) || BudgetOf(params) != 0;
  s.tablebases = kTablebasesBuilt && tablebases.searchPieces != 0;
  return s;
}

// Everything a thread's search starts from, once the caller has loaded the
// root position: its own generation at ply 0, the root moves with their
// names, fresh killers. Histories carry over from the last move: they still
// order the same kind of position.
void PrepareThread(Worker& w) {
  State& st = StateOf(w);
  st.settings = SettingsOf(w.params);
  w.root.nodeBudget = BudgetOf(w.params);
  st.stopped = false;
  st.linesDone = 0;
  st.lastLines.clear();
  st.selectiveDepth = 0;
  st.completedDepth = 0;
  st.pollCountdown = 0;
  st.shownCount = 0;
  SearchStatus& status = w.search.status;
  status = SearchStatus{};
  status.rootMoveScore = kNoScore;
  status.moveNumber[0] = status.moveNumber[1] = -1;
  w.nodes.store(0, std::memory_order_relaxed);
  w.pos.listStart = w.pos.stack;
  GenerateMoves(w.pos, st.ply[0].gen, w.passes);
  for (Ply& p : st.ply) {
    p.killers[0] = p.killers[1] = kNoMoveId;
    p.staticEval = kNoValue;
    p.move = Move{};
  }
  st.ply[0].indexKey = w.pos.search.st.indexKey;
  st.ply[0].checkKey = w.pos.search.st.checkKey;
  st.rootCount = w.legal.rootMoveCount;
  for (int32_t i = 0; i < st.rootCount; ++i) {
    RootMove& rm = st.rootMoves[i];
    rm = RootMove{};
    rm.move = w.pos.rootMoves[i];
    rm.id = MoveIdOf(rm.move);
    rm.pv[0] = rm.move;
    rm.pvLength = 1;
  }
}

int32_t LinesWanted(const State& st) { return std::clamp(st.settings.lines, 1, std::max(1, st.rootCount)); }

LineInfo InfoOf(Worker& w, const RootMove& rm, int32_t rank, int32_t lines) {
  State& st = StateOf(w);
  LineInfo info;
  info.multiPv = lines > 1 ? rank + 1 : 0;
  info.depth = std::max(1, rm.depth);
  info.selectiveDepth = std::max(info.depth, std::max(rm.selectiveDepth, st.selectiveDepth));
  RefreshClock();
  info.time = timeManager.currentTime - w.search.searchStart;
  info.nodes = SearchNodes(w);
  info.tbHits = SearchTablebaseHits(w);
  info.score = EngineScore(rm.score);
  info.bound = rm.bound == kBoundLower ? kLowerBound : rm.bound == kBoundUpper ? kUpperBound : kExact;
  info.moveCount = std::min(rm.pvLength, kLineInfoMoves);
  std::copy(rm.pv, rm.pv + info.moveCount, info.moves);
  return info;
}

// A line's score to show. A move that failed low while an earlier line of
// this iteration was searched lost its score (-kInfinite), which says
// nothing of its own value: its line is still the last iteration's.
int32_t ShownScore(const RootMove& rm) { return rm.score == -kInfinite ? rm.previousScore : rm.score; }

// The best N lines, ranked by score: those searched at this depth already
// and, below them, the last iteration's lines not yet searched again; none
// of a move not searched yet.
void ShowLines(Worker& w) {
  State& st = StateOf(w);
  const int32_t lines = LinesWanted(st);
  int32_t order[kRootMoveCapacity];
  int32_t count = 0;
  for (int32_t k = 0; k < lines; ++k) {
    const int32_t score = ShownScore(st.rootMoves[k]);
    if (score != kNoValue && score != -kInfinite) order[count++] = k;
  }
  std::stable_sort(order, order + count, [&](int32_t a, int32_t b) {
    return ShownScore(st.rootMoves[a]) > ShownScore(st.rootMoves[b]);
  });
  for (int32_t k = 0; k < count; ++k) {
    RootMove& rm = st.rootMoves[order[k]];
    LineInfo info = InfoOf(w, rm, k, lines);
    info.score = EngineScore(ShownScore(rm));
    Show(w, info, rm.id);
  }
}

void ShowCurrentMove(Worker& w, int32_t index) {
  if (!w.IsMain() || w.search.status.elapsed < kCurrentMoveAfter) return;
  SearchStatus& status = w.search.status;
  status.move[0] = StateOf(w).rootMoves[index].move;
  status.moveNumber[0] = static_cast<int16_t>(index);
  RaiseEvent(w, kEventCurrentMove);
}

// The root's moves from `pvIndex` on, within (alpha, beta): the first with
// the full window, the others with a null window first. A move that becomes
// the best goes to the front of the moves searched, with its line.
int32_t SearchRootMoves(Worker& w, int32_t alpha, int32_t beta, int32_t depth) {
  State& st = StateOf(w);
  int32_t best = -kInfinite;
  for (int32_t i = st.pvIndex; i < st.rootCount; ++i) {
    RootMove& rm = st.rootMoves[i];
    ShowCurrentMove(w, i);
    const uint64_t before = w.search.status.nodes;
    MakeSearchMove(w, 0, rm.move);
    int32_t v;
    if (i == st.pvIndex || !Has(kStepPvs)) {
      v = -Search(w, -beta, -alpha, depth - 1, 1, NodeKind::kPv, false);
    } else {
      v = -Search(w, -alpha - 1, -alpha, depth - 1, 1, NodeKind::kNonPv, true);
      if (v > alpha && v < beta && !st.stopped) v = -Search(w, -beta, -alpha, depth - 1, 1, NodeKind::kPv, false);
    }
    UnmakeSearchMove(w, 0);
    rm.nodes += w.search.status.nodes - before;
    if (st.stopped) break;
    if (i == st.pvIndex || v > alpha) {
      rm.score = v;
      rm.bound = v >= beta ? kBoundLower : v <= alpha ? kBoundUpper : kBoundExact;
      rm.depth = depth;
      rm.selectiveDepth = st.selectiveDepth;
      const Ply& child = st.ply[1];
      rm.pv[0] = rm.move;
      rm.pvLength = 1 + std::min(child.pvLength, kMaxPly - 1);
      std::copy(child.pv, child.pv + rm.pvLength - 1, rm.pv + 1);
      if (i > st.pvIndex) {
        std::rotate(st.rootMoves + st.pvIndex, st.rootMoves + i, st.rootMoves + i + 1);
        // A new best move is shown at once: a search stopped before the
        // iteration ends plays it, and the last line shown names the move played.
        const RootMove& best = st.rootMoves[st.pvIndex];
        if (w.IsMain() && LinesWanted(st) == 1) Show(w, InfoOf(w, best, 0, 1), best.id);
      }
    } else {
      rm.score = -kInfinite;
    }
    if (v > best) best = v;
    if (v > alpha) alpha = v;
    if (v >= beta) break;
  }
  return best;
}

// One line of the N at one depth, with its window narrowed around the last
// score and widened until the score lies inside it.
void SearchLine(Worker& w, int32_t depth) {
  State& st = StateOf(w);
  const int32_t last = st.rootMoves[st.pvIndex].previousScore;
  int32_t delta = kAspirationWindow;
  int32_t alpha = -kInfinite;
  int32_t beta = kInfinite;
  if (Has(kStepPvs) && depth >= kAspirationDepth && last != kNoValue && std::abs(last) < kTableWinBound) {
    alpha = std::max(last - delta, -kInfinite);
    beta = std::min(last + delta, kInfinite);
  }
  for (;;) {
    const int32_t v = SearchRootMoves(w, alpha, beta, depth);
    if (st.stopped) return;
    const bool bounded = v <= alpha || v >= beta;
    if (bounded && w.IsMain() && LinesWanted(st) == 1 && w.search.status.elapsed >= kBoundLinesAfter)
      Show(w, InfoOf(w, st.rootMoves[0], 0, 1), st.rootMoves[0].id);
    if (v <= alpha) {
      beta = (alpha + beta) / 2;
      alpha = std::max(v - delta, -kInfinite);
    } else if (v >= beta) {
      beta = std::min(v + delta, kInfinite);
    } else {
      return;
    }
    delta += delta / 2;
    if (delta > 1000) {
      alpha = -kInfinite;
      beta = kInfinite;
    }
  }
}

struct Stability {
  MoveId bestMove = kNoMoveId;
  int32_t sameIterations = 0;
};

// Whether the main thread starts another iteration after one of `depth`.
bool IterationWanted(Worker& w, int32_t depth, const Stability& stability) {
  State& st = StateOf(w);
  const SearchLimits& limits = EngineLimits();
  const int32_t best = st.rootMoves[0].score;
  if (depth >= kMaxDepth) return false;
  if (limits.Mode == kModeDepth) return depth < limits.Depth;
  if (limits.Mode == kModeMate) return !(best > kMateBound && (kMate - best + 1) / 2 <= limits.MatePlies / 2);
  if (limits.Mode != kModeClock || Pondering()) return true;
  if (st.rootCount == 1) return false;
  if (IsMateScore(best) && depth > 2 * (kMate - std::abs(best)) + 2) return false;
  int64_t share = kSoftShare;
  if (Has(kStepTime)) {
    share = stability.sameIterations >= kStableIterations ? kSoftShareStable
            : stability.sameIterations == 0               ? kSoftShareUnstable
                                                          : kSoftShare;
  }
  // A ponderhit ends pondering before the main thread takes back the
  // move's limits: until it does, the limit is none, and must not be scaled.
  if (timeManager.averageLimit == kUnlimited) return true;
  RefreshClock();
  const int64_t elapsed = timeManager.currentTime - w.search.searchStart;
  return elapsed * 100 < timeManager.averageLimit * share;
}

void Iterate(Worker& w) {
  State& st = StateOf(w);
  Stability stability;
  for (int32_t depth = 1; depth <= kMaxDepth; ++depth) {
    const int32_t lines = LinesWanted(st);
    for (int32_t i = 0; i < st.rootCount; ++i) st.rootMoves[i].previousScore = st.rootMoves[i].score;
    st.linesDone = 0;
    for (st.pvIndex = 0; st.pvIndex < lines; ++st.pvIndex) {
      SearchLine(w, depth);
      if (st.stopped) break;
      ++st.linesDone;
      std::stable_sort(st.rootMoves + st.pvIndex,
                       st.rootMoves + st.rootCount,
                       [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
      if (w.IsMain()) ShowLines(w);
    }
    if (st.stopped) return;
    // The N lines as shown, best first: the answer is the first of them.
    std::stable_sort(st.rootMoves, st.rootMoves + lines, [](const RootMove& a, const RootMove& b) {
      return a.score > b.score;
    });
    st.completedDepth = depth;
    if (!w.IsMain()) continue;
    if (w.params.strength.nodes != 0) st.lastLines.assign(st.rootMoves, st.rootMoves + lines);
    const MoveId best = st.rootMoves[0].id;
    stability.sameIterations = best == stability.bestMove ? stability.sameIterations + 1 : 0;
    stability.bestMove = best;
    if (!IterationWanted(w, depth, stability)) return;
  }
}

// "go infinite" ends only with "stop", even when the search has nothing left to do.
void WaitForStop(Worker& w) {
  if (EngineLimits().Mode != kModeInfinite) return;
  while (control.stopFlag.load() == kStopNone && control.searchState.load() == kSearchRequested) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    RefreshClock();
    w.search.status.elapsed = timeManager.currentTime - w.search.searchStart;
  }
}

bool SameMove(const Move& a, const Move& b) { return std::memcmp(&a, &b, sizeof(Move)) == 0; }

// A limited strength's choice among the lines searched exactly: those the
// last iteration completed before the budget ran out, then the lines of the
// other moves the iteration before it ended with; none before a first line.
const RootMove* ChooseLine(Worker& w) {
  State& st = StateOf(w);
  const RootMove* lines[kRootMoveCapacity];
  int32_t count = 0;
  for (int32_t k = 0; k < st.linesDone; ++k) lines[count++] = &st.rootMoves[k];
  for (const RootMove& last : st.lastLines) {
    const bool searchedAgain = std::any_of(lines, lines + st.linesDone, [&](const RootMove* now) {
      return now->id == last.id;
    });
    if (!searchedAgain && count < LinesWanted(st)) lines[count++] = &last;
  }
  if (count == 0) return nullptr;
  std::stable_sort(lines, lines + count, [](const RootMove* a, const RootMove* b) { return a->score > b->score; });
  int16_t scores[kRootMoveCapacity];
  for (int32_t k = 0; k < count; ++k) scores[k] = EngineScore(lines[k]->score);
  return lines[PickRank(scores, count, w.params.strength.spread, Random(kDrawRange))];
}

// The last line shown is the line of the move played: a stop before the
// first line, or a result found since the last line, shows it now. A
// limited strength's choice follows its ranked block, as the best line.
void ShowLineOfMovePlayed(Worker& w, const RootMove& played, bool chosen) {
  State& st = StateOf(w);
  if (chosen) {
    LineInfo info = InfoOf(w, played, 0, 1);
    info.multiPv = 1;
    Show(w, info, played.id);
    return;
  }
  const bool shownIsPlayed = st.shownCount >= 1 && SameMove(st.shown[0], played.move);
  if (!shownIsPlayed && LinesWanted(st) > 1 && played.depth > 0) {
    ShowLines(w);
  } else if (!shownIsPlayed) {
    RootMove line = played;
    if (line.depth == 0) {
      line.score = st.ply[0].gen.staticScore;
      line.bound = kBoundExact;
    }
    Show(w, InfoOf(w, line, 0, 1), line.id);
  }
}

// The move to announce goes first in the root order, and its line's second
// move is the reply the engine expects.
void Announce(Worker& w) {
  State& st = StateOf(w);
  const RootMove* chosen = w.params.strength.nodes != 0 ? ChooseLine(w) : nullptr;
  const RootMove& played = chosen != nullptr ? *chosen : st.rootMoves[0];
  for (int32_t j = 0; j < w.legal.rootMoveCount; ++j)
    if (SameMove(w.pos.rootMoves[j], played.move)) w.root.order[0] = j;
  w.root.replyKnown = true;
  ShowLineOfMovePlayed(w, played, chosen != nullptr);
  w.root.reply = st.shownCount >= 2 ? st.shown[1] : Move{};
}

}  // namespace

bool ModernSearchChosen(const SearchParams& params) {
  const TGameOpt& o = game.opt;
  return params.style == kStyleModern && o.width == 8 && o.height == 8 && !o.goalReversed && !o.dropsAllowed &&
         !o.capturesCompulsory && !o.kingsNotRoyal && o.promotionAllowed;
}

void SearchRootModern(Worker& w) {
  static const bool reductionsReady = (InitReductions(), true);
  (void)reductionsReady;
  if (!w.modern) w.modern = std::make_unique<State>();
  // The root's own probes count among the search's table hits.
  w.tbHits.store(0, std::memory_order_relaxed);
  // Before the helpers copy the root moves. The tables read the game
  // position itself: the search position is loaded once, after them.
  RankRootMovesByTables(w);
  LoadSearchPosition(w.pos, game.position);
  PrepareThread(w);
  // Kept at each iteration's end without allocating in the search.
  StateOf(w).lastLines.reserve(static_cast<size_t>(LinesWanted(StateOf(w))));
  MoveClock(kMoveClockSearching);
  w.search.searchStart = timeManager.moveStart;
  w.search.status.elapsed = 0;
  AgeTable();
  StartHelpers(w);
  Iterate(w);
  WaitForStop(w);
  uint8_t running = kStopNone;
  control.stopFlag.compare_exchange_strong(running, kStopBySearch);
  WaitForHelpers();
  RefreshClock();
  w.search.status.elapsed = timeManager.currentTime - w.search.searchStart;
  Announce(w);
}

void SearchAsHelperModern(Worker& w) {
  if (!w.modern) w.modern = std::make_unique<State>();
  w.tbHits.store(0, std::memory_order_relaxed);
  LoadSearchPosition(w.pos, game.position);
  PrepareThread(w);
  Iterate(w);
}

}  // namespace tolgar::modern
