/*
 * Walks a row of list indices and leaves the moves themselves in place. A start call picks the
 * row, the root's or the ply's own, and resets the cursor; Next advances the cursor by one place,
 * while Ahead only looks past it.
 */
#include "engine/search/move_picker.h"

#include "engine/game/types.h"
#include "engine/search/ordering.h"
#include "engine/worker.h"

namespace tolgar {

void MovePicker::StartRoot(Worker& w, int32_t count) {
  moves_ = w.pos.stack;  // ply 1 lists the root moves at the stack's start
  order_ = nullptr;
  rootOrder_ = w.root.order;
  count_ = count;
  next_ = 0;
  last_ = 0;
  memoryMove_ = -1;
}

void MovePicker::Start(Worker& w, int32_t p, const PickerList& list) {
  moves_ = list.moves;
  order_ = w.search.order[p];
  rootOrder_ = nullptr;
  next_ = 0;
  last_ = 0;
  memoryMove_ = -1;
  reversed_ = game.opt.goalReversed;
  if (!list.thresholdOrder) {
    OrderMoves(w, p, list.moves, list.count, &memoryMove_);
    count_ = list.count;
  } else if (list.spans != nullptr) {
    // Only the spans are looked at, so the end of the full order is not worked out and last_ stays
    // 0.
    count_ = OrderTriedSpans(w, p, list.moves, list.count, list.threshold, list.spans, list.spanCount, memoryMove_);
  } else {
    count_ = OrderTriedMoves(w, p, list.moves, list.count, list.threshold, last_, memoryMove_);
  }
}

int32_t MovePicker::IndexAt(int32_t place) const { return rootOrder_ != nullptr ? rootOrder_[place] : order_[place]; }

PickedMove MovePicker::Next() {
  if (next_ >= count_) return PickedMove{};
  const int32_t place = next_++;
  const int32_t index = IndexAt(place);
  if (rootOrder_ != nullptr) return PickedMove{index, -place, PickStage::kRootOrder};
  if (place == 0 && memoryMove_ >= 0) return PickedMove{index, kMemoryMoveScore, PickStage::kMemory};
  const int32_t key = moves_[index].key;
  // OrderMoves puts low keys first under a reversed goal; the sign keeps its scores falling, so
  // keys 3 then 7 give -3 then -7.
  return PickedMove{index, reversed_ ? -key : key, PickStage::kKeys};
}

int32_t MovePicker::Ahead(int32_t ahead) const {
  const int32_t place = next_ + ahead;
  return place < count_ ? IndexAt(place) : -1;
}

}  // namespace tolgar
