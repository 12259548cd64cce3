// The protocol front end as a GUI sees it: banner, listing, replies, exit.
#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

// Listed after "Style Passive-Active" by a build with the endgame tables.
const char* const kTableOptionLines[] = {
    "option name Syzygy50MoveRule type check default true",
    "option name SyzygyPath type string default <empty>",
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
};

const char kHashLine32[] = "option name Hash type spin default 0 min 0 max 2048";

const char* const kOptionLines[] = {
    "option name Aspiration Window type check default false",
    "option name Book Accept type spin default 4 min 1 max 256",
    "option name Book File type string default ECO.dat",
    // A button has no default word: ChessX showed an empty default as "false".
    "option name Clear Hash type button",
    "option name Draw Score type spin default 0 min -32733 max 32733",
    "option name Futility Pruning type check default false",
    // The 64-bit top; a 32-bit engine lists 2048 (kHashLine32).
    "option name Hash type spin default 0 min 0 max 1048576",
    "option name Move Overhead type spin default 10 min 0 max 5000",
    "option name MultiPV type spin default 1 min 1 max 512",
    "option name NullMove Pruning type check default false",
    "option name OwnBook type check default true",
    "option name Pawn Structure type spin default 3 min 0 max 1000",
    "option name Ponder type check default false",
    "option name Random Play type check default false",
    "option name Random Value type spin default 10 min 1 max 100",
    "option name Search Style type combo default Classic var Classic var Modern",
    "option name Selectivity type spin default 0 min 0 max 65",
    "option name Style Material-Positional type spin default 100 min 0 max 1000",
    "option name Style Passive-Active type spin default 100 min 0 max 1000",
    "option name Threads type spin default 1 min 1 max 256",
    "option name UCI_AnalyseMode type check default false",
    "option name UCI_Chess960 type check default false",
    "option name UCI_Elo type spin default 1500 min 800 max 1950",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_ShowCurrLine type check default false",
    "option name UCI_ShowRefutations type check default false",
};

class Shell : public ::testing::Test {
 protected:
  void SetUp() override { EXPECT_EQ(engine.ReadLine(), "Tolgar 2.1.35.210 UCI by Wendrel"); }
  EngineProcess engine;
};

TEST_F(Shell, BannerIsExactlyOneLineWithTheSystemsLineEnd) {
  // SetUp read it; the raw bytes are checked here on a fresh process.
  EngineProcess fresh;
  EXPECT_EQ(fresh.ReadRawLine(5000), "Tolgar 2.1.35.210 UCI by Wendrel" + Tested().lineEnd);
  EXPECT_TRUE(fresh.Silent(200));
}

TEST_F(Shell, UciListsIdentityAndOptionsInTableOrder) {
  engine.Send("uci");
  std::vector<std::string> expected = {"id name Tolgar", "id author Wendrel"};
  for (const char* line : kOptionLines) {
    if (Tested().tablebases && std::string(line).rfind("option name Threads", 0) == 0)
      expected.insert(expected.end(), std::begin(kTableOptionLines), std::end(kTableOptionLines));
    const bool hash = std::string(line).rfind("option name Hash ", 0) == 0;
    expected.push_back(hash && !Tested().wide ? kHashLine32 : line);
  }
  expected.push_back("uciok");
  EXPECT_EQ(engine.ReadUntil("uciok"), expected);
}

TEST_F(Shell, ListingShowsDefaultsNotCurrentValues) {
  engine.Send("setoption name OwnBook value false");
  engine.Send("uci");
  std::vector<std::string> lines = engine.ReadUntil("uciok");
  // two id lines, the options, uciok
  ASSERT_EQ(lines.size(), std::size(kOptionLines) + (Tested().tablebases ? std::size(kTableOptionLines) : 0) + 3);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "option name OwnBook type check default true"), lines.end());
}

TEST_F(Shell, IsReadyAnswersReadyOk) {
  engine.Send("isready");
  EXPECT_EQ(engine.ReadLine(), "readyok");
}

TEST_F(Shell, UnknownInputIsReportedOnlyWithDebugOn) {
  engine.Send("foo");
  engine.Send("isready");
  EXPECT_EQ(engine.ReadLine(), "readyok");  // nothing before it
  engine.Send("debug on");
  engine.Send("foo");
  EXPECT_EQ(engine.ReadLine(), "info string Unknown string \"foo\"");
  engine.Send("");
  EXPECT_EQ(engine.ReadLine(), "info string Unknown string \"\"");
  engine.Send("debug maybe");
  EXPECT_EQ(engine.ReadLine(), "info string Unknown string \"maybe\"");
  engine.Send("ponderhit");  // known, with nothing pondering to hit: no output
  engine.Send("debug off");
  engine.Send("foo");
  engine.Send("isready");
  EXPECT_EQ(engine.ReadLine(), "readyok");
}

// GUIs write option names in their own case (Scid sends "MultiPv"); the
// protocol makes neither names nor values case-sensitive, so "hash" now finds
// Hash where it used to be reported as unknown.
TEST_F(Shell, OptionNamesMatchInAnyCase) {
  engine.Send("debug on");
  engine.Send("setoption name hash value 1");
  EXPECT_EQ(engine.ReadLine(10000).rfind("info string Hash tables ", 0), 0u);
  engine.Send("setoption name CLEAR HASH");
  EXPECT_EQ(engine.ReadLine().rfind("info string Hash cleared at ", 0), 0u);
  engine.Send("setoption name Hashes value 1");
  EXPECT_EQ(engine.ReadLine(), "info string Unknown string \"Hashes\"");
  engine.Send("setoption nom Ponder value true");
  EXPECT_EQ(engine.ReadLine(), "info string Unknown string \"nom\"");
  engine.Send("setoption name nalimovpath value /tmp");
  engine.Send("setoption name Ponder value true");
  engine.Send("isready");
  EXPECT_EQ(engine.ReadLine(), "readyok");
}

TEST_F(Shell, HashIsClampedToItsMaximum) {
  engine.Send("debug on");
  engine.Send("setoption name Hash value 1999999");
  std::string line = engine.ReadLine(60000);
  if (Tested().wide) {
    // A terabyte is more than half of what any machine of the tests has free:
    // the engine says so and takes the largest table it can, untouched until
    // "isready".
    EXPECT_EQ(line.rfind("info string Hash of 1 TB cannot be had; the table takes ", 0), 0u) << line;
    line = engine.ReadLine(60000);
    EXPECT_EQ(line.rfind("info string Hash tables ", 0), 0u) << line;
  } else {
    // 2048 MB asks for 214,748,364 entries, which the table rounds to 2^28,
    // in 44,739,243 lines of 64 bytes and one line more to align them.
    EXPECT_EQ(line.rfind("info string Hash tables 268,435,456 / ", 0), 0u) << line;
    EXPECT_NE(line.find(" positions in 2.66 GB / "), std::string::npos) << line;
  }
  engine.Send("setoption name Hash value 0");
  EXPECT_EQ(engine.ReadLine(60000).rfind("info string Hash freed at ", 0), 0u);
}

// The top of the power-of-two sizes and the first size above it, which the
// table takes as asked: whole 64-byte lines of six entries, one line more.
TEST_F(Shell, HashAbove2048IsTakenAsAsked) {
  if (!Tested().wide) GTEST_SKIP() << "2048 MB is the top of a 32-bit build";
  engine.Send("debug on");
  engine.Send("setoption name Hash value 2049");
  const std::string line = engine.ReadLine(60000);
  // 2049 MB are 33,570,816 lines: 201,424,896 entries.
  EXPECT_EQ(line.rfind("info string Hash tables 201,424,896 / ", 0), 0u) << line;
  EXPECT_NE(line.find(" positions in 2 GB / "), std::string::npos) << line;
  engine.Send("setoption name Hash value 0");
  EXPECT_EQ(engine.ReadLine(60000).rfind("info string Hash freed at ", 0), 0u);
}

TEST_F(Shell, ClearHashWithoutTableReportsZeroTime) {
  engine.Send("debug on");
  engine.Send("setoption name Clear Hash");
  EXPECT_EQ(engine.ReadLine(), "info string Hash cleared at 0.000");
}

TEST_F(Shell, QuitEndsTheProcessWithExitCodeZero) {
  engine.Send("quit");
  EXPECT_EQ(engine.WaitExit(1000), 0);
}

TEST_F(Shell, EndOfInputEndsTheProcessLikeQuit) {
  engine.CloseInput();
  EXPECT_EQ(engine.WaitExit(1000), 0);
}

TEST_F(Shell, ExitDoesNotEndTheProgram) {
  engine.Send("exit");
  engine.Send("isready");
  EXPECT_EQ(engine.ReadLine(), "readyok");
}

}  // namespace
}  // namespace tolgar::testing
