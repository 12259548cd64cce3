#include "engine/search/strength.h"

#include <array>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search/threads.h"
#include "lib/math.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

struct StyleCase {
  const char* name;
  SearchStyle style;
  int32_t top;  // the style's own strength: no limit from here on
};

class StrengthLevels : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StrengthLevels, LowerLevelsSearchLessAndChooseMoreWidely) {
  const StyleCase& c = GetParam();
  StrengthLimit stronger = StrengthFor(c.top - 1, c.style);
  for (int32_t elo = c.top - 1; elo >= kMinElo; --elo) {
    const StrengthLimit limit = StrengthFor(elo, c.style);
    SCOPED_TRACE(elo);
    EXPECT_GT(limit.nodes, 0u);
    EXPECT_LE(limit.nodes, stronger.nodes);
    EXPECT_GE(limit.spread, stronger.spread);
    EXPECT_GE(limit.lines, 2);
    stronger = limit;
  }
  EXPECT_EQ(StrengthFor(kMinElo - 300, c.style).nodes, StrengthFor(kMinElo, c.style).nodes);
  // The top of the style's range is its own strength, and so is any Elo the
  // option allows above it: no limit at all.
  for (int32_t elo : {c.top, kMaxElo}) {
    const StrengthLimit top = StrengthFor(elo, c.style);
    EXPECT_EQ(top.nodes, 0u) << elo;
    EXPECT_EQ(top.spread, 0) << elo;
    EXPECT_EQ(top.lines, 1) << elo;
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, StrengthLevels,
                         ::testing::Values(StyleCase{"Classic", kStyleClassic, kClassicTopElo},
                                           StyleCase{"Modern", kStyleModern, kModernTopElo}),
                         [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// The modern search's levels are its own: at the classic top it is still
// limited, and a level's budget is not the classic one's.
TEST(StrengthLevelsOfStyles, TheModernSearchHasItsOwnTable) {
  EXPECT_GT(StrengthFor(kClassicTopElo, kStyleModern).nodes, 0u);
  EXPECT_NE(StrengthFor(1200, kStyleModern).nodes, StrengthFor(1200, kStyleClassic).nodes);
}

struct PickCase {
  const char* name;
  std::vector<int16_t> scores;
  int32_t spread;
  std::set<int32_t> allowed;  // the ranks any draw may give
};

class PickRankTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickRankTest, EveryDrawGivesAnAllowedRankAndEachAllowedRankIsDrawn) {
  const PickCase& c = GetParam();
  std::set<int32_t> drawn;
  for (uint32_t draw = 0; draw < kDrawRange; ++draw) {
    const int32_t rank = PickRank(c.scores.data(), static_cast<int32_t>(c.scores.size()), c.spread, draw);
    ASSERT_TRUE(c.allowed.count(rank)) << "draw " << draw << " gave rank " << rank;
    drawn.insert(rank);
  }
  EXPECT_EQ(drawn, c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PickRankTest,
    ::testing::Values(PickCase{"NoSpreadPlaysTheBest", {30, 29, 28, 27}, 0, {0}},
                      PickCase{"OneLinePlaysIt", {30}, 80, {0}},
                      PickCase{"NearEqualLinesAreAllPlayed", {30, 25, 20, 10}, 80, {0, 1, 2, 3}},
                      PickCase{"FarWorseLineIsNeverPlayed", {30, 0, -300, -400}, 60, {0, 1}},
                      PickCase{"AMateIsNeverLetGo", {32760, 500, 490, 480}, 160, {0}},
                      PickCase{"NoLevelPlaysIntoAMate", {40, 30, -32750, -32760}, 160, {0, 1}},
                      PickCase{"LostByMateEverywherePlaysTheLongestDefence", {-32750, -32760}, 160, {0}}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST(PickRank, BetterLinesAreMoreLikely) {
  const std::array<int16_t, 4> scores{50, 30, 10, -10};
  std::array<int32_t, 4> count{};
  for (uint32_t draw = 0; draw < kDrawRange; ++draw) ++count[PickRank(scores.data(), 4, 40, draw)];
  for (int32_t rank = 1; rank < 4; ++rank) EXPECT_LT(count[rank], count[rank - 1]) << rank;
}

class LimitedSearch : public SearchTest {
 protected:
  void TearDown() override {
    SetOption(kLimitStrength, 0);
    SetOption(kElo, kMaxElo);
    SetOption(kSearchStyle, kStyleClassic);
    SearchTest::TearDown();
  }

  // The best moves of `games` searches of the same position at depth 8,
  // each within the level's budget and each announced after its own line.
  std::vector<std::string> Choices(uint32_t seed, int32_t elo, int games, SearchStyle style = kStyleClassic) {
    SetOption(kSearchStyle, style);
    SetOption(kLimitStrength, 1);
    SetOption(kElo, elo);
    randomGenerator.seed = seed;
    std::vector<std::string> moves;
    for (int g = 0; g < games; ++g) {
      Captured().clear();
      SetPosition("startpos", "e2e4 e7e5 g1f3");
      SearchLimits& limits = StartGo();
      limits.Mode = kModeDepth;
      limits.Depth = 8;
      RunSearch(true);
      EXPECT_LE(MainWorker().search.status.nodes, StrengthFor(elo, style).nodes);
      moves.push_back(BestMove());
      ExpectPlayedLineLast();
    }
    return moves;
  }

  // A client reads the last line before "bestmove" as the engine's view of
  // the move it plays: the chosen move's line, as the best line.
  static void ExpectPlayedLineLast() {
    const std::vector<std::string> lines = LinesStartingWith("info ");
    std::string last;
    for (const std::string& l : lines)
      if (l.find(" pv ") != std::string::npos) last = l;
    ASSERT_NE(last, "");
    EXPECT_NE(last.find(" multipv 1 "), std::string::npos) << last;
    EXPECT_NE(last.find(" score "), std::string::npos) << last;
    EXPECT_EQ(last.substr(last.find(" pv ") + 4, BestMove().size() + 1), BestMove() + " ") << last;
  }
};

TEST_F(LimitedSearch, AFixedSeedRepeatsTheChoicesAndAnotherVariesThem) {
  const std::vector<std::string> first = Choices(12345, 1200, 12);
  EXPECT_EQ(Choices(12345, 1200, 12), first);
  EXPECT_NE(Choices(777, 1200, 12), first);
  // Several moves are played, none of them far from the best.
  EXPECT_GE(std::set<std::string>(first.begin(), first.end()).size(), 2u);
}

// The modern search keeps what it learnt from one search to the next, so
// the same seed need not give the same moves again.
TEST_F(LimitedSearch, TheModernSearchChoosesAmongItsLinesWithinItsBudget) {
  const std::vector<std::string> moves = Choices(12345, 1200, 12, kStyleModern);
  EXPECT_GE(std::set<std::string>(moves.begin(), moves.end()).size(), 2u);
}

struct BudgetCase {
  const char* name;
  SearchStyle style;
  int32_t threads;
};

class LimitedBudget : public LimitedSearch, public ::testing::WithParamInterface<BudgetCase> {};

// A search that could go on for long stops at the level's nodes, counted
// over all threads: a helper may pass them by what it searched before it
// saw the others' count.
TEST_P(LimitedBudget, StopsAtTheLevelsNodesOverAllThreads) {
  constexpr uint64_t kThreadSlack = 64;
  constexpr int32_t kLevel = 1300;
  const BudgetCase& c = GetParam();
  SetOption(kSearchStyle, c.style);
  SetOption(kThreads, c.threads);
  SetOption(kLimitStrength, 1);
  SetOption(kElo, kLevel);
  for (const char* fen : {"startpos", "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"}) {
    SCOPED_TRACE(fen);
    Captured().clear();
    SetPosition(fen);
    SearchLimits& limits = StartGo();
    limits.Mode = kModeDepth;
    limits.Depth = 40;
    RunSearch(true);
    const uint64_t nodes = SearchNodes(MainWorker());
    const uint64_t budget = StrengthFor(kLevel, c.style).nodes;
    EXPECT_LE(nodes, budget + (c.threads > 1 ? kThreadSlack * c.threads : 0));
    // Not stopped far short of it either: the budget is what limits.
    EXPECT_GE(nodes, budget);
    EXPECT_TRUE(MovesAreLegal(BestMove()));
  }
  SetOption(kThreads, 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, LimitedBudget,
                         ::testing::Values(BudgetCase{"ClassicOneThread", kStyleClassic, 1},
                                           BudgetCase{"ClassicTwoThreads", kStyleClassic, 2},
                                           BudgetCase{"ModernOneThread", kStyleModern, 1},
                                           BudgetCase{"ModernTwoThreads", kStyleModern, 2}),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST_F(LimitedSearch, TheTopLevelPlaysAsTheUnlimitedEngine) {
  SetPosition("startpos", "e2e4 e7e5 g1f3");
  GoDepth(5);
  const std::string unlimited = BestMove();
  const std::vector<std::string> lines = Lines();
  SetOption(kLimitStrength, 1);
  SetOption(kElo, kClassicTopElo);
  Captured().clear();
  SetPosition("startpos", "e2e4 e7e5 g1f3");
  GoDepth(5);
  EXPECT_EQ(BestMove(), unlimited);
  EXPECT_EQ(Lines(), lines);
}

}  // namespace
}  // namespace tolgar::search_test
