// Builds book tables in exactly the engine's format: every position reached
// by the lines and games, keyed as the legal-move filter looks it up.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/book.h"
#include "game_reader.h"

namespace tolgar::tool {

constexpr uint32_t kMaxBookWeight = 65535;
// Beyond about nine tenths of the slots the probe chains grow long.
constexpr uint32_t kBookPositionLimit = kBookSlots * 9 / 10;
constexpr int32_t kDefaultMaxPly = 40;
// What the builder writes into the fields the engine gives no meaning.
constexpr uint16_t kBuilderOccupancy = 1;
constexpr uint16_t kBuilderUnread = 0;

struct LineResult {
  int32_t played = 0;  // moves played, at most the ply limit
  int32_t failed = -1; // index of the move that could not be played, -1 none
  const char* reason = "";
};

struct TableStats {
  uint32_t found = 0;      // distinct positions seen
  uint32_t written = 0;    // entries in the table
  uint32_t leftOut = 0;    // lowest weights over the limit
  uint32_t collisions = 0; // check key already on the probe path
};

class BookBuilder {
 public:
  explicit BookBuilder(int32_t maxPly = kDefaultMaxPly) : maxPly_(maxPly) {}

  // Plays the moves from the start position and gives every distinct
  // position reached one unit of weight. Stops at the first move that is not
  // legal (the positions before it still count) or at the ply limit.
  LineResult AddLine(const std::vector<MoveWord>& moves);

  // One more line or game reaching the position; the weight stops at 65,535.
  void AddUnit(uint32_t indexKey, uint32_t checkKey);

  uint32_t PositionCount() const { return static_cast<uint32_t>(positions_.size()); }
  // Weight so far of the position with this key pair; 0 when unseen.
  uint32_t WeightOf(uint32_t indexKey, uint32_t checkKey) const;

  // The table image: heaviest positions first, cut to the limit, each placed
  // at its slot or the next free one.
  std::vector<BookEntry> BuildTable(TableStats& stats) const;

 private:
  struct Seen {
    uint32_t weight;
    uint32_t order;  // first sighting, for a stable cut among equal weights
  };
  static uint64_t Pair(uint32_t indexKey, uint32_t checkKey) {
    return (static_cast<uint64_t>(indexKey) << 32) | checkKey;
  }
  int32_t maxPly_;
  std::unordered_map<uint64_t, Seen> positions_;
};

// Writes all slots, ten little-endian bytes each. False when the file cannot
// be written.
bool WriteBookFile(const std::string& path, const std::vector<BookEntry>& table);

}  // namespace tolgar::tool
