// The modern search as clients drive it: every limit of "go" holds, an
// infinite search waits for "stop", a pondered answer waits for the hit,
// and the line shown last is the line of the move played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

constexpr char kMiddleGame[] = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1QBPPP/R3KB1R w KQ - 0 8";
constexpr char kMateInTwo[] = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
constexpr char kBackRank[] = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
constexpr int kSearchWait = 60000;

class ModernSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
    engine.Send("setoption name Search Style value Modern");
    engine.Send("setoption name Hash value 16");
  }

  std::vector<std::string> Search(const std::string& fen, const std::string& go) {
    engine.Send("position fen " + fen);
    engine.Send(go);
    return engine.ReadUntil("bestmove", kSearchWait);
  }

  // Reads whatever the engine writes for about `ms` milliseconds: no
  // "bestmove" among it.
  void ExpectNoAnswerFor(int ms) {
    constexpr int kSlice = 100;
    for (int waited = 0; waited < ms; waited += kSlice) {
      bool timedOut = false;
      for (std::string raw = engine.ReadRawLine(kSlice, &timedOut); !timedOut;
           raw = engine.ReadRawLine(kSlice, &timedOut))
        ASSERT_NE(raw.rfind("bestmove", 0), 0u) << raw;
    }
  }

  EngineProcess engine;
};

std::vector<std::string> PvLines(const std::vector<std::string>& lines) {
  std::vector<std::string> pv;
  for (const std::string& l : lines)
    if (l.rfind("info ", 0) == 0 && l.find(" pv ") != std::string::npos) pv.push_back(l);
  return pv;
}

// The moves of a pv line.
std::vector<std::string> LineMoves(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  std::vector<std::string> moves;
  bool in = false;
  for (const std::string& w : words) {
    if (in) moves.push_back(w);
    if (w == "pv") in = true;
  }
  return moves;
}

// The line shown last is the line of the move played, its second move the
// expected reply, and no line claims a seldepth below its depth.
void ExpectLinesAgreeWithAnswer(const std::vector<std::string>& lines) {
  const std::vector<std::string> pv = PvLines(lines);
  ASSERT_FALSE(pv.empty());
  for (const std::string& l : pv)
    EXPECT_GE(std::atoi(After(l, "seldepth").c_str()), std::atoi(After(l, "depth").c_str())) << l;
  const std::vector<std::string> last = LineMoves(pv.back());
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(BestMoveOf(lines.back()), last[0]) << pv.back();
  if (last.size() >= 2) {
    EXPECT_EQ(PonderMoveOf(lines.back()), last[1]) << pv.back();
  }
}

TEST_F(ModernSearch, DepthLimitEndsAtItsDepthWithTheLineOfTheMovePlayed) {
  const std::vector<std::string> lines = Search(kMiddleGame, "go depth 9");
  ExpectLinesAgreeWithAnswer(lines);
  EXPECT_EQ(After(PvLines(lines).back(), "depth"), "9");
}

TEST_F(ModernSearch, NodeLimitIsKept) {
  constexpr int kNodes = 20000;
  const std::vector<std::string> lines = Search(kMiddleGame, "go nodes " + std::to_string(kNodes));
  ExpectLinesAgreeWithAnswer(lines);
  long long shown = 0;
  for (const std::string& l : lines)
    if (l.find(" nodes ") != std::string::npos) shown = std::atoll(After(l, "nodes").c_str());
  EXPECT_LE(shown, kNodes);
  EXPECT_GE(shown, kNodes * 9 / 10);
}

TEST_F(ModernSearch, MateLimitFindsTheMateAndStops) {
  const std::vector<std::string> lines = Search(kMateInTwo, "go mate 2");
  EXPECT_EQ(BestMoveOf(lines.back()), "g3g6");
  EXPECT_EQ(After(PvLines(lines).back(), "mate"), "2");
}

TEST_F(ModernSearch, InfiniteSearchWaitsForStopEvenWhenItHasNothingLeft) {
  engine.Send(std::string("position fen ") + kBackRank);
  engine.Send("go infinite");
  // The mate is found at once and every depth after it takes no time; still
  // no answer comes before the stop.
  ExpectNoAnswerFor(600);
  engine.Send("stop");
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", kSearchWait);
  EXPECT_EQ(BestMoveOf(lines.back()), "a1a8");
}

TEST_F(ModernSearch, SearchmovesKeepToTheListedMoves) {
  const std::vector<std::string> lines = Search(kMiddleGame, "go depth 6 searchmoves a2a3 h2h3");
  const std::string best = BestMoveOf(lines.back());
  EXPECT_TRUE(best == "a2a3" || best == "h2h3") << best;
  ExpectLinesAgreeWithAnswer(lines);
}

// Without a table to order the early iterations, pruning at low depth hides
// the sacrifice until depth 10.
TEST_F(ModernSearch, WithoutATableItStillPlays) {
  engine.Send("setoption name Hash value 0");
  const std::vector<std::string> lines = Search(kMateInTwo, "go depth 10");
  EXPECT_EQ(BestMoveOf(lines.back()), "g3g6");
  ExpectLinesAgreeWithAnswer(lines);
}

TEST_F(ModernSearch, PonderedAnswerWaitsForTheHit) {
  engine.Send(std::string("position fen ") + kBackRank);
  engine.Send("go ponder wtime 10000 btime 10000");
  ExpectNoAnswerFor(600);
  engine.Send("ponderhit");
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", kSearchWait);
  EXPECT_EQ(BestMoveOf(lines.back()), "a1a8");
}

TEST_F(ModernSearch, NoLegalMoveAnswersNone) {
  const std::vector<std::string> lines = Search("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 5");
  EXPECT_EQ(lines.back(), "bestmove (none)");
}

// Each of the N lines is exact, the block is ranked, and each names its own move.
TEST_F(ModernSearch, SeveralLinesAreRankedAndExact) {
  constexpr int kLines = 3;
  engine.Send("setoption name MultiPV value " + std::to_string(kLines));
  const std::vector<std::string> pv = PvLines(Search(kMiddleGame, "go depth 8"));
  ASSERT_GE(pv.size(), static_cast<size_t>(kLines));
  std::vector<std::string> firsts;
  int previous = 1 << 30;
  for (size_t k = pv.size() - kLines; k < pv.size(); ++k) {
    const std::string& l = pv[k];
    EXPECT_EQ(After(l, "multipv"), std::to_string(k - (pv.size() - kLines) + 1)) << l;
    EXPECT_EQ(After(l, "depth"), "8") << l;
    EXPECT_EQ(l.find("bound"), std::string::npos) << l;
    const int score = std::atoi(After(l, "cp").c_str());
    EXPECT_LE(score, previous) << l;
    previous = score;
    const std::string first = LineMoves(l)[0];
    EXPECT_EQ(std::count(firsts.begin(), firsts.end(), first), 0) << l;
    firsts.push_back(first);
  }
}

class ModernThreads : public ModernSearch {};

TEST_F(ModernThreads, HelpersShareTheTableAndTheMainThreadAnswers) {
  engine.Send("setoption name Threads value 2");
  const std::vector<std::string> lines = Search(kMiddleGame, "go depth 10");
  ExpectLinesAgreeWithAnswer(lines);
  engine.Send("setoption name Threads value 4");
  // A depth, not a time: the mate shows from depth 10, which four threads
  // under ThreadSanitizer on two cores did not reach in half a second.
  const std::vector<std::string> more = Search(kMateInTwo, "go depth 10");
  EXPECT_EQ(BestMoveOf(more.back()), "g3g6");
  ExpectLinesAgreeWithAnswer(more);
}

}  // namespace
}  // namespace tolgar::testing
