#include "engine/report/line_text.h"

#include <string>

#include <gtest/gtest.h>

#include "../search/search_fixture.h"

namespace tolgar::search_test {
namespace {

using LineTextTest = SearchTest;

// Indexes replayed from the root position: each move is an index into the
// list generated after the moves before it.
TEST_F(LineTextTest, ReplaysIndexesAndStopsAtOneThePositionDoesNotHave) {
  SetPosition("startpos");
  GoDepth(1);  // takes the root copy and creates the line store
  PvLine& line = rootDriver.lines[0];
  auto indexOf = [](const char* text) {
    board.listStart = board.stack;
    GenerateMoves();
    for (int32_t i = 0; i < generator.moveCount; ++i)
      if (MoveText(board.stack[i]) == text) return static_cast<uint16_t>(i);
    return kNoMove;
  };
  // e2e4 e7e5 g1f3, found by replaying the same way.
  CopyPosition(board.root[0], board.search);
  const char* const moves[] = {"e2e4", "e7e5", "g1f3"};
  for (int k = 0; k < 3; ++k) {
    line.moves[k] = indexOf(moves[k]);
    board.currentMove = board.stack + line.moves[k];
    MakeCurrentMove();
    SwitchSide();
  }
  CopyPosition(game.position, board.search);
  board.listStart = board.stack;
  const uint32_t key = board.search.st.indexKey;
  const struct {
    int8_t count;
    uint16_t last;  // replaces the third move
    const char* text;
  } cases[] = {
      {3, line.moves[2], "e2e4 e7e5 g1f3 "},
      {2, line.moves[2], "e2e4 e7e5 "},
      {0, line.moves[2], ""},
      {-1, line.moves[2], ""},
      {3, 29, "e2e4 e7e5 "},
      {3, kNoMove, "e2e4 e7e5 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    line.moveCount = c.count;
    line.moves[2] = c.last;
    EXPECT_EQ(LineText(0), c.text);
    EXPECT_EQ(board.search.st.indexKey, key);
  }
}

}  // namespace
}  // namespace tolgar::search_test
