#include "engine/report/report.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../search/search_fixture.h"
#include "engine/search/events.h"
#include "engine/search/line_info.h"
#include "engine/search/record_line.h"
#include "engine/worker.h"

namespace tolgar::search_test {
namespace {

using ReportTest = SearchTest;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// With refutations on, every root move after the first is followed by a line
// that starts with that move; with the current line on, every status line
// is followed by one.
TEST_F(ReportTest, RefutationAndCurrentLinesFollowTheirEvents) {
  SetOption(kShowRefutations, -1);
  SetOption(kShowCurrLine, -1);
  SetPosition("startpos");
  GoDepth(3);
  const std::vector<std::string> lines = Lines();
  std::string current;
  int refutations = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWith(line, "info currmove ")) current = line.substr(14, line.find(' ', 14) - 14);
    const bool firstMove = line.substr(line.rfind(' ') + 1) == "1";
    if (StartsWith(line, "info currmove ") && !firstMove) {
      // The refutation of this move comes before the next move is announced.
      size_t j = i + 1;
      while (j < lines.size() && !StartsWith(lines[j], "info refutation ") && !StartsWith(lines[j], "info currmove "))
        ++j;
      ASSERT_LT(j, lines.size());
      ASSERT_TRUE(StartsWith(lines[j], "info refutation " + current + " ")) << lines[j];
      ++refutations;
    }
    if (StartsWith(line, "info time ")) {
      ASSERT_LT(i + 1, lines.size());
      EXPECT_TRUE(StartsWith(lines[i + 1], "info currline ")) << lines[i + 1];
    }
  }
  EXPECT_EQ(refutations, 3 * 19);
}

// Nodes per second, and the table's fill in thousandths, on the status line.
TEST_F(ReportTest, PeriodicStatusShowsSpeedAndTableFill) {
  Worker& w = MainWorker();
  SetOption(kHash, 1);
  w.search.status.elapsed = 2000;
  w.search.status.nodes = 1000000;
  transTable.filled = transTable.size / 2 + 1;
  RaiseEvent(w, kEventSecond);
  ASSERT_EQ(Captured(), "info time 2000 nodes 1000000 nps 500000 hashfull 500" + std::string(platform::kLineEnd));
  Captured().clear();
  SetOption(kHash, 0);
  w.search.status.elapsed = 0;
  RaiseEvent(w, kEventSecond);
  EXPECT_EQ(Captured(), "info time 0 nodes 1000000 nps 0" + std::string(platform::kLineEnd));
}

// Every pv and status line of a search shorter than a second shows its speed,
// from its own time and nodes, once a millisecond has passed; the periodic
// report that used to set the speed comes only after a whole second.
TEST_F(ReportTest, ShortSearchLinesShowTheirSpeed) {
  SetPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  GoDepth(4);
  std::istringstream text(Captured());
  int timed = 0;
  for (std::string line; std::getline(text, line);) {
    std::istringstream words(line);
    std::map<std::string, uint64_t> values;
    for (std::string word, value; words >> word;)
      if ((word == "time" || word == "nodes" || word == "nps") && words >> value) values[word] = std::stoull(value);
    if (values.count("nps") == 0) continue;
    const uint64_t ms = values["time"];
    const uint64_t expected = ms == 0 ? 0 : (values["nodes"] * 1000 + ms / 2) / ms;
    EXPECT_EQ(values["nps"], expected) << line;
    timed += ms > 0 && values["nodes"] > 0;
  }
  EXPECT_GT(timed, 0);
}

// A line handed over as plain data is written from the record alone: the
// engine's own form puts a blank after every move, the last too; the other
// only separates them, and a line without moves has no pv part.
TEST_F(ReportTest, LineRecordWritesItsMovesInItsForm) {
  Worker& w = MainWorker();
  SetPosition("startpos");
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.stack;
  GenerateMoves(w.pos, w.gen, w.passes);
  const std::string first = MoveText(w.pos.stack[0]);
  const std::string second = MoveText(w.pos.stack[1]);
  const struct {
    int32_t moveCount;
    bool blankAfterEachMove;
    std::string pv;
  } cases[] = {
      {2, false, " pv " + first + " " + second},
      {2, true, " pv " + first + " " + second + " "},
      {1, false, " pv " + first},
      {0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pv);
    LineInfo line;
    line.depth = 3;
    line.selectiveDepth = 5;
    line.time = 40;
    line.nodes = 2000;
    line.score = 17;
    line.bound = kLowerBound;
    line.moveCount = c.moveCount;
    line.moves[0] = w.pos.stack[0];
    line.moves[1] = w.pos.stack[1];
    line.blankAfterEachMove = c.blankAfterEachMove;
    Captured().clear();
    RaiseLineInfo(w, line, MoveIdOf(line.moves[0]));
    EXPECT_EQ(Captured(),
              "info depth 3 seldepth 5 time 40 nodes 2000 nps 50000 score cp 17 lowerbound" + c.pv +
                  std::string(platform::kLineEnd));
  }
}

// "bestmove" names the first move of the root order in the game position,
// and the searched position is left as it was.
TEST_F(ReportTest, BestMoveNamesTheFirstRootMove) {
  Worker& w = MainWorker();
  SetPosition("startpos", "e2e4");
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  w.root.order[0] = 7;
  // A line an earlier search showed would name a ponder move, and replaying
  // it writes over the list this test generated the root moves into.
  std::fill(std::begin(w.root.shownLine), std::end(w.root.shownLine), 0);
  const std::string best = MoveText(w.pos.rootMoves[7]);
  const uint32_t key = w.pos.search.st.indexKey;
  ReportBestMove(BestMoveOf(w));
  EXPECT_EQ(Captured(), "bestmove " + best + std::string(platform::kLineEnd));
  EXPECT_EQ(w.pos.search.st.indexKey, key);
}

}  // namespace
}  // namespace tolgar::search_test
