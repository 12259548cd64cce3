// Time management: search limits into an average and a maximum limit, and the
// engine clock that ignores long stalls.
#pragma once

#include <cstdint>
#include <limits>

namespace tolgar {

constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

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
void AllocateTime();
void StartClock();
void RefreshClock();
void TrackMoveTime();

}  // namespace tolgar
