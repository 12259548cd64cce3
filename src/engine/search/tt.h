// The transposition table: one block of 10-byte entries, one entry per slot.
#pragma once

#include <cstdint>

namespace tolgar {

#pragma pack(push, 1)
struct HashEntry {
  uint32_t checkKey;
  int16_t score;   // from side 0's view, mate-adjusted
  uint16_t move;   // move index, 65535 none
  uint8_t depth;   // whole plies
  uint8_t state;   // 0 empty, 3 occupied
};
#pragma pack(pop)
static_assert(sizeof(HashEntry) == 10, "a table entry is ten bytes");

constexpr uint8_t kEntryOccupied = 3;

struct TransTable {
  HashEntry* entries = nullptr;
  uint32_t size = 0;   // n: 0 or a power of two
  uint32_t mask = 0;
  uint32_t limit = 0;
  uint32_t filled = 0;
  // Bytes of the block the allocator handed out (size x 10).
  uint64_t blockBytes = 0;
  // False while every entry is known to be zero, so a clear of a fresh
  // table need not touch (and thereby commit) its pages.
  bool mayHoldEntries = false;
};

extern TransTable transTable;

struct ProbeResult {
  bool hit;
  int16_t score;    // from the view of the search position's side to move
  uint8_t outcome;  // 255 - stored depth
};

void SetTableLimit();
// Returns false (keeping the previous table) when the memory cannot be had.
bool ResizeTable(uint32_t requested);
void ClearTable();
// ply: the node's ply; depth: the node's remaining depth in 1/256 ply.
ProbeResult ProbeTable(int32_t ply, int32_t depth);
// outcome: the outcome code of the stored line (9 and 16 are never stored).
void StoreMoveResult(int32_t ply, int32_t depth, uint16_t move, int16_t score, uint8_t outcome);
void StoreNodeResult(int32_t ply, int32_t depth, uint16_t bestMove, int16_t alpha, uint8_t outcome);
// Entry for a key pair, or nullptr: read by the line walk.
const HashEntry* FindEntry(uint32_t indexKey, uint32_t checkKey);
// Filled slots per thousand slots, rounded; 0 without a table.
uint32_t HashFull();
// Size of the allocated block in bytes: what the table really holds.
uint64_t TableBytes();

}  // namespace tolgar
