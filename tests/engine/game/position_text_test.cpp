#include "engine/game/position_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/options/options.h"
#include "engine/standard_game.h"
#include "engine/worker.h"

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

// Without a castling field the start position's rights stay where its king
// and rooks stand; the others go without a note, as the text named none.
TEST_F(PositionTextTest, BoardFieldAloneKeepsTheStartRightsThatFit) {
  struct Case {
    const char* text;
    bool k0, q0, k1, q1;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", true, true, true, true},
      {"4k2r/8/8/8/8/8/8/R3K3", false, true, true, false},
      {"8/8/8/8/8/8/8/8", false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.text), "") << c.text;
    EXPECT_EQ(State().side, 0);
    EXPECT_EQ(State().plyNumber, 0);
    ExpectCastling(c.k0, c.q0, c.k1, c.q1);
    ExpectKeysConsistent();
  }
  for (int k = 0; k < board.squareCount; ++k) EXPECT_EQ(game.parsed.board[board.squareList[k]], kEmpty);
}

TEST_F(PositionTextTest, CastlingLettersInAnyOrder) {
  EXPECT_EQ(Parse("r3k2r/8/8/8/8/8/8/R3K2R w qKqK - 0 1"), "");
  ExpectCastling(true, false, false, true);
  EXPECT_EQ(Parse("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"), "");
  ExpectCastling(false, false, false, false);
}

// A right is kept only with its king and rook at home: castling moves the
// rook from its home square, whatever stands there.
TEST_F(PositionTextTest, CastlingRightsThatDoNotFitAreDropped) {
  struct Case {
    const char* text;
    const char* diagnostics;
    bool k0, q0, k1, q1;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2_ w K - 0 1",
       "Castling right K dropped: king or rook not on its home square\n",
       false,
       false,
       false,
       false},
      {"4k3/8/8/8/3K4/8/8/7R w K - 0 1",
       "Castling right K dropped: king or rook not on its home square\n",
       false,
       false,
       false,
       false},
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1",  // X-FEN: K is the outermost rook, here on g1
       "",
       true,
       true,
       true,
       true},
      {"r3k2r/8/8/8/8/8/8/r3K2R w KQkq - 0 1",  // the other side's rook
       "Castling right Q dropped: king or rook not on its home square\n",
       true,
       false,
       true,
       true},
      {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",  // a king on d8 castles by the Chess960 rule
       "",
       true,
       true,
       true,
       true},
      {"rk2r/5/5/5/5/RK2R w KQkq - 0 1",  // five files: no castling at all
       "Castling right K dropped: king or rook not on its home square\n"
       "Castling right Q dropped: king or rook not on its home square\n"
       "Castling right k dropped: king or rook not on its home square\n"
       "Castling right q dropped: king or rook not on its home square\n",
       false,
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.text), c.diagnostics) << c.text;
    ExpectCastling(c.k0, c.q0, c.k1, c.q1);
    ExpectKeysConsistent();
  }
}

// The en-passant square must lie behind an enemy pawn that has just made a
// double step: its start square empty, the square itself empty.
TEST_F(PositionTextTest, EnPassantSquareOnlyBehindADoubleStep) {
  struct Case {
    const char* text;
    const char* square;  // kept, or nullptr when ignored
  } cases[] = {
      {"7k/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "f6"},
      {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1", "d3"},
      {"8/8/8/4Pk2/8/8/8/4K3 w - f6 0 1", nullptr},     // a king in front
      {"7k/8/8/4PP2/8/8/8/4K3 w - f6 0 1", nullptr},    // an own pawn
      {"7k/5p2/8/4Pp2/8/8/8/4K3 w - f6 0 1", nullptr},  // start square taken
      {"7k/8/8/8/4Pp2/8/8/4K3 w - f5 0 1", nullptr},    // the pawn never double-stepped
      {"7k/8/8/4Pp2/8/8/8/4K3 b - f6 0 1", nullptr},    // the mover's own double step
  };
  for (const Case& c : cases) {
    const std::string notes = Parse(c.text);
    if (c.square != nullptr) {
      EXPECT_EQ(notes, "") << c.text;
      EXPECT_EQ(SquareText(State().epSquare), c.square) << c.text;
    } else {
      EXPECT_NE(notes.find("ignored: no pawn can have just passed it"), std::string::npos) << c.text;
      EXPECT_EQ(State().epSquare, 0) << c.text;
    }
    ExpectKeysConsistent();
  }
}

// Counters past any game are held at a bound far below the 32-bit edge.
TEST_F(PositionTextTest, CountersAreClamped) {
  struct Case {
    const char* counters;
    const char* diagnostics;
    int32_t halfmoveClock, plyNumber;
  } cases[] = {
      {"99 50", "", 99, 98},
      {"1000000 1000000", "", 1000000, 1999998},
      {"1000001 1", "Halfmove clock clamped to 1000000\n", 1000000, 0},
      {"2147483647 1073741825",
       "Halfmove clock clamped to 1000000\nMove number clamped to 1000000\n",
       1000000,
       1999998},
      {"0 4294967297", "Move number clamped to 1000000\n", 0, 1999998},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(std::string("4k3/8/8/8/8/8/8/4K3 w - - ") + c.counters), c.diagnostics) << c.counters;
    EXPECT_EQ(State().halfmoveClock, c.halfmoveClock) << c.counters;
    EXPECT_EQ(State().plyNumber, c.plyNumber) << c.counters;
  }
}

// A text with fields left out ends before the command's word "moves".
TEST_F(PositionTextTest, StopsAtTheWordMoves) {
  struct Case {
    const char* text;
    int side;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq moves e2e4", 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b moves e7e5", 1},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR moves e2e4", 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 moves e2e4", 0},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(Parse(text), "") << text;
    EXPECT_EQ(text.substr(static_cast<size_t>(pos - 1), 5), "moves") << text;
    EXPECT_EQ(State().side, c.side) << text;
    EXPECT_EQ(State().epSquare, 0) << text;
    ExpectCastling(true, true, true, true);
  }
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
  EXPECT_EQ(Parse("7k/8/8/4Pp2/8/8/8/4K3 w - f6 0 1"), "");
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

// The board follows the text; the worker's positions follow once the game
// is set up for it.
TEST_F(PositionTextTest, StartPositionFollowsTheParsedSize) {
  Worker& w = MainWorker();
  pos = 1;
  ReadPositionText(w, "10/10/10/10/10/10/10/10", pos);
  EXPECT_EQ(board.start.board[SquareAt(9, 0)], kRook);
  EXPECT_EQ(w.pos.search.board[SquareAt(9, 0)], kRook);
}

}  // namespace
}  // namespace tolgar
