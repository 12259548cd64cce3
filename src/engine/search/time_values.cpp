/*
 * Holds the shared time state and stores the two bounds EstimateMovesToGo reads.
 */
#include "engine/search/time.h"

namespace tolgar {

TimeManager timeManager;

void SetTimeValues(int32_t expectedPlies, int32_t plyHorizon) {
  timeManager.expectedPlies = expectedPlies;
  timeManager.plyHorizon = plyHorizon;
}

}  // namespace tolgar
