// Several threads search one root. The main thread alone reports and
// decides, the helpers end with its search, their nodes count toward the
// totals and the limits, and a return to one thread is the one-thread
// engine again, node for node.
#include <sstream>
#include <string>
#include <vector>

#include "engine/search/threads.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

constexpr char kKiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1P/PPPBBPpP/R3K2R w KQkq - 0 1";
constexpr char kEndgame[] = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 11";

class ThreadsSearch : public SearchTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    SetOption(kThreads, GetParam());
  }
  void TearDown() override {
    SetOption(kThreads, 1);
    SearchTest::TearDown();
  }

  static uint64_t NodesOfDepthSearch(const char* fen, int depth) {
    SetPosition(fen);
    GoDepth(depth);
    return SearchNodes(MainWorker());
  }
};

std::string ThreadsName(const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Threads"; }

// The answer is the main thread's: a legal move, shown on the last pv line
// before it, and every line shown is legal.
TEST_P(ThreadsSearch, DepthSearchesAnswerWithTheShownLegalMove) {
  SetOption(kHash, 16);
  for (const char* fen : {"startpos", kKiwipete, kEndgame, kMateInTwo}) {
    SCOPED_TRACE(fen);
    Captured().clear();
    SetPosition(fen);
    GoDepth(5);
    const std::string best = BestMove();
    ASSERT_FALSE(best.empty());
    EXPECT_TRUE(MovesAreLegal(best));
    std::vector<std::string> lines;
    // A depth may be announced and settled from the table without a new
    // line: the move must be the last line's.
    for (const std::string& line : LinesStartingWith("info depth"))
      if (line.find(" pv ") != std::string::npos) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" pv " + best), std::string::npos) << lines.back();
    for (const std::string& line : lines) EXPECT_TRUE(PvIsLegal(line)) << line;
  }
}

// The helpers search too, and the totals the main thread reports hold their
// nodes: more than the main thread's own.
TEST_P(ThreadsSearch, ReportedNodesHoldTheHelpersNodes) {
  SetOption(kHash, 16);
  SetPosition(kKiwipete);
  GoDepth(5);
  const Worker& main = MainWorker();
  EXPECT_GT(HelperNodes(), 0u);
  EXPECT_EQ(SearchNodes(main), main.search.status.nodes + HelperNodes());
  const std::vector<std::string> status = LinesStartingWith("info time");
  ASSERT_FALSE(status.empty());
  std::istringstream words(status.back());
  std::string word;
  uint64_t shown = 0;
  while (words >> word)
    if (word == "nodes") words >> shown;
  EXPECT_EQ(shown, SearchNodes(main));
}

// "go nodes": the limit is on the nodes of all threads together.
TEST_P(ThreadsSearch, NodeLimitCountsEveryThread) {
  SetOption(kHash, 16);
  constexpr int64_t kLimit = 30000;
  for (const char* fen : {"startpos", kKiwipete}) {
    SCOPED_TRACE(fen);
    SetPosition(fen);
    SearchLimits& limits = StartGo();
    limits.Mode = kModeFixed;
    limits.Unit = kUnitNodes;
    limits.Nodes = kLimit;
    RunSearch(true);
    const uint64_t nodes = SearchNodes(MainWorker());
    EXPECT_GE(nodes, static_cast<uint64_t>(kLimit));
    // Checked before every move the main thread makes: the helpers add only
    // what they search in between.
    EXPECT_LT(nodes, static_cast<uint64_t>(kLimit + kLimit / 10));
    EXPECT_TRUE(MovesAreLegal(BestMove()));
  }
}

// Threads come and go between searches; back at one, every node count is
// the one-thread engine's.
TEST_P(ThreadsSearch, OneThreadAgainSearchesAsBefore) {
  SetOption(kThreads, 1);
  const uint64_t before = NodesOfDepthSearch(kKiwipete, 4);
  SetOption(kThreads, GetParam());
  NodesOfDepthSearch(kKiwipete, 4);
  SetOption(kThreads, GetParam() + 1);
  NodesOfDepthSearch(kEndgame, 4);
  SetOption(kThreads, 1);
  EXPECT_EQ(ThreadCount(), 1);
  EXPECT_EQ(NodesOfDepthSearch(kKiwipete, 4), before);
}

INSTANTIATE_TEST_SUITE_P(Counts, ThreadsSearch, ::testing::Values(2, 4), ThreadsName);

}  // namespace
}  // namespace tolgar::search_test

namespace tolgar::search_test {
namespace {

struct RotationCase {
  const char* name;
  int32_t id;
  int32_t threads;
  int32_t count;
  std::vector<int32_t> order;  // what the helper tries, from 0 1 2 ... count - 1
};

class RootRotation : public ::testing::TestWithParam<RotationCase> {};

// A helper keeps the best move first and starts the others at its share of
// them; the main thread, and lists with nothing to rotate, keep their order.
TEST_P(RootRotation, KeepsTheBestMoveFirstAndStartsAtTheHelpersShare) {
  const RotationCase& c = GetParam();
  std::vector<int32_t> order(static_cast<size_t>(c.count));
  for (int32_t j = 0; j < c.count; ++j) order[static_cast<size_t>(j)] = j;
  RotateRootOrder(c.id, c.threads, order.data(), c.count);
  EXPECT_EQ(order, c.order);
}

INSTANTIATE_TEST_SUITE_P(Helpers, RootRotation,
                         ::testing::Values(RotationCase{"MainThread", 0, 2, 5, {0, 1, 2, 3, 4}},
                                           RotationCase{"OneHelperStartsHalfway", 1, 2, 7, {0, 4, 5, 6, 1, 2, 3}},
                                           RotationCase{"FirstOfTwoHelpers", 1, 3, 7, {0, 3, 4, 5, 6, 1, 2}},
                                           RotationCase{"SecondOfTwoHelpers", 2, 3, 7, {0, 5, 6, 1, 2, 3, 4}},
                                           RotationCase{"MoreHelpersThanMoves", 5, 8, 3, {0, 2, 1}},
                                           RotationCase{"TwoMovesStay", 1, 2, 2, {0, 1}}),
                         [](const ::testing::TestParamInfo<RotationCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tolgar::search_test
