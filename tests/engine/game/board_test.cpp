/*
 * Checks how board cells are numbered and how a position's state is switched and copied. The board
 * is a flat array whose rows are two cells wider than its files, which leaves walls beside each
 * rank, and the playable squares run from firstSquare to lastSquare. The search position also
 * carries the direction table of the side to move, which has to change along with the side.
 */
#include "engine/game/board.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/options/options.h"
#include "engine/standard_game.h"
#include "engine/worker.h"

namespace tolgar {
namespace {

class BoardTest : public StandardGameTest {
 protected:
  static void SetUpFor(int width, int height) { SetUpStandardGame(width, height); }

  static bool DirectionsInUseAre(int side) {
    Worker& w = MainWorker();
    return std::memcmp(w.pos.dirs, board.directions[side], sizeof w.pos.dirs) == 0;
  }
};

// A square is 21 + file + 10 * rank, so h8 is 21 + 7 + 70 = 98. Cells 20 and 29 are the walls at
// either end of the first rank.
TEST_F(BoardTest, EightByEightGeometry) {
  Worker& w = MainWorker();
  EXPECT_EQ(SquareAt(0, 0), 21);
  EXPECT_EQ(SquareAt(7, 0), 28);
  EXPECT_EQ(SquareAt(0, 7), 91);
  EXPECT_EQ(SquareAt(7, 7), 98);
  EXPECT_EQ(board.firstSquare, 21);
  EXPECT_EQ(board.lastSquare, 98);
  EXPECT_EQ(w.pos.search.board[20], kWall);
  EXPECT_EQ(w.pos.search.board[29], kWall);
  EXPECT_EQ(w.pos.search.board[0], kWall);
  EXPECT_EQ(w.pos.search.board[99], kWall);
  EXPECT_EQ(w.pos.search.board[kBoardCells - 1], kWall);
}

// Cells before the first square give -1 for both, and cells after the last give the board's width
// and height. In between, 55 - 21 = 34 splits into rank 3 and file 4.
TEST_F(BoardTest, SquareCoordsOutsideThePlayableSpan) {
  struct Case {
    int square, file, rank;
  } cases[] = {{0, -1, -1}, {20, -1, -1}, {21, 0, 0}, {55, 4, 3}, {98, 7, 7}, {99, 8, 8}, {511, 8, 8}};
  for (const Case& c : cases) {
    int file = 0, rank = 0;
    SquareCoords(c.square, file, rank);
    EXPECT_EQ(file, c.file) << c.square;
    EXPECT_EQ(rank, c.rank) << c.square;
  }
}

TEST_F(BoardTest, TenFileBoardGeometry) {
  Worker& w = MainWorker();
  SetUpFor(10, 8);
  EXPECT_EQ(board.stride, 12);
  EXPECT_EQ(board.firstSquare, 25);
  EXPECT_EQ(board.lastSquare, 118);
  EXPECT_EQ(board.squareCount, 80);
  // This counts two rows below the board and one above it. The cells have to stay within 256
  // because a move holds its squares in a byte; here 12 * 11 = 132.
  EXPECT_LE(board.stride * (board.height + 3), 256);
  int file = 0, rank = 0;
  SquareCoords(118, file, rank);
  EXPECT_EQ(file, 9);
  EXPECT_EQ(rank, 7);
  EXPECT_EQ(w.pos.search.board[SquareAt(10, 0)], kWall);  // the cell after the last file
}

TEST_F(BoardTest, SwitchSideTogglesSideKeyAndDirections) {
  Worker& w = MainWorker();
  const PositionState before = w.pos.search.st;
  // The side key goes in by XOR, so a second switch takes it out again and both keys return to
  // their first values.
  SwitchSide(w.pos);
  EXPECT_EQ(w.pos.search.st.side, 1);
  EXPECT_EQ(w.pos.search.st.indexKey, before.indexKey ^ board.sideKey.index);
  EXPECT_EQ(w.pos.search.st.checkKey, before.checkKey ^ board.sideKey.check);
  EXPECT_TRUE(DirectionsInUseAre(1));
  SwitchSide(w.pos);
  EXPECT_EQ(w.pos.search.st.side, 0);
  EXPECT_EQ(w.pos.search.st.indexKey, before.indexKey);
  EXPECT_EQ(w.pos.search.st.checkKey, before.checkKey);
  EXPECT_TRUE(DirectionsInUseAre(0));
}

TEST_F(BoardTest, CopyIntoSearchPositionTakesTheSourceSideAndItsDirections) {
  Worker& w = MainWorker();
  Position source = board.start;
  source.st.side = 1;
  // These keys do not belong to the board below, which shows that they are copied as they stand
  // and not computed from the pieces.
  source.st.indexKey = 0x12345678u;
  source.st.checkKey = 0x9ABCDEF0u;
  source.board[SquareAt(4, 3)] = kQueen;
  LoadSearchPosition(w.pos, source);
  EXPECT_EQ(w.pos.search.st.side, 1);
  EXPECT_EQ(w.pos.search.st.indexKey, 0x12345678u);
  EXPECT_EQ(w.pos.search.st.checkKey, 0x9ABCDEF0u);
  EXPECT_EQ(w.pos.search.board[SquareAt(4, 3)], kQueen);
  EXPECT_TRUE(DirectionsInUseAre(1));
  // Back to side 0: the direction table follows again.
  LoadSearchPosition(w.pos, board.start);
  EXPECT_TRUE(DirectionsInUseAre(0));
}

TEST_F(BoardTest, CopyLeavesCellsOutsideThePlayableSpanAlone) {
  Position source;
  std::memset(source.board, kKnight, sizeof source.board);
  source.st = board.start.st;
  Position destination;
  std::memset(destination.board, kWall, sizeof destination.board);
  destination.st = PositionState{};
  CopyPosition(source, destination);
  for (int square = 0; square < kBoardCells; ++square) {
    // The span includes the wall cells between ranks, such as 29 and 30, so those are copied too;
    // the outer walls must already be in the destination.
    const bool inSpan = square >= board.firstSquare && square <= board.lastSquare;
    EXPECT_EQ(destination.board[square], inSpan ? kKnight : kWall) << square;
  }
  EXPECT_EQ(destination.st.indexKey, board.start.st.indexKey);
  EXPECT_EQ(destination.st.castling[3], board.start.st.castling[3]);
}

}  // namespace
}  // namespace tolgar
