// The endgame tables through the real binary: loading reports, tbhits, and
// paths that hold no tables or are set while a search runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

// Four pieces: the root is in the tables.
const std::string kInTables = "position fen 8/8/8/8/8/2k5/8/KQ5r w - - 0 1";
// Five: only a capture reaches them.
const std::string kCaptureIntoTables = "position fen 8/8/8/8/8/2k5/7R/KQ5r w - - 0 1";

class Tablebases : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tested().tablebases) GTEST_SKIP() << "this engine is built without the tables' library: skipped";
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
  }

  // Lines up to the answer of an "isready" sent after `line`.
  std::vector<std::string> Answer(const std::string& line) {
    engine.Send(line);
    engine.Send("isready");
    return engine.ReadUntil("readyok", 30000);
  }

  std::vector<std::string> Search(const std::string& position, const std::string& go) {
    engine.Send(position);
    engine.Send(go);
    return engine.ReadUntil("bestmove", 60000);
  }

  static bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  EngineProcess engine;
};

std::string Folder() { return TestTablesFolder(); }

// A fresh folder, removed with its files at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/tolgar_tables_XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

#define NEED_TABLES()                  \
  const std::string tables = Folder(); \
  if (tables.empty()) GTEST_SKIP() << "no Syzygy tables beside the project: skipped"

TEST_F(Tablebases, APathWithTablesIsReportedAndSearchesCountTheirHits) {
  NEED_TABLES();
  const std::vector<std::string> loaded = Answer("setoption name SyzygyPath value " + tables);
  EXPECT_TRUE(Has(loaded, "info string SyzygyPath: 70 files (35 WDL, 35 DTZ), tables of up to 4 pieces"));
  std::vector<std::string> lines = Search(kCaptureIntoTables, "go depth 4");
  EXPECT_TRUE(Has(lines, " tbhits ")) << lines.back();
  lines = Search(kInTables, "go depth 3");
  EXPECT_EQ(lines.back(), "bestmove b1h1");
}

TEST_F(Tablebases, TheOneMoveTheTablesLeaveIsPlayedAfterOneIterationUnderAClock) {
  NEED_TABLES();
  Answer("setoption name SyzygyPath value " + tables);
  // Only Qxh1 wins: one iteration gives it its score, and no more is searched.
  const std::vector<std::string> lines = Search(kInTables, "go wtime 600000 btime 600000");
  EXPECT_EQ(lines.back(), "bestmove b1h1");
  EXPECT_TRUE(Has(lines, "info depth 1"));
  EXPECT_FALSE(Has(lines, "info depth 2"));
}

TEST_F(Tablebases, WithoutAPathNoLineMentionsTbhits) {
  const std::vector<std::string> lines = Search(kCaptureIntoTables, "go depth 4");
  EXPECT_FALSE(Has(lines, "tbhits"));
}

TEST_F(Tablebases, AFolderThatDoesNotExistIsReportedAndTheSearchGoesOn) {
  const std::vector<std::string> loaded = Answer("setoption name SyzygyPath value /no/such/folder");
  EXPECT_TRUE(Has(loaded, "info string SyzygyPath: folder /no/such/folder not found"));
  EXPECT_TRUE(Has(loaded, "info string SyzygyPath: no Syzygy tables found in /no/such/folder"));
  const std::vector<std::string> lines = Search(kCaptureIntoTables, "go depth 3");
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u);
  EXPECT_FALSE(Has(lines, "tbhits"));
}

TEST_F(Tablebases, FilesCutShortOrNoTablesAreReportedAndLeftOut) {
  NEED_TABLES();
  ScratchFolder dir;
  ASSERT_FALSE(dir.Path().empty());
  {
    std::ifstream whole(tables + "/KRvK.rtbz", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream cut(dir.Path() + "/KRvK.rtbz", std::ios::binary);
    cut << bytes.substr(0, bytes.size() / 2);
    std::ofstream junk(dir.Path() + "/KQvK.rtbw", std::ios::binary);
    junk << std::string(208, 'x');
  }
  const std::vector<std::string> loaded = Answer("setoption name SyzygyPath value " + dir.Path());
  EXPECT_TRUE(Has(loaded, dir.Path() + "/KRvK.rtbz is cut short or is no Syzygy table: not used"));
  EXPECT_TRUE(Has(loaded, dir.Path() + "/KQvK.rtbw is cut short or is no Syzygy table: not used"));
  EXPECT_TRUE(Has(loaded, "info string SyzygyPath: no Syzygy tables found in " + dir.Path()));
  const std::vector<std::string> lines = Search("position fen 8/8/8/4k3/8/8/8/KR6 w - - 0 1", "go depth 3");
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u);
  EXPECT_FALSE(Has(lines, "tbhits"));
}

TEST_F(Tablebases, APathSetDuringASearchIsLoadedWhenItEnds) {
  NEED_TABLES();
  engine.Send(kCaptureIntoTables);
  engine.Send("go infinite");
  engine.ReadUntil("info depth 2");
  engine.Send("setoption name SyzygyPath value " + tables);
  EXPECT_TRUE(Has(engine.ReadUntil("info string SyzygyPath is loaded when this search ends"), "loaded when"));
  // The search goes on as it was, and still answers.
  engine.Send("isready");
  EXPECT_FALSE(Has(engine.ReadUntil("readyok"), "tbhits"));
  engine.Send("stop");
  engine.ReadUntil("bestmove");
  engine.Send("isready");
  const std::vector<std::string> loaded = engine.ReadUntil("readyok");
  EXPECT_TRUE(Has(loaded, "tables of up to 4 pieces"));
  EXPECT_TRUE(Has(Search(kCaptureIntoTables, "go depth 4"), " tbhits "));
}

// ---------------------------------------------------------------- the root's result

// The band of table wins: a root move's child at ply 1 (32000 - 2) down to
// the deepest ply a line reaches.
constexpr int kTableWinHighest = 31998;
constexpr int kTableWinLowest = 31935;

enum class Result { kWin, kDraw, kLoss };

struct RootCase {
  const char* name;
  const char* fen;
  Result result;  // for the side to move, as the tables say
};

// Each result checked against an independent reader of the same tables.
const RootCase kRootCases[] = {
    {"KQvK", "8/8/8/3k4/8/8/8/4KQ2 w - - 0 1", Result::kWin},
    {"KRvK", "8/8/8/3k4/8/8/8/R3K3 w - - 0 1", Result::kWin},
    {"KBNvK", "8/8/3k4/8/8/8/8/2BNK3 w - - 0 1", Result::kWin},
    {"KBBvK", "8/8/8/8/3k4/8/8/1BB1K3 w - - 0 1", Result::kWin},
    {"KPPvK", "8/8/2k5/8/8/8/1PP5/4K3 w - - 0 1", Result::kWin},
    {"KPvKWon", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", Result::kWin},
    {"KQvKP", "8/8/3k4/3p4/8/8/8/3QK3 w - - 0 1", Result::kWin},
    {"KQvKBWithTheBishopEnPrise", "8/8/8/2k5/8/5b2/8/3QK3 w - - 0 1", Result::kWin},
    {"KQvKN", "8/8/2k1n3/8/8/8/8/3QK3 w - - 0 1", Result::kWin},
    {"KQvKR", "8/2r5/1k6/8/8/8/8/3QK3 w - - 0 1", Result::kWin},
    {"KPvKDrawn", "8/4k3/8/8/8/8/4P3/4K3 w - - 0 1", Result::kDraw},
    {"KPvKDrawnTheKingToMove", "8/8/8/3k4/8/8/3P4/3K4 b - - 0 1", Result::kDraw},
    {"KBvKB", "8/8/3k4/2b5/8/8/8/2B1K3 w - - 0 1", Result::kDraw},
    {"KNNvK", "8/8/3k4/8/8/8/8/2NNK3 w - - 0 1", Result::kDraw},
    {"KRvKR", "8/1r6/2k5/8/8/8/8/3RK3 w - - 0 1", Result::kDraw},
    {"KQvKLost", "8/8/8/3k4/8/8/8/4KQ2 b - - 0 1", Result::kLoss},
    {"KRvKLost", "8/8/8/8/8/2k5/8/4K2R b - - 0 1", Result::kLoss},
    {"KPvKLost", "3k4/8/3K4/3P4/8/8/8/8 b - - 0 1", Result::kLoss},
};

const char* const kStyles[] = {"Classic", "Modern"};

// The last line with a score before "bestmove", or "".
std::string LastScoredLine(const std::vector<std::string>& lines) {
  for (auto l = lines.rbegin(); l != lines.rend(); ++l)
    if (l->find(" score ") != std::string::npos) return *l;
  return std::string();
}

class RootInTables : public Tablebases, public ::testing::WithParamInterface<std::tuple<RootCase, const char*>> {
 protected:
  // The last scored line of a depth-bound search of the case's position.
  std::string LastLine(bool withTables) {
    engine.Send(std::string("setoption name Search Style value ") + std::get<1>(GetParam()));
    if (withTables) Answer("setoption name SyzygyPath value " + Folder());
    const std::vector<std::string> lines = Search(std::string("position fen ") + std::get<0>(GetParam()).fen,
                                                  "go depth 4");
    EXPECT_EQ(After(LastScoredLine(lines), "pv"), BestMoveOf(lines.back()));
    return LastScoredLine(lines);
  }
};

TEST_P(RootInTables, TheLastLineShowsTheTablesResult) {
  NEED_TABLES();
  const RootCase& c = std::get<0>(GetParam());
  const std::string line = LastLine(true);
  ASSERT_EQ(After(line, "score"), "cp") << line;
  const int score = std::stoi(After(line, "cp"));
  if (c.result == Result::kDraw) {
    EXPECT_EQ(score, 0) << line;
  } else {
    const int won = c.result == Result::kWin ? score : -score;
    EXPECT_GE(won, kTableWinLowest) << line;
    EXPECT_LE(won, kTableWinHighest) << line;
  }
  EXPECT_GT(std::stoll(After(line, "tbhits")), 0) << line;
}

// The evaluation, as before: nothing of the tables' band.
TEST_P(RootInTables, WithoutTablesTheLineShowsTheEvaluation) {
  const std::string line = LastLine(false);
  ASSERT_EQ(After(line, "score"), "cp") << line;
  EXPECT_LT(std::abs(std::stoi(After(line, "cp"))), kTableWinLowest) << line;
  EXPECT_EQ(line.find("tbhits"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Positions, RootInTables,
                         ::testing::Combine(::testing::ValuesIn(kRootCases), ::testing::ValuesIn(kStyles)),
                         [](const ::testing::TestParamInfo<std::tuple<RootCase, const char*>>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param);
                         });

class RootInTablesByStyle : public Tablebases, public ::testing::WithParamInterface<const char*> {};

// The same side wins both, the first by a capture now, the second only after
// a long walk: the nearer zeroing move shows the higher score.
TEST_P(RootInTablesByStyle, AShorterWayToZeroingShowsAHigherWin) {
  NEED_TABLES();
  engine.Send(std::string("setoption name Search Style value ") + GetParam());
  Answer("setoption name SyzygyPath value " + tables);
  const std::string near = LastScoredLine(Search("position fen 8/8/8/2k5/8/5b2/8/3QK3 w - - 0 1", "go depth 4"));
  const std::string far = LastScoredLine(Search("position fen 8/8/3k4/8/8/8/8/2BNK3 w - - 0 1", "go depth 4"));
  EXPECT_GT(std::stoi(After(near, "cp")), std::stoi(After(far, "cp"))) << near << "\n" << far;
}

// The draw shown is the engine's draw score, whatever it is set to.
TEST_P(RootInTablesByStyle, ADrawShowsTheDrawScore) {
  NEED_TABLES();
  engine.Send(std::string("setoption name Search Style value ") + GetParam());
  engine.Send("setoption name Draw Score value 25");
  Answer("setoption name SyzygyPath value " + tables);
  const std::string line = LastScoredLine(Search("position fen 8/8/3k4/8/8/8/8/2NNK3 w - - 0 1", "go depth 4"));
  EXPECT_EQ(After(line, "cp"), "25") << line;
}

INSTANTIATE_TEST_SUITE_P(Styles, RootInTablesByStyle, ::testing::ValuesIn(kStyles));

}  // namespace
}  // namespace tolgar::testing
