// The order in which moves are tried: the root order, the order of each
// node's moves (all of them, or those a threshold lets through), and the
// line memory that puts last time's move first.
#include "engine/search/ordering.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/game/types.h"
#include "engine/rules/generator.h"
#include "engine/search/root.h"
#include "engine/worker.h"
#include "lib/sorts.h"

namespace tolgar {

namespace {

// Ordering keys are bytes; a bit set of 256 bits says which occur in a list.
constexpr int32_t kKeyValues = 256;
constexpr int32_t kWordBits = 64;
constexpr int32_t kKeyWords = kKeyValues / kWordBits;

// The last move of the full order: the lowest key, generated last among
// equals. Kept in locals, which the compiler updates without branches.
struct LowestKey {
  int32_t index;
  int32_t key = kKeyValues;
  void Note(int32_t i, uint8_t k) {
    const bool lower = k <= key;
    key = lower ? k : key;
    index = lower ? i : index;
  }
};

void SetMemory(Worker& w, int32_t rootIndex, int32_t fromPly, int32_t toPly, uint16_t value) {
  for (int32_t q = fromPly; q <= toPly; ++q) w.root.memory[rootIndex][q] = value;
}

// Turns the count of moves with `key` into the place of the first of them.
inline int32_t PlaceKey(uint16_t* next, int32_t key, int32_t place) {
  const int32_t moves = next[key];
  next[key] = static_cast<uint16_t>(place);
  return place + moves;
}

// The line memory's move for this ply, if the list has it; the memory is
// spent either way, so it leads only the first ordering after it was set.
int32_t TakeMemoryMove(Worker& w, int32_t p, int32_t count) {
  uint16_t& memory = w.root.memory[w.search.line[1].chosenMove][p];
  int32_t first = -1;
  if (memory != kNoMove) {
    if (memory < count) first = memory;
    memory = kNoMove;
  }
  return first;
}

// The line memory's move in the first place of the node's order, when it
// names one of its moves; answers the places filled.
int32_t PlaceMemoryMove(Worker& w, int32_t p, int32_t count, int32_t& memoryMove) {
  memoryMove = TakeMemoryMove(w, p, count);
  if (memoryMove < 0) return 0;
  w.search.order[p][0] = static_cast<uint16_t>(memoryMove);
  return 1;
}

}  // namespace

// Falling ordering key (rising when the goal is reversed), generation order
// among equal keys, after the line memory's move when it names one of ours.
// A counting sort: keys are bytes and a list holds only a dozen or so
// distinct ones, so the occurring keys are walked through a bit set.
void OrderMoves(Worker& w, int32_t p, const Move* list, int32_t count) {
  uint16_t* order = w.search.order[p];
  int32_t first = -1;
  int32_t filled = PlaceMemoryMove(w, p, count, first);
  uint16_t next[kKeyValues];  // the moves of each key, then where they go
  uint64_t present[kKeyWords] = {};
  for (int32_t i = 0; i < count; ++i) {
    if (i == first) continue;
    const uint8_t key = list[i].key;
    const uint64_t bit = uint64_t{1} << (key % kWordBits);
    if ((present[key / kWordBits] & bit) == 0) {
      present[key / kWordBits] |= bit;
      next[key] = 0;
    }
    ++next[key];
  }
  if (game.opt.goalReversed) {
    for (int32_t w = 0; w < kKeyWords; ++w)
      for (uint64_t bits = present[w]; bits != 0; bits &= bits - 1)
        filled = PlaceKey(next, w * kWordBits + std::countr_zero(bits), filled);
  } else {
    for (int32_t w = kKeyWords - 1; w >= 0; --w)
      for (uint64_t bits = present[w]; bits != 0;) {
        const int32_t top = static_cast<int32_t>(std::bit_width(bits)) - 1;
        bits ^= uint64_t{1} << top;
        filled = PlaceKey(next, w * kWordBits + top, filled);
      }
  }
  for (int32_t i = 0; i < count; ++i) {
    if (i == first) continue;
    order[next[list[i].key]++] = static_cast<uint16_t>(i);
  }
}

int32_t LastInOrder(const Move* list, int32_t count, int32_t first) {
  LowestKey lowest{first};
  for (int32_t i = 0; i < count; ++i) {
    if (i == first) continue;
    lowest.Note(i, list[i].key);
  }
  return lowest.index;
}

namespace {

// Places move i among the moves from `sorted` on, after those of a key at
// least as high: moves offered in list order keep it among equals.
inline void InsertByKey(uint16_t* order, int32_t sorted, int32_t& filled, const Move* list, int32_t i) {
  const uint8_t key = list[i].key;
  int32_t j = filled;
  while (j > sorted && list[order[j - 1]].key < key) {
    order[j] = order[j - 1];
    --j;
  }
  order[j] = static_cast<uint16_t>(i);
  ++filled;
}

}  // namespace

int32_t OrderTriedSpans(Worker& w, int32_t p, const Move* list, int32_t count, uint8_t threshold, const MoveSpan* spans,
                        int32_t spanCount, int32_t& memoryMove) {
  uint16_t* order = w.search.order[p];
  const int32_t sorted = PlaceMemoryMove(w, p, count, memoryMove);
  const int32_t first = memoryMove;
  int32_t filled = sorted;
  for (int32_t s = 0; s < spanCount; ++s) {
    for (int32_t i = spans[s].begin; i < spans[s].end; ++i) {
      if (i != first && list[i].key >= threshold) InsertByKey(order, sorted, filled, list, i);
    }
  }
  return filled;
}

int32_t OrderTriedMoves(Worker& w, int32_t p, const Move* list, int32_t count, uint8_t threshold, int32_t& last,
                        int32_t& memoryMove) {
  uint16_t* order = w.search.order[p];
  const int32_t sorted = PlaceMemoryMove(w, p, count, memoryMove);
  const int32_t first = memoryMove;
  int32_t filled = sorted;
  LowestKey lowest{first};
  for (int32_t i = 0; i < count; ++i) {
    if (i == first) continue;
    const uint8_t key = list[i].key;
    lowest.Note(i, key);
    if (key < threshold) continue;
    InsertByKey(order, sorted, filled, list, i);
  }
  last = lowest.index;
  return filled;
}

int32_t ChosenMove(Worker& w, int32_t q) {
  LineEntry& node = w.search.line[q];
  if (!node.choicePending) return node.chosenMove;
  const PendingChoice& pending = w.search.pendingChoice[q];
  Position saved;
  CopyPosition(w.pos.search, saved);
  const Generator savedOutputs = w.gen;
  LoadSearchPosition(w.pos, pending.position);
  w.pos.search.st.side = pending.mover;
  GenerateMoves(w.pos, w.gen, w.passes);
  node.chosenMove = LastInOrder(w.pos.listStart, pending.moveCount, pending.memoryMove);
  node.choicePending = false;
  LoadSearchPosition(w.pos, saved);
  w.gen = savedOutputs;
  return node.chosenMove;
}

void BuildRootOrder(Worker& w) {
  RootDriver& r = w.root;
  const int32_t k = w.legal.rootMoveCount;
  int16_t keys[kRootMoveCapacity];
  uint32_t values[kRootMoveCapacity];
  for (int32_t j = 0; j < k; ++j) {
    const int16_t key = w.pos.rootMoves[j].key;
    keys[j] = game.opt.goalReversed ? key : static_cast<int16_t>(-key);
    values[j] = static_cast<uint32_t>(j);
  }
  SortByKey(k, keys, values);
  for (int32_t j = 0; j < k; ++j) {
    r.order[j] = static_cast<int32_t>(values[j]);
    r.lineOf[j] = 0;
    r.score[j] = kNoScore;
    r.depth[j] = 0;
    r.outcome[j] = 0;
  }
}

void ClearLineMemory(Worker& w) { std::memset(w.root.memory, 0xFF, sizeof w.root.memory); }

void RememberChosenMoves(Worker& w, int32_t rootIndex) {
  const int32_t depth = w.search.status.iterationDepth;
  for (int32_t q = 2; q <= depth && q <= kLastPly; ++q)
    w.root.memory[rootIndex][q] = static_cast<uint16_t>(ChosenMove(w, q));
  SetMemory(w, rootIndex, std::max(2, depth + 1), kLastPly, kNoMove);
}

void RememberBestLine(Worker& w, int32_t rootIndex) {
  const LineEntry& reply = w.search.line[2];
  const int32_t end = reply.lineEnd;
  for (int32_t q = 2; q <= end; ++q) w.root.memory[rootIndex][q] = reply.row[q - 2];
  SetMemory(w, rootIndex, std::max(2, end + 1), kLastPly, kNoMove);
}

void PlaceAmongSearched(Worker& w, int32_t n, int32_t rootIndex, int16_t v) {
  RootDriver& r = w.root;
  int32_t from = 0;
  while (from < n && r.order[from] != rootIndex) ++from;
  for (int32_t i = from; i < n; ++i) r.order[i] = r.order[i + 1];
  int32_t place = 0;
  while (place < n && r.score[r.order[place]] >= v) ++place;
  for (int32_t i = n; i > place; --i) r.order[i] = r.order[i - 1];
  r.order[place] = rootIndex;
}

void MoveUpRootOrder(Worker& w, int32_t n, int16_t v) {
  RootDriver& r = w.root;
  const int32_t moved = r.order[n];
  int32_t position = n;
  while (position > 0 && v > r.score[r.order[position - 1]]) --position;
  for (int32_t i = n; i > position; --i) r.order[i] = r.order[i - 1];
  r.order[position] = moved;
}

}  // namespace tolgar
