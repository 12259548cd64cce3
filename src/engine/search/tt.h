// The transposition table: 10-byte entries, one per slot, six to a 64-byte
// line so that no entry straddles two cache lines and a probe costs at most
// one line fill.
#pragma once

#include <cstdint>

namespace tolgar {

struct Worker;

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

// Slot i is place i % 6 of line i / 6: a key finds the slot it always had,
// only the address of the slot moved.
constexpr uint32_t kLineEntries = 6;
constexpr uint32_t kLineBytes = 64;
struct alignas(kLineBytes) TableLine {
  HashEntry entry[kLineEntries];
  // The clear this line was last written after: a line of an older one
  // reads as empty, so a clear need not touch the whole table.
  uint32_t epoch;
};
static_assert(sizeof(TableLine) == kLineBytes, "six entries fill one cache line");

struct TransTable {
  TableLine* lines = nullptr;  // the first line boundary inside the block
  void* block = nullptr;       // what the allocator handed out
  uint32_t size = 0;   // n: 0 or a power of two
  uint32_t mask = 0;
  uint32_t limit = 0;
  uint32_t filled = 0;
  // Bytes of the block the allocator handed out: whole lines for the slots
  // and one line more, from which the lines are aligned.
  uint64_t blockBytes = 0;
  // False while every entry is known to be zero, so a clear of a fresh
  // table need not touch (and thereby commit) its pages.
  bool mayHoldEntries = false;
  // Lines of another epoch hold nothing. Fresh lines are zero, of epoch 0.
  uint32_t epoch = 0;
  // Every page of the block has been written once, so the system has
  // committed it: a search no longer pays for that, slot by slot.
  bool ready = false;
};

extern TransTable transTable;

inline constexpr HashEntry kEmptyEntry{};

// The entry of a slot as a reader sees it: empty when its line predates the
// last clear.
inline const HashEntry& SlotEntry(uint32_t slot) {
  const TableLine& line = transTable.lines[slot / kLineEntries];
  return line.epoch == transTable.epoch ? line.entry[slot % kLineEntries] : kEmptyEntry;
}

// The entry of a slot for a store; a line older than the last clear is
// emptied first, as the clear would have left it.
inline HashEntry& WritableSlot(uint32_t slot) {
  TableLine& line = transTable.lines[slot / kLineEntries];
  if (line.epoch != transTable.epoch) line = TableLine{{}, transTable.epoch};
  return line.entry[slot % kLineEntries];
}

// Starts loading the line of a key that a probe or a store will want soon;
// a wrong guess costs only the load.
inline void PrefetchSlot(uint32_t indexKey) {
  const TransTable& t = transTable;
  // The whole line, as the slot lies within it. GCC 12 deletes a prefetch
  // that it inlines into a caller as dead code; the empty volatile statement
  // (which emits nothing) keeps it.
  if (t.size != 0) __builtin_prefetch(&t.lines[(indexKey & t.mask) / kLineEntries]);
  asm volatile("");
}

struct ProbeResult {
  bool hit;
  int16_t score;    // from the view of the search position's side to move
  uint8_t outcome;  // 255 - stored depth
};

void SetTableLimit();
// Returns false (keeping the previous table) when the memory cannot be had.
bool ResizeTable(uint32_t requested);
void ClearTable();
// Writes each page of a table not yet ready, keeping its contents, so that
// the first search after "Hash" is set does not pay for committing the
// memory; called while no search runs ("isready", "ucinewgame", "go").
void MakeTableReady();
// ply: the node's ply; depth: the node's remaining depth in 1/256 ply;
// alpha, beta: the node's window (the mover's view). A hit only when the
// entry is deep enough and its score settles the move for that window:
// exact, a lower bound at or above beta, or an upper bound at or below alpha.
ProbeResult ProbeTable(Worker& w, int32_t ply, int32_t depth, int32_t alpha, int32_t beta);
// outcome: the outcome code of the stored line (9 and 16 are never stored);
// kind: kEntryExact, kEntryLower or kEntryUpper (ResultKind).
void StoreMoveResult(Worker& w, int32_t ply, int32_t depth, uint16_t move, int16_t score, uint8_t outcome, uint8_t kind);
void StoreNodeResult(Worker& w, int32_t ply, int32_t depth, uint16_t bestMove, int16_t alpha, uint8_t outcome, uint8_t kind);
// Entry of either kind for a key pair, or nullptr.
const HashEntry* FindEntry(uint32_t indexKey, uint32_t checkKey);
// Filled slots per thousand slots, rounded; 0 without a table.
uint32_t HashFull();
// Size of the allocated block in bytes: what the table really holds.
uint64_t TableBytes();

}  // namespace tolgar
