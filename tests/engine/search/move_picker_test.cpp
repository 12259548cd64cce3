#include "engine/search/move_picker.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search/ordering.h"
#include "engine/worker.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

constexpr char kKiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

constexpr int32_t kRootIndex = 1;
constexpr int32_t kPly = 3;

struct PickCase {
  const char* position;
  uint8_t threshold;
  bool thresholdOrder;
  bool partial;
  uint16_t memory;
};

class MovePickerTest : public SearchTest {
 protected:
  static void GenerateCase(const PickCase& c);
};

// The case's list generated at the stack's start, partial when asked; the
// line memory set for the ply.
void MovePickerTest::GenerateCase(const PickCase& c) {
  Worker& w = MainWorker();
  SetPosition(c.position);
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.stack;
  if (c.partial) {
    GenerateSummary(w.pos, w.gen, w.passes);
    CompleteMoves(w.pos.search, w.gen, w.passes, c.threshold);
  } else {
    GenerateMoves(w.pos, w.gen, w.passes);
  }
  w.search.line[1].chosenMove = kRootIndex;
  w.root.memory[kRootIndex][kPly] = c.memory;
}

// The picker over the case's list, started as a node starts it.
MovePicker StartCase(const PickCase& c) {
  Worker& w = MainWorker();
  PickerList list;
  list.moves = w.pos.stack;
  list.count = w.gen.moveCount;
  list.threshold = c.threshold;
  list.thresholdOrder = c.thresholdOrder;
  if (c.partial) {
    list.spans = w.gen.triedSpans;
    list.spanCount = w.gen.triedSpanCount;
  }
  MovePicker picker;
  picker.Start(w, kPly, list);
  return picker;
}

// The picker hands out the order the sorts write, the line memory's move
// first in a stage of its own, then the keyed moves with their keys as
// scores, never rising; Ahead names the move Next hands out that many calls
// later. With a partial list it orders only the spans, to the same effect.
TEST_F(MovePickerTest, StagesFollowTheOrderWithScoresOfTheirOwn) {
  Worker& w = MainWorker();
  const PickCase cases[] = {
      {kKiwipete, 0, false, false, kNoMove},
      {kKiwipete, 0, false, false, 7},
      {kKiwipete, 130, false, false, 7},  // the reply node walks every move
      {kKiwipete, 130, true, false, 7},
      {kKiwipete, 131, true, false, 40},
      {kKiwipete, 130, true, true, kNoMove},
      {kKiwipete, 140, true, true, 1},
      {"startpos", 129, true, false, 19},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.position << " threshold " << int{c.threshold} << " memory " << c.memory
                                      << (c.partial ? " partial" : ""));
    GenerateCase(c);
    ASSERT_EQ(w.gen.listPartial, c.partial);
    const int32_t count = w.gen.moveCount;
    const Move* list = w.pos.stack;
    // The order the sorts write, which the picker must follow.
    int32_t tried = count, last = -1, memoryMove = -1;
    if (!c.thresholdOrder)
      OrderMoves(w, kPly, list, count, &memoryMove);
    else
      tried = OrderTriedMoves(w, kPly, list, count, c.threshold, last, memoryMove);
    const std::vector<uint16_t> expected(w.search.order[kPly], w.search.order[kPly] + tried);

    w.root.memory[kRootIndex][kPly] = c.memory;
    MovePicker picker = StartCase(c);
    EXPECT_EQ(picker.Count(), tried);
    EXPECT_EQ(picker.MemoryMove(), memoryMove);
    if (c.thresholdOrder && !c.partial) {
      EXPECT_EQ(picker.Last(), last);
    }
    std::vector<int32_t> ahead;
    for (int32_t k = 0; k < 3; ++k) ahead.push_back(picker.Ahead(k));
    std::vector<uint16_t> got;
    int32_t lastKeyScore = 1 << 30;
    for (PickedMove m = picker.Next(); m.index >= 0; m = picker.Next()) {
      const size_t place = got.size();
      EXPECT_EQ(m.index, ahead[place]) << place;
      ahead.push_back(picker.Ahead(2));
      if (place == 0 && memoryMove >= 0) {
        EXPECT_EQ(m.stage, PickStage::kMemory);
        EXPECT_EQ(m.index, memoryMove);
        EXPECT_EQ(m.score, kMemoryMoveScore);
      } else {
        EXPECT_EQ(m.stage, PickStage::kKeys) << place;
        EXPECT_EQ(m.score, list[m.index].key) << place;
        EXPECT_LE(m.score, lastKeyScore) << place;
        lastKeyScore = m.score;
      }
      got.push_back(static_cast<uint16_t>(m.index));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(picker.Ahead(0), -1);
  }
}

// A root move's result moves it up among those before it while the root is
// searched: the picker reads the root order as it stands at each move.
TEST_F(MovePickerTest, RootOrderIsReadAsItStandsAtEachMove) {
  Worker& w = MainWorker();
  int32_t* order = w.root.order;
  for (int32_t i = 0; i < 4; ++i) order[i] = i;
  MovePicker picker;
  picker.StartRoot(w, 4);
  EXPECT_EQ(picker.Next().index, 0);
  EXPECT_EQ(picker.Next().index, 1);
  order[2] = 3;
  order[3] = 2;
  const PickedMove third = picker.Next();
  EXPECT_EQ(third.index, 3);
  EXPECT_EQ(third.stage, PickStage::kRootOrder);
  EXPECT_EQ(picker.Next().index, 2);
  EXPECT_EQ(picker.Next().index, -1);
}

}  // namespace
}  // namespace tolgar::search_test
