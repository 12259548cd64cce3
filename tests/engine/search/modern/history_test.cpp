// The continuation histories name a square 0 to 63 from the board's cell,
// with a map fixed for the 8 x 8 board: the board the game sets up must
// agree with it, or moves to different squares would share their scores.
#include "engine/search/modern/history.h"

#include <gtest/gtest.h>

#include "engine/rules/rules_fixture.h"

namespace tolgar::rules_test {
namespace {

class SquareIndexTest : public RulesTest {};

TEST_F(SquareIndexTest, EachSquareOfTheStandardBoardHasItsOwnIndex) {
  ASSERT_EQ(board.squareCount, modern::kSquares);
  for (int k = 0; k < board.squareCount; ++k) {
    const int cell = board.squareList[k];
    int file = 0;
    int rank = 0;
    SquareCoords(cell, file, rank);
    ASSERT_LT(cell, modern::kHistoryCells);
    EXPECT_EQ(modern::SquareIndex(cell), file + rank * 8) << "cell " << cell;
  }
}

}  // namespace
}  // namespace tolgar::rules_test
