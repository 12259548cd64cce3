#include "engine/search/time.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/worker.h"
#include "lib/format.h"
#include "platform/platform.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

class TimeTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    savedSettings_ = formatSettings;
    // Built in place: assigning literals trips a false -Wrestrict in g++ 12.
    const platform::RegionalInfo info{".", ",", "3;0", "-", 1, 1, ";", ":"};
    InstallRegionalSettings(info);
  }
  void TearDown() override {
    formatSettings = savedSettings_;
    SearchTest::TearDown();
  }

 private:
  FormatSettings savedSettings_;
};

// The "go" words as the interpreter stores them, for the first side.
struct Go {
  uint8_t mode = 0;
  uint8_t unit = 0;
  uint32_t time = 5000;
  int64_t nodes = 100000;
  int32_t clock = 0;
  int32_t increment = 0;
  int32_t movesToGo = 0;  // 0: estimated
};

TEST_F(TimeTest, LimitsFollowTheGoWords) {
  const struct {
    const char* words;
    Go go;
    int64_t maximum;
    int64_t average;
  } cases[] = {
      {"wtime 60000 btime 60000", {kModeClock, 0, 5000, 100000, 60000}, 4835, 1611},
      {"wtime 60000 winc 1000", {kModeClock, 0, 5000, 100000, 60000, 1000}, 7754, 2584},
      // A fast clock: the limit is three times the time per move, with no
      // margin taken off it (which used to leave 10 ms of 110). Each move to
      // go costs 10 ms outside the search, most of the increment here.
      {"wtime 1000 winc 10", {kModeClock, 0, 5000, 100000, 1000, 10}, 80, 26},
      // Low on the clock, the increments to come do not buy the move more than
      // half of what is left after the reserve (a quarter of a short clock).
      {"wtime 200 winc 80", {kModeClock, 0, 5000, 100000, 200, 80}, 75, 37},
      {"wtime 1000 movestogo 2", {kModeClock, 0, 5000, 100000, 1000, 0, 2}, 450, 225},
      // The last move before the control may take all but the reserve.
      {"wtime 10000 movestogo 1", {kModeClock, 0, 5000, 100000, 10000, 0, 1}, 9900, 4950},
      {"wtime 50 movestogo 1", {kModeClock, 0, 5000, 100000, 50, 0, 1}, 38, 19},
      // Less clock than the moves to go cost outside the search: a move at once.
      {"wtime 50", {kModeClock, 0, 5000, 100000, 50}, 0, 0},
      {"wtime 0", {kModeClock, 0, 5000, 100000, 0}, 0, 0},
      {"movetime 1000", {kModeFixed, 0, 1000}, 900, kUnlimited},
      {"movetime 80", {kModeFixed, 0, 80}, 80, kUnlimited},
      {"nodes 5000", {kModeFixed, 1, 5000, 5000}, 5000, kUnlimited},
      {"depth 5", {kModeDepth}, kUnlimited, kUnlimited},
      {"infinite", {1}, kUnlimited, kUnlimited},
      // Clocks past 32-bit products: 3 x clock never wraps negative.
      {"wtime 800000000", {kModeClock, 0, 5000, 100000, 800000000}, 64864835, 21621611},
      {"wtime 2147483647 winc 2147483647 movestogo 10000",
       {kModeClock, 0, 5000, 100000, INT32_MAX, INT32_MAX, 10000},
       1073741773,
       536870886},
      {"movetime 4294967295", {kModeFixed, 0, UINT32_MAX}, 4294967195, kUnlimited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    SetPosition("startpos");
    SearchLimits& limits = StartGo();
    ASSERT_EQ(timeManager.movesToGo, 37);
    limits.Mode = c.go.mode;
    limits.Unit = c.go.unit;
    limits.Time = c.go.time;
    limits.Nodes = c.go.nodes;
    limits.Increment = c.go.increment;
    timeManager.clocks[0] = c.go.clock;
    timeManager.clocks[1] = c.go.clock;
    if (c.go.movesToGo > 0) timeManager.movesToGo = c.go.movesToGo;
    AllocateTime();
    EXPECT_EQ(timeManager.maximumLimit, c.maximum);
    EXPECT_EQ(timeManager.averageLimit, c.average);
  }
}

// "Move Overhead": each move to go costs that much outside the search, and
// beyond the default the hard limit keeps it back too; 10 ms allots exactly
// what the fixed cost did.
TEST_F(TimeTest, MoveOverheadComesOffEachMoveAndTheHardLimit) {
  const struct {
    const char* words;
    int32_t overhead;
    Go go;
    int64_t maximum;
    int64_t average;
  } cases[] = {
      {"bullet, no overhead", 0, {kModeClock, 0, 5000, 100000, 1000, 10}, 110, 36},
      {"bullet, default", 10, {kModeClock, 0, 5000, 100000, 1000, 10}, 80, 26},
      // 37 moves to go at 200 ms each cost more than the clock and increments.
      {"bullet, 200 ms", 200, {kModeClock, 0, 5000, 100000, 1000, 10}, 0, 0},
      {"bullet, 1000 ms", 1000, {kModeClock, 0, 5000, 100000, 1000, 10}, 0, 0},
      {"blitz, no overhead", 0, {kModeClock, 0, 5000, 100000, 180000, 2000}, 20432, 6810},
      {"blitz, default", 10, {kModeClock, 0, 5000, 100000, 180000, 2000}, 20402, 6800},
      {"blitz, 200 ms", 200, {kModeClock, 0, 5000, 100000, 180000, 2000}, 19832, 6610},
      {"blitz, 1000 ms", 1000, {kModeClock, 0, 5000, 100000, 180000, 2000}, 17432, 5810},
      // The last move before the control: the hard limit binds.
      {"last move, no overhead", 0, {kModeClock, 0, 5000, 100000, 1000, 0, 1}, 900, 450},
      {"last move, default", 10, {kModeClock, 0, 5000, 100000, 1000, 0, 1}, 900, 450},
      {"last move, 200 ms", 200, {kModeClock, 0, 5000, 100000, 1000, 0, 1}, 710, 355},
      {"last move, 1000 ms", 1000, {kModeClock, 0, 5000, 100000, 1000, 0, 1}, 0, 0},
      {"movetime, default", 10, {kModeFixed, 0, 1000}, 900, kUnlimited},
      {"movetime, 200 ms", 200, {kModeFixed, 0, 1000}, 800, kUnlimited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    SetOption(kMoveOverhead, c.overhead);
    SetPosition("startpos");
    SearchLimits& limits = StartGo();
    limits.Mode = c.go.mode;
    limits.Unit = c.go.unit;
    limits.Time = c.go.time;
    limits.Increment = c.go.increment;
    timeManager.clocks[0] = c.go.clock;
    if (c.go.movesToGo > 0) timeManager.movesToGo = c.go.movesToGo;
    AllocateTime();
    EXPECT_EQ(timeManager.maximumLimit, c.maximum);
    EXPECT_EQ(timeManager.averageLimit, c.average);
  }
  SetOption(kMoveOverhead, kDefaultMoveOverhead);
}

// "Ponder" on: a quarter more average time, the same hard limit; fixed
// limits are left alone.
TEST_F(TimeTest, PonderOptionRaisesOnlyTheClockAverage) {
  SetOption(kPonder, -1);
  SetPosition("startpos");
  SearchLimits& limits = StartGo();
  limits.Mode = kModeClock;
  timeManager.clocks[0] = 60000;
  AllocateTime();
  EXPECT_EQ(timeManager.averageLimit, 1611 + 402);
  EXPECT_EQ(timeManager.maximumLimit, 4835);
  limits.Mode = kModeFixed;
  limits.Time = 1000;
  AllocateTime();
  EXPECT_EQ(timeManager.averageLimit, kUnlimited);
  EXPECT_EQ(timeManager.maximumLimit, 900);
  SetOption(kPonder, 0);
}

// Only the engine side's record counts: a clock given for the other side
// leaves the search without a limit.
TEST_F(TimeTest, OtherSidesClockSetsNoLimit) {
  SetPosition("startpos", "e2e4");
  StartGo();
  game.limits[0].Mode = kModeClock;
  timeManager.clocks[0] = 60000;
  AllocateTime();
  EXPECT_EQ(timeManager.maximumLimit, kUnlimited);
  EXPECT_EQ(timeManager.averageLimit, kUnlimited);
}

TEST_F(TimeTest, MovesToGoComesFromThePlyNumber) {
  const struct {
    int32_t ply;
    int32_t moves;
  } cases[] = {{0, 37}, {100, 37}, {437, 37}, {500, 5}, {506, 2}, {511, 2}, {600, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ply);
    game.position.st.plyNumber = c.ply;
    EstimateMovesToGo();
    EXPECT_EQ(timeManager.movesToGo, c.moves);
  }
}

TEST_F(TimeTest, NotesShowMovesAndTheLimitsThatAreSet) {
  console.debug = true;
  SetPosition("startpos");
  SearchLimits& limits = StartGo();
  limits.Mode = kModeClock;
  timeManager.clocks[0] = 60000;
  AllocateTime();
  WriteTimeNotes();
  limits.Mode = kModeFixed;
  limits.Time = 75100;
  AllocateTime();
  WriteTimeNotes();
  limits.Mode = kModeDepth;
  AllocateTime();
  WriteTimeNotes();
  const std::vector<std::string> expected = {
      "info string Remain 37 moves",
      "info string Avg TL: 1.611",
      "info string Max TL: 4.835",
      "info string Remain 37 moves",
      "info string Max TL: 1:15.000",
      "info string Remain 37 moves",
  };
  EXPECT_EQ(Lines(), expected);
}

// Under a clock the next iteration is begun only while the time spent and
// the time it is expected to take stay within twice the average. The
// expectation is the last iteration's time grown as it grew from the one
// before (three times it after a single iteration), the ratio taken between
// the times with 1 ms added; the time spent counts once, where it used to be
// counted twice and the next iteration was given up at about half the
// allotment.
TEST_F(TimeTest, NextIterationIsBegunWhileItFitsTwiceTheAverage) {
  Worker& w = MainWorker();
  const struct {
    uint32_t elapsed;
    uint64_t last;
    uint64_t previous;
    int64_t average;
    uint64_t expected;
    bool stops;
  } cases[] = {
      {1000, 100, 50, 600, 200, false},  // (100 + 1)^2 / (50 + 1), rounded
      {1000, 100, 50, 599, 200, true},
      // Short iterations: 100 ms added to the times made every estimate at
      // least about 100 ms, which stopped fast games after depth 3.
      {9, 8, 1, 25, 41, false},
      {9, 8, 1, 24, 41, true},
      {500, 100, 0, 400, 300, false},
      {500, 100, 0, 399, 300, true},
      {300, 100, 400, 200, 100, false},  // never less than the last iteration
      {300, 100, 400, 199, 100, true},
  };
  SetPosition("startpos");
  SearchLimits& limits = StartGo();
  limits.Mode = kModeClock;
  w.root.moveCount = 20;
  w.root.order[0] = 0;
  w.root.score[0] = 0;
  w.search.mateMode = 0;
  w.search.maxPly = kLastPly;
  w.search.status.iterationDepth = 4;
  w.search.status.selectiveDepth = 12;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "elapsed " << c.elapsed << " average " << c.average);
    w.search.status.elapsed = c.elapsed;
    w.root.lastIterationTime = c.last;
    w.root.previousIterationTime = c.previous;
    timeManager.averageLimit = c.average;
    EXPECT_EQ(EstimateNextIteration(w), c.expected);
    CheckStopRules(w, StopCheck::kBeforeIteration);
    EXPECT_EQ(w.root.stopRequest, c.stops ? kRequestLimit : kRequestNone);
  }
}

// A gap of more than two seconds between refreshes counts as one millisecond
// and is reported as a lag.
TEST_F(TimeTest, StallAdvancesTheClockByOneMillisecond) {
  console.debug = true;
  RefreshClock();
  const uint32_t before = timeManager.currentTime;
  timeManager.clockBase -= 5000;  // as if five seconds had passed unpolled
  RefreshClock();
  EXPECT_EQ(timeManager.currentTime, before + 1);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 22), "info string Lag 0:00:0");
  Captured().clear();
  RefreshClock();
  EXPECT_TRUE(Lines().empty());
  EXPECT_LT(timeManager.currentTime - before, 1000u);
}

TEST_F(TimeTest, MoveClockStartsOnlyWhenStopped) {
  Worker& w = MainWorker();
  MoveClock(kMoveClockStopped);
  MoveClock(kMoveClockSearching);
  const uint32_t start = timeManager.moveStart;
  EXPECT_EQ(start, timeManager.currentTime);
  timeManager.clockBase -= 1500;  // time passes
  MoveClock(kMoveClockSearching);
  EXPECT_EQ(timeManager.moveStart, start);
  TrackMoveTime(w);
  EXPECT_GE(timeManager.moveTime[game.position.st.side], 1500u);
  MoveClock(kMoveClockStopped);
  EXPECT_EQ(timeManager.moveClockState, kMoveClockStopped);
}

}  // namespace
}  // namespace tolgar::search_test
