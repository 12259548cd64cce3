// "Threads" through the real binary: helpers start with each search and end
// with it, whatever ends it, and the commands a front end sends between
// searches (a new game, a cleared table, another thread count) find them idle.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Generous: the machine may be busy, and a sanitizer slows every thread.
constexpr int kAtOnceMs = 3000;

int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class Threads : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
    engine.Send("setoption name Hash value 16");
    engine.Send("setoption name Threads value " + std::to_string(GetParam()));
  }

  // The lines of one search; its best move must be the move its last pv
  // line starts with.
  std::string Search(const std::string& position, const std::string& go, std::vector<std::string>* lines = nullptr) {
    engine.Send(position);
    engine.Send(go);
    const std::vector<std::string> found = engine.ReadUntil("bestmove", 60000);
    EXPECT_FALSE(found.empty());
    if (found.empty()) return std::string();
    const std::string best = After(found.back(), "bestmove");
    std::string lastPv;
    for (const std::string& line : found)
      if (line.find(" pv ") != std::string::npos) lastPv = line;
    EXPECT_EQ(After(lastPv, "pv"), best) << lastPv;
    if (lines != nullptr) *lines = found;
    return best;
  }

  EngineProcess engine;
};

std::string CountName(const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Threads"; }

TEST_P(Threads, StopAndQuitEndEveryThreadAtOnce) {
  engine.Send("position startpos moves e2e4 e7e5 g1f3");
  engine.Send("go infinite");
  engine.Send("isready");
  engine.ReadUntil("readyok", 5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Clock::time_point sent = Clock::now();
  engine.Send("stop");
  std::vector<std::string> lines = engine.ReadUntil("bestmove", 10000);
  EXPECT_LT(MillisecondsSince(sent), kAtOnceMs);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(After(lines.back(), "bestmove"), "(none)");
  // The helpers are idle again: the next search starts and ends as usual.
  EXPECT_NE(Search("position startpos", "go depth 4"), "");
  engine.Send("go infinite");
  engine.Send("isready");
  engine.ReadUntil("readyok", 5000);
  sent = Clock::now();
  engine.Send("quit");
  engine.ReadUntil("bestmove", 10000);
  EXPECT_EQ(engine.WaitExit(kAtOnceMs), 0);
  EXPECT_LT(MillisecondsSince(sent), kAtOnceMs);
}

// What a game sends between moves, with the thread count changed during a
// search (it takes effect after that search's answer).
TEST_P(Threads, GameCommandsBetweenSearches) {
  const std::string game = "position startpos moves d2d4 g8f6 c2c4 e7e6";
  EXPECT_NE(Search(game, "go movetime 200"), "");
  engine.Send("ucinewgame");
  EXPECT_NE(Search(game, "go wtime 3000 btime 3000 winc 30 binc 30"), "");
  engine.Send("go depth 4");
  engine.Send("setoption name Threads value " + std::to_string(GetParam() + 1));
  engine.Send("setoption name Clear Hash");
  engine.ReadUntil("bestmove", 60000);
  engine.Send("isready");
  engine.ReadUntil("readyok", 5000);
  EXPECT_NE(Search(game + " b1c3", "go depth 4"), "");
  engine.Send("setoption name Threads value 1");
  EXPECT_NE(Search(game, "go movetime 100"), "");
}

// "go nodes" limits the nodes of all threads together, as "info" counts them.
TEST_P(Threads, NodeLimitCountsEveryThread) {
  std::vector<std::string> lines;
  EXPECT_NE(Search("position startpos", "go nodes 40000", &lines), "");
  uint64_t reported = 0;
  for (const std::string& line : lines)
    if (!After(line, "nodes").empty()) reported = std::stoull(After(line, "nodes"));
  EXPECT_GE(reported, 40000u);
  EXPECT_LT(reported, 44000u);
}

INSTANTIATE_TEST_SUITE_P(Counts, Threads, ::testing::Values(2, 4), CountName);

}  // namespace
}  // namespace tolgar::testing
