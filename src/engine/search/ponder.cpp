#include "engine/search/ponder.h"

#include "engine/control.h"
#include "engine/game/types.h"
#include "engine/search/search.h"
#include "engine/worker.h"
#include "platform/platform.h"

namespace tolgar {

Ponder ponder;

void StartPondering() {
  Ponder& p = ponder;
  TimeManager& t = timeManager;
  p.averageLimit = t.averageLimit;
  p.maximumLimit = t.maximumLimit;
  t.averageLimit = kUnlimited;
  t.maximumLimit = kUnlimited;
  p.goTick = platform::TickCount();
  p.state.store(kPondering);
}

void PonderHit() {
  Ponder& p = ponder;
  if (p.state.load() != kPondering) return;
  const uint32_t now = platform::TickCount();
  p.hitTick.store(now);
  p.hitCame.store(true);
  // The pondering was this move's thinking: a search that has had its
  // average time already has its answer.
  if (p.averageLimit != kUnlimited && static_cast<int64_t>(now - p.goTick) >= p.averageLimit)
    control.stopFlag.store(kStopByProtocol);
  p.state.store(kPonderHit);
}

void StopPondering() {
  uint8_t expected = kPondering;
  ponder.state.compare_exchange_strong(expected, kPonderOff);
}

void TakePonderHit(Worker& w) {
  Ponder& p = ponder;
  if (p.state.load() != kPonderHit) return;
  p.state.store(kPonderOff);
  TimeManager& t = timeManager;
  t.averageLimit = p.averageLimit;
  t.maximumLimit = p.maximumLimit;
  if (EngineLimits().Unit != kUnitTime || t.maximumLimit == kUnlimited) return;
  // The search notices the ponderhit at its next look at the clock; the hard
  // limit counts from the ponderhit itself.
  const uint32_t late = platform::TickCount() - p.hitTick.load();
  const uint32_t elapsed = w.search.status.elapsed;
  t.maximumLimit += elapsed > late ? elapsed - late : 0;
}

}  // namespace tolgar
