#include "book_builder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "book/book.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/options/options.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/startup.h"

namespace tolgar::tool {
namespace {

std::vector<MoveWord> Line(const char* moves) {
  Opening opening{1, "X00", "test", moves};
  return OpeningMoves(opening).moves;
}

Position Keyed(uint32_t indexKey, uint32_t checkKey) {
  Position position{};
  position.st.indexKey = indexKey;
  position.st.checkKey = checkKey;
  return position;
}

class BookBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    FreeBook();
  }
  void TearDown() override {
    FreeBook();
    if (!path_.empty()) unlink(path_.c_str());
    StartEngine();
  }

  // Writes the table to a file and loads it the way the engine does.
  void LoadTable(const std::vector<BookEntry>& table) {
    std::string pattern = ::testing::TempDir() + "tolgar_built_XXXXXX";
    int fd = mkstemp(pattern.data());
    ASSERT_NE(fd, -1);
    close(fd);
    path_ = pattern;
    ASSERT_TRUE(WriteBookFile(path_, table));
    options.values[kBookFile].text = path_;
    LoadBook();
  }

  // Book weight of every legal move of the search position, by move text.
  static std::map<std::string, int> RootWeights() {
    board.listStart = board.rootMoves;
    GenerateMoves();
    FilterLegalMoves();
    board.listStart = board.stack;
    std::map<std::string, int> weights;
    for (int32_t j = 0; j < legal.rootMoveCount; ++j)
      if (legal.bookWeight[j] != 0) weights[MoveText(board.rootMoves[j])] = legal.bookWeight[j];
    return weights;
  }

  static void Play(const char* moveText) {
    board.listStart = board.rootMoves;
    GenerateMoves();
    FilterLegalMoves();
    board.listStart = board.stack;
    for (int32_t j = 0; j < legal.rootMoveCount; ++j) {
      if (MoveText(board.rootMoves[j]) == moveText) {
        board.currentMove = &board.rootMoves[j];
        MakeCurrentMove();
        SwitchSide();
        return;
      }
    }
    FAIL() << moveText;
  }

  std::string path_;
};

TEST_F(BookBuilderTest, EngineFindsTheBuiltPositionsAtTheRoot) {
  BookBuilder builder;
  for (const char* line : {"1. e4 e5 2. Nf3 Nc6 3. Bb5", "1. e4 c5 2. Nf3", "1. e4 e5 2. Nf3 Nf6", "1. d4 d5"})
    ASSERT_EQ(builder.AddLine(Line(line)).failed, -1) << line;
  TableStats stats;
  std::vector<BookEntry> table = builder.BuildTable(stats);
  EXPECT_EQ(stats.found, 10u);
  EXPECT_EQ(stats.written, 10u);
  LoadTable(table);
  EXPECT_EQ(book.count, 10u);

  CopyPosition(board.start, board.search);
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"e2e4", 3}, {"d2d4", 1}}));
  Play("e2e4");
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"e7e5", 2}, {"c7c5", 1}}));
  Play("e7e5");
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"g1f3", 2}}));
  Play("g1f3");
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"b8c6", 1}, {"g8f6", 1}}));
}

TEST_F(BookBuilderTest, KeysHaveTheOpponentToMoveAndNoEnPassantSquare) {
  BookBuilder builder;
  ASSERT_EQ(builder.AddLine(Line("1. e4 d5 2. e5 f5")).failed, -1);
  EXPECT_EQ(builder.WeightOf(0x257D6965, 0x47F8A75B), 1u);  // after e2e4
  EXPECT_EQ(builder.WeightOf(0x6F66AFD4, 0xEDA0704A), 1u);  // after e4e5
  // After f7f5 the game position has the en-passant square f6; the filter
  // looks the position up without it.
  const uint32_t epIndex = 0x8DB197EE, epCheck = 0xD68E26D0;
  EXPECT_EQ(builder.WeightOf(0xDD0FF346, 0x6A4BD347), 0u);
  EXPECT_EQ(builder.WeightOf(0xDD0FF346 ^ epIndex, 0x6A4BD347 ^ epCheck), 1u);
  EXPECT_EQ(builder.PositionCount(), 4u);
}

TEST_F(BookBuilderTest, OneUnitPerLineReachingAPosition) {
  BookBuilder builder;
  ASSERT_EQ(builder.AddLine(Line("1. e4 e5 2. Nf3 Nc6")).failed, -1);
  ASSERT_EQ(builder.AddLine(Line("1. Nf3 Nc6 2. e4 e5")).failed, -1);
  // Passes the position after 1. Nf3 twice.
  ASSERT_EQ(builder.AddLine(Line("1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3")).failed, -1);
  EXPECT_EQ(builder.WeightOf(0x257D6965, 0x47F8A75B), 1u);
  TableStats stats;
  std::vector<BookEntry> table = builder.BuildTable(stats);
  LoadTable(table);
  CopyPosition(board.start, board.search);
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"e2e4", 1}, {"g1f3", 2}}));
  for (const char* move : {"e2e4", "e7e5", "g1f3"}) Play(move);
  // Both move orders reach the position after the fourth ply.
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"b8c6", 2}}));
}

TEST_F(BookBuilderTest, StopsAtAMoveItCannotPlay) {
  struct Case {
    const char* line;
    int32_t played;
    int32_t failed;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"1. e4 e5 2. Ke3 Nc6", 2, 2, "illegal move"},
      {"1. e4 a6 2. Ne2 a5 3. Nc3", 4, 4, "ambiguous move"},
      {"1. e4 a6 2. Ne2 a5 3. Nbc3", 5, -1, ""},
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O", 9, -1, ""},
      {"1. e4 e5 2. Zz9", 2, 2, "unreadable move"},
      {"1. e5", 0, 0, "illegal move"},
  };
  for (const Case& c : cases) {
    BookBuilder builder;
    LineResult result = builder.AddLine(Line(c.line));
    EXPECT_EQ(result.played, c.played) << c.line;
    EXPECT_EQ(result.failed, c.failed) << c.line;
    EXPECT_STREQ(result.reason, c.reason) << c.line;
    // The positions before the failing move still count.
    EXPECT_EQ(builder.PositionCount(), static_cast<uint32_t>(c.played)) << c.line;
  }
}

TEST_F(BookBuilderTest, PlyLimitEndsEveryLine) {
  BookBuilder builder(3);
  LineResult result = builder.AddLine(Line("1. e4 e5 2. Nf3 Nc6 3. Bb5"));
  EXPECT_EQ(result.failed, -1);
  EXPECT_EQ(result.played, 3);
  EXPECT_EQ(builder.PositionCount(), 3u);
}

TEST_F(BookBuilderTest, TableUsesTheEnginesSlotsAndProbing) {
  BookBuilder builder;
  auto add = [&](uint32_t index, uint32_t check, int units) {
    for (int i = 0; i < units; ++i) builder.AddUnit(index, check);
  };
  add(5, 100, 3);
  add(5 | 0x8000, 101, 2);      // same slot, placed after the heavier one
  add(32767, 200, 2);
  add(0xFFFFFFFF, 201, 1);      // slot 32767 too: wraps to 0
  add(0x10005, 100, 1);         // check key 100 is already on its path
  TableStats stats;
  std::vector<BookEntry> table = builder.BuildTable(stats);
  EXPECT_EQ(stats.found, 5u);
  EXPECT_EQ(stats.written, 4u);
  EXPECT_EQ(stats.collisions, 1u);
  EXPECT_EQ(stats.leftOut, 0u);
  EXPECT_EQ(table[5].checkKey, 100u);
  EXPECT_EQ(table[6].checkKey, 101u);
  EXPECT_EQ(table[32767].checkKey, 200u);
  EXPECT_EQ(table[0].checkKey, 201u);
  for (uint32_t slot : {0u, 5u, 6u, 32767u}) {
    EXPECT_EQ(table[slot].occupancy, kBuilderOccupancy);
    EXPECT_EQ(table[slot].unread, kBuilderUnread);
  }

  LoadTable(table);
  EXPECT_EQ(FindBookEntry(Keyed(5 | 0x8000, 101))->weight, 2);
  EXPECT_EQ(FindBookEntry(Keyed(0xFFFFFFFF, 201))->weight, 1);
  EXPECT_EQ(FindBookEntry(Keyed(5, 100))->weight, 3);
}

TEST_F(BookBuilderTest, LowestWeightsAreLeftOutBeyondNineTenths) {
  BookBuilder builder;
  const uint32_t total = kBookPositionLimit + 9;
  for (uint32_t i = 0; i < total; ++i) {
    uint32_t units = i < 20 ? 1 : 2;  // the light ones are seen first
    for (uint32_t u = 0; u < units; ++u) builder.AddUnit(i * 7919u, i + 1);
  }
  TableStats stats;
  std::vector<BookEntry> table = builder.BuildTable(stats);
  EXPECT_EQ(stats.found, total);
  EXPECT_EQ(stats.written, kBookPositionLimit);
  EXPECT_EQ(stats.leftOut, 9u);
  LoadTable(table);
  EXPECT_EQ(book.count, kBookPositionLimit);
  uint32_t heavyFound = 0, lightFound = 0;
  for (uint32_t i = 0; i < total; ++i) {
    const BookEntry* entry = FindBookEntry(Keyed(i * 7919u, i + 1));
    if (entry == nullptr) continue;
    (entry->weight == 2 ? heavyFound : lightFound) += 1;
  }
  EXPECT_EQ(heavyFound, total - 20);  // every heavy position
  EXPECT_EQ(lightFound, 11u);
}

TEST_F(BookBuilderTest, WeightStopsAt65535) {
  BookBuilder builder;
  for (int i = 0; i < 70000; ++i) builder.AddUnit(1, 2);
  EXPECT_EQ(builder.WeightOf(1, 2), kMaxBookWeight);
  TableStats stats;
  EXPECT_EQ(builder.BuildTable(stats)[1].weight, 65535);
}

}  // namespace
}  // namespace tolgar::tool
