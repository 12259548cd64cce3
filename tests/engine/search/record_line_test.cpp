#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/search/record_line.h"
#include "engine/worker.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

struct WalkCase {
  const char* name;
  const char* position;
  const char* rootMove;
  const char* stored;  // the reply the table names; nullptr: index 300, which no list has
  bool nodeEntry;      // false: a move entry of the same key
  const char* pv;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

std::string WalkName(const testing::TestParamInfo<WalkCase>& info) { return info.param.name; }

class RecordLineTest : public SearchTest, public testing::WithParamInterface<WalkCase> {};

// The walk through the table reads node entries only and keeps a stored
// move only when the position has it and may play it: a colliding entry, a
// move entry of the same key, a pinned piece's move or any move after a mate
// ends the line.
TEST_P(RecordLineTest, WalkKeepsOnlyLegalMovesOfNodeEntries) {
  Worker& w = MainWorker();
  const WalkCase& c = GetParam();
  SetOption(kHash, 1);
  SetPosition(c.position);
  GoDepth(1);
  ClearTable();
  int32_t rootIndex = -1;
  for (int32_t j = 0; j < w.root.moveCount; ++j)
    if (MoveText(w.pos.rootMoves[j]) == c.rootMove) rootIndex = j;
  ASSERT_GE(rootIndex, 0);
  // The position after the root move, keyed as node entries are.
  LoadSearchPosition(w.pos, w.pos.root[0]);
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  w.pos.currentMove = &w.pos.rootMoves[w.legal.generatedIndex[rootIndex]];
  MakeCurrentMove(w.pos);
  uint16_t stored = 300;
  if (c.stored != nullptr) {
    SwitchSide(w.pos);
    w.pos.listStart = w.pos.stack + w.root.moveCount;
    GenerateMoves(w.pos, w.gen, w.passes);
    stored = kNoMove;
    for (int32_t i = 0; i < w.gen.moveCount; ++i)
      if (MoveText(w.pos.listStart[i]) == c.stored) stored = static_cast<uint16_t>(i);
    ASSERT_NE(stored, kNoMove);
    SwitchSide(w.pos);
  }
  if (c.nodeEntry)
    StoreNodeResult(w, 2, 4 * kPlyUnits, stored, 0, kOutcomeSearched, kEntryExact);
  else
    StoreMoveResult(w, 2, 4 * kPlyUnits, stored, 0, kOutcomeSearched, kEntryExact);
  HashEntry entry;
  ASSERT_TRUE(FindEntry(w.pos.search.st.indexKey, w.pos.search.st.checkKey, entry));
  ASSERT_EQ(entry.move, stored);
  LoadSearchPosition(w.pos, game.position);

  w.pos.listStart = w.pos.stack + w.root.moveCount;
  w.search.line[1].chosenMove = rootIndex;
  w.search.line[2].lineEnd = 3;
  // Only a move among the best writes its line: make it the best.
  for (int32_t n = 0; n < w.root.moveCount; ++n)
    if (w.root.order[n] == rootIndex) std::swap(w.root.order[n], w.root.order[0]);
  const int32_t before = w.root.lineCount;
  Captured().clear();
  RecordLine(w, kExact);
  ASSERT_EQ(w.root.lineCount, before + 1);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].substr(Lines()[0].find(" pv ")), std::string(" pv ") + c.pv);
  EXPECT_EQ(w.pos.search.st.indexKey, game.position.st.indexKey);
  w.pos.listStart = w.pos.stack;
}

// Black's knight on e7 is pinned to its king by the rook on e1.
constexpr char kPinned[] = "4k3/4n2p/8/8/8/8/8/3RRK2 w - - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordLineTest,
    testing::Values(WalkCase{"LegalReplyIsKept", kPinned, "f1g1", "e8f8", true, "f1g1 e8f8 "},
                    WalkCase{"IndexThePositionDoesNotHave", kPinned, "f1g1", nullptr, true, "f1g1 "},
                    WalkCase{"MoveEntryOfTheSameKey", kPinned, "f1g1", "e8f8", false, "f1g1 "},
                    WalkCase{"PinnedPieceMoves", kPinned, "f1g1", "e7c6", true, "f1g1 "},
                    WalkCase{"CheckLeftUnanswered", kPinned, "d1d8", "h7h6", true, "d1d8 "},
                    WalkCase{"NothingAfterMate", kMateInOne, "a1a8", "h7h6", true, "a1a8 "}),
    WalkName);

}  // namespace
}  // namespace tolgar::search_test
