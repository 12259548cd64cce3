#include "engine/search/time.h"

#include <algorithm>
#include <string>

#include "engine/console.h"
#include "engine/control.h"
#include "engine/game/types.h"
#include "engine/options/options.h"
#include "engine/search/events.h"
#include "engine/search/ponder.h"
#include "engine/search/ranked_lines.h"
#include "engine/search/root.h"
#include "engine/search/threads.h"
#include "engine/worker.h"
#include "lib/format.h"
#include "lib/math.h"
#include "platform/platform.h"

namespace tolgar {

namespace {

constexpr int32_t kMinMovesToGo = 2;
// A clock limit is three times the time per move; the average is a third of it.
constexpr int64_t kClockFactor = 3;
// A fixed move time keeps this much for answering; under a clock the
// reserve below does that.
constexpr int64_t kSafetyMargin = 100;
// With "Ponder" on, a quarter more average time: the ponder hits give time back.
constexpr int64_t kPonderShareDivisor = 4;
// Under a clock a move never takes the last part of it: the margin, or a
// quarter of a clock shorter than four margins. While other moves are still
// to come before the clock is refilled, one move takes at most half of what
// is left, so that a long iteration cut off at the limit cannot leave the
// next moves next to nothing.
constexpr int64_t kReserveShare = 4;
constexpr int64_t kMoveShareWithMovesToCome = 2;
// A gap between two refreshes above this is a stall, not search time.
constexpr uint32_t kLagThreshold = 2000;
constexpr uint32_t kMillisecondsPerSecond = 1000;
constexpr int8_t kNoteDecimals = 3;
// A time limit is checked at least this many times before it is reached, so
// that a short limit is not overrun by most of a poll period.
constexpr int64_t kPollsPerLimit = 8;

// Iteration times are whole milliseconds: the growth from one to the next is
// taken between the times with one added, so that an iteration that took
// no measurable time does not divide by zero.
constexpr uint64_t kIterationGrowthOffset = 1;


constexpr const char* kRemainText = "Remain ";
constexpr const char* kMovesText = " moves";
constexpr const char* kAverageText = "Avg TL: ";
constexpr const char* kMaximumText = "Max TL: ";
constexpr const char* kLagText = "Lag ";

std::string NoteDuration(int64_t ms) { return FormatDuration(ms, kDurationSeconds, kNoteDecimals, false); }

// The clock rule: the time of the moves still to play, increments included,
// spread over them. In 64 bits, so that no clock a client can send wraps.
// What a move costs outside the search ("Move Overhead") is counted once per
// move to go, so that a low clock is not spent to the last millisecond
// increment by increment; the reserve below was sized with the default cost
// in it, so only a larger cost is kept back from the hard limit besides.
void AllocateClock(const SearchLimits& limits, int32_t side) {
  TimeManager& t = timeManager;
  const int64_t n = std::max(1, t.movesToGo);
  const int64_t overhead = options.Value(kMoveOverhead);
  const int64_t spread = std::max<int64_t>(0, (n - 1) * limits.Increment + t.clocks[side] - n * overhead);
  t.maximumLimit = RoundDiv64(kClockFactor * spread, n);
  t.averageLimit = t.maximumLimit / kClockFactor;
  if (options.Value(kPonder) != 0) t.averageLimit += t.averageLimit / kPonderShareDivisor;
  const int64_t clock = std::max(0, t.clocks[side]);
  const int64_t extra = std::max<int64_t>(0, overhead - kDefaultMoveOverhead);
  const int64_t usable = std::max<int64_t>(0, clock - std::min(kSafetyMargin, clock / kReserveShare) - extra);
  const int64_t cap = n >= 2 ? usable / kMoveShareWithMovesToCome : usable;
  if (t.maximumLimit > cap) {
    t.maximumLimit = cap;
    // A new iteration is begun only while it may end within twice the
    // average: never past the limit that would cut it off.
    t.averageLimit = std::min(t.averageLimit, cap / 2);
  }
}

// The clock and the limits the main thread keeps change while it searches
// (a ponderhit sets them); a helper reads only the node count of "go nodes",
// which does not, so that a main thread kept from running for a while does
// not let the helpers run past it. Pondering knows no limit.
bool HelperPassedNodeLimit() {
  const SearchLimits& limits = EngineLimits();
  if (limits.Unit != kUnitNodes || Pondering()) return false;
  return AllThreadsNodes() >= static_cast<uint64_t>(std::max<int64_t>(limits.Nodes, 0));
}

}  // namespace

TimeManager timeManager;

void SetTimeValues(int32_t expectedPlies, int32_t plyHorizon) {
  timeManager.expectedPlies = expectedPlies;
  timeManager.plyHorizon = plyHorizon;
}

void EstimateMovesToGo() {
  TimeManager& t = timeManager;
  int32_t plies = std::min(t.plyHorizon - game.position.st.plyNumber, t.expectedPlies);
  t.movesToGo = std::max(kMinMovesToGo, plies / 2);
}

SearchLimits& BeginGoLimits() {
  timeManager.engineSide = game.position.st.side;
  EstimateMovesToGo();
  game.limits[0] = SearchLimits{};
  game.limits[1] = SearchLimits{};
  return EngineLimits();
}

void AllocateTime() {
  TimeManager& t = timeManager;
  const int32_t side = t.engineSide;
  const SearchLimits& limits = game.limits[side];
  t.averageLimit = kUnlimited;
  t.maximumLimit = kUnlimited;
  if (limits.Mode == kModeFixed) {
    t.maximumLimit = limits.Unit == kUnitNodes ? limits.Nodes : static_cast<int64_t>(limits.Time);
  } else if (limits.Mode == kModeClock) {
    AllocateClock(limits, side);
  }
  // A fixed move time keeps the margin for answering, or the move's cost
  // outside the engine when that is larger.
  const int64_t kept = std::max<int64_t>(kSafetyMargin, options.Value(kMoveOverhead));
  if (limits.Mode == kModeFixed && limits.Unit == kUnitTime && t.maximumLimit > kept) t.maximumLimit -= kept;
}

void WriteTimeNotes() {
  const TimeManager& t = timeManager;
  InfoString(kRemainText + std::to_string(t.movesToGo) + kMovesText);
  if (t.averageLimit != kUnlimited) InfoString(kAverageText + NoteDuration(t.averageLimit));
  if (t.maximumLimit != kUnlimited) InfoString(kMaximumText + NoteDuration(t.maximumLimit));
}

void StartClock() {
  timeManager.clockBase = platform::TickCount();
  timeManager.currentTime = 0;
}

void RefreshClock() {
  TimeManager& t = timeManager;
  uint32_t now = platform::TickCount() - t.clockBase;
  uint32_t gap = now - t.currentTime;
  if (gap > kLagThreshold) {
    t.clockBase += gap - 1;
    now = t.currentTime + 1;
    InfoString(kLagText + FormatDuration(gap - 1, kDurationDays, kNoteDecimals, false));
  }
  t.currentTime = now;
}

SearchLimits& EngineLimits() { return game.limits[timeManager.engineSide]; }

void TrackMoveTime(Worker& w) {
  TimeManager& t = timeManager;
  RefreshClock();
  if (t.moveClockState == kMoveClockStopped) return;
  const int32_t side = game.position.st.side;
  t.moveTime[side] = t.currentTime - t.moveStart;
  if (t.moveTime[side] / kMillisecondsPerSecond == t.lastReportTime[side] / kMillisecondsPerSecond) return;
  if (control.searchState.load() != kSearchIdle) RaiseEvent(w, kEventSecond);
  t.lastReportTime[side] = t.moveTime[side];
}

void MoveClock(uint8_t state) {
  TimeManager& t = timeManager;
  if (t.moveClockState == kMoveClockStopped && state != kMoveClockStopped) {
    RefreshClock();
    t.moveStart = t.currentTime;
    const int32_t side = game.position.st.side;
    t.moveTime[side] = 0;
    t.lastReportTime[side] = 0;
  }
  t.moveClockState = state;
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
    poll.interval = std::max(1,
                             RoundDiv(static_cast<int32_t>(static_cast<uint32_t>(poll.interval) *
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

bool LimitReached(Worker& w) {
  if (control.searchState.load(std::memory_order_relaxed) != kSearchRequested) return false;
  if (w.root.nodeBudget != 0 && AllThreadsNodes() >= w.root.nodeBudget) return true;
  if (!w.IsMain()) return HelperPassedNodeLimit();
  const int64_t limit = timeManager.maximumLimit;
  if (EngineLimits().Unit == kUnitNodes) return limit <= 0 || SearchNodes(w) >= static_cast<uint64_t>(limit);
  return static_cast<int64_t>(w.search.status.elapsed) >= limit;
}

bool SoftLimitReached(Worker& w) {
  const uint64_t expected = w.search.status.elapsed + EstimateNextIteration(w);
  return expected > 2 * static_cast<uint64_t>(timeManager.averageLimit);
}

uint64_t EstimateNextIteration(Worker& w) {
  const RootDriver& r = w.root;
  const uint64_t last = r.lastIterationTime;
  const uint64_t previous = r.previousIterationTime;
  if (previous == 0) return 3 * last;
  // An offset of 100 ms here made every estimate at least about 100 ms, and
  // at a fast clock no iteration followed the third.
  const int64_t grown = RoundDiv64(static_cast<int64_t>((last + kIterationGrowthOffset) *
                                                        (last + kIterationGrowthOffset)),
                                   static_cast<int64_t>(previous + kIterationGrowthOffset));
  return std::max<int64_t>(static_cast<int64_t>(last), grown);
}

}  // namespace tolgar
