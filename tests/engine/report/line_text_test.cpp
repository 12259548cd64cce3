#include "engine/report/line_text.h"

#include <string>

#include <gtest/gtest.h>

#include "../search/search_fixture.h"
#include "engine/worker.h"

namespace tolgar::search_test {
namespace {

using LineTextTest = SearchTest;

// Indexes replayed from the root position: each move is an index into the
// list generated after the moves before it.
TEST_F(LineTextTest, ReplaysIndexesAndStopsAtOneThePositionDoesNotHave) {
  Worker& w = MainWorker();
  SetPosition("startpos");
  GoDepth(1);  // takes the root copy and creates the line store
  PvLine& line = w.root.lines[0];
  auto indexOf = [&w](const char* text) {
    w.pos.listStart = w.pos.stack;
    GenerateMoves(w);
    for (int32_t i = 0; i < w.gen.moveCount; ++i)
      if (MoveText(w.pos.stack[i]) == text) return static_cast<uint16_t>(i);
    return kNoMove;
  };
  // e2e4 e7e5 g1f3, found by replaying the same way.
  LoadSearchPosition(w, w.pos.root[0]);
  const char* const moves[] = {"e2e4", "e7e5", "g1f3"};
  for (int k = 0; k < 3; ++k) {
    line.moves[k] = indexOf(moves[k]);
    w.pos.currentMove = w.pos.stack + line.moves[k];
    MakeCurrentMove(w);
    SwitchSide(w);
  }
  LoadSearchPosition(w, game.position);
  w.pos.listStart = w.pos.stack;
  const uint32_t key = w.pos.search.st.indexKey;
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
    EXPECT_EQ(LineText(w, 0), c.text);
    EXPECT_EQ(w.pos.search.st.indexKey, key);
  }
}

// Lines are built from pseudo-legal move lists, so an index can name a move
// the position may not play: the text ends before it.
TEST_F(LineTextTest, StopsAtAMoveThePositionMayNotPlay) {
  Worker& w = MainWorker();
  const struct {
    const char* position;
    const char* moves[3];
    const char* text;
  } cases[] = {
      // The knight on e7 is pinned by the rook on e1.
      {"4k3/4n2p/8/8/8/8/8/3RRK2 w - - 0 1", {"f1g1", "e8f8", "g1h1"}, "f1g1 e8f8 g1h1 "},
      {"4k3/4n2p/8/8/8/8/8/3RRK2 w - - 0 1", {"f1g1", "e7c6", "g1h1"}, "f1g1 "},
      // A check left unanswered.
      {"4k3/4n2p/8/8/8/8/8/3RRK2 w - - 0 1", {"d1d8", "h7h6", "f1g1"}, "d1d8 "},
      // After a mate every move is illegal.
      {kMateInOne, {"a1a8", "h7h6", "a8b8"}, "a1a8 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position + std::string(" ") + c.moves[1]);
    SetPosition(c.position);
    GoDepth(1);
    PvLine& line = w.root.lines[0];
    LoadSearchPosition(w, w.pos.root[0]);
    line.moveCount = 3;
    for (int k = 0; k < 3; ++k) {
      w.pos.listStart = w.pos.stack;
      GenerateMoves(w);
      line.moves[k] = kNoMove;
      for (int32_t i = 0; i < w.gen.moveCount; ++i)
        if (MoveText(w.pos.stack[i]) == c.moves[k]) line.moves[k] = static_cast<uint16_t>(i);
      ASSERT_NE(line.moves[k], kNoMove) << c.moves[k] << " is not generated";
      w.pos.currentMove = w.pos.stack + line.moves[k];
      MakeCurrentMove(w);
      SwitchSide(w);
    }
    LoadSearchPosition(w, game.position);
    w.pos.listStart = w.pos.stack;
    EXPECT_EQ(LineText(w, 0), c.text);
  }
}

}  // namespace
}  // namespace tolgar::search_test
