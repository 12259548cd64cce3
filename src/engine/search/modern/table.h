// The modern search's entries in the transposition table's memory: one
// 64-bit word an entry, seven to a 64-byte line, whose last word keeps the
// table's epoch as for the engine's own entries (so "Clear Hash" and a new
// table empty both alike). A word is read and written whole, so threads never
// see an entry made of two stores. The two styles' entries are never mixed:
// changing the style clears the table.
#pragma once

#include <cstdint>

#include "engine/rules/move_id.h"

namespace tolgar::modern {

constexpr uint8_t kBoundUpper = 1;
constexpr uint8_t kBoundLower = 2;
constexpr uint8_t kBoundExact = 3;

struct TableHit {
  bool found = false;
  MoveId move = kNoMoveId;
  int32_t score = 0;  // from the prober's view, mate distances from its ply
  int32_t depth = 0;
  uint8_t bound = 0;
};

// Starts a new search: entries of earlier ones are replaced first.
void AgeTable();
// Starts loading the line of a position that a probe will soon want.
void PrefetchEntry(uint32_t indexKey);
TableHit ProbeEntry(uint32_t indexKey, uint32_t checkKey, int32_t ply);
void StoreEntry(uint32_t indexKey, uint32_t checkKey, int32_t ply, MoveId move, int32_t score, int32_t depth,
                uint8_t bound);

}  // namespace tolgar::modern
