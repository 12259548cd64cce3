#include "engine/search/search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search/ordering.h"
#include "engine/worker.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

using SearchNodeTest = SearchTest;

// The line memory's move comes first only when it is one of the node's
// moves; any other index is dropped, and the entry is used up either way.
TEST_F(SearchNodeTest, LineMemoryIndexOutsideTheListIsIgnored) {
  Worker& w = MainWorker();
  SetPosition("startpos", "e2e4");
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.stack;
  GenerateMoves(w.pos, w.gen, w.passes);
  const int32_t count = w.gen.moveCount;
  ASSERT_EQ(count, 20);
  std::vector<uint16_t> byKey(static_cast<size_t>(count));
  std::iota(byKey.begin(), byKey.end(), uint16_t{0});
  std::stable_sort(byKey.begin(), byKey.end(), [&w](uint16_t a, uint16_t b) {
    return w.pos.stack[a].key > w.pos.stack[b].key;
  });
  const int32_t kRootIndex = 3;
  const int32_t kPly = 2;
  w.search.line[1].chosenMove = kRootIndex;
  const struct {
    uint16_t memory;
    int32_t first;  // -1: plain key order
  } cases[] = {{kNoMove, -1}, {5, 5}, {19, 19}, {20, -1}, {600, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memory);
    w.root.memory[kRootIndex][kPly] = c.memory;
    OrderMoves(w, kPly, w.pos.stack, count);
    std::vector<uint16_t> expected = byKey;
    if (c.first >= 0) {
      expected.erase(std::find(expected.begin(), expected.end(), c.first));
      expected.insert(expected.begin(), static_cast<uint16_t>(c.first));
    }
    EXPECT_EQ(std::vector<uint16_t>(w.search.order[kPly], w.search.order[kPly] + count), expected);
    EXPECT_EQ(w.root.memory[kRootIndex][kPly], kNoMove);
  }
}

// Falling key, or rising with the goal reversed; equal keys keep generation
// order either way. The position's keys run from 94 to 135, so they cross
// from one 64-key word of a bit set to the next (127 and 128 both occur).
TEST_F(SearchNodeTest, MovesAreOrderedByKeyInGenerationOrderAmongEquals) {
  Worker& w = MainWorker();
  SetPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.stack;
  GenerateMoves(w.pos, w.gen, w.passes);
  const int32_t count = w.gen.moveCount;
  const int32_t kPly = 4;
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "goal reversed" : "normal goal");
    std::vector<uint16_t> expected(static_cast<size_t>(count));
    std::iota(expected.begin(), expected.end(), uint16_t{0});
    std::stable_sort(expected.begin(), expected.end(), [&w, reversed](uint16_t a, uint16_t b) {
      return reversed ? w.pos.stack[a].key < w.pos.stack[b].key : w.pos.stack[a].key > w.pos.stack[b].key;
    });
    w.search.line[1].chosenMove = 0;
    w.root.memory[0][kPly] = kNoMove;
    game.opt.goalReversed = reversed;
    OrderMoves(w, kPly, w.pos.stack, count);
    game.opt.goalReversed = false;
    EXPECT_EQ(std::vector<uint16_t>(w.search.order[kPly], w.search.order[kPly] + count), expected);
  }
}

// Below the horizon a node tries only moves whose key reaches its threshold.
// Their order is the full order with the others left out (the line memory's
// move keeps its first place either way, to be passed over when below), and
// `last` names the move that ends the full order: the node's chosen move
// after a walk without a cut-off.
TEST_F(SearchNodeTest, TriedMovesFollowTheFullOrder) {
  Worker& w = MainWorker();
  const int32_t kRootIndex = 1;
  const int32_t kPly = 3;
  const struct {
    const char* position;
    uint8_t threshold;
    uint16_t memory;
  } cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 128, kNoMove},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 130, kNoMove},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 131, 7},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 131, 40},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 200, kNoMove},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 200, 3},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1, kNoMove},
      // Ten moves share the lowest key: the last generated of them ends the order.
      {"startpos", 129, kNoMove},
      {"startpos", 129, 19},
      {"startpos", 129, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.position << " threshold " << int{c.threshold} << " memory " << c.memory);
    SetPosition(c.position);
    LoadSearchPosition(w.pos, game.position);
    w.pos.listStart = w.pos.stack;
    GenerateMoves(w.pos, w.gen, w.passes);
    const int32_t count = w.gen.moveCount;
    const Move* list = w.pos.stack;
    w.search.line[1].chosenMove = kRootIndex;
    w.root.memory[kRootIndex][kPly] = c.memory;
    OrderMoves(w, kPly, list, count);
    const std::vector<uint16_t> full(w.search.order[kPly], w.search.order[kPly] + count);
    std::vector<uint16_t> expected;
    for (size_t n = 0; n < full.size(); ++n) {
      if (list[full[n]].key >= c.threshold || (n == 0 && full[n] == c.memory)) expected.push_back(full[n]);
    }
    w.root.memory[kRootIndex][kPly] = c.memory;
    int32_t last = -1;
    int32_t memoryMove = -2;
    const int32_t tried = OrderTriedMoves(w, kPly, list, count, c.threshold, last, memoryMove);
    EXPECT_EQ(std::vector<uint16_t>(w.search.order[kPly], w.search.order[kPly] + tried), expected);
    EXPECT_EQ(last, full.back());
    EXPECT_EQ(memoryMove, c.memory < count ? int32_t{c.memory} : -1);
    EXPECT_EQ(LastInOrder(list, count, memoryMove), full.back());
    EXPECT_EQ(w.root.memory[kRootIndex][kPly], kNoMove);
  }
}

// A partial list names the spans that may hold a move; ordering only them
// gives the order a scan of the whole list gives.
TEST_F(SearchNodeTest, TriedSpansGiveTheOrderOfTheWholeScan) {
  Worker& w = MainWorker();
  const int32_t kRootIndex = 2;
  const int32_t kPly = 4;
  const struct {
    const char* position;
    uint8_t threshold;
    uint16_t memory;
  } cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 130, kNoMove},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", 131, 5},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 140, 1},
      {"3r3k/4P3/8/8/8/1p6/2p5/N3K3 w - - 0 1", 130, kNoMove},  // promotions written whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.position << " threshold " << int{c.threshold} << " memory " << c.memory);
    SetPosition(c.position);
    LoadSearchPosition(w.pos, game.position);
    w.pos.listStart = w.pos.stack;
    GenerateSummary(w.pos, w.gen, w.passes);
    CompleteMoves(w.pos.search, w.gen, w.passes, c.threshold);
    ASSERT_TRUE(w.gen.listPartial);
    const int32_t count = w.gen.moveCount;
    w.search.line[1].chosenMove = kRootIndex;
    w.root.memory[kRootIndex][kPly] = c.memory;
    int32_t last = -1, memoryMove = -2;
    const int32_t whole = OrderTriedMoves(w, kPly, w.pos.stack, count, c.threshold, last, memoryMove);
    const std::vector<uint16_t> expected(w.search.order[kPly], w.search.order[kPly] + whole);
    w.root.memory[kRootIndex][kPly] = c.memory;
    int32_t spanMemory = -2;
    const int32_t tried =
        OrderTriedSpans(w, kPly, w.pos.stack, count, c.threshold, w.gen.triedSpans, w.gen.triedSpanCount, spanMemory);
    EXPECT_EQ(std::vector<uint16_t>(w.search.order[kPly], w.search.order[kPly] + tried), expected);
    EXPECT_EQ(spanMemory, memoryMove);
    EXPECT_GT(tried, 0);
  }
}

// A node below the horizon that tried all of its moves from a partial list
// leaves its chosen move pending; asked for later, from anywhere, it is the
// move that ends the node's full order, and asking changes nothing else.
TEST_F(SearchNodeTest, PendingChosenMoveIsTheLastOfTheFullOrder) {
  Worker& w = MainWorker();
  const struct {
    const char* position;
    int32_t memory;
  } cases[] = {
      {"startpos", -1},  // ten moves share the lowest key: the last of them
      {"startpos", 19},  // the line memory's move is passed over
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", -1},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", 3},
  };
  const int32_t kPly = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.position << " memory " << c.memory);
    SetPosition(c.position);
    LoadSearchPosition(w.pos, game.position);
    w.pos.listStart = w.pos.stack;
    GenerateMoves(w.pos, w.gen, w.passes);
    const int32_t count = w.gen.moveCount;
    const int32_t expected = LastInOrder(w.pos.stack, count, c.memory);
    PendingChoice& pending = w.search.pendingChoice[kPly];
    CopyPosition(w.pos.search, pending.position);
    pending.mover = w.pos.search.st.side;
    pending.moveCount = count;
    pending.memoryMove = c.memory;
    w.search.line[kPly].chosenMove = -1;
    w.search.line[kPly].choicePending = true;

    // Elsewhere in the search by the time it is asked for.
    SetPosition("startpos", "d2d4 d7d5");
    LoadSearchPosition(w.pos, game.position);
    w.pos.listStart = w.pos.stack + 100;
    GenerateMoves(w.pos, w.gen, w.passes);
    const Position before = w.pos.search;
    const int32_t movesBefore = w.gen.moveCount;
    const int16_t scoreBefore = w.gen.staticScore;

    EXPECT_EQ(ChosenMove(w, kPly), expected);
    EXPECT_FALSE(w.search.line[kPly].choicePending);
    EXPECT_EQ(w.search.line[kPly].chosenMove, expected);
    EXPECT_EQ(std::memcmp(&before, &w.pos.search, sizeof before), 0);
    EXPECT_EQ(w.gen.moveCount, movesBefore);
    EXPECT_EQ(w.gen.staticScore, scoreBefore);
  }
}

// After a double step next to an enemy pawn, the null move of the other side
// takes the en-passant square away, key included: the side that made the
// double step must not capture behind its own pawn.
TEST_F(SearchNodeTest, NullMoveClearsTheEnPassantSquare) {
  Worker& w = MainWorker();
  SetPosition("4k3/8/8/8/3p4/8/3PP3/4K3 w - - 0 1", "e2e4");
  LoadSearchPosition(w.pos, game.position);
  ASSERT_NE(w.pos.search.st.epSquare, 0);
  const int32_t halfmoves = w.pos.search.st.halfmoveClock;
  SwitchSide(w.pos);  // a node holds its children's side to move
  MakeNullMove(w);
  EXPECT_EQ(w.pos.search.st.epSquare, 0);
  EXPECT_EQ(w.pos.search.st.halfmoveClock, halfmoves + 1);
  Position recomputed;
  CopyPosition(w.pos.search, recomputed);
  ComputeKeys(recomputed);
  EXPECT_EQ(w.pos.search.st.indexKey, recomputed.st.indexKey);
  EXPECT_EQ(w.pos.search.st.checkKey, recomputed.st.checkKey);
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  const Move* begin = w.pos.rootMoves;
  const Move* end = begin + w.gen.moveCount;
  EXPECT_TRUE(std::none_of(begin, end, [](const Move& m) { return m.type == kEnPassant; }));
}

// The same position searched with the null move on: every line stays legal
// and the position comes back as it was.
TEST_F(SearchNodeTest, NullMoveSearchAfterDoubleStepKeepsThePosition) {
  Worker& w = MainWorker();
  SetOption(kNullMovePruning, -1);
  SetPosition("4k3/8/8/8/3p4/8/3PP3/4K3 w - - 0 1");
  GoDepth(5);
  EXPECT_EQ(w.pos.search.st.indexKey, game.position.st.indexKey);
  for (const std::string& line : LinesStartingWith("info depth ")) EXPECT_TRUE(PvIsLegal(line)) << line;
}

// A node near the end of the move stack: its children's lists are generated
// only where a whole list fits, otherwise each child is a static leaf.
TEST_F(SearchNodeTest, ChildrenWithoutRoomForTheirListAreStaticLeaves) {
  Worker& w = MainWorker();
  const int32_t kListRoom = kRootMoveCapacity;
  const int32_t kMoves = 20;
  for (int32_t spare : {-1, 0}) {
    SCOPED_TRACE(spare);
    SetPosition("startpos");
    LoadSearchPosition(w.pos, game.position);
    Move* const list = w.pos.stack + kMoveStackCapacity - kMoves - kListRoom - spare;
    w.pos.listStart = list;
    GenerateMoves(w.pos, w.gen, w.passes);
    ASSERT_EQ(w.gen.moveCount, kMoves);
    w.search.ply = 1;
    w.search.childPly = 2;
    w.search.maxPly = kLastPly;
    w.search.status.iterationDepth = 3;
    w.search.line[1].chosenMove = 0;
    w.search.line[1].moveNumber = 0;
    w.root.memory[0][2] = kNoMove;
    NodeInput in;
    in.window = Window{-kScoreBound, kScoreBound};
    in.depth = 2 * kPlyUnits;
    in.threshold = 0;
    in.moveCount = kMoves;
    const uint64_t nodes = w.search.status.nodes;
    const NodeResult result = SearchNode(w, in);
    EXPECT_EQ(w.search.ply, 1);
    EXPECT_EQ(w.pos.listStart, list);
    EXPECT_EQ(w.pos.search.st.indexKey, game.position.st.indexKey);
    if (spare < 0) {
      EXPECT_EQ(w.search.status.nodes - nodes, uint64_t{kMoves});
      EXPECT_EQ(result.outcome, kOutcomeMaximumPly);
      EXPECT_EQ(result.lineEnd, 2);
    } else {
      EXPECT_GT(w.search.status.nodes - nodes, uint64_t{kMoves});  // the children were expanded
    }
  }
}

}  // namespace
}  // namespace tolgar::search_test
