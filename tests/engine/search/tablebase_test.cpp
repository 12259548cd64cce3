// The Syzygy tables at the root and in the search, against positions whose
// result Debian's `fathom` prints from the same files.
#include "engine/search/tablebase.h"
#include "engine/apply_options.h"

#include <gtest/gtest.h>

#include "engine/search/params.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "engine/search/threads.h"
#include "platform/platform.h"
#include "search_fixture.h"
#include "temp_dir.h"

#ifdef TOLGAR_SYZYGY

namespace tolgar::search_test {
namespace {

constexpr char kFathom[] = "/usr/games/fathom";

std::string TablesFolder() {
  const char* set = std::getenv("TOLGAR_SYZYGY_TABLES");
  const std::string folder = set != nullptr && *set != '\0' ? set : TOLGAR_SYZYGY_TABLES;
  struct stat info;
  return stat((folder + "/KRvK.rtbw").c_str(), &info) == 0 ? folder : std::string();
}

bool HaveFathom() {
  struct stat info;
  return stat(kFathom, &info) == 0;
}

// fathom's PGN header for the position: the value of [Tag "value"].
std::string FathomTag(const std::string& folder, const std::string& fen, const std::string& tag) {
  const std::string command = std::string(kFathom) + " --path=" + folder + " \"" + fen + "\" 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::string();
  char buffer[512];
  const std::string prefix = "[" + tag + " \"";
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    const std::string line = buffer;
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size());
  }
  return std::string();
}

class TablebaseTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    folder_ = TablesFolder();
    if (folder_.empty()) GTEST_SKIP() << "no Syzygy tables at " << TOLGAR_SYZYGY_TABLES << ": skipped";
    SetPath(folder_);
  }
  void TearDown() override {
    SetPath("");
    SearchTest::TearDown();
  }
  static void SetPath(const std::string& path) {
    options.values[kSyzygyPath].text = path;
    ApplyOption(kSyzygyPath);
  }
  // The root moves the tables leave for the search, as the main loop's
  // steps reach them.
  static std::set<std::string> KeptRootMoves() {
    Worker& w = MainWorker();
    StartGo();
    LoadSearchPosition(w.pos, game.position);
    w.pos.listStart = w.pos.rootMoves;
    GenerateMoves(w.pos, w.gen, w.passes);
    FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
    // As a search does when it starts: the settings of the options now.
    w.params = ReadSearchParams();
    RankRootMovesByTables(w);
    std::set<std::string> kept;
    for (int32_t j = 0; j < w.legal.rootMoveCount; ++j) kept.insert(MoveText(w.pos.rootMoves[j]));
    return kept;
  }
  static std::string LastPvLine() {
    std::string last;
    for (const std::string& line : LinesStartingWith("info depth"))
      if (line.find(" pv ") != std::string::npos) last = line;
    return last;
  }
  std::string folder_;
};

struct TableCase {
  const char* name;
  const char* fen;
  const char* wdl;  // as fathom prints it
  const char* dtz;
  // The moves that keep the result, as fathom lists them (its WinningMoves,
  // or DrawingMoves for a draw), in coordinates; for a loss every move.
  const char* keeping;
  bool allKept;  // a win or draw keeps every such move; a loss only the longest
};

std::ostream& operator<<(std::ostream& out, const TableCase& c) { return out << c.name; }

// Each row's result and DTZ were read from `fathom --path=../shared/syzygy FEN`
// by hand, and the test asks fathom again where it is installed.
const TableCase kCases[] = {
    {"KQvKR_WinsOnlyByTakingTheRook", "8/8/8/8/8/2k5/8/KQ5r w - - 0 1", "Win", "1", "b1h1", true},
    {"KQvKR_DefenderDrawsOnlyByTakingTheQueen", "8/8/8/8/8/2k5/8/KQ5r b - - 0 1", "Draw", "0", "h1b1", true},
    {"KBNvK_Win",
     "8/8/8/8/8/2k5/8/KBN5 w - - 0 1",
     "Win",
     "58",
     "a1a2 b1a2 b1d3 b1e4 b1f5 b1g6 b1h7 c1a2 c1e2 c1d3",
     true},
    {"KRvKB_WinsByTakingTheBishop", "k7/2b5/1K6/8/8/8/8/7R w - - 0 1", "Win", "1", "b6c7", true},
    {"KRvKB_Win", "1k6/8/1K6/8/8/8/8/3b3R w - - 0 1", "Win", "1", "h1d1 h1e1 h1f1 h1g1 h1h3 h1h4 h1h8", true},
    {"KBBvK_Win",
     "8/8/8/3k4/8/8/8/KBB5 w - - 0 1",
     "Win",
     "32",
     "a1a2 a1b2 b1a2 b1c2 b1d3 b1f5 b1g6 b1h7 c1b2 c1d2 c1a3 c1e3 c1f4 c1g5 c1h6",
     true},
    {"KRvKR_Draw", "8/8/3k4/3r4/8/3K4/3R4/8 w - - 0 1", "Draw", "0", "d3c2 d3e2 d3c3 d3e3", true},
    {"KBvKP_DrawsOnlyByGuardingTheQueeningSquare", "8/8/8/8/8/k7/1p6/4K2B w - - 0 1", "Draw", "0", "h1e4", true},
    {"KBvKP_Loss",
     "8/8/8/8/8/k7/1p6/4K1B1 w - - 0 1",
     "Loss",
     "4",
     "e1d1 e1f1 e1d2 e1e2 e1f2 g1f2 g1h2 g1e3 g1d4 g1c5 g1b6 g1a7",
     false},
    {"KRvK_LossLastsLongest",
     "8/8/8/4k3/8/8/8/KR6 b - - 0 1",
     "Loss",
     "30",
     "e5d4 e5e4 e5f4 e5d5 e5f5 e5d6 e5e6 e5f6",
     false},
    {"KPvK_PromotesToQueenOrRook",
     "8/4P3/8/8/8/8/k7/4K3 w - - 0 1",
     "Win",
     "1",
     "e1d1 e1f1 e1d2 e1e2 e1f2 e7e8q e7e8r",
     true},
    {"KPvKP_EnPassant", "8/8/8/3pP3/8/8/k7/4K3 w - d6 0 1", "Win", "1", "e1d1 e1f1 e1d2 e1e2 e1f2 e5d6 e5e6", true},
    {"KRvK_CursedWinAtClock80",
     "8/8/8/4k3/8/8/8/KR6 w - - 80 1",
     "CursedWin",
     "29",
     "a1a2 a1b2 b1c1 b1d1 b1e1 b1f1 b1g1 b1h1 b1b2 b1b3 b1b4 b1b5 b1b6 b1b7 b1b8",
     true},
};

class TableRoot : public TablebaseTest, public ::testing::WithParamInterface<TableCase> {};

std::set<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

TEST_P(TableRoot, RecordedResultIsFathomsOwn) {
  const TableCase& c = GetParam();
  if (!HaveFathom()) GTEST_SKIP() << kFathom << " is not installed (package fathom): skipped";
  EXPECT_EQ(FathomTag(folder_, c.fen, "WDL"), c.wdl);
  EXPECT_EQ(FathomTag(folder_, c.fen, "DTZ"), c.dtz);
}

TEST_P(TableRoot, RootKeepsOnlyMovesHoldingTheResult) {
  const TableCase& c = GetParam();
  SetPosition(c.fen);
  const std::set<std::string> keeping = Words(c.keeping);
  const std::set<std::string> kept = KeptRootMoves();
  ASSERT_FALSE(kept.empty());
  if (c.allKept) {
    EXPECT_EQ(kept, keeping);
  } else {
    for (const std::string& move : kept) EXPECT_TRUE(keeping.count(move) == 1) << move;
  }
}

TEST_P(TableRoot, SearchPlaysAMoveHoldingTheResult) {
  const TableCase& c = GetParam();
  SetPosition(c.fen);
  GoDepth(4);
  EXPECT_EQ(Words(c.keeping).count(BestMove()), 1u) << BestMove();
}

INSTANTIATE_TEST_SUITE_P(Positions, TableRoot, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// The tables copied into two folders, every other table (both its files) in
// each, and SyzygyPath naming the two as a list: every table is found in
// whichever folder holds it.
class SplitTableRoot : public TableRoot {
 protected:
  void SetUp() override {
    TableRoot::SetUp();
    if (IsSkipped()) return;
    std::set<std::string> tables;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      if (entry.path().extension() == ".rtbw") tables.insert(entry.path().stem().string());
    int32_t k = 0;
    for (const std::string& table : tables) {
      const std::string& into = k++ % 2 == 0 ? first_.Path() : second_.Path();
      for (const char* extension : {".rtbw", ".rtbz"})
        std::filesystem::copy_file(folder_ + "/" + table + extension, into + table + extension);
    }
    SetPath(first_.Path() + platform::kPathListSeparator + second_.Path());
  }
  testing::TempDir first_;
  testing::TempDir second_;
};

TEST_P(SplitTableRoot, RootKeepsOnlyMovesHoldingTheResult) {
  const TableCase& c = GetParam();
  EXPECT_EQ(tablebases.files, 70);
  SetPosition(c.fen);
  const std::set<std::string> keeping = Words(c.keeping);
  const std::set<std::string> kept = KeptRootMoves();
  ASSERT_FALSE(kept.empty());
  if (c.allKept) {
    EXPECT_EQ(kept, keeping);
  } else {
    for (const std::string& move : kept) EXPECT_TRUE(keeping.count(move) == 1) << move;
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, SplitTableRoot, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// Five pieces: the root is beyond the 4-piece tables, and only a capture
// reaches them.
constexpr char kCaptureIntoTables[] = "8/8/8/8/8/2k5/7R/KQ5r w - - 0 1";

uint64_t TbHitsOf(const std::string& line) {
  const size_t at = line.find(" tbhits ");
  return at == std::string::npos ? 0 : std::stoull(line.substr(at + 8));
}

TEST_F(TablebaseTest, ATableWinAfterACaptureShowsAsCentipawnsAboveEveryEvaluation) {
  SetPosition(kCaptureIntoTables);
  GoDepth(4);
  const std::string line = LastPvLine();
  EXPECT_GT(TbHitsOf(line), 0u) << line;
  const size_t at = line.find(" score cp ");
  ASSERT_NE(at, std::string::npos) << line;
  const int score = std::stoi(line.substr(at + 10));
  EXPECT_GE(score, kTablebaseWinFloor) << line;
  EXPECT_LT(score, kMateScore) << line;
}

TEST_F(TablebaseTest, AMateTheSearchFindsIsStillAMate) {
  // In the tables, and mate in one (Rh8).
  SetPosition("k7/8/1K6/8/8/8/8/7R w - - 0 1");
  GoDepth(3);
  EXPECT_NE(LastPvLine().find(" score mate 1 "), std::string::npos) << LastPvLine();
}

TEST_F(TablebaseTest, ProbeLimitZeroAndDeepProbeDepthProbeNothingInTheSearch) {
  SetOption(kSyzygyProbeLimit, 0);
  SetPosition(kCaptureIntoTables);
  GoDepth(4);
  EXPECT_EQ(TbHitsOf(LastPvLine()), 0u) << LastPvLine();
  SetOption(kSyzygyProbeLimit, 7);
  SetOption(kSyzygyProbeDepth, 100);
  Captured().clear();
  GoDepth(4);
  EXPECT_EQ(TbHitsOf(LastPvLine()), 0u) << LastPvLine();
  SetOption(kSyzygyProbeDepth, 1);
}

TEST_F(TablebaseTest, NearTheFiftyMoveLimitOnlyTheFastestWinsAreKept) {
  // DTZ 29 for Kb2 and Re1, 31 or 33 for the rest: at clock 68 every move
  // still wins in time by the tables, but the tables round some DTZ values
  // by a ply, and a game that ran that close was drawn by the rule.
  SetPosition("8/8/8/4k3/8/8/8/KR6 w - - 68 1");
  EXPECT_EQ(KeptRootMoves(), (std::set<std::string>{"a1b2", "b1e1"}));
  SetPosition("8/8/8/4k3/8/8/8/KR6 w - - 60 1");
  EXPECT_EQ(KeptRootMoves().size(), 15u);
}

TEST_F(TablebaseTest, WithoutTheFiftyMoveRuleTheClockDoesNotNarrowTheWins) {
  SetOption(kSyzygy50MoveRule, 0);
  // With the rule only the two fastest moves were kept.
  SetPosition("8/8/8/4k3/8/8/8/KR6 w - - 68 1");
  EXPECT_EQ(KeptRootMoves().size(), 15u);
  SetOption(kSyzygy50MoveRule, -1);
}

TEST_F(TablebaseTest, HelperThreadsProbeBesideTheMainThread) {
  SetOption(kThreads, 2);
  SetOption(kHash, 16);
  SetPosition(kCaptureIntoTables);
  GoDepth(5);
  EXPECT_GT(TbHitsOf(LastPvLine()), 0u);
  SetOption(kThreads, 1);
}

// The library maps a table at its first probe, allocating as it does;
// loading probes each WDL file once, so the search's probes find them all
// mapped (and the files are mapped, not read into memory).
TEST_F(TablebaseTest, LoadingMapsEveryWdlFile) {
  std::ifstream maps("/proc/self/maps");
  if (!maps) GTEST_SKIP() << "no /proc/self/maps on this system: skipped";
  std::set<std::string> mapped;
  for (std::string line; std::getline(maps, line);) {
    if (line.size() > 5 && line.compare(line.size() - 5, 5, ".rtbw") == 0) mapped.insert(line.substr(line.rfind('/')));
  }
  EXPECT_EQ(mapped.size(), 35u);
}

TEST_F(TablebaseTest, UnloadingTakesTheHitsOffTheInfoLines) {
  SetPath("");
  EXPECT_EQ(tablebases.largest, 0);
  SetPosition(kCaptureIntoTables);
  GoDepth(3);
  for (const std::string& line : Lines()) EXPECT_EQ(line.find("tbhits"), std::string::npos) << line;
}

}  // namespace
}  // namespace tolgar::search_test

#endif
