// The endgame tables through the real binary: loading reports, tbhits, and
// paths that hold no tables or are set while a search runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

}  // namespace
}  // namespace tolgar::testing
