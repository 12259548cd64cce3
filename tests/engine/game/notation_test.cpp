/*
 * Checks the texts for squares, pieces and moves. Squares and pieces are both written and read,
 * while moves are only written, from records that MakeMoveRecord builds with ParseSquare. A piece
 * code carries its side in the sign: MoveText drops it, and ParsePiece sets it from the letter's
 * case.
 */
#include "engine/game/notation.h"

#include <gtest/gtest.h>

#include "engine/game/board.h"
#include "engine/options/options.h"
#include "engine/standard_game.h"

namespace tolgar {
namespace {

class NotationTest : public StandardGameTest {
 protected:
  static void SetUpFor(int width, int height) { SetUpStandardGame(width, height); }

  // The type says either what is special about the move or which piece a pawn becomes, so a
  // promotion passes a piece kind here.
  static Move MakeMoveRecord(const char* from, const char* to, int piece, int type) {
    Move move{};
    move.from = static_cast<uint8_t>(ParseSquare(from));
    move.to = static_cast<uint8_t>(ParseSquare(to));
    move.piece = static_cast<PieceCode>(piece);
    move.type = static_cast<int8_t>(type);
    return move;
  }
};

TEST_F(NotationTest, SquareText) {
  EXPECT_EQ(SquareText(21), "a1");
  EXPECT_EQ(SquareText(55), "e4");
  EXPECT_EQ(SquareText(98), "h8");
  SetUpFor(8, 12);
  EXPECT_EQ(SquareText(SquareAt(0, 9)), "a10");
  EXPECT_EQ(SquareText(SquareAt(7, 11)), "h12");
}

// Text that does not start with a lower-case file letter and a rank yields 0, a wall cell and so
// no square. A square off the board is pulled to its edge: z9 becomes h8, cell 98.
TEST_F(NotationTest, ParseSquare) {
  struct Case {
    const char* text;
    int square;
  } cases[] = {
      {"e4", 55},
      {"e4xyz", 55},
      {"E4", 0},
      {"e", 0},
      {"4e", 0},
      {"", 0},
      {"z9", 98},  // clamped into the board
      {"a0", 21},
      {"h1", 28},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSquare(c.text), c.square) << c.text;
}

// The sign matters only at 127, which has a text of its own when positive. Codes 2 and 8 share the
// letter N.
TEST_F(NotationTest, PieceLetter) {
  struct Case {
    int code;
    const char* letter;
  } cases[] = {
      {0, "0"},   {1, "P"},   {-1, "P"},  {2, "N"},    {3, "B"},  {4, "R"},   {5, "Q"},   {-6, "K"},
      {7, "?"},   {-7, "?"},  {8, "N"},   {9, "L"},    {10, "S"}, {11, "G"},  {12, "+P"}, {-13, "+N"},
      {14, "+L"}, {15, "+S"}, {16, "+B"}, {-17, "+R"}, {18, "?"}, {-18, "?"}, {127, "_"}, {-127, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(PieceLetter(c.code), c.letter) << c.code;
}

// Promotion letters are lower case and drop letters upper case for both sides. An empty piece
// gives -- whatever the squares are.
TEST_F(NotationTest, MoveText) {
  struct Case {
    Move move;
    const char* text;
  } cases[] = {
      {MakeMoveRecord("e2", "e4", kPawn, kDoubleStep), "e2e4"},
      {MakeMoveRecord("g1", "f3", kKnight, kOrdinary), "g1f3"},
      {MakeMoveRecord("e7", "e8", kPawn, kQueen), "e7e8q"},
      {MakeMoveRecord("e2", "e1", -kPawn, kQueen), "e2e1q"},
      {MakeMoveRecord("b7", "a8", kPawn, kKnight), "b7a8n"},
      {MakeMoveRecord("b2", "b1", -kPawn, -kRook), "b2b1r"},
      {MakeMoveRecord("c7", "c8", kPawn, 12), "c7c8+p"},
      {MakeMoveRecord("e4", "e4", kKnight, kDrop), "N@e4"},
      {MakeMoveRecord("e4", "e4", -kKnight, kDrop), "N@e4"},
      {MakeMoveRecord("e1", "g1", kKing, kCastleKingSide), "e1g1"},
      {MakeMoveRecord("e8", "c8", -kKing, kCastleQueenSide), "e8c8"},
      {MakeMoveRecord("e5", "d6", kPawn, kEnPassant), "e5d6"},
      {MakeMoveRecord("e2", "e4", kEmpty, kOrdinary), "--"},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveText(c.move), c.text);
}

// Positions count from 1. A piece that is read moves the position past its one character, or past
// two with a plus sign; a failure returns 0 and leaves it alone, so a lone + stays at 1.
TEST_F(NotationTest, ParsePiece) {
  struct Case {
    const char* text;
    int32_t start;
    int code;
    int32_t end;
  } cases[] = {
      {"rnbqkbnr", 1, -4, 2},
      {"rnbqkbnr", 2, -2, 3},  // "N" is always the chess knight, never 8
      {"RNBQKBNR", 4, 5, 5},
      {"X", 1, 0, 1},
      {"+p", 1, -12, 3},
      {"+R", 1, 17, 3},
      {"+", 1, 0, 1},
      {"?", 1, 7, 2},
      {"L", 1, 9, 2},
      {"g", 1, -11, 2},
      {"P", 2, 0, 2},  // beyond the end
  };
  for (const Case& c : cases) {
    int32_t pos = c.start;
    EXPECT_EQ(ParsePiece(c.text, pos), c.code) << c.text << " at " << c.start;
    EXPECT_EQ(pos, c.end) << c.text << " at " << c.start;
  }
}

}  // namespace
}  // namespace tolgar
