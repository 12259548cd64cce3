/*
 * Latches a stop in the thread's own state, so a stop once seen is answered without reading the
 * shared flag again; a limit found here is raised in that flag, where other threads see it.
 */
#include "engine/search/modern/stop.h"

#include <atomic>

#include "engine/control.h"
#include "engine/search/modern/state.h"
#include "engine/search/ponder.h"
#include "engine/search/time.h"
#include "engine/worker.h"

namespace tolgar::modern {

namespace {

// The clock is read every this many nodes of the main thread.
constexpr uint32_t kPollNodes = 1024;

inline bool Stopped(Worker& w) {
  State& st = *w.modern;
  if (st.stopped) return true;
  if (control.stopFlag.load(std::memory_order_relaxed) != kStopNone) st.stopped = true;
  return st.stopped;
}

}  // namespace

bool ShouldStop(Worker& w) {
  if (Stopped(w)) return true;
  State& st = *w.modern;
  if (st.settings.nodeLimit && LimitReached(w)) {
    control.stopFlag.store(kStopBySearch);
    st.stopped = true;
    return true;
  }
  // After a reset to 0, 1023 calls end here and the next one reads the clock; threads other than
  // the main one always end here.
  if (!w.IsMain() || ++st.pollCountdown < kPollNodes) return false;
  st.pollCountdown = 0;
  RefreshClock();
  w.search.status.elapsed = timeManager.currentTime - w.search.searchStart;
  TakePonderHit(w);
  TrackMoveTime(w);
  if (LimitReached(w)) {
    control.stopFlag.store(kStopBySearch);
    st.stopped = true;
  }
  return st.stopped;
}

}  // namespace tolgar::modern
