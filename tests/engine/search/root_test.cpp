#include "engine/search/root.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/worker.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

using RootTest = SearchTest;

// Transcripts of known searches (an independent model's, with the lines
// clients cannot use left out): every line but the time-dependent values must
// be the same.
TEST_F(RootTest, TranscriptsMatchLineByLine) {
  struct Case {
    const char* transcript;
    int hash;
    const char* position;
    int mateMoves;  // 0: depth 3
  };
  const Case cases[] = {
      {"startpos_depth3.txt", 0, "startpos", 0},
      {"startpos_depth3_hash16.txt", 16, "startpos", 0},
      {"mate_in_two.txt", 0, kMateInTwo, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transcript);
    SetOption(kHash, c.hash);
    ClearTable();
    SetPosition(c.position);
    Captured().clear();
    if (c.mateMoves > 0)
      GoMate(c.mateMoves);
    else
      GoDepth(3);
    const std::vector<std::string> expected = ReadTranscript(c.transcript);
    const std::vector<std::string> actual = Lines();
    ASSERT_FALSE(expected.empty());
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
      ASSERT_LT(i, actual.size()) << "missing line " << i + 1 << ": " << expected[i];
      ASSERT_LT(i, expected.size()) << "extra line " << i + 1 << ": " << actual[i];
      ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
  }
}

// Final node counts and best moves of the start position, from the model.
// At depth 5 nodes below the horizon whose only tried capture is illegal
// take their leaf score instead of counting as mated, and 34 nodes more are
// searched.
TEST_F(RootTest, StartPositionNodeCounts) {
  Worker& w = MainWorker();
  struct Case {
    int hash;
    int depth;
    uint64_t nodes;
    const char* best;
  };
  const Case cases[] = {
      {0, 1, 21, "e2e3"},
      {0, 2, 483, "e2e3"},
      {0, 3, 3199, "e2e3"},
      {0, 4, 28762, "e2e3"},
      {0, 5, 157532, "e2e4"},
      {16, 3, 3195, "e2e3"},
      {16, 4, 27914, "e2e3"},
      {16, 5, 151081, "e2e4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("hash " + std::to_string(c.hash) + " depth " + std::to_string(c.depth));
    SetOption(kHash, c.hash);
    ClearTable();
    SetPosition("startpos");
    Captured().clear();
    GoDepth(c.depth);
    EXPECT_EQ(w.search.status.nodes, c.nodes);
    EXPECT_EQ(BestMove(), c.best);
  }
}

// Random Play off: a search repeated from the same state writes the same lines.
TEST_F(RootTest, SameSearchTwiceWritesTheSameLines) {
  const char* const kPosition = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  for (int hash : {0, 1}) {
    SCOPED_TRACE("hash " + std::to_string(hash));
    SetOption(kHash, hash);
    SetOption(kNullMovePruning, -1);
    std::vector<std::string> runs[2];
    for (std::vector<std::string>& run : runs) {
      ClearTable();
      SetPosition(kPosition);
      Captured().clear();
      GoDepth(3);
      run = Lines();
    }
    EXPECT_GT(runs[0].size(), 20u);
    EXPECT_EQ(runs[0], runs[1]);
  }
}

// "go mate 1" searches three plies, so the mated side's replies are seen.
TEST_F(RootTest, MateInOneIsFound) {
  SetPosition(kMateInOne);
  GoMate(1);
  EXPECT_EQ(BestMove(), "a1a8");
  std::vector<std::string> lines = LinesStartingWith("info depth 1 ");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("score mate 1 "), std::string::npos) << lines.back();
}

// A limit already reached before the first iteration still names the most
// promising legal move, never one left from an earlier search.
TEST_F(RootTest, LimitReachedAtOnceAnnouncesTheHighestKeyMove) {
  Worker& w = MainWorker();
  SetPosition(kMateInOne);
  GoDepth(2);
  ASSERT_EQ(BestMove(), "a1a8");
  SetPosition("startpos", "g1f3 b8c6");
  // The highest ordering key, first in list order among equals.
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  int32_t best = 0;
  for (int32_t j = 1; j < w.legal.rootMoveCount; ++j)
    if (w.pos.rootMoves[j].key > w.pos.rootMoves[best].key) best = j;
  const std::string expected = MoveText(w.pos.rootMoves[best]);
  for (int nodes : {0, 1}) {
    SCOPED_TRACE("nodes " + std::to_string(nodes));
    Captured().clear();
    SearchLimits& limits = StartGo();
    limits.Mode = kModeFixed;
    limits.Unit = 1;
    limits.Nodes = nodes;
    RunSearch(true);
    EXPECT_EQ(BestMove(), expected);
    EXPECT_EQ(control.stopFlag.load(), kStopBeforeSearch);
    // Nothing searched, yet the move is shown with a score, the root's own.
    const std::vector<std::string> shown = LinesStartingWith("info depth");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("info depth 0 ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find(" score cp "), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(" pv " + expected + " "), std::string::npos) << shown[0];
  }
}

// Under a clock, a single legal move is played after one iteration: once
// played without any, it came with no score for GUIs to show.
TEST_F(RootTest, SingleLegalMoveUnderAClockStopsAfterOneIteration) {
  SetPosition("7k/8/8/8/8/8/6q1/K7 w - - 0 1");
  SearchLimits& limits = StartGo();
  limits.Mode = kModeClock;
  timeManager.clocks[0] = 60000;
  timeManager.clocks[1] = 60000;
  RunSearch(true);
  EXPECT_EQ(BestMove(), "a1b1");
  const std::vector<std::string> depths = LinesStartingWith("info depth ");
  EXPECT_EQ(std::count(depths.begin(), depths.end(), "info depth 1"), 1);
  EXPECT_EQ(std::count(depths.begin(), depths.end(), "info depth 2"), 0);
  const std::vector<std::string> scored = LinesStartingWith("info depth 1 seldepth");
  ASSERT_EQ(scored.size(), 1u);
  EXPECT_NE(scored[0].find(" score "), std::string::npos) << scored[0];
}

// Book weights 10, 3 and 0 with "Book Accept" 4: the first two moves are
// candidates, the nodes shown are the weights' sum and nothing is searched.
TEST_F(RootTest, BookMoveIsPlayedWithoutSearch) {
  Worker& w = MainWorker();
  SetPosition("startpos");
  SetOption(kBookAccept, 4);
  options.values[kOwnBook].value = -1;
  for (int run = 0; run < 8; ++run) {
    Captured().clear();
    StartGo();
    AllocateTime();
    LoadSearchPosition(w.pos, game.position);
    w.pos.listStart = w.pos.rootMoves;
    GenerateMoves(w.pos, w.gen, w.passes);
    FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
    std::fill(w.legal.bookWeight, w.legal.bookWeight + kRootMoveCapacity, 0);
    w.legal.bookWeight[0] = 10;
    w.legal.bookWeight[1] = 3;
    const std::string candidates[] = {MoveText(w.pos.rootMoves[0]), MoveText(w.pos.rootMoves[1])};
    w.pos.listStart = w.pos.stack;
    SearchRoot(w);
    ReportBestMove(w);
    EXPECT_TRUE(BestMove() == candidates[0] || BestMove() == candidates[1]) << BestMove();
    // The book move is shown by a line naming it, with no invented score,
    // before the status.
    ASSERT_GE(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0], "info depth 0 seldepth 0 time X nodes 13 nps X pv " + BestMove() + " ");
    EXPECT_EQ(Lines()[1], "info time X nodes 13 nps X");
    EXPECT_EQ(control.stopFlag.load(), kStopBeforeSearch);
  }
}

// With several lines asked for, each line names its move's rank among the
// root moves; the cleared line a search starts with has no rank.
TEST_F(RootTest, MultiPvLinesCarryTheirRank) {
  SetOption(kMultiPV, 3);
  SetPosition("startpos");
  GoDepth(3);
  EXPECT_EQ(LinesStartingWith("info depth 0 seldepth 0 "),
            std::vector<std::string>{"info depth 0 seldepth 0 time X nodes 1 nps X"});
  const std::vector<std::string> second = LinesStartingWith("info multipv 2 depth 3 ");
  EXPECT_FALSE(second.empty());
  EXPECT_TRUE(LinesStartingWith("info depth 3 seldepth").empty());
}

// Every pruning rule and report on: the searched position comes back
// unchanged, and the best move and every pv, current and refutation line are
// legal, with and without a table.
TEST_F(RootTest, AllRulesOnKeepThePositionIntactAndTheMovesLegal) {
  Worker& w = MainWorker();
  const char* const kPositions[] = {
      "startpos",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      kMateInTwo,
  };
  for (OptionIndex on : {kNullMovePruning, kFutilityPruning, kAspirationWindow, kShowCurrLine, kShowRefutations})
    SetOption(on, -1);
  SetOption(kSelectivity, 4);
  SetOption(kMultiPV, 2);
  for (int hash : {0, 1}) {
    SetOption(kHash, hash);
    for (const char* position : kPositions) {
      SCOPED_TRACE(std::string(position) + " hash " + std::to_string(hash));
      SetPosition(position);
      Captured().clear();
      GoDepth(4);
      const size_t span = static_cast<size_t>(board.lastSquare - board.firstSquare + 1);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.pos.search.board + board.firstSquare), span),
                std::string(reinterpret_cast<const char*>(game.position.board + board.firstSquare), span));
      EXPECT_EQ(w.pos.search.st.indexKey, game.position.st.indexKey);
      EXPECT_EQ(w.pos.listStart, w.pos.stack);
      EXPECT_TRUE(PvIsLegal("x pv " + BestMove() + " " + PonderMove())) << BestMove() << " " << PonderMove();
      EXPECT_FALSE(LinesStartingWith("info currline ").empty());
      EXPECT_FALSE(LinesStartingWith("info refutation ").empty());
      int pvLines = 0;
      for (const std::string& line : Lines()) {
        if (line.find(" pv ") == std::string::npos) continue;
        ++pvLines;
        EXPECT_TRUE(PvIsLegal(line)) << line;
      }
      for (const char* prefix : {"info currline ", "info refutation "})
        for (const std::string& line : LinesStartingWith(prefix))
          EXPECT_TRUE(MovesAreLegal(line.substr(std::string(prefix).size()))) << line;
      EXPECT_GT(pvLines, 1);
    }
  }
}

}  // namespace
}  // namespace tolgar::search_test
