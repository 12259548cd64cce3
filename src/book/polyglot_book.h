// Opening books in the Polyglot format: 16-byte big-endian entries (key 8,
// move 2, weight 2, learn 4) sorted by key, several entries to a position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/game/types.h"

namespace tolgar {

struct PolyglotEntry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
};

constexpr uint64_t kPolyglotEntryBytes = 16;

// A book file of this ending is read as a Polyglot book (any case).
constexpr const char* kPolyglotSuffix = ".bin";
bool IsPolyglotName(const std::string& fileName);

// The entries of the loaded Polyglot book, in key order; empty while none is
// loaded.
struct PolyglotBook {
  std::vector<PolyglotEntry> entries;
  uint32_t positions = 0;
};

extern PolyglotBook polyglotBook;

inline bool PolyglotBookPresent() { return !polyglotBook.entries.empty(); }

// Reads the file into the book, replacing what it held. Each fault gets one
// info string line: a file that cannot be read, a read that stops short of
// the file's size, a size that is not a whole number of entries (the whole
// entries before the cut are kept), a file with no whole entry, entries out
// of key order (they are sorted), a file past 1 GiB (only its first GiB is
// read). Only a regular file is read.
void LoadPolyglotBook(const std::string& path);
void FreePolyglotBook();

// Decodes one entry; the learn field is not used.
PolyglotEntry DecodePolyglotEntry(const uint8_t* bytes);

// The entries of one position: [first, last) in the book's entries.
struct PolyglotRange {
  uint32_t first = 0;
  uint32_t last = 0;
};
// Binary search; no allocation. An empty range when the key is absent.
PolyglotRange FindPolyglotEntries(uint64_t key);

// Sets weights[j] to the weight the range's entries give moves[j] (summed
// over entries naming the same move, at most 65,535) and answers how many
// entries name none of the moves; the first of those moves' code goes to
// `unnamed`. No allocation.
int32_t PolyglotWeights(PolyglotRange range, const Move* moves, int32_t count, uint16_t* weights, uint16_t& unnamed);

// A move code in the coordinate form (e2e4, e7e8q, castling e1h1); a
// promotion code the format does not use is written as "?".
std::string PolyglotMoveText(uint16_t code);

}  // namespace tolgar
