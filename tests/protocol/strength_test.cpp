// A limited strength through the real binary: with threads and several
// lines a search keeps to its level's node budget, and in either search
// style pondering is held until "ponderhit" or "stop" and "go infinite"
// still lasts until "stop".
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

// Level 1000 may search about 13,000 nodes a move, all threads together.
constexpr uint64_t kLevel1000Budget = 12969;
// A helper thread may pass the budget by the nodes it searched before it
// saw the others' count.
constexpr uint64_t kThreadSlack = 64;
constexpr int kAtOnceMs = 2000;

class LimitedStrength : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
    engine.Send("setoption name UCI_LimitStrength value true");
    engine.Send("setoption name UCI_Elo value 1000");
  }

  static uint64_t LastNodes(const std::vector<std::string>& lines) {
    uint64_t nodes = 0;
    for (const std::string& l : lines)
      if (!After(l, "nodes").empty()) nodes = std::stoull(After(l, "nodes"));
    return nodes;
  }

  EngineProcess engine;
};

struct SettingCase {
  const char* name;
  const char* setup;
  int shownLines;  // the most "multipv" ranks in a block
};

class LimitedSetting : public LimitedStrength, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(LimitedSetting, KeepsToTheBudgetAndShowsItsLines) {
  const SettingCase& c = GetParam();
  if (*c.setup) engine.Send(c.setup);
  engine.Send("position startpos moves e2e4 e7e5 g1f3");
  engine.Send("go wtime 60000 btime 60000");
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", 20000);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(BestMoveOf(lines.back()), "");
  EXPECT_LE(LastNodes(lines), kLevel1000Budget + kThreadSlack);
  int most = 0;
  for (const std::string& l : lines)
    if (!After(l, "multipv").empty()) most = std::max(most, std::stoi(After(l, "multipv")));
  EXPECT_EQ(most, c.shownLines);
}

INSTANTIATE_TEST_SUITE_P(Settings, LimitedSetting,
                         ::testing::Values(SettingCase{"OneThread", "", 4},
                                           SettingCase{"TwoThreads", "setoption name Threads value 2", 4},
                                           SettingCase{"SixLines", "setoption name MultiPV value 6", 6}),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                           return std::string(info.param.name);
                         });

struct StyleCase {
  const char* name;
  const char* setup;
};

class LimitedStyle : public LimitedStrength, public ::testing::WithParamInterface<StyleCase> {
 protected:
  void SetUp() override {
    LimitedStrength::SetUp();
    if (*GetParam().setup) engine.Send(GetParam().setup);
  }
};

TEST_P(LimitedStyle, PonderingHoldsTheAnswerUntilPonderhit) {
  engine.Send("setoption name Ponder value true");
  engine.Send("position startpos moves e2e4 e7e5");
  engine.Send("go ponder wtime 60000 btime 60000");
  // The budget is spent within milliseconds; the answer still waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  engine.Send("isready");
  for (const std::string& l : engine.ReadUntil("readyok")) EXPECT_EQ(BestMoveOf(l), "") << l;
  engine.Send("ponderhit");
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", kAtOnceMs);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(BestMoveOf(lines.back()), "");
}

// The classic level 1000's budget is the larger of the two styles': an
// analysis that passes it is held to neither.
TEST_P(LimitedStyle, InfiniteAnalysisLastsUntilStop) {
  engine.Send("position startpos");
  engine.Send("go infinite");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  engine.Send("isready");
  const std::vector<std::string> before = engine.ReadUntil("readyok");
  for (const std::string& l : before) EXPECT_EQ(BestMoveOf(l), "") << l;
  // Analysis is not held to the level's budget.
  EXPECT_GT(LastNodes(before), kLevel1000Budget);
  engine.Send("stop");
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", kAtOnceMs);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(BestMoveOf(lines.back()), "");
}

INSTANTIATE_TEST_SUITE_P(Styles, LimitedStyle,
                         ::testing::Values(StyleCase{"Classic", ""},
                                           StyleCase{"Modern", "setoption name Search Style value Modern"}),
                         [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolgar::testing
