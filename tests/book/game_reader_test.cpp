#include "game_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tolgar::tool {
namespace {

std::string Words(const GameMoves& game) {
  std::string text;
  for (const MoveWord& w : game.moves) text += (text.empty() ? "" : " ") + w.text + "@" + std::to_string(w.line);
  return text;
}

TEST(OpeningTableTest, SkipsTheHeaderAndReportsMalformedLines) {
  std::istringstream in(
      "eco\tname\tpgn\r\n"
      "C60\tRuy Lopez\t1. e4 e5 2. Nf3 Nc6 3. Bb5\r\n"
      "\n"
      "B00\tno moves field\n"
      "A00\tAmar Opening\t1. Nh3\n");
  std::vector<int32_t> malformed;
  std::vector<Opening> openings = ReadOpeningTable(in, malformed);
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_EQ(openings[0].line, 2);
  EXPECT_EQ(openings[0].code, "C60");
  EXPECT_EQ(openings[0].name, "Ruy Lopez");
  EXPECT_EQ(openings[0].moves, "1. e4 e5 2. Nf3 Nc6 3. Bb5");
  EXPECT_EQ(openings[1].line, 5);
  EXPECT_EQ(malformed, std::vector<int32_t>{4});
  EXPECT_EQ(Words(OpeningMoves(openings[0])), "e4@2 e5@2 Nf3@2 Nc6@2 Bb5@2");
}

TEST(PgnReaderTest, KeepsOnlyTheMainLineMoves) {
  std::istringstream in(
      "[Event \"One\"]\n"
      "[White \"A\"]\n"
      "\n"
      "1. e4 {a comment\n"
      "over two lines} e5 2.Nf3 $1 Nc6 (2... d6 3. d4 (3. Bc4)) 3. Bb5! a6?! ; rest ignored Qh5\n"
      "% escaped line Qh5\n"
      "4. Ba4 1-0\n"
      "\n"
      "[Event \"Two\"]\n"
      "[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\n"
      "1. Kb2 *\n"
      "[Event \"Three\"]\n"
      "1. d4 d5 2. c4 12... O-O 0-0-0\n"
      "[Event \"Four\"]\n"
      "1. c4 1/2-1/2\n");
  PgnReader reader(in);
  GameMoves game;
  ASSERT_TRUE(reader.Next(game));
  EXPECT_EQ(game.line, 1);
  EXPECT_FALSE(game.setUp);
  EXPECT_EQ(Words(game), "e4@4 e5@5 Nf3@5 Nc6@5 Bb5!@5 a6?!@5 Ba4@7");
  ASSERT_TRUE(reader.Next(game));
  EXPECT_EQ(game.line, 9);
  EXPECT_TRUE(game.setUp);
  EXPECT_EQ(Words(game), "Kb2@11");
  // No result: the next tag line ends the game and opens the next one.
  ASSERT_TRUE(reader.Next(game));
  EXPECT_EQ(game.line, 12);
  EXPECT_EQ(Words(game), "d4@13 d5@13 c4@13 O-O@13 0-0-0@13");
  ASSERT_TRUE(reader.Next(game));
  EXPECT_EQ(game.line, 14);
  EXPECT_EQ(Words(game), "c4@15");
  EXPECT_FALSE(reader.Next(game));
}

TEST(PgnReaderTest, MovesWithoutTagsAndWithoutResultFormOneGame) {
  std::istringstream in("1. e4 e5\r\n2. Nf3\r\n");
  PgnReader reader(in);
  GameMoves game;
  ASSERT_TRUE(reader.Next(game));
  EXPECT_EQ(game.line, 1);
  EXPECT_EQ(Words(game), "e4@1 e5@1 Nf3@2");
  EXPECT_FALSE(reader.Next(game));
}

}  // namespace
}  // namespace tolgar::tool
