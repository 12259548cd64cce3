// Counts how many lines and games reach each position, in a table of fixed
// size: a database of any length is counted in the same memory. When the
// table fills up, the lightest half of it is dropped (among equal weights the
// positions seen last), since those are the ones a book has no room for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolgar::tool {

constexpr uint32_t kMaxBookWeight = 65535;
// 2^20 slots of 16 bytes: 16 MB, room for 786,432 positions before the
// lightest are dropped, over 25 times what a book file holds.
constexpr int kDefaultCounterBits = 20;

struct CountedPosition {
  uint64_t pair;    // index key in the high half, check key in the low half
  uint32_t weight;  // 0 marks a free slot
  uint32_t order;   // rank of the first sighting, for a stable cut among equal weights
};

class PositionCounter {
 public:
  explicit PositionCounter(int bits = kDefaultCounterBits);

  // One more line or game reaching the position; the weight stops at 65,535.
  void Add(uint64_t pair);
  // 0 when the position is not held.
  uint32_t WeightOf(uint64_t pair) const;
  uint32_t Size() const { return size_; }
  // Most positions held at once.
  uint32_t Capacity() const { return limit_; }
  // Positions dropped to make room, and how often that happened.
  uint64_t Dropped() const { return dropped_; }
  uint32_t Prunes() const { return prunes_; }
  // The positions held, in no particular order.
  std::vector<CountedPosition> Positions() const;

 private:
  size_t SlotOf(uint64_t pair) const;
  void Insert(const CountedPosition& position);
  void DropLightest();
  std::vector<CountedPosition> slots_;
  uint64_t mask_;
  uint32_t limit_;
  uint32_t size_ = 0;
  uint32_t nextOrder_ = 0;
  uint64_t dropped_ = 0;
  uint32_t prunes_ = 0;
};

}  // namespace tolgar::tool
