// Book moves from a Polyglot book at the root: only moves the book holds for
// the position, drawn in proportion to their weights, never an entry that
// names no legal move, and no book at all in a Chess960 game.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/polyglot_key.h"
#include "lib/math.h"
#include "search_fixture.h"
#include "temp_dir.h"

namespace tolgar::search_test {
namespace {

// The moves the file holds for a key, by their coordinate text with castling
// by the king's squares, as "bestmove" writes it: read here byte by byte,
// apart from the engine's reader.
std::map<std::string, int> MovesInFile(const std::string& path, uint64_t key) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, int> moves;
  for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
    auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])); };
    uint64_t entryKey = 0;
    for (size_t i = 0; i < 8; ++i) entryKey = entryKey << 8 | byte(i);
    if (entryKey != key) continue;
    const int code = static_cast<int>(byte(8) << 8 | byte(9));
    std::string text = {static_cast<char>('a' + (code >> 6 & 7)),
                        static_cast<char>('1' + (code >> 9 & 7)),
                        static_cast<char>('a' + (code & 7)),
                        static_cast<char>('1' + (code >> 3 & 7))};
    if (text == "e1h1" || text == "e8h8") text[2] = 'g';
    if (text == "e1a1" || text == "e8a8") text[2] = 'c';
    if (code >> 12) text += " nbrq"[code >> 12];
    moves[text] += static_cast<int>(byte(10) << 8 | byte(11));
  }
  return moves;
}

uint64_t GameKey() {
  uint64_t key = 0;
  EXPECT_TRUE(PolyglotKey(game.position, key));
  return key;
}

std::string EntryBytes(uint64_t key, uint16_t move, uint16_t weight) {
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(key >> shift));
  const uint16_t words[] = {move, weight, 0, 0};
  for (uint16_t word : words) {
    bytes.push_back(static_cast<char>(word >> 8));
    bytes.push_back(static_cast<char>(word));
  }
  return bytes;
}

class PolyglotRootTest : public SearchTest {
 protected:
  void TearDown() override {
    FreeBook();
    SearchTest::TearDown();
  }
  static void UseBook(const std::string& path) {
    options.values[kBookFile].text = path;
    SetOption(kOwnBook, 1);
    ApplyOption(kBookFile);
  }
  // One "go depth 1": the move, and whether it came from the book.
  static std::string Go(bool& fromBook) {
    Captured().clear();
    GoDepth(1);
    fromBook = control.stopFlag.load() == kStopBeforeSearch;
    return BestMove();
  }

  testing::TempDir temp_;
};

// Walks from the start as long as the engine answers from the book, many
// times over: every move it plays is one the book holds for the position.
TEST_F(PolyglotRootTest, EveryBookMovePlayedIsOneTheBookHolds) {
  UseBook(TOLGAR_OPENINGS_POLYGLOT);
  randomGenerator.seed = 7;
  int32_t bookMoves = 0;
  for (int start = 0; start < 60; ++start) {
    std::string moves;
    for (bool fromBook = true; fromBook;) {
      SetPosition("startpos", moves);
      const std::map<std::string, int> held = MovesInFile(TOLGAR_OPENINGS_POLYGLOT, GameKey());
      const std::string move = Go(fromBook);
      if (!fromBook) {
        EXPECT_FALSE(move.empty());
        break;
      }
      ASSERT_TRUE(held.count(move)) << "after '" << moves << "': " << move;
      EXPECT_GT(held.at(move), 0);
      moves += (moves.empty() ? "" : " ") + move;
      ++bookMoves;
    }
  }
  EXPECT_GT(bookMoves, 60 * 4);
}

// After 1. d4 Nf6 2. c4 e6 the book holds 3. Nc3 (98 lines), 3. Nf3 (89),
// 3. g3 (31) and three moves of one line each; with "Book Accept" 4 the
// threshold is 25, and each of the first three comes about as often as its
// weight says: within five standard deviations over 3,000 draws.
TEST_F(PolyglotRootTest, BookMovesAreDrawnInProportionToTheirWeights) {
  UseBook(TOLGAR_OPENINGS_POLYGLOT);
  SetOption(kBookAccept, 4);
  SetPosition("startpos", "d2d4 g8f6 c2c4 e7e6");
  const std::map<std::string, int> held = MovesInFile(TOLGAR_OPENINGS_POLYGLOT, GameKey());
  int largest = 0;
  for (const auto& [move, weight] : held) largest = std::max(largest, weight);
  const int threshold = RoundDiv(largest, 4);
  int total = 0;
  for (const auto& [move, weight] : held) total += weight >= threshold ? weight : 0;
  ASSERT_EQ(held.size(), 6u);
  randomGenerator.seed = 12345;
  constexpr int kDraws = 3000;
  std::map<std::string, int> played;
  for (int draw = 0; draw < kDraws; ++draw) {
    bool fromBook = false;
    const std::string move = Go(fromBook);
    ASSERT_TRUE(fromBook);
    ++played[move];
  }
  for (const auto& [move, weight] : held) {
    if (weight < threshold) {
      EXPECT_EQ(played[move], 0) << move << " weighs " << weight << ", below " << threshold;
      continue;
    }
    const double p = static_cast<double>(weight) / total;
    const double sigma = std::sqrt(kDraws * p * (1 - p));
    EXPECT_NEAR(played[move], kDraws * p, 5 * sigma) << move << " weighs " << weight << " of " << total;
  }
}

// Entries that name no legal move get a line and weigh nothing: the engine
// plays a legal entry or searches, never the entry's move.
TEST_F(PolyglotRootTest, EntriesNamingNoLegalMoveAreReportedAndLeftOut) {
  const char* const kCastling = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
  struct Case {
    const char* label;
    const char* position;
    std::vector<std::pair<uint16_t, uint16_t>> entries;  // move code, weight
    std::string line;
    std::string bookMove;  // empty: searched
  } const cases[] = {
      {"a move no piece can make", "startpos", {{0x0324, 10}}, "1 move(s) of this position not legal here, e2e5", ""},
      {"beside a legal move",
       "startpos",
       {{0x0324, 10}, {0x031c, 1}},
       "1 move(s) of this position not legal here, e2e5",
       "e2e4"},
      {"a promotion code the format has not",
       "startpos",
       {{0x731c, 5}},
       "1 move(s) of this position not legal here, e2e4?",
       ""},
      {"castling by the king's squares",
       kCastling,
       {{0x0106, 5}, {0x0102, 5}},
       "2 move(s) of this position not legal here, e1g1",
       ""},
  };
  console.debug = true;  // info strings are written in debug mode only
  for (const Case& c : cases) {
    SetPosition(c.position);
    std::string bytes;
    for (const auto& [move, weight] : c.entries) bytes += EntryBytes(GameKey(), move, weight);
    const std::string path = temp_.Path() + "illegal.bin";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    FreeBook();
    UseBook(path);
    bool fromBook = false;
    const std::string move = Go(fromBook);
    EXPECT_EQ(LinesStartingWith("info string Polyglot book: "),
              std::vector<std::string>{"info string Polyglot book: " + c.line + " the first; left out"})
        << c.label;
    EXPECT_EQ(fromBook, !c.bookMove.empty()) << c.label;
    if (fromBook) {
      EXPECT_EQ(move, c.bookMove) << c.label;
    }
    EXPECT_FALSE(move.empty()) << c.label;
  }
}

// The book answers the start position of standard chess, and no position of
// a Chess960 game, not even the standard start.
TEST_F(PolyglotRootTest, Chess960GameTakesNoPolyglotBook) {
  UseBook(TOLGAR_OPENINGS_POLYGLOT);
  for (bool chess960 : {false, true}) {
    SetOption(kChess960, chess960 ? 1 : 0);
    SetPosition("startpos");
    bool fromBook = false;
    const std::string move = Go(fromBook);
    EXPECT_EQ(fromBook, !chess960) << "UCI_Chess960 " << chess960;
    if (fromBook) {
      EXPECT_EQ(move, "d2d4");
    }
  }
}

}  // namespace
}  // namespace tolgar::search_test
