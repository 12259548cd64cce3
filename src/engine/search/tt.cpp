#include "engine/search/tt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/console.h"
#include "engine/game/board.h"
#include "engine/search/search.h"
#include "engine/search/threads.h"
#include "engine/worker.h"
#include "lib/format.h"
#include "lib/math.h"
#include "platform/platform.h"

namespace tolgar {

TransTable transTable;

namespace {

constexpr int8_t kDurationDecimals = 3;
constexpr int32_t kPermille = 1000;
// The smallest page the systems the engine runs on hand out.
constexpr uint64_t kPageBytes = 4096;

constexpr const char* kAllocatedText = "Hash tables ";
constexpr const char* kFreedText = "Hash freed at ";
constexpr const char* kClearedText = "Hash cleared at ";
constexpr const char* kCutText = "Hash of ";
constexpr const char* kCutReasonText = " cannot be had; the table takes ";
// The least a thread writes when a large table is set up or cleared: for
// less, starting it costs more than it saves.
constexpr uint64_t kBytesPerWriter = uint64_t{16} << 20;

std::string CountText(uint64_t value) { return FormatCount(static_cast<int64_t>(value), 0, true); }

std::string Duration(uint32_t ms) { return FormatDuration(ms, kDurationSeconds, kDurationDecimals, false); }

// Whole plies of a remaining depth; quiescence depths count as 0.
int32_t WholePlies(int32_t depth) {
  int32_t plies = depth / kPlyUnits;
  return plies > 0 ? plies : 0;
}

// A mate score is held in the table as the score its position's parent
// would have at ply 2, so that a probe at any ply reads the mate's true
// distance from the probing node: a node at ply p is worth 32767 - P div 2
// for a mate at ply P. The winner's mate lies an odd number of plies away and
// the loser's an even number, which fixes the rounding of each; no real mate
// then reaches the bound, which only a window's edge holds and which is no
// mate. Window edges past every mate at their ply are kept inside the range.
int16_t MateToTable(int16_t score, int32_t ply) {
  const int32_t s = score;
  if (s >= kMateScore && s < kScoreBound) return static_cast<int16_t>(std::min(s + (ply - 1) / 2, kScoreBound - 1));
  if (s <= -kMateScore && s > -kScoreBound) return static_cast<int16_t>(std::max(s - ply / 2 + 1, 1 - kScoreBound));
  return score;
}

int16_t MateFromTable(int16_t score, int32_t ply) {
  const int32_t s = score;
  if (s >= kMateScore && s < kScoreBound) return static_cast<int16_t>(s - (ply - 1) / 2);
  if (s <= -kMateScore && s > -kScoreBound) return static_cast<int16_t>(s + ply / 2 - 1);
  return score;
}

// A mate a search finds is proven, but a deeper search may find a nearer one:
// the winner is sure of at least that mate, the loser of no more. Taken as
// exact, it would show a later search a mate farther than the true one.
uint8_t MateKind(int16_t score, uint8_t state) {
  if ((state & kEntryKindMask) != kEntryExact) return state;
  const uint8_t rest = static_cast<uint8_t>(state & ~kEntryKindMask);
  if (score >= kMateScore && score < kScoreBound) return static_cast<uint8_t>(rest | kEntryLower);
  if (score <= -kMateScore && score > -kScoreBound) return static_cast<uint8_t>(rest | kEntryUpper);
  return state;
}

// The entry count a request turns into: about two thirds to four thirds of
// it, a power of two, halved until it fits the limit.
uint32_t FittedSize(uint32_t requested, uint64_t limit) {
  uint32_t fitted = 0;
  if (requested != 0) {
    uint32_t twice = requested * 2u;  // wraps like the 32-bit original
    fitted = uint32_t{1} << CeilLog2(twice / 3u + 1u);
  }
  while (fitted > limit) fitted /= 2;
  return fitted;
}

bool TableMayHoldEntries() { return transTable.filled > 0 || transTable.mayHoldEntries; }

uint64_t LineCount(uint64_t count) { return (count + kLineEntries - 1) / kLineEntries; }

// The block for `count` entries: their lines and one line of room to align them.
uint64_t BlockBytes(uint64_t count) { return count == 0 ? 0 : (LineCount(count) + 1) * kLineBytes; }

TableLine* FirstLine(void* block) {
  uintptr_t address = reinterpret_cast<uintptr_t>(block);
  uintptr_t aligned = (address + kLineBytes - 1) & ~uintptr_t{kLineBytes - 1};
  return reinterpret_cast<TableLine*>(aligned);
}

// Places of the last line beyond the last slot stay zero, so that a table
// that grows again finds nothing there.
void ClearPlacesBeyond(uint64_t count) {
  const uint64_t place = count % kLineEntries;
  if (place == 0) return;
  char* bytes = reinterpret_cast<char*>(transTable.lines[count / kLineEntries].words);
  std::memset(bytes + place * sizeof(HashEntry), 0, static_cast<size_t>((kLineEntries - place) * sizeof(HashEntry)));
}

// Runs write(first, bytes) over the parts of `bytes` bytes from `base`,
// each part on a thread of its own, as many as "Threads" asks for and the
// size is worth; the last part on the calling thread.
template <typename Write>
void WriteInParts(char* base, uint64_t bytes, Write write) {
  const uint64_t worth = std::max<uint64_t>(1, bytes / kBytesPerWriter);
  const uint64_t parts = std::min<uint64_t>(static_cast<uint64_t>(std::max(ThreadCount(), 1)), worth);
  const uint64_t part = (bytes / parts + kPageBytes - 1) / kPageBytes * kPageBytes;
  std::vector<std::thread> writers;
  uint64_t start = 0;
  for (; start + part < bytes; start += part) writers.emplace_back(write, base + start, part);
  write(base + start, bytes - start);
  for (std::thread& writer : writers) writer.join();
}

// Replaces the block by one of `count` entries keeping the leading ones;
// false leaves the table as it was.
bool Reallocate(uint64_t count) {
  TransTable& t = transTable;
  if (count == t.size) return true;
  if (count == 0) {
    platform::FreeLargeBlock(t.block, t.blockBytes);
    t.block = nullptr;
    t.lines = nullptr;
    return true;
  }
  const uint64_t bytes = BlockBytes(count);
  if (bytes > std::numeric_limits<size_t>::max()) return false;
  const size_t lineBytes = static_cast<size_t>(LineCount(count) * kLineBytes);
  if (count < t.size) {
    // Shrinking keeps the leading bytes but maybe not the alignment: the
    // lines move to the new block's first boundary, which the spare line
    // leaves room for.
    const size_t offset = static_cast<size_t>(reinterpret_cast<char*>(t.lines) - static_cast<char*>(t.block));
    void* block = platform::ShrinkLargeBlock(t.block, t.blockBytes, bytes);
    if (block == nullptr) return false;
    t.block = block;
    t.lines = FirstLine(block);
    if (static_cast<char*>(block) + offset != reinterpret_cast<char*>(t.lines))
      std::memmove(static_cast<void*>(t.lines), static_cast<char*>(block) + offset, lineBytes);
    ClearPlacesBeyond(count);
    return true;
  }
  // Growing: a fresh block leaves the new pages untouched, so that setting
  // "Hash" returns at once; MakeTableReady commits them later.
  void* block = platform::AllocateLargeBlock(bytes);
  if (block == nullptr) return false;
  t.ready = false;
  if (t.size > 0 && TableMayHoldEntries())
    std::memcpy(static_cast<void*>(FirstLine(block)),
                static_cast<const void*>(t.lines),
                static_cast<size_t>(LineCount(t.size) * kLineBytes));
  platform::FreeLargeBlock(t.block, t.blockBytes);
  t.block = block;
  t.lines = FirstLine(block);
  return true;
}

// The fields that follow from a new count, once its block is in place.
void SetCount(uint64_t count, bool spread, bool heldEntries) {
  TransTable& t = transTable;
  t.filled = 0;
  t.mayHoldEntries = heldEntries && count > 0 && t.size > 0;
  t.size = count;
  t.blockBytes = BlockBytes(count);
  t.spread = spread && count > 0;
  t.mask = count > 0 && !t.spread ? static_cast<uint32_t>(count - 1) : 0;
}

void ReportSize(uint32_t elapsed) {
  const TransTable& t = transTable;
  std::string text(kAllocatedText);
  text += CountText(t.size);
  text += " / ";
  text += CountText(t.limit);
  text += " positions in ";
  text += FormatBytes(static_cast<int64_t>(t.blockBytes));
  text += " / ";
  text += FormatBytes(static_cast<int64_t>(BlockBytes(t.limit)));
  text += " allocated at ";
  text += Duration(elapsed);
  InfoString(text);
}

// `scorer` is the side whose view `score` is; entries hold side 0's.
void Store(KeyPair key, int32_t scorer, int32_t ply, int32_t depth, MoveId move, int16_t score, uint8_t outcome,
           uint8_t state) {
  TransTable& t = transTable;
  if (t.size == 0) return;
  if (outcome == kOutcomeOnLineRepetition || outcome == kOutcomeHalfmoveDraw) return;
  const SlotPlace at = PlaceOf(SlotOf(key.index, key.check));
  const uint8_t plies = static_cast<uint8_t>(WholePlies(depth));
  // Only the depth and the state are read, and neither is mixed.
  const HashEntry old = LineCurrent(at) ? UnpackEntry(ReadBits(at)) : HashEntry{};
  if (old.state != 0) {
    if (old.depth > plies) return;
  } else {
    t.filled.store(t.filled.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  int16_t stored = MateToTable(score, ply);
  if (scorer == 1) stored = static_cast<int16_t>(-stored);
  WriteEntry(at, HashEntry{key.check, stored, move, plies, MateKind(score, state)});
}

}  // namespace

void SetTableLimit() {
  transTable.limit = platform::AvailableMemory() / 2 / kLineBytes * kLineEntries + transTable.size;
}

bool ResizeTable(uint32_t requested) {
  const uint64_t count = FittedSize(requested, transTable.limit);
  const uint32_t start = platform::TickCount();
  const bool heldEntries = TableMayHoldEntries();
  if (!Reallocate(count)) return false;
  const uint32_t elapsed = platform::TickCount() - start;
  SetCount(count, false, heldEntries);
  if (count > 0) {
    ReportSize(elapsed);
  } else {
    InfoString(std::string(kFreedText) + Duration(elapsed));
  }
  return true;
}

bool ResizeTableToBytes(uint64_t bytes) {
  const uint64_t asked = bytes / kLineBytes * kLineEntries;
  uint64_t count = std::min(asked, transTable.limit / kLineEntries * kLineEntries);
  const uint32_t start = platform::TickCount();
  const bool heldEntries = TableMayHoldEntries();
  // What the system refuses is asked for again at half the size.
  while (count >= kLineEntries && !Reallocate(count)) count = count / 2 / kLineEntries * kLineEntries;
  if (count < kLineEntries) return false;
  const uint32_t elapsed = platform::TickCount() - start;
  SetCount(count, true, heldEntries);
  // Whatever the debug flag: the client asked for more than it got.
  if (count < asked)
    InfoNote(kCutText + FormatBytes(static_cast<int64_t>(bytes)) + kCutReasonText +
             FormatBytes(static_cast<int64_t>(transTable.blockBytes)));
  ReportSize(elapsed);
  return true;
}

void ClearTable() {
  TransTable& t = transTable;
  uint32_t elapsed = 0;
  // Nothing to clear takes no time: a clock read on either side of no work
  // could still straddle a tick.
  if (t.size > 0 && TableMayHoldEntries()) {
    const uint32_t start = platform::TickCount();
    // A new epoch empties every line at once; only when the count wraps
    // could an old line pass for a current one, so then the lines are zeroed.
    if (++t.epoch == 0)
      WriteInParts(reinterpret_cast<char*>(t.lines), LineCount(t.size) * kLineBytes, [](char* first, uint64_t n) {
        std::memset(first, 0, static_cast<size_t>(n));
      });
    elapsed = platform::TickCount() - start;
  }
  t.filled = 0;
  t.mayHoldEntries = false;
  InfoString(std::string(kClearedText) + Duration(elapsed));
}

void MakeTableReady() {
  TransTable& t = transTable;
  if (t.size == 0 || t.ready) return;
  // The same byte written back: the entries stay as they are.
  WriteInParts(static_cast<char*>(t.block), t.blockBytes, [](char* first, uint64_t n) {
    volatile char* bytes = first;
    for (uint64_t offset = 0; offset < n; offset += kPageBytes) bytes[offset] = bytes[offset];
  });
  t.ready = true;
}

ProbeResult ProbeTable(Worker& w, int32_t ply, int32_t depth, int32_t alpha, int32_t beta) {
  const TransTable& t = transTable;
  ProbeResult miss{false, 0, 0};
  if (t.size == 0) return miss;
  const PositionState& st = w.pos.search.st;
  const SlotPlace at = PlaceOf(SlotOf(st.indexKey, st.checkKey));
  if (!LineCurrent(at)) return miss;
  // The key is unmixed only for an entry that could be taken.
  const EntryBits bits = ReadBits(at);
  HashEntry entry = UnpackEntry(bits);
  if (entry.state == 0 || IsNodeResult(entry) || (entry.checkKey ^ EntryCheck(bits)) != st.checkKey) return miss;
  if (entry.depth < WholePlies(depth)) return miss;
  // The entry holds the mover's view from side 0's: the mover is side 0 when
  // the position it led to has side 1 to move.
  int16_t stored = entry.score;
  if (st.side == 0) stored = static_cast<int16_t>(-stored);
  const int32_t moverScore = MateFromTable(stored, ply);
  const int16_t score = static_cast<int16_t>(-moverScore);
  const uint8_t kind = entry.state & kEntryKindMask;
  const bool decides = kind == kEntryExact || (kind == kEntryLower && moverScore >= beta) ||
                       (kind == kEntryUpper && moverScore <= alpha);
  if (!decides) return miss;
  return ProbeResult{true, score, static_cast<uint8_t>(255 - entry.depth)};
}

void StoreMoveResult(Worker& w, int32_t ply, int32_t depth, MoveId move, int16_t score, uint8_t outcome, uint8_t kind) {
  const PositionState& st = w.pos.search.st;
  Store(KeyPair{st.indexKey, st.checkKey}, 1 - st.side, ply, depth, move, score, outcome, kind);
}

void StoreNodeResult(Worker& w, int32_t ply, int32_t depth, MoveId bestMove, int16_t alpha, uint8_t outcome,
                     uint8_t kind) {
  const PositionState& st = w.pos.search.st;
  const KeyPair otherSide{st.indexKey ^ board.sideKey.index, st.checkKey ^ board.sideKey.check};
  Store(otherSide, st.side, ply, depth, bestMove, alpha, outcome, static_cast<uint8_t>(kind | kEntryNode));
}

bool FindEntry(uint32_t indexKey, uint32_t checkKey, HashEntry& entry) {
  const TransTable& t = transTable;
  if (t.size == 0) return false;
  entry = SlotEntry(SlotOf(indexKey, checkKey));
  return entry.state != 0 && entry.checkKey == checkKey;
}

uint32_t HashFull() {
  const TransTable& t = transTable;
  if (t.size == 0) return 0;
  const auto filled = static_cast<int64_t>(t.filled.load(std::memory_order_relaxed));
  return static_cast<uint32_t>(RoundDiv64(filled * kPermille, static_cast<int64_t>(t.size)));
}

uint64_t TableBytes() { return transTable.blockBytes; }

}  // namespace tolgar
