#include "position_counter.h"

#include <algorithm>

namespace tolgar::tool {

namespace {

// Linear probing stays short below three quarters full.
constexpr uint32_t kLoadNumerator = 3;
constexpr uint32_t kLoadDenominator = 4;
constexpr uint64_t kMixer = 0x9E3779B97F4A7C15ull;

// Lightest first; among equal weights the one seen last first.
bool DropsBefore(const CountedPosition& a, const CountedPosition& b) {
  return a.weight != b.weight ? a.weight < b.weight : a.order > b.order;
}

}  // namespace

PositionCounter::PositionCounter(int bits)
    : slots_(size_t{1} << bits, CountedPosition{0, 0, 0}),
      mask_((uint64_t{1} << bits) - 1),
      limit_(static_cast<uint32_t>((uint64_t{1} << bits) * kLoadNumerator / kLoadDenominator)) {}

size_t PositionCounter::SlotOf(uint64_t pair) const {
  // The index key's low bits are also the book slot; mixing in the check key
  // spreads positions that share them.
  return static_cast<size_t>(((pair ^ (pair >> 32)) * kMixer >> 32) & mask_);
}

void PositionCounter::Insert(const CountedPosition& position) {
  size_t slot = SlotOf(position.pair);
  while (slots_[slot].weight != 0) slot = (slot + 1) & mask_;
  slots_[slot] = position;
  ++size_;
}

void PositionCounter::Add(uint64_t pair) {
  size_t slot = SlotOf(pair);
  while (slots_[slot].weight != 0) {
    if (slots_[slot].pair == pair) {
      if (slots_[slot].weight < kMaxBookWeight) ++slots_[slot].weight;
      return;
    }
    slot = (slot + 1) & mask_;
  }
  if (size_ == limit_) {
    DropLightest();
    Add(pair);
    return;
  }
  slots_[slot] = CountedPosition{pair, 1, nextOrder_++};
  ++size_;
}

uint32_t PositionCounter::WeightOf(uint64_t pair) const {
  for (size_t slot = SlotOf(pair); slots_[slot].weight != 0; slot = (slot + 1) & mask_)
    if (slots_[slot].pair == pair) return slots_[slot].weight;
  return 0;
}

std::vector<CountedPosition> PositionCounter::Positions() const {
  std::vector<CountedPosition> held;
  held.reserve(size_);
  for (const CountedPosition& slot : slots_)
    if (slot.weight != 0) held.push_back(slot);
  return held;
}

void PositionCounter::DropLightest() {
  std::vector<CountedPosition> held = Positions();
  const size_t drop = held.size() - held.size() / 2;
  std::nth_element(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(drop), held.end(), DropsBefore);
  held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(drop));
  // Renumbering the sightings keeps their order and the counter small.
  std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  std::fill(slots_.begin(), slots_.end(), CountedPosition{0, 0, 0});
  size_ = 0;
  nextOrder_ = 0;
  for (CountedPosition position : held) {
    position.order = nextOrder_++;
    Insert(position);
  }
  dropped_ += drop;
  ++prunes_;
}

}  // namespace tolgar::tool
