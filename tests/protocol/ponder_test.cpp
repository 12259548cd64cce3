// Pondering through the real binary: the answer is held until "ponderhit" or
// "stop", the clock only runs from the "ponderhit", and the ponder move is the
// legal second move of the line shown for the best move.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Generous: the machine may be busy; the engine itself answers within a poll
// of its clock.
constexpr int kAtOnceMs = 2000;
const std::string kClock = " wtime 60000 btime 60000";
// Max TL of that clock in the start position, as "go" reports it.
constexpr int kClockMaximumMs = 4835;

int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The moves after "pv", or none.
std::vector<std::string> PvMoves(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == "pv" && words[0] == "info") return std::vector<std::string>(words.begin() + i + 1, words.end());
  return {};
}

bool Scored(const std::string& line) {
  return line.rfind("info ", 0) == 0 && line.find(" score ") != std::string::npos;
}

bool HasBestMove(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.rfind("bestmove", 0) == 0) return true;
  return false;
}

class Pondering : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
  }

  // What the engine wrote in `ms`, up to the answer to "isready" sent then.
  std::vector<std::string> AfterWaiting(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    engine.Send("isready");
    return engine.ReadUntil("readyok", 5000);
  }

  EngineProcess engine;
};

struct HeldCase {
  const char* name;
  const char* setup;
  const char* position;
  const char* go;
  const char* best;  // "" for any move
};

// Searches that end on their own long before anyone answers them.
const HeldCase kHeld[] = {
    {"MateInOne", "", "position fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", "go ponder wtime 60000 btime 60000", "e1e8"},
    {"MateLimit", "", "position fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", "go ponder mate 1", "e1e8"},
    {"SingleLegalMove", "", "position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1", "go ponder wtime 60000 btime 60000", "a1b2"},
    {"BookMove", "setoption name OwnBook value true", "position startpos", "go ponder wtime 60000 btime 60000", ""},
    {"DepthLimit", "", "position startpos", "go ponder depth 2", ""},
    {"NoLegalMove", "", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go ponder wtime 60000 btime 60000", "(none)"},
    {"RefusedPosition",
     "",
     "position fen 8/8/8/8/8/2k5/2Q5/3K4 w - - 0 1",
     "go ponder wtime 60000 btime 60000",
     "0000"},
};

class Held : public Pondering, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(Held, NoBestmoveBeforePonderhit) {
  const HeldCase& c = GetParam();
  if (*c.setup) engine.Send(c.setup);
  engine.Send(c.position);
  engine.Send(c.go);
  EXPECT_FALSE(HasBestMove(AfterWaiting(700)));
  engine.Send("ponderhit");
  const Clock::time_point hit = Clock::now();
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", 10000);
  EXPECT_LT(MillisecondsSince(hit), kAtOnceMs);
  ASSERT_FALSE(lines.empty());
  const std::string best = BestMoveOf(lines.back());
  EXPECT_FALSE(best.empty());
  if (*c.best) {
    EXPECT_EQ(best, c.best);
  }
  EXPECT_TRUE(engine.Silent(300)) << "one bestmove per go";
}

INSTANTIATE_TEST_SUITE_P(Searches, Held, ::testing::ValuesIn(kHeld),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

TEST_F(Pondering, StopAnswersAtOnce) {
  engine.Send("position startpos moves e2e4 e7e5");
  engine.Send("go ponder" + kClock);
  EXPECT_FALSE(HasBestMove(AfterWaiting(300)));
  engine.Send("stop");
  const Clock::time_point stop = Clock::now();
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", 10000);
  EXPECT_LT(MillisecondsSince(stop), kAtOnceMs);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(BestMoveOf(lines.back()).size(), 4u) << lines.back();
}

// A clock of 1 s allows under 0.1 s for the move: pondering far longer shows
// the clock is not running, and a search that has pondered past its time has
// its answer as soon as the reply comes.
TEST_F(Pondering, ClockWaitsForThePonderhit) {
  engine.Send("position startpos moves e2e4 e7e5");
  engine.Send("go ponder wtime 1000 btime 1000");
  EXPECT_FALSE(HasBestMove(AfterWaiting(1500)));
  engine.Send("ponderhit");
  const Clock::time_point hit = Clock::now();
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", 10000);
  EXPECT_LT(MillisecondsSince(hit), kAtOnceMs);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(BestMoveOf(lines.back()).size(), 4u) << lines.back();
  // Clients drop what came while they pondered: the move still comes with
  // its line, whether the hit stopped the search or it searched on.
  std::string shown;
  for (const std::string& l : lines)
    if (Scored(l)) shown = l;
  EXPECT_EQ(After(shown, "pv"), BestMoveOf(lines.back())) << shown;
}

// The reply comes at once, or before the search has had its average time:
// the search goes on as a timed one and answers within the hard limit,
// counted from the ponderhit.
TEST_F(Pondering, PonderhitAnswersWithinTheAllotment) {
  for (int ponderMs : {0, 400}) {
    SCOPED_TRACE(ponderMs);
    engine.Send("debug on");
    engine.Send("position startpos");
    engine.Send("go ponder" + kClock);
    const std::vector<std::string> notes = engine.ReadUntil("info string Max TL", 5000);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "info string Max TL: 4.835");
    engine.Send("debug off");
    if (ponderMs > 0) {
      EXPECT_FALSE(HasBestMove(AfterWaiting(ponderMs)));
    }
    engine.Send("ponderhit");
    const Clock::time_point hit = Clock::now();
    const std::vector<std::string> lines = engine.ReadUntil("bestmove", 30000);
    EXPECT_LT(MillisecondsSince(hit), kClockMaximumMs + kAtOnceMs);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(BestMoveOf(lines.back()).size(), 4u) << lines.back();
  }
}

struct LineCase {
  const char* name;
  const char* setup;
};

// Lines from the search's own rows, from the table, and among several shown.
const LineCase kLines[] = {
    {"NoTable", "setoption name Hash value 0"},
    {"Table", "setoption name Hash value 16"},
    {"ThreeLines", "setoption name MultiPV value 3"},
};

constexpr int kPositionsPerCase = 100;
constexpr int kMaxGamePlies = 120;
const char* const kOpenings[] = {"", "e2e4 c7c5", "d2d4 g8f6 c2c4 e7e6", "g1f3 d7d5 g2g3", "e2e4 e7e5 g1f3 b8c6 f1b5"};

class PonderMove : public Pondering, public ::testing::WithParamInterface<LineCase> {};

// Self-play from a few openings; after every search the ponder move is the
// second move of the last line shown for the best move, and the engine's own
// move-list player takes both moves without a complaint.
TEST_P(PonderMove, IsTheLinesSecondMoveAndLegal) {
  engine.Send(GetParam().setup);
  int positions = 0;
  int named = 0;
  for (int game = 0; positions < kPositionsPerCase; ++game) {
    std::string moves = kOpenings[game % std::size(kOpenings)];
    for (int ply = 0; ply < kMaxGamePlies && positions < kPositionsPerCase; ++ply) {
      engine.Send("position startpos moves " + moves);
      engine.Send("go nodes 4000");
      const std::vector<std::string> lines = engine.ReadUntil("bestmove", 30000);
      ASSERT_FALSE(lines.empty());
      const std::string best = BestMoveOf(lines.back());
      if (best == "(none)" || best.empty()) break;
      ++positions;
      std::vector<std::string> shown;
      for (const std::string& l : lines) {
        const std::vector<std::string> pv = PvMoves(l);
        if (!pv.empty() && pv[0] == best) shown = pv;
      }
      const std::string reply = PonderMoveOf(lines.back());
      EXPECT_EQ(reply, shown.size() >= 2 ? shown[1] : std::string()) << moves << " | " << lines.back();
      moves += (moves.empty() ? "" : " ") + best;
      if (reply.empty()) continue;
      ++named;
      engine.Send("position startpos moves " + moves + " " + reply);
      engine.Send("isready");
      const std::vector<std::string> check = engine.ReadUntil("readyok", 5000);
      EXPECT_EQ(check.size(), 1u) << moves << " " << reply << ": " << check.front();
    }
  }
  // A search of some depth shows lines of at least two moves.
  EXPECT_GT(named, kPositionsPerCase / 2);
}

INSTANTIATE_TEST_SUITE_P(Lines, PonderMove, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- a hit after the search's end

struct EndedCase {
  const char* name;
  const char* style;
  int lines;        // MultiPV
  const char* end;  // what the client sends once the search has ended
  bool writtenAgain;
};

// A pondered search that ends on its own writes every scored line before
// the hit, and clients drop what comes while they ponder: at the hit the
// played move's line comes again. At a stop the answer is thrown away.
const EndedCase kEnded[] = {
    {"ClassicHit", "Classic", 1, "ponderhit", true},
    {"ClassicHitThreeLines", "Classic", 3, "ponderhit", true},
    {"ClassicStop", "Classic", 1, "stop", false},
    {"ModernHit", "Modern", 1, "ponderhit", true},
    {"ModernHitThreeLines", "Modern", 3, "ponderhit", true},
    {"ModernStop", "Modern", 1, "stop", false},
};

constexpr int kEndedDepth = 3;

// What a line says of the position, without the time and nodes of its writing.
std::string LineContent(const std::string& line) {
  return After(line, "multipv") + " " + After(line, "depth") + line.substr(line.find(" score "));
}

class EndedBeforeTheHit : public Pondering, public ::testing::WithParamInterface<EndedCase> {
 protected:
  // Lines up to the status the search writes as it ends: the first "info
  // time" line after a scored line at the depth asked for. A search this
  // short has no once-a-second status before it.
  std::vector<std::string> UntilSearchEnd() {
    std::vector<std::string> lines;
    bool deepest = false;
    for (;;) {
      lines.push_back(engine.ReadLine(30000));
      const std::string& line = lines.back();
      if (line.empty() || line.rfind("bestmove", 0) == 0) return lines;
      if (Scored(line) && After(line, "depth") == std::to_string(kEndedDepth)) deepest = true;
      if (deepest && line.rfind("info time ", 0) == 0) return lines;
    }
  }
};

TEST_P(EndedBeforeTheHit, ThePlayedLineIsWrittenAgainAtTheHit) {
  const EndedCase& c = GetParam();
  engine.Send(std::string("setoption name Search Style value ") + c.style);
  engine.Send("setoption name MultiPV value " + std::to_string(c.lines));
  engine.Send("position startpos moves e2e4 e7e5");
  engine.Send("go ponder depth " + std::to_string(kEndedDepth));
  const std::vector<std::string> before = UntilSearchEnd();
  ASSERT_FALSE(HasBestMove(before));
  engine.Send(c.end);
  const std::vector<std::string> after = engine.ReadUntil("bestmove", 10000);
  ASSERT_FALSE(after.empty());
  const std::string best = BestMoveOf(after.back());
  // The line last written for the move played, at the first rank.
  std::string played;
  for (const std::string& l : before)
    if (Scored(l) && After(l, "pv") == best && (c.lines == 1 || After(l, "multipv") == "1")) played = l;
  ASSERT_FALSE(played.empty()) << "no line of " << best;
  const auto scored = std::count_if(after.begin(), after.end(), Scored);
  if (!c.writtenAgain) {
    EXPECT_EQ(scored, 0) << after.front();
    return;
  }
  ASSERT_EQ(scored, 1);
  ASSERT_GE(after.size(), 2u);
  const std::string& again = after[after.size() - 2];
  ASSERT_TRUE(Scored(again)) << again;
  EXPECT_EQ(LineContent(again), LineContent(played)) << again << "\n" << played;
  EXPECT_GE(std::stoll(After(again, "nodes")), std::stoll(After(played, "nodes")));
  EXPECT_GE(std::stoll(After(again, "time")), std::stoll(After(played, "time")));
}

INSTANTIATE_TEST_SUITE_P(Searches, EndedBeforeTheHit, ::testing::ValuesIn(kEnded),
                         [](const ::testing::TestParamInfo<EndedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tolgar::testing
