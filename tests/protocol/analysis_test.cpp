// Analysis as a GUI runs it: with several lines the ranked lines keep coming
// while an iteration runs, time and nodes only grow from one line to the
// next, and a GUI that says it analyses gets a searched line, not a book move.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kMiddleGame[] = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1QBPPP/R3KB1R w KQ - 0 8";
constexpr char kRookOnSeventh[] = "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22";
constexpr int kLinesAsked = 3;
// Lines come once per iteration during the first second, then as they change
// and at least once a second; a GUI must never wait longer than this.
constexpr int64_t kQuietStart = 1000;
constexpr int64_t kLongestGap = 2000;

// A line as it arrived, in milliseconds after "go" was sent.
struct Arrived {
  std::string text;
  int64_t at;
};

bool IsPvLine(const std::string& line) { return line.rfind("info ", 0) == 0 && line.find(" pv ") != std::string::npos; }

// "cp N" or "mate N" as one number that orders like the scores.
int ScoreOrder(const std::string& line) {
  constexpr int kMateOrder = 100000;
  const std::string kind = After(line, "score");
  const int value = std::stoi(After(line, kind));
  if (kind == "cp") return value;
  return value > 0 ? kMateOrder - value : -kMateOrder - value;
}

int64_t Elapsed(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Sends `go`, reads for `ms` milliseconds, then stops the search (if still
// running) and reads up to "bestmove".
std::vector<Arrived> Analyse(EngineProcess& engine, const std::string& go, int64_t ms) {
  const Clock::time_point start = Clock::now();
  engine.Send(go);
  std::vector<Arrived> lines;
  while (Elapsed(start) < ms) {
    bool timedOut = false;
    std::string raw = engine.ReadRawLine(static_cast<int>(std::max<int64_t>(1, ms - Elapsed(start))), &timedOut);
    if (timedOut) break;
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.pop_back();
    lines.push_back({raw, Elapsed(start)});
    if (raw.rfind("bestmove", 0) == 0) return lines;
  }
  engine.Send("stop");
  for (const std::string& l : engine.ReadUntil("bestmove", 30000)) lines.push_back({l, Elapsed(start)});
  return lines;
}

// A block of ranked lines, multipv 1 up, as written one after the other.
struct Block {
  std::vector<std::string> lines;
  int64_t at = 0;
};

// Every pv line carries its rank; a block starts at rank 1 and goes up by
// one, with scores that never rise and each move once.
std::vector<Block> RankedBlocks(const std::vector<Arrived>& lines) {
  std::vector<Block> blocks;
  for (const Arrived& l : lines) {
    if (!IsPvLine(l.text)) continue;
    const std::string rank = After(l.text, "multipv");
    EXPECT_FALSE(rank.empty()) << l.text;
    if (rank == "1" || blocks.empty()) {
      blocks.push_back(Block{{}, l.at});
    } else {
      const Block& open = blocks.back();
      EXPECT_EQ(rank, std::to_string(open.lines.size() + 1)) << l.text;
      EXPECT_LE(ScoreOrder(l.text), ScoreOrder(open.lines.back())) << l.text;
      for (const std::string& earlier : open.lines) EXPECT_NE(After(earlier, "pv"), After(l.text, "pv")) << l.text;
    }
    blocks.back().lines.push_back(l.text);
  }
  return blocks;
}

// Time and nodes, in every info line that has them, never fall.
void ExpectTimeAndNodesGrow(const std::vector<Arrived>& lines) {
  int64_t time = 0;
  int64_t nodes = 0;
  for (const Arrived& l : lines) {
    const std::string t = After(l.text, "time");
    const std::string n = After(l.text, "nodes");
    if (l.text.rfind("info ", 0) != 0 || t.empty() || n.empty()) continue;
    const int64_t lineTime = std::stoll(t);
    const int64_t lineNodes = std::stoll(n);
    EXPECT_GE(lineTime, time) << l.text;
    EXPECT_GE(lineNodes, nodes) << l.text;
    time = std::max(time, lineTime);
    nodes = std::max(nodes, lineNodes);
  }
}

// The longest wait for a block after the first second, up to `end`.
int64_t LongestGap(const std::vector<Block>& blocks, int64_t end) {
  int64_t last = kQuietStart;
  int64_t longest = 0;
  for (const Block& b : blocks) {
    if (b.at <= kQuietStart) continue;
    longest = std::max(longest, b.at - last);
    last = b.at;
  }
  return std::max(longest, end - last);
}

// The search ends with the ranked lines of the best moves, the first of which
// is played.
void ExpectFinalBlock(const std::vector<Block>& blocks, const std::vector<Arrived>& lines) {
  ASSERT_FALSE(blocks.empty());
  const Block& last = blocks.back();
  ASSERT_EQ(last.lines.size(), static_cast<size_t>(kLinesAsked));
  EXPECT_EQ(BestMoveOf(lines.back().text), After(last.lines.front(), "pv")) << lines.back().text;
}

class Analysis : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name MultiPV value " + std::to_string(kLinesAsked));
    engine.Send("setoption name Hash value 16");
  }
  EngineProcess engine;
};

// A few seconds here; TOLGAR_ANALYSIS_MS runs it longer by hand.
int64_t AnalysisMilliseconds() {
  const char* text = std::getenv("TOLGAR_ANALYSIS_MS");
  return text != nullptr ? std::atoll(text) : 4500;
}

TEST_F(Analysis, InfiniteAnalysisKeepsWritingRankedLines) {
  engine.Send(std::string("position fen ") + kMiddleGame);
  const int64_t ms = AnalysisMilliseconds();
  const std::vector<Arrived> lines = Analyse(engine, "go infinite", ms);
  ExpectTimeAndNodesGrow(lines);
  const std::vector<Block> blocks = RankedBlocks(lines);
  ExpectFinalBlock(blocks, lines);
  const int64_t gap = LongestGap(blocks, ms);
  EXPECT_LE(gap, kLongestGap);
  std::cout << blocks.size() << " blocks in " << ms << " ms, longest gap after the first second " << gap
            << " ms, last depth " << After(blocks.back().lines.front(), "depth") << "\n";
}

// Writing lines within an iteration leaves the search as it was: the same
// nodes, to the last, as before lines were written there. A search that runs
// past the first second writes more blocks than it has iterations.
TEST_F(Analysis, LinesWrittenWithinIterationsLeaveTheSearchAlone) {
  constexpr int kDepth = 6;
  engine.Send("setoption name Hash value 0");
  engine.Send(std::string("position fen ") + kRookOnSeventh);
  const std::vector<Arrived> lines = Analyse(engine, "go depth " + std::to_string(kDepth), 300000);
  ASSERT_GE(lines.size(), 2u);
  ExpectTimeAndNodesGrow(lines);
  const std::vector<Block> blocks = RankedBlocks(lines);
  ExpectFinalBlock(blocks, lines);
  const std::string& status = lines[lines.size() - 2].text;
  EXPECT_EQ(After(status, "nodes"), "6920796") << status;
  if (std::stoll(After(status, "time")) > kQuietStart + kLongestGap) {
    EXPECT_GT(blocks.size(), size_t{kDepth});
  }
}

// A second search with helpers starts counting from its own first node: the
// helpers' counts of the search before do not show in its first lines.
TEST_F(Analysis, ThreadsCountNodesOfThisSearchOnly) {
  engine.Send("setoption name OwnBook value false");
  engine.Send("setoption name Threads value 2");
  engine.Send(std::string("position fen ") + kMiddleGame);
  Analyse(engine, "go depth 4", 300000);
  engine.Send("position startpos moves d2d4");
  const std::vector<Arrived> lines = Analyse(engine, "go movetime 500", 300000);
  ExpectTimeAndNodesGrow(lines);
  ExpectFinalBlock(RankedBlocks(lines), lines);
}

struct StopCase {
  const char* name;
  const char* fen;
  int nodes;
};

constexpr char kKiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Node limits (no table) that end searches within an iteration: while it
// searches the moves the last one ended with (the last block mixes two
// depths), and after them, when moves that had once been among the best
// still hold lines of the depth before.
const StopCase kStops[] = {
    {"MiddleGameAmongTheBest", kMiddleGame, 300000},
    {"MiddleGameAfterThem", kMiddleGame, 30000},
    {"KiwipeteAfterThem", kKiwipete, 30000},
    {"KiwipeteLater", kKiwipete, 300000},
    {"RookOnSeventh", kRookOnSeventh, 60000},
};

class StopWithinIteration : public Analysis, public ::testing::WithParamInterface<StopCase> {};

// The search ends with the block as far as the last iteration got, and plays
// its first move. A line of the depth before is one the last complete
// iteration ended with, for a move not searched again yet: a move pushed out
// of the best lines earlier does not come back with an old score.
TEST_P(StopWithinIteration, EndsWithTheLinesAsFarAsItGot) {
  engine.Send("setoption name Hash value 0");
  engine.Send(std::string("position fen ") + GetParam().fen);
  const std::vector<Arrived> lines = Analyse(engine, "go nodes " + std::to_string(GetParam().nodes), 300000);
  ExpectTimeAndNodesGrow(lines);
  const std::vector<Block> blocks = RankedBlocks(lines);
  ExpectFinalBlock(blocks, lines);
  int deepest = 0;
  for (const std::string& l : blocks.back().lines) deepest = std::max(deepest, std::stoi(After(l, "depth")));
  for (const std::string& l : blocks.back().lines) {
    const std::string depth = After(l, "depth");
    if (std::stoi(depth) == deepest) continue;
    // The last block written wholly at that depth ended its iteration.
    std::set<std::string> ended;
    for (const Block& b : blocks) {
      const bool whole = std::all_of(b.lines.begin(), b.lines.end(), [&](const std::string& x) {
        return After(x, "depth") == depth;
      });
      if (!whole) continue;
      ended.clear();
      for (const std::string& x : b.lines) ended.insert(After(x, "pv"));
    }
    EXPECT_TRUE(ended.count(After(l, "pv"))) << l;
  }
}

INSTANTIATE_TEST_SUITE_P(NodeLimits, StopWithinIteration, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

struct AnalyseModeCase {
  const char* name;
  bool analyseMode;
  const char* go;
  bool searched;
};

// The start position is in the book. A GUI that analyses with a fixed time
// (ChessX: "go movetime 3000") says so with UCI_AnalyseMode.
const AnalyseModeCase kAnalyseModeCases[] = {
    {"BookMoveWhenPlaying", false, "go movetime 1000", false},
    {"SearchedWithAMoveTime", true, "go movetime 1000", true},
    {"SearchedUnderAClock", true, "go wtime 20000 btime 20000", true},
};

class AnalyseMode : public ::testing::TestWithParam<AnalyseModeCase> {
 protected:
  void SetUp() override { engine.ReadLine(); }
  EngineProcess engine;
};

TEST_P(AnalyseMode, DecidesBetweenBookAndSearch) {
  const AnalyseModeCase& c = GetParam();
  engine.Send(std::string("setoption name UCI_AnalyseMode value ") + (c.analyseMode ? "true" : "false"));
  engine.Send("position startpos");
  engine.Send(c.go);
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", 30000);
  ASSERT_FALSE(lines.empty());
  const std::string best = BestMoveOf(lines.back());
  ASSERT_FALSE(best.empty()) << lines.back();
  std::string last;
  bool deepened = false;
  for (const std::string& l : lines) {
    if (IsPvLine(l)) last = l;
    deepened |= l == "info depth 1";
  }
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(After(last, "pv"), best) << last;
  EXPECT_EQ(deepened, c.searched);
  EXPECT_EQ(last.find(" score ") != std::string::npos, c.searched) << last;
}

INSTANTIATE_TEST_SUITE_P(StartPosition, AnalyseMode, ::testing::ValuesIn(kAnalyseModeCases),
                         [](const ::testing::TestParamInfo<AnalyseModeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tolgar::testing
