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
  uint8_t state;   // 0 empty, else the kind of the score and of the entry
};
#pragma pack(pop)
static_assert(sizeof(HashEntry) == 10, "a table entry is ten bytes");

// What a stored score says about the mover's result. A result is searched
// within a window and is exact only strictly inside it: at or above beta it
// is a lower bound, at or below alpha an upper bound.
constexpr uint8_t kEntryUpper = 1;
constexpr uint8_t kEntryLower = 2;
constexpr uint8_t kEntryExact = 3;
constexpr uint8_t kEntryKindMask = 3;
// Set in the entries nodes store for the line walk. Their key is that of the
// same board with the other side to move, so a probe must never take their
// score, and the walk must never take a move entry's move.
constexpr uint8_t kEntryNode = 4;

inline uint8_t ResultKind(int32_t result, int32_t alpha, int32_t beta) {
  if (result >= beta) return kEntryLower;
  if (result <= alpha) return kEntryUpper;
  return kEntryExact;
}
inline bool IsNodeEntry(const HashEntry& entry) { return (entry.state & kEntryNode) != 0; }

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
// ply: the node's ply; depth: the node's remaining depth in 1/256 ply;
// alpha, beta: the node's window (the mover's view). A hit only when the
// entry is deep enough and its score settles the move for that window:
// exact, a lower bound at or above beta, or an upper bound at or below alpha.
ProbeResult ProbeTable(int32_t ply, int32_t depth, int32_t alpha, int32_t beta);
// outcome: the outcome code of the stored line (9 and 16 are never stored);
// kind: kEntryExact, kEntryLower or kEntryUpper (ResultKind).
void StoreMoveResult(int32_t ply, int32_t depth, uint16_t move, int16_t score, uint8_t outcome, uint8_t kind);
void StoreNodeResult(int32_t ply, int32_t depth, uint16_t bestMove, int16_t alpha, uint8_t outcome, uint8_t kind);
// Entry of either kind for a key pair, or nullptr.
const HashEntry* FindEntry(uint32_t indexKey, uint32_t checkKey);
// Filled slots per thousand slots, rounded; 0 without a table.
uint32_t HashFull();
// Size of the allocated block in bytes: what the table really holds.
uint64_t TableBytes();

}  // namespace tolgar
