// Builds book tables in exactly the engine's format: every position reached
// by the lines and games, keyed as the legal-move filter looks it up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "engine/game/board.h"
#include "game_reader.h"
#include "position_counter.h"
#include "san.h"

namespace tolgar::tool {

// Beyond about nine tenths of the slots the probe chains grow long.
constexpr uint32_t kBookPositionLimit = kBookSlots * 9 / 10;
constexpr int32_t kDefaultMaxPly = 40;
// What the builder writes into the fields the engine gives no meaning.
constexpr uint16_t kBuilderOccupancy = 1;
constexpr uint16_t kBuilderUnread = 0;

struct LineResult {
  int32_t played = 0;   // moves played, at most the ply limit
  int32_t failed = -1;  // index of the move that could not be played, -1 none
  const char* reason = "";
};

struct TableStats {
  uint32_t found = 0;       // distinct positions held when the table was made
  uint32_t written = 0;     // entries in the table
  uint32_t leftOut = 0;     // lowest weights over the limit
  uint32_t collisions = 0;  // check key already on the probe path
};

class BookBuilder {
 public:
  explicit BookBuilder(int32_t maxPly = kDefaultMaxPly, int counterBits = kDefaultCounterBits)
      : maxPly_(maxPly), counter_(counterBits), resolved_(kResolvedSlots) {}

  // A line or game is played move by move from the start position, and each
  // distinct position it reaches gets one unit of weight when it ends. It
  // stops at the first move that is not legal (the positions before it still
  // count) or at the ply limit.
  void BeginLine();
  // Plays one move word; false when the line takes no more moves (the ply
  // limit is reached or this move could not be played).
  bool PlayWord(std::string_view word);
  LineResult EndLine();
  // How the open line has gone so far.
  const LineResult& LineSoFar() const { return line_; }
  // Ends the line without counting any of its positions.
  void DiscardLine() { open_ = false; }

  // The whole line at once.
  LineResult AddLine(const std::vector<MoveWord>& moves);

  // One more line or game reaching the position; the weight stops at 65,535.
  void AddUnit(uint32_t indexKey, uint32_t checkKey) { counter_.Add(Pair(indexKey, checkKey)); }

  uint32_t PositionCount() const { return counter_.Size(); }
  // Weight so far of the position with this key pair; 0 when unseen.
  uint32_t WeightOf(uint32_t indexKey, uint32_t checkKey) const { return counter_.WeightOf(Pair(indexKey, checkKey)); }
  const PositionCounter& Counter() const { return counter_; }

  // The table image: heaviest positions first, cut to the limit, each placed
  // at its slot or the next free one.
  std::vector<BookEntry> BuildTable(TableStats& stats) const;

 private:
  static uint64_t Pair(uint32_t indexKey, uint32_t checkKey) {
    return (static_cast<uint64_t>(indexKey) << 32) | checkKey;
  }
  bool Fail(const char* reason);
  // Index in board.rootMoves of the one legal move the text names, or
  // kNoMatch or kAmbiguous.
  int ResolveMove(const SanMove& san);
  // Moves already resolved, by position and move word: games share their
  // openings, and a move found here needs no generation. The position's own
  // key pair and en-passant square tell positions apart.
  struct ResolvedMove {
    uint64_t position;
    uint64_t word;  // the move word's bytes; 0 marks a free slot
    Move move;
  };
  static constexpr size_t kResolvedSlots = size_t{1} << 16;
  static constexpr uint64_t kResolvedMixer = 0x9E3779B97F4A7C15ull;
  static uint64_t ResolvedPosition();
  size_t ResolvedSlot(uint64_t position, uint64_t word) const;
  Move* Resolved(std::string_view word);
  void Remember(std::string_view word, const Move& move);
  struct Candidate {
    int32_t index;
    bool legal;  // known legal without trying it
  };
  int32_t maxPly_;
  PositionCounter counter_;
  // The line being played.
  bool open_ = false;
  LineResult line_;
  std::vector<uint64_t> reached_;
  std::vector<ResolvedMove> resolved_;
  std::vector<Candidate> candidates_;
  Position before_;  // where each candidate move is tried from
};

// The legal moves of the search position, in board.rootMoves, as the engine
// lists them before a search (with their book weights in legal.bookWeight).
int32_t LegalRootMoves();

// The bytes of the book file: all slots, ten little-endian bytes each.
std::vector<uint8_t> BookFileImage(const std::vector<BookEntry>& table);

// Writes all slots, ten little-endian bytes each. False when the file cannot
// be written.
bool WriteBookFile(const std::string& path, const std::vector<BookEntry>& table);

}  // namespace tolgar::tool
