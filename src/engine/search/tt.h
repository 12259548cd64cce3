// The transposition table: 10-byte entries, one per slot, six to a 64-byte
// line so that no entry straddles two cache lines and a probe costs at most
// one line fill.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/rules/move_id.h"

namespace tolgar {

struct Worker;

#pragma pack(push, 1)
struct HashEntry {
  uint32_t checkKey;
  int16_t score;  // from side 0's view, mate-adjusted
  // A node entry: the node's best move; a move entry: the move that led to
  // the position. kNoMoveId for none.
  MoveId move;
  uint8_t depth;  // whole plies
  uint8_t state;  // 0 empty, else the kind of the score and of the entry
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
// The table holds two kinds of entry. A move's result is stored by the node
// that made the move, under the position the move led to: the probes take
// its score. A node's result, its best move for the line walk, is stored
// under the node's board with the other side to move, so that it never
// takes the slot of the move result that leads to the node (the node counts
// rest on the two lying apart): a probe must never take its score, and the
// walk must never take a move result's move. This bit marks a node's result.
constexpr uint8_t kEntryNode = 4;

inline uint8_t ResultKind(int32_t result, int32_t alpha, int32_t beta) {
  if (result >= beta) return kEntryLower;
  if (result <= alpha) return kEntryUpper;
  return kEntryExact;
}
inline bool IsNodeResult(const HashEntry& entry) { return (entry.state & kEntryNode) != 0; }

// Slot i is place i % 6 of line i / 6: a key finds the slot it always had,
// only the address of the slot moved.
constexpr uint32_t kLineEntries = 6;
constexpr uint32_t kLineBytes = 64;
constexpr uint32_t kLineWords = kLineBytes / sizeof(uint64_t);
constexpr uint32_t kEpochShift = 32;  // the epoch fills the last four bytes
// Six ten-byte entries, then the epoch: the clear this line was last written
// after. A line of an older one reads as empty, so a clear need not touch the
// whole table. Other search threads may read and write the same line at any
// moment, so it is read and written word by word with relaxed atomics; an
// entry made of two writes' halves fails its key check (see EntryCheck).
struct alignas(kLineBytes) TableLine {
  uint64_t words[kLineWords];
};
static_assert(sizeof(TableLine) == kLineBytes, "six entries fill one cache line");
static_assert(kLineEntries * sizeof(HashEntry) + sizeof(uint32_t) == kLineBytes, "the epoch fills the line");

struct TransTable {
  TableLine* lines = nullptr;  // the first line boundary inside the block
  void* block = nullptr;       // what the allocator handed out
  uint64_t size = 0;           // n: 0, a power of two, or (spread) whole lines
  uint32_t mask = 0;           // n - 1 for a power of two
  // A table sized to a large request rather than to a power of two: a key
  // pair is spread over its slots by a multiplication (SlotOf).
  bool spread = false;
  uint64_t limit = 0;
  // Slots written since the clear; every search thread counts its own
  // stores, so a rare lost count only rounds the "hashfull" figure.
  std::atomic<uint64_t> filled{0};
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

// An entry's ten bytes as two numbers: its first eight bytes (the key, the
// score, the move) and its last two (the depth, the state), in the order
// they lie in memory on the little-endian machines the engine runs on.
struct EntryBits {
  uint64_t low;
  uint16_t high;
};

inline EntryBits PackEntry(const HashEntry& entry) {
  return EntryBits{uint64_t{entry.checkKey} | uint64_t{static_cast<uint16_t>(entry.score)} << 32 |
                       uint64_t{entry.move} << 48,
                   static_cast<uint16_t>(entry.depth | entry.state << 8)};
}

inline HashEntry UnpackEntry(EntryBits bits) {
  return HashEntry{static_cast<uint32_t>(bits.low),
                   static_cast<int16_t>(static_cast<uint16_t>(bits.low >> 32)),
                   static_cast<uint16_t>(bits.low >> 48),
                   static_cast<uint8_t>(bits.high),
                   static_cast<uint8_t>(bits.high >> 8)};
}

// What the stored key is mixed with: the entry's other fields, so that an
// entry whose words come from two different stores no longer matches its
// position. An empty entry mixes to 0.
inline uint32_t EntryCheck(EntryBits bits) {
  const uint64_t data = bits.low >> 32 | uint64_t{bits.high} << 32;
  return static_cast<uint32_t>((data * 0x9E3779B97F4A7C15ull) >> 32);
}
inline uint32_t EntryCheck(const HashEntry& entry) { return EntryCheck(PackEntry(entry)); }

inline uint64_t LoadWord(const TableLine& line, uint32_t k) {
  return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(line.words[k])).load(std::memory_order_relaxed);
}
inline void StoreWord(TableLine& line, uint32_t k, uint64_t value) {
  std::atomic_ref<uint64_t>(line.words[k]).store(value, std::memory_order_relaxed);
}
inline uint32_t LineEpoch(const TableLine& line) {
  return static_cast<uint32_t>(LoadWord(line, kLineWords - 1) >> kEpochShift);
}

// Where a slot's entry lies: the first of the two words that hold it, and
// the bit it starts at in that word (0, 16, 32 or 48: entries are ten bytes).
struct SlotPlace {
  TableLine* line;
  uint32_t word;
  uint32_t shift;
};

// The slot of a key pair. A power-of-two table takes the index key's low
// bits, as it always has. A spread one maps the index key, with 16 bits of
// the check key below it, onto its slots in proportion, so that a table of
// more than 2^32 slots reaches all of them; the check key's top 16 bits,
// which the modern layout keeps as its key, play no part.
inline uint64_t SlotOf(uint32_t indexKey, uint32_t checkKey) {
  const TransTable& t = transTable;
  if (!t.spread) return indexKey & t.mask;
#ifdef __SIZEOF_INT128__
  __extension__ using Product = unsigned __int128;
  const uint64_t spreadKey = uint64_t{indexKey} << 32 | uint64_t{checkKey & 0xFFFFu} << 16;
  return static_cast<uint64_t>(static_cast<Product>(spreadKey) * t.size >> 64);
#else
  // Builds without 128-bit products have a 32-bit address space, whose
  // tables have fewer than 2^32 slots.
  static_cast<void>(checkKey);
  return uint64_t{indexKey} * t.size >> 32;
#endif
}

inline SlotPlace PlaceOf(uint64_t slot) {
  const uint32_t offset = slot % kLineEntries * sizeof(HashEntry);
  return SlotPlace{&transTable.lines[slot / kLineEntries], offset / 8, offset % 8 * 8};
}

// The entry's bits out of the two words, by shifts: a copy through memory
// at an odd offset would make the loads wait for the stores just made.
inline EntryBits ReadBits(const SlotPlace& at) {
  const uint64_t first = LoadWord(*at.line, at.word);
  const uint64_t second = LoadWord(*at.line, at.word + 1);
  // Two steps, so that a shift of 0 never shifts by the whole word.
  return EntryBits{first >> at.shift | second << (63 - at.shift) << 1, static_cast<uint16_t>(second >> at.shift)};
}

inline void WriteBits(const SlotPlace& at, EntryBits bits) {
  const uint64_t first = LoadWord(*at.line, at.word);
  const uint64_t second = LoadWord(*at.line, at.word + 1);
  const uint64_t keptFirst = first & ~(~uint64_t{0} << at.shift);
  const uint64_t ownSecond = ~uint64_t{0} >> (48 - at.shift);  // the entry's bits of the second word
  StoreWord(*at.line, at.word, keptFirst | bits.low << at.shift);
  StoreWord(*at.line,
            at.word + 1,
            (second & ~ownSecond) | bits.low >> (63 - at.shift) >> 1 | uint64_t{bits.high} << at.shift);
}

// A line older than the last clear reads as empty; a store empties it first,
// as the clear would have left it.
inline bool LineCurrent(const SlotPlace& at) { return LineEpoch(*at.line) == transTable.epoch; }
inline void RenewLine(const SlotPlace& at) {
  for (uint32_t k = 0; k + 1 < kLineWords; ++k) StoreWord(*at.line, k, 0);
  StoreWord(*at.line, kLineWords - 1, uint64_t{transTable.epoch} << kEpochShift);
}

// The entry of a slot as a reader sees it, its key unmixed.
inline HashEntry SlotEntry(uint64_t slot) {
  const SlotPlace at = PlaceOf(slot);
  if (!LineCurrent(at)) return HashEntry{};
  EntryBits bits = ReadBits(at);
  bits.low ^= EntryCheck(bits);
  return UnpackEntry(bits);
}

// Writes an entry, its key mixed.
inline void WriteEntry(const SlotPlace& at, const HashEntry& entry) {
  if (!LineCurrent(at)) RenewLine(at);
  EntryBits bits = PackEntry(entry);
  bits.low ^= EntryCheck(bits);
  WriteBits(at, bits);
}

// Starts loading the line of a key that a probe or a store will want soon;
// a wrong guess costs only the load. Only the index key is at hand: in a
// spread table of more than 2^32 slots the check key's bits move the slot a
// few lines on, and the guess is wrong.
inline void PrefetchSlot(uint32_t indexKey) {
  const TransTable& t = transTable;
  // The whole line, as the slot lies within it. GCC 12 deletes a prefetch
  // that it inlines into a caller as dead code; the empty volatile statement
  // (which emits nothing) keeps it.
  if (t.size != 0) __builtin_prefetch(&t.lines[SlotOf(indexKey, 0) / kLineEntries]);
  asm volatile("");
}

struct ProbeResult {
  bool hit;
  int16_t score;    // from the view of the search position's side to move
  uint8_t outcome;  // 255 - stored depth
};

void SetTableLimit();
// A power-of-two table of about `requested` entries (FittedSize in tt.cpp).
// Returns false (keeping the previous table) when the memory cannot be had.
bool ResizeTable(uint32_t requested);
// A spread table of the whole lines within `bytes`, or of as many as the
// limit and the system allow, which an "info string" then reports; false
// (keeping the previous table) only when not even one line can be had.
bool ResizeTableToBytes(uint64_t bytes);
void ClearTable();
// Writes each page of a table not yet ready, keeping its contents, so that
// the first search after "Hash" is set does not pay for committing the
// memory; called while no search runs ("isready", "ucinewgame", "go"). A
// large table is written by as many threads as "Threads" asks for.
void MakeTableReady();
// ply: the node's ply; depth: the node's remaining depth in 1/256 ply;
// alpha, beta: the node's window (the mover's view). A hit only when the
// entry is deep enough and its score settles the move for that window:
// exact, a lower bound at or above beta, or an upper bound at or below alpha.
ProbeResult ProbeTable(Worker& w, int32_t ply, int32_t depth, int32_t alpha, int32_t beta);
// outcome: the outcome code of the stored line (9 and 16 are never stored);
// kind: kEntryExact, kEntryLower or kEntryUpper (ResultKind).
// A move's result: the search position is the one the move led to, `score`
// the mover's, `move` the move made.
void StoreMoveResult(Worker& w, int32_t ply, int32_t depth, MoveId move, int16_t score, uint8_t outcome, uint8_t kind);
// A node's result: the search position is the node's, `alpha` its side to
// move's score, `bestMove` its best move.
void StoreNodeResult(Worker& w, int32_t ply, int32_t depth, MoveId bestMove, int16_t alpha, uint8_t outcome,
                     uint8_t kind);
// Entry of either kind for a key pair; false when there is none.
bool FindEntry(uint32_t indexKey, uint32_t checkKey, HashEntry& entry);
// Filled slots per thousand slots, rounded; 0 without a table.
uint32_t HashFull();
// Size of the allocated block in bytes: what the table really holds.
uint64_t TableBytes();

}  // namespace tolgar
