#include "engine/search/events.h"

#include "engine/worker.h"

namespace tolgar {

namespace {

constexpr uint8_t kEventCodeMask = 0x0F;

}  // namespace

SearchEvents searchEvents;

void RaiseEvent(Worker& w, uint32_t code) {
  if (!w.IsMain()) return;
  const EventHandler handler = searchEvents.handlers[code & kEventCodeMask];
  if (handler != nullptr) handler(w);
}

void RaiseLineInfo(const Worker& w, const LineInfo& line) {
  if (!w.IsMain() || searchEvents.lineInfo == nullptr) return;
  searchEvents.lineInfo(line);
}

}  // namespace tolgar
