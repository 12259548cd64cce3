#include "engine/search/modern/table.h"

#include <atomic>

#include "engine/search/modern/state.h"
#include "engine/search/tt.h"

namespace tolgar::modern {

namespace {

constexpr uint32_t kEntriesPerLine = kLineWords - 1;
// Only the first six of a line count towards "hashfull", which the engine's
// own layout of six to a line sizes: the figure then never passes 1000.
constexpr uint32_t kCountedEntries = kLineEntries;
constexpr int32_t kAgeBits = 6;
constexpr uint32_t kAgeMask = (1u << kAgeBits) - 1;
// How much older an entry weighs against a deeper one when it is replaced.
constexpr int32_t kAgeWeight = 8;

std::atomic<uint32_t> tableAge{0};

// key (16) | move (16) | score (16) | depth (8) | bound (2) | age (6)
struct Fields {
  uint16_t key;
  MoveId move;
  int16_t score;
  uint8_t depth;
  uint8_t bound;
  uint8_t age;
};

inline uint64_t Pack(const Fields& f) {
  return uint64_t{f.key} | uint64_t{f.move} << 16 | uint64_t{static_cast<uint16_t>(f.score)} << 32 |
         uint64_t{f.depth} << 48 | uint64_t{static_cast<uint8_t>(f.bound | f.age << 2)} << 56;
}

inline Fields Unpack(uint64_t word) {
  const uint8_t last = static_cast<uint8_t>(word >> 56);
  return Fields{static_cast<uint16_t>(word),
                static_cast<MoveId>(word >> 16),
                static_cast<int16_t>(static_cast<uint16_t>(word >> 32)),
                static_cast<uint8_t>(word >> 48),
                static_cast<uint8_t>(last & 3),
                static_cast<uint8_t>(last >> 2)};
}

inline uint16_t KeyBits(uint32_t checkKey) { return static_cast<uint16_t>(checkKey >> 16); }

inline TableLine* LineOf(uint32_t indexKey, uint32_t checkKey) {
  return &transTable.lines[SlotOf(indexKey, checkKey) / kLineEntries];
}

// Distances are stored from the node itself, so that a probe from any ply
// reads them from its own.
inline int32_t ScoreToTable(int32_t score, int32_t ply) {
  if (score > kTableWinBound) return score + ply;
  if (score < -kTableWinBound) return score - ply;
  return score;
}

inline int32_t ScoreFromTable(int32_t score, int32_t ply) {
  if (score > kTableWinBound) return score - ply;
  if (score < -kTableWinBound) return score + ply;
  return score;
}

// Depths from quiescence's -1 up, held one higher: 0 marks no depth.
constexpr int32_t kDepthOffset = 2;

}  // namespace

void AgeTable() {
  tableAge.store((tableAge.load(std::memory_order_relaxed) + 1) & kAgeMask, std::memory_order_relaxed);
}

void PrefetchEntry(uint32_t indexKey) {
  // Only the index key is at hand, as for the engine's own prefetch.
  if (transTable.size != 0) __builtin_prefetch(LineOf(indexKey, 0));
}

TableHit ProbeEntry(uint32_t indexKey, uint32_t checkKey, int32_t ply) {
  TableHit hit;
  if (transTable.size == 0) return hit;
  const TableLine& line = *LineOf(indexKey, checkKey);
  if (LineEpoch(line) != transTable.epoch) return hit;
  const uint16_t key = KeyBits(checkKey);
  for (uint32_t k = 0; k < kEntriesPerLine; ++k) {
    const uint64_t word = LoadWord(line, k);
    if (word == 0) continue;
    const Fields f = Unpack(word);
    if (f.key != key) continue;
    hit.found = true;
    hit.move = f.move;
    hit.score = ScoreFromTable(f.score, ply);
    hit.depth = static_cast<int32_t>(f.depth) - kDepthOffset;
    hit.bound = f.bound;
    return hit;
  }
  return hit;
}

void StoreEntry(uint32_t indexKey, uint32_t checkKey, int32_t ply, MoveId move, int32_t score, int32_t depth,
                uint8_t bound) {
  TransTable& t = transTable;
  if (t.size == 0) return;
  TableLine& line = *LineOf(indexKey, checkKey);
  if (LineEpoch(line) != t.epoch) {
    for (uint32_t k = 0; k < kEntriesPerLine; ++k) StoreWord(line, k, 0);
    StoreWord(line, kLineWords - 1, uint64_t{t.epoch} << kEpochShift);
  }
  const uint16_t key = KeyBits(checkKey);
  const uint32_t age = tableAge.load(std::memory_order_relaxed);
  uint32_t victim = 0;
  int32_t victimWorth = 1 << 30;
  uint64_t victimWord = 0;
  for (uint32_t k = 0; k < kEntriesPerLine; ++k) {
    const uint64_t word = LoadWord(line, k);
    if (word == 0 || Unpack(word).key == key) {
      victim = k;
      victimWord = word;
      break;
    }
    const Fields f = Unpack(word);
    const int32_t older = static_cast<int32_t>((age - f.age) & kAgeMask);
    const int32_t worth = f.depth - kAgeWeight * older;
    if (worth < victimWorth) {
      victimWorth = worth;
      victim = k;
      victimWord = word;
    }
  }
  if (victimWord != 0) {
    const Fields old = Unpack(victimWord);
    // A shallower result of the same position keeps the deeper one, unless
    // it is exact or the old one is of an earlier search.
    if (old.key == key) {
      if (move == kNoMoveId) move = old.move;
      if (bound != kBoundExact && old.age == age && depth + kDepthOffset + 3 < old.depth) return;
    }
  } else if (victim < kCountedEntries) {
    t.filled.fetch_add(1, std::memory_order_relaxed);
  }
  const int32_t stored = ScoreToTable(score, ply);
  const Fields f{key,
                 move,
                 static_cast<int16_t>(stored),
                 static_cast<uint8_t>(depth + kDepthOffset),
                 bound,
                 static_cast<uint8_t>(age)};
  StoreWord(line, victim, Pack(f));
}

}  // namespace tolgar::modern
