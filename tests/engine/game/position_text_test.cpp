#include "engine/game/position_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/game/board.h"
#include "engine/options/options.h"
#include "engine/standard_game.h"

namespace tolgar {
namespace {

class PositionTextTest : public StandardGameTest {
 protected:
  // Parses from the first character and returns the diagnostics.
  std::string Parse(const std::string& text) {
    pos = 1;
    return ParsePositionText(text, pos);
  }

  static PieceCode At(int file, int rank) { return game.parsed.board[SquareAt(file, rank)]; }
  static const PositionState& State() { return game.parsed.st; }

  static void ExpectCastling(bool k0, bool q0, bool k1, bool q1) {
    EXPECT_EQ(State().castling[0], k0);
    EXPECT_EQ(State().castling[1], q0);
    EXPECT_EQ(State().castling[2], k1);
    EXPECT_EQ(State().castling[3], q1);
  }

  static void ExpectKeysConsistent() {
    Position copy = game.parsed;
    ComputeKeys(copy);
    EXPECT_EQ(copy.st.indexKey, State().indexKey);
    EXPECT_EQ(copy.st.checkKey, State().checkKey);
  }

  int32_t pos = 1;
};

TEST_F(PositionTextTest, FullPositionText) {
  const std::string text = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  EXPECT_EQ(Parse(text), "");
  EXPECT_EQ(pos, static_cast<int32_t>(text.size()) + 1);
  EXPECT_EQ(game.opt.width, 8);
  EXPECT_EQ(game.opt.height, 8);
  EXPECT_EQ(State().side, 1);
  EXPECT_EQ(State().plyNumber, 1);
  EXPECT_EQ(State().halfmoveClock, 0);
  EXPECT_EQ(State().epSquare, 45);
  ExpectCastling(true, true, true, true);
  EXPECT_EQ(At(4, 3), kPawn);
  EXPECT_EQ(At(4, 1), kEmpty);
  EXPECT_EQ(At(3, 7), -kQueen);
  ExpectKeysConsistent();
}

TEST_F(PositionTextTest, StartsAtTheGivenPosition) {
  const std::string line = "position fen 8/8/8/8/8/8/8/8 b - - 12 40";
  pos = 14;
  EXPECT_EQ(ParsePositionText(line, pos), "");
  EXPECT_EQ(State().side, 1);
  EXPECT_EQ(State().halfmoveClock, 12);
  EXPECT_EQ(State().plyNumber, 1 + 2 * 39);
}

TEST_F(PositionTextTest, BoardFieldAloneKeepsTheStartState) {
  EXPECT_EQ(Parse("8/8/8/8/8/8/8/8"), "");
  EXPECT_EQ(State().side, 0);
  EXPECT_EQ(State().plyNumber, 0);
  ExpectCastling(true, true, true, true);
  for (int k = 0; k < board.squareCount; ++k) EXPECT_EQ(game.parsed.board[board.squareList[k]], kEmpty);
  ExpectKeysConsistent();
}

TEST_F(PositionTextTest, CastlingLettersInAnyOrder) {
  EXPECT_EQ(Parse("8/8/8/8/8/8/8/8 w qKqK - 0 1"), "");
  ExpectCastling(true, false, false, true);
  EXPECT_EQ(Parse("8/8/8/8/8/8/8/8 w - - 0 1"), "");
  ExpectCastling(false, false, false, false);
}

TEST_F(PositionTextTest, NoSideLetter) {
  // The x is read by the side, castling and en-passant fields in turn.
  EXPECT_EQ(Parse("4k3/8/8/8/8/8/8/4K3 x - - 0 1"), "- expected\n");
  EXPECT_EQ(State().side, 0);
  EXPECT_EQ(State().plyNumber, 0);
  EXPECT_EQ(State().epSquare, 0);
  ExpectCastling(false, false, false, false);
  EXPECT_EQ(At(4, 0), kKing);
  EXPECT_EQ(At(4, 7), -kKing);
}

TEST_F(PositionTextTest, FullMoveNumberZero) {
  EXPECT_EQ(Parse("4k3/8/8/8/8/8/8/4K3 b - - 7 0"), "Game offset out of range\n");
  EXPECT_EQ(State().plyNumber, 1);
  EXPECT_EQ(State().halfmoveClock, 7);
}

TEST_F(PositionTextTest, EnPassantField) {
  EXPECT_EQ(Parse("8/8/8/8/8/8/8/8 w - 3 0 1"), "ep square expected\n");
  EXPECT_EQ(State().epSquare, 0);
  // A letter that is the last character stops parsing on it.
  const std::string text = "8/8/8/8/8/8/8/8 b - e";
  EXPECT_EQ(Parse(text), "");
  EXPECT_EQ(pos, static_cast<int32_t>(text.size()));
  EXPECT_EQ(State().epSquare, 0);
  EXPECT_EQ(State().side, 1);
  ExpectKeysConsistent();
  // Letters that name no square.
  EXPECT_EQ(Parse("8/8/8/8/8/8/8/8 w - x- 0 1"), "");
  EXPECT_EQ(State().epSquare, 0);
  EXPECT_EQ(Parse("8/8/8/8/8/8/8/8 w - f6 0 1"), "");
  EXPECT_EQ(State().epSquare, 76);
}

TEST_F(PositionTextTest, WallsAndUnknownCharacters) {
  EXPECT_EQ(Parse("4k3/8/8/3_4/8/8/8/4K3 w - - 0 1"), "");
  EXPECT_EQ(At(3, 4), kWall);
  EXPECT_EQ(Parse("4k3/8/8/8/3X4/8/8/4K3 w - - 0 1"), "Unknown figure X\n");
  EXPECT_EQ(At(3, 3), kEmpty);
  EXPECT_EQ(At(4, 3), kEmpty);
  EXPECT_EQ(Parse("4k3/8/8/8/8/8/8/4K2! w - - 0 1"), "Figure, integer or '/' expected but ! found\n");
  EXPECT_EQ(At(4, 0), kKing);
}

TEST_F(PositionTextTest, TenFileBoard) {
  EXPECT_EQ(Parse("rnbqkcbnrr/10/10/10/10/10/10/RNBQK1BNRR w - - 0 1"), "Unknown figure c\n");
  EXPECT_EQ(game.opt.width, 10);
  EXPECT_EQ(game.opt.height, 8);
  EXPECT_EQ(board.stride, 12);
  EXPECT_EQ(At(9, 0), kRook);
  EXPECT_EQ(At(9, 7), -kRook);
  EXPECT_EQ(Parse("10/9/10/10/10/10/10/10"), "Row 2 size mishmash\n");
  EXPECT_EQ(game.opt.width, 10);
}

TEST_F(PositionTextTest, RowCountMessages) {
  struct Case {
    const char* text;
    const char* diagnostics;
    int width, height;
  } cases[] = {
      {"k/K1 w - - 0 1", "Row 1 too short\n", 2, 2},
      {"8/9/8/8/8/8/8/8", "Row 2 too long\n", 8, 8},
      {"8/8/8/8/8/8/7/8", "Row 7 size mishmash\n", 8, 8},
      {"8/8/8/8/8/8/8/7", "", 8, 8},  // the last row is never compared
      {"8 w - - 0 1", "Less that 2 rows\n", 23, 2},
      {"23/23/23/23/23/23/23/23", "Column overflow\n", 23, 7},
      {"40/8", "Row 1 too long\n", 23, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.text), c.diagnostics) << c.text;
    EXPECT_EQ(game.opt.width, c.width) << c.text;
    EXPECT_EQ(game.opt.height, c.height) << c.text;
    ExpectKeysConsistent();
  }
}

TEST_F(PositionTextTest, ShortRowsAndSingleRowPlacement) {
  EXPECT_EQ(Parse("k/K1 w - - 0 1"), "Row 1 too short\n");
  EXPECT_EQ(At(0, 1), -kKing);
  EXPECT_EQ(At(1, 1), kEmpty);
  EXPECT_EQ(At(0, 0), kKing);
  // A single row is the top rank of a two-rank board.
  EXPECT_EQ(Parse("K7 w"), "Less that 2 rows\n");
  EXPECT_EQ(At(0, 1), kKing);
  EXPECT_EQ(At(0, 0), kEmpty);
}

TEST_F(PositionTextTest, SizeRuleLimitsTheRanks) {
  struct Case {
    int width, maxHeight;
  } cases[] = {{2, 24}, {8, 22}, {9, 20}, {10, 18}, {12, 15}, {23, 7}};
  for (const Case& c : cases) {
    const std::string row = std::to_string(c.width);
    std::string text = row;
    for (int i = 1; i < 30; ++i) text.append("/").append(row);
    const std::string diagnostics = Parse(text);
    EXPECT_EQ(game.opt.width, c.width);
    EXPECT_EQ(game.opt.height, c.maxHeight) << c.width;
    EXPECT_LE((c.width + 2) * (c.maxHeight + 3), 256) << c.width;
    EXPECT_LT(board.lastSquare, 256) << c.width;
    std::string expected;
    for (int extra = c.maxHeight; extra < 30; ++extra) expected += "Column overflow\n";
    EXPECT_EQ(diagnostics, expected) << c.width;
  }
}

TEST_F(PositionTextTest, RowsBeyondTheLimitOverwriteTheLastRow) {
  std::string text = "23";
  for (int row = 1; row < 7; ++row) text += "/23";
  text += "/K22";  // an eighth row lands on the seventh
  EXPECT_EQ(Parse(text), "Column overflow\n");
  EXPECT_EQ(game.opt.height, 7);
  EXPECT_EQ(At(0, 0), kKing);
}

TEST_F(PositionTextTest, StartPositionFollowsTheParsedSize) {
  Parse("10/10/10/10/10/10/10/10");
  EXPECT_EQ(board.start.board[SquareAt(9, 0)], kRook);
  EXPECT_EQ(board.search.board[SquareAt(9, 0)], kRook);
}

}  // namespace
}  // namespace tolgar
