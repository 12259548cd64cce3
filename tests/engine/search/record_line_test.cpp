#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

using RecordLineTest = SearchTest;

// A table entry whose move the position does not have (a colliding entry)
// ends the walk through the table: the line keeps only the moves before it.
TEST_F(RecordLineTest, WalkStopsAtAMoveThePositionDoesNotHave) {
  SetOption(kHash, 1);
  SetPosition("startpos");
  GoDepth(1);
  const int32_t rootIndex = rootDriver.order[0];
  // The position after the root move, keyed as node entries are.
  CopyPosition(board.root[0], board.search);
  board.listStart = board.rootMoves;
  GenerateMoves();
  board.currentMove = &board.rootMoves[legal.generatedIndex[rootIndex]];
  MakeCurrentMove();
  const uint16_t kForeignMove = 300;
  StoreNodeResult(2, 4 * kPlyUnits, kForeignMove, 0, kOutcomeSearched);
  const HashEntry* entry = FindEntry(board.search.st.indexKey, board.search.st.checkKey);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->move, kForeignMove);
  CopyPosition(game.position, board.search);

  board.listStart = board.stack + rootDriver.moveCount;
  search.line[1].chosenMove = rootIndex;
  search.line[2].lineEnd = 3;
  const int32_t before = rootDriver.lineCount;
  Captured().clear();
  RecordLine(kExact);
  ASSERT_EQ(rootDriver.lineCount, before + 1);
  EXPECT_EQ(rootDriver.lines[static_cast<size_t>(before)].moveCount, 1);
  const std::string root = MoveText(board.rootMoves[legal.generatedIndex[rootIndex]]);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].substr(Lines()[0].find(" pv ")), " pv " + root + " ");
  EXPECT_EQ(board.search.st.indexKey, game.position.st.indexKey);
  board.listStart = board.stack;
}

}  // namespace
}  // namespace tolgar::search_test
