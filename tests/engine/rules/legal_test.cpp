#include "engine/rules/legal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book.h"
#include "engine/worker.h"
#include "rules_fixture.h"

namespace tolgar::rules_test {
namespace {

class LegalTest : public RulesTest {
 protected:
  void TearDown() override {
    book.table.clear();
    RulesTest::TearDown();
  }

  // Generates and filters the search position's moves in the root move list.
  static std::vector<Move> LegalMoves() {
    Worker& w = MainWorker();
    w.pos.listStart = w.pos.rootMoves;
    GenerateMoves(w.pos, w.gen, w.passes);
    FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
    return std::vector<Move>(w.pos.rootMoves, w.pos.rootMoves + w.gen.moveCount);
  }

  struct PerftCase {
    const char* text;
    std::vector<uint64_t> nodes;  // from depth 1 on
  };

  static void RunPerft(const std::vector<PerftCase>& cases, int firstDepth) {
    for (const PerftCase& c : cases) {
      for (size_t i = 0; i < c.nodes.size(); ++i) {
        const int depth = firstDepth + static_cast<int>(i);
        EXPECT_EQ(PerftOf(c.text, depth), c.nodes[i]) << c.text << " depth " << depth;
      }
    }
  }
};

TEST_F(LegalTest, PerftToDepthThree) {
  RunPerft({{"startpos", {20, 400, 8902}},
            {kKiwipete, {48, 2039, 97862}},
            {kEndgame, {14, 191, 2812}},
            {kPromotions, {6, 264, 9467}},
            {kMiddlegame, {44, 1486, 62379}}},
           1);
}

// Several seconds in a Release build: run with --gtest_also_run_disabled_tests.
TEST_F(LegalTest, DISABLED_PerftDeep) {
  RunPerft({{"startpos", {197281, 4865609}},
            {kKiwipete, {4085603}},
            {kEndgame, {43238, 674624}},
            {kPromotions, {422333}},
            {kMiddlegame, {2103487}}},
           4);
}

TEST_F(LegalTest, StartPositionKeepsEveryMove) {
  Worker& w = MainWorker();
  Load("startpos");
  const Position before = w.pos.search;
  const std::vector<Move> generated = Generate();
  const std::vector<Move> kept = LegalMoves();
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(w.legal.rootMoveCount, 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(w.legal.generatedIndex[i], i);
    EXPECT_EQ(w.legal.bookWeight[i], 0);
    EXPECT_EQ(MoveText(kept[i]), MoveText(generated[i]));
  }
  EXPECT_TRUE(SamePosition(before, w.pos.search));
}

// Dropped moves leave the kept ones contiguous and in generation order, and
// the generated-index table points back into the unfiltered list.
TEST_F(LegalTest, IllegalMovesAreDropped) {
  Worker& w = MainWorker();
  struct Case {
    const char* text;
    std::vector<std::string> dropped;
    bool noneLegal;
  } cases[] = {
      // The knight is pinned; the king may not step along the rook's file.
      {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", {"e2c1", "e2g1", "e2c3", "e2g3", "e2d4", "e2f4"}, false},
      // Taking en passant would clear the rank between rook and king.
      {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", {"b5c6"}, false},
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", {}, true},  // checkmate
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, true},                                 // stalemate
  };
  for (const Case& c : cases) {
    Load(c.text);
    const Position before = w.pos.search;
    const std::vector<std::string> generated = Texts(Generate());
    const std::vector<std::string> kept = Texts(LegalMoves());
    std::vector<std::string> expected;
    for (const std::string& m : generated) {
      bool drop = c.noneLegal;
      for (const std::string& d : c.dropped) drop = drop || d == m;
      if (!drop) expected.push_back(m);
    }
    EXPECT_EQ(kept, expected) << c.text;
    EXPECT_EQ(generated.size() - kept.size(), c.noneLegal ? generated.size() : c.dropped.size()) << c.text;
    for (size_t j = 0; j < kept.size(); ++j) EXPECT_EQ(generated[w.legal.generatedIndex[j]], kept[j]) << c.text;
    EXPECT_TRUE(SamePosition(before, w.pos.search)) << c.text;
  }
}

// The filter restores the mover's in-check flag of the root generation.
TEST_F(LegalTest, InCheckFlagOfTheRootSurvives) {
  Worker& w = MainWorker();
  Load("4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  LegalMoves();
  EXPECT_TRUE(w.gen.inCheck[0]);
  Load("startpos");
  LegalMoves();
  EXPECT_FALSE(w.gen.inCheck[0]);
}

// With kings not royal nothing is dropped: castling out of check and steps
// onto attacked squares stay.
TEST_F(LegalTest, KingsNotRoyalKeepEverything) {
  const char* text = "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1";
  SetRules(false, false, true, true);
  Load(text);
  const std::vector<std::string> generated = Texts(Generate());
  const std::vector<std::string> kept = Texts(LegalMoves());
  EXPECT_EQ(kept, generated);
  EXPECT_EQ(Texts(From(LegalMoves(), "e1")),
            (std::vector<std::string>{"e1d2", "e1f2", "e1e2", "e1d1", "e1c1", "e1f1", "e1g1"}));

  SetRules(false, false, false, true);
  Load(text);
  EXPECT_EQ(Texts(From(LegalMoves(), "e1")), (std::vector<std::string>{"e1d2", "e1f2", "e1d1", "e1f1"}));
}

// The weight of the position each legal move leads to, opponent to move.
TEST_F(LegalTest, BookWeights) {
  Worker& w = MainWorker();
  book.table.assign(kBookSlots, BookEntry{});
  const uint32_t indexAfterE4 = 0x257D6965u, checkAfterE4 = 0x47F8A75Bu;
  book.table[indexAfterE4 & (kBookSlots - 1)] = BookEntry{checkAfterE4, 1, 0, 77};
  Load("startpos");
  const std::vector<Move> kept = LegalMoves();
  ASSERT_EQ(kept.size(), 20u);
  for (size_t j = 0; j < kept.size(); ++j) {
    EXPECT_EQ(w.legal.bookWeight[j], MoveText(kept[j]) == "e2e4" ? 77 : 0) << MoveText(kept[j]);
  }
  EXPECT_EQ(w.pos.search.st.side, 0);
  EXPECT_EQ(w.pos.search.st.indexKey, 0x3638DF15u);
}

}  // namespace
}  // namespace tolgar::rules_test
