// Time management: search limits into an average and a maximum limit, and the
// engine clock that ignores long stalls.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/game/types.h"

namespace tolgar {

struct SearchLimits;
struct Worker;

constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

// Move clock states: stopped, and the state a search runs it with.
constexpr uint8_t kMoveClockStopped = 0;
constexpr uint8_t kMoveClockSearching = 3;

struct TimeManager {
  int32_t clocks[2] = {};
  int32_t movesToGo = 0;
  int64_t averageLimit = kUnlimited;
  int64_t maximumLimit = kUnlimited;
  int32_t plyHorizon = 511;
  int32_t expectedPlies = 75;
  int32_t engineSide = 0;

  // The engine clock.
  uint32_t clockBase = 0;
  uint32_t currentTime = 0;
  uint8_t moveClockState = 0;
  uint32_t moveStart = 0;
  uint32_t moveTime[2] = {};
  uint32_t lastReportTime[2] = {};
};

extern TimeManager timeManager;

// PollClock consults the clock every interval-th node entry.
constexpr int32_t kFirstPollInterval = 16;
constexpr int32_t kPollPeriod = 40;

struct PollState {
  int32_t countdown = 0;
  int32_t interval = kFirstPollInterval;
  uint32_t lastPoll = 0;
  int32_t period = kPollPeriod;  // wanted between two polls
};

// Handed over by game set-up: (3 * halfmove limit) div 4 and the ply horizon.
void SetTimeValues(int32_t expectedPlies, int32_t plyHorizon);

void EstimateMovesToGo();
// What every "go" starts from: the engine plays the side to move, its moves
// to go estimated, both sides' limits cleared. Answers the engine's record.
SearchLimits& BeginGoLimits();
// Reads the engine side's record of game.limits.
void AllocateTime();
// The "go" notes: moves to go, and each limit that is not unlimited.
void WriteTimeNotes();
void StartClock();
void RefreshClock();
void TrackMoveTime(Worker& w);
// The limits the engine searches under: those of its own side.
SearchLimits& EngineLimits();
// Starts the move clock when it is stopped and state is not 0; stores state.
void MoveClock(uint8_t state);

// The hard limit: time or nodes of this move used up, or the node budget of
// a limited strength. A helper knows only the nodes of "go nodes".
bool LimitReached(Worker& w);
// The soft limit, before an iteration under a clock: the next one is
// expected to end past twice the average time.
bool SoftLimitReached(Worker& w);
// The time the next iteration is expected to take, from how the last one
// grew; the soft limit adds it to the time already spent.
uint64_t EstimateNextIteration(Worker& w);

// Consults the clock about every 40 ms of nodes, more often when the time
// limit is short.
void PollClock(Worker& w);
// Starting values of the poll state for a new search.
void ResetPollClock(Worker& w);

}  // namespace tolgar
