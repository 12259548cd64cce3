// Time management: search limits into an average and a maximum limit, and the
// engine clock that ignores long stalls.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/game/types.h"

namespace tolgar {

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

// Handed over by game set-up: (3 * halfmove limit) div 4 and the ply horizon.
void SetTimeValues(int32_t expectedPlies, int32_t plyHorizon);

void EstimateMovesToGo();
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

}  // namespace tolgar
