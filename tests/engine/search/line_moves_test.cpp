#include "engine/search/line_moves.h"

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search/line_info.h"
#include "engine/worker.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

using LineMovesTest = SearchTest;

// Line 0 of the store replayed, each move followed by a blank as the lines
// are written.
std::string ReplayedText(Worker& w) {
  LineInfo info;
  ReplayLine(w, w.root.lines[0], info);
  std::string text;
  for (int32_t k = 0; k < info.moveCount; ++k) text += MoveText(info.moves[k]) + " ";
  return text;
}

// Moves named from the root position on: each is found in the list
// generated after the moves before it.
TEST_F(LineMovesTest, ReplaysNamesAndStopsAtOneThePositionDoesNotHave) {
  Worker& w = MainWorker();
  SetPosition("startpos");
  GoDepth(1);  // takes the root copy and creates the line store
  PvLine& line = w.root.lines[0];
  auto indexOf = [&w](const char* text) {
    w.pos.listStart = w.pos.stack;
    GenerateMoves(w.pos, w.gen, w.passes);
    for (int32_t i = 0; i < w.gen.moveCount; ++i)
      if (MoveText(w.pos.stack[i]) == text) return static_cast<uint16_t>(i);
    return kNoMove;
  };
  // e2e4 e7e5 g1f3, found by replaying the same way.
  LoadSearchPosition(w.pos, w.pos.root[0]);
  const char* const moves[] = {"e2e4", "e7e5", "g1f3"};
  for (int k = 0; k < 3; ++k) {
    const uint16_t index = indexOf(moves[k]);
    line.moves[k] = MoveIdOf(w.pos.stack[index]);
    w.pos.currentMove = w.pos.stack + index;
    MakeCurrentMove(w.pos);
    SwitchSide(w.pos);
  }
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.stack;
  const uint32_t key = w.pos.search.st.indexKey;
  const struct {
    int8_t count;
    MoveId last;  // replaces the third move
    const char* text;
  } cases[] = {
      {3, line.moves[2], "e2e4 e7e5 g1f3 "},
      {2, line.moves[2], "e2e4 e7e5 "},
      {0, line.moves[2], ""},
      {-1, line.moves[2], ""},
      {3, line.moves[0], "e2e4 e7e5 "},  // e2 is empty by then
      {3, kNoMoveId, "e2e4 e7e5 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    line.moveCount = c.count;
    line.moves[2] = c.last;
    EXPECT_EQ(ReplayedText(w), c.text);
    EXPECT_EQ(w.pos.search.st.indexKey, key);
  }
}

// Lines are built from pseudo-legal move lists, so a name can name a move
// the position may not play: the line ends before it.
TEST_F(LineMovesTest, StopsAtAMoveThePositionMayNotPlay) {
  Worker& w = MainWorker();
  const struct {
    const char* position;
    const char* moves[3];
    const char* text;
  } cases[] = {
      // The knight on e7 is pinned by the rook on e1.
      {"4k3/4n2p/8/8/8/8/8/3RRK2 w - - 0 1", {"f1g1", "e8f8", "g1h1"}, "f1g1 e8f8 g1h1 "},
      {"4k3/4n2p/8/8/8/8/8/3RRK2 w - - 0 1", {"f1g1", "e7c6", "g1h1"}, "f1g1 "},
      // A check left unanswered.
      {"4k3/4n2p/8/8/8/8/8/3RRK2 w - - 0 1", {"d1d8", "h7h6", "f1g1"}, "d1d8 "},
      // After a mate every move is illegal.
      {kMateInOne, {"a1a8", "h7h6", "a8b8"}, "a1a8 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position + std::string(" ") + c.moves[1]);
    SetPosition(c.position);
    GoDepth(1);
    PvLine& line = w.root.lines[0];
    LoadSearchPosition(w.pos, w.pos.root[0]);
    line.moveCount = 3;
    for (int k = 0; k < 3; ++k) {
      w.pos.listStart = w.pos.stack;
      GenerateMoves(w.pos, w.gen, w.passes);
      int32_t index = -1;
      for (int32_t i = 0; i < w.gen.moveCount; ++i)
        if (MoveText(w.pos.stack[i]) == c.moves[k]) index = i;
      ASSERT_GE(index, 0) << c.moves[k] << " is not generated";
      line.moves[k] = MoveIdOf(w.pos.stack[index]);
      w.pos.currentMove = w.pos.stack + index;
      MakeCurrentMove(w.pos);
      SwitchSide(w.pos);
    }
    LoadSearchPosition(w.pos, game.position);
    w.pos.listStart = w.pos.stack;
    EXPECT_EQ(ReplayedText(w), c.text);
  }
}


// Line 0 of the store set to `moves`, replayed from the root to find each
// move in the list generated before it.
void SetLine(const std::string& moves) {
  Worker& w = MainWorker();
  PvLine& line = w.root.lines[0];
  LoadSearchPosition(w.pos, w.pos.root[0]);
  std::istringstream words(moves);
  std::string word;
  int8_t count = 0;
  while (words >> word) {
    w.pos.listStart = w.pos.stack;
    GenerateMoves(w.pos, w.gen, w.passes);
    uint16_t index = kNoMove;
    for (int32_t i = 0; i < w.gen.moveCount; ++i)
      if (MoveText(w.pos.stack[i]) == word) index = static_cast<uint16_t>(i);
    ASSERT_NE(index, kNoMove) << word << " is not generated";
    line.moves[count++] = MoveIdOf(w.pos.stack[index]);
    w.pos.currentMove = w.pos.stack + index;
    MakeCurrentMove(w.pos);
    SwitchSide(w.pos);
  }
  line.moveCount = count;
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.stack;
}

// White's queen checks from g5 and d8 for ever: after g5 f8 d8 g7 the
// cycle is back where it began.
constexpr char kPerpetual[] = "6k1/5p1p/8/8/8/4Q3/qr4PP/7K w - - 0 1";

struct RepetitionCase {
  const char* name;
  const char* history;  // moves of "position ... moves" from kPerpetual
  const char* line;
  const char* text;
};

void PrintTo(const RepetitionCase& c, std::ostream* os) { *os << c.name; }

class LineRepetitionTest : public SearchTest, public testing::WithParamInterface<RepetitionCase> {};

// The line ends with the move that brings a position for the third time,
// counting the game's positions (its root among them) and the line's own.
TEST_P(LineRepetitionTest, EndsAtTheThirdOccurrence) {
  Worker& w = MainWorker();
  const RepetitionCase& c = GetParam();
  SetPosition(kPerpetual, c.history);
  GoDepth(1);
  SetLine(c.line);
  const uint32_t key = w.pos.search.st.indexKey;
  EXPECT_EQ(ReplayedText(w), c.text);
  EXPECT_EQ(w.pos.search.st.indexKey, key);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineRepetitionTest,
    testing::Values(
        // Twice round the cycle on the line alone: the tenth move brings the
        // position after the second for the third time.
        RepetitionCase{"OnTheLineAlone",
                       "",
                       "e3g5 g8f8 g5d8 f8g7 d8g5 g7f8 g5d8 f8g7 d8g5 g7f8 g5d8",
                       "e3g5 g8f8 g5d8 f8g7 d8g5 g7f8 g5d8 f8g7 d8g5 g7f8 "},
        // Positions seen once before the root count once more.
        RepetitionCase{"GameSeenOnce",
                       "e3g5 g8f8 g5d8 f8g7",
                       "d8g5 g7f8 g5d8 f8g7 d8g5 g7f8 g5d8 f8g7",
                       "d8g5 g7f8 g5d8 f8g7 d8g5 g7f8 "},
        RepetitionCase{"GameSeenTwice", "e3g5 g8f8 g5d8 f8g7 d8g5 g7f8 g5d8 f8g7", "d8g5 g7f8 g5d8 f8g7", "d8g5 g7f8 "},
        // The root move itself makes the third occurrence.
        RepetitionCase{"FirstMove",
                       "e3g5 g8f8 g5d8 f8g7 d8g5 g7f8 g5d8 f8g7 d8g5 g7f8 g5d8 f8g7",
                       "d8g5 g7f8",
                       "d8g5 "},
        // Every position of the line stands twice: no draw yet.
        RepetitionCase{"TwiceIsNoEnd",
                       "e3g5 g8f8 g5d8 f8g7",
                       "d8e8 g7h6 e8d8 h6g7 d8e8 g7h6",
                       "d8e8 g7h6 e8d8 h6g7 d8e8 g7h6 "}),
    [](const testing::TestParamInfo<RepetitionCase>& info) { return std::string(info.param.name); });

// As in a game, each search finds the table as the one before left it: the
// walk then follows moves stored before the game came round the checks'
// cycle, and around it again. No line shown, the MultiPV ones too, may go on
// past a third occurrence.
TEST_F(LineMovesTest, TableLinesOfAPerpetualEndAtTheThirdOccurrence) {
  const std::vector<std::string> cycle = {"e3g5", "g8f8", "g5d8", "f8g7", "d8g5", "g7f8", "g5d8", "f8g7"};
  for (int32_t multiPv : {1, 3}) {
    SCOPED_TRACE(multiPv);
    SetOption(kHash, 1);
    SetOption(kMultiPV, multiPv);
    std::string history;
    for (const std::string& move : cycle) {
      SetPosition(kPerpetual, history);
      Captured().clear();
      GoDepth(5);
      for (const std::string& line : LinesStartingWith("info")) {
        const size_t pv = line.find(" pv ");
        if (pv == std::string::npos) continue;
        std::istringstream words(line.substr(pv + 4));
        std::string played = history;
        std::string word;
        bool ended = false;
        while (words >> word) {
          ASSERT_FALSE(ended) << word << " follows a third occurrence in: " << line << " after " << history;
          played += " " + word;
          SetPosition(kPerpetual, played);
          ended = CountRepetitions(MainWorker().pos.search) >= 3;
        }
      }
      history += (history.empty() ? "" : " ") + move;
    }
  }
  SetOption(kMultiPV, 1);
}

// The perpetual six plies short of the fifty-move draw: every line of the
// checks' cycle reaches it before any position stands a third time. The
// same board with a fresh count fills the table first, as a game's earlier
// searches do: the table walk then follows moves stored where the count
// was far from the draw.
constexpr char kPerpetualFresh[] = "6k1/5p1p/8/8/8/4Q3/qr4PP/7K w - - 0 80";
constexpr char kPerpetualNearFifty[] = "6k1/5p1p/8/8/8/4Q3/qr4PP/7K w - - 94 80";

struct FiftyCase {
  const char* name;
  SearchStyle style;
  bool limited;
};

class LineFiftyMoveTest : public SearchTest, public testing::WithParamInterface<FiftyCase> {
 protected:
  void TearDown() override {
    SetOption(kLimitStrength, 0);
    SetOption(kSearchStyle, kStyleClassic);
    SetOption(kMultiPV, 1);
    SearchTest::TearDown();
  }
};

// No line shown, a limited level's ranked ones and its chosen one too, goes
// on past the move that reaches the fifty-move draw.
TEST_P(LineFiftyMoveTest, LinesEndAtTheFiftyMoveDraw) {
  const FiftyCase& c = GetParam();
  SetOption(kHash, 1);
  SetOption(kSearchStyle, c.style);
  SetOption(kLimitStrength, c.limited ? 1 : 0);
  SetOption(kElo, 1200);
  for (const char* fen : {kPerpetualFresh, kPerpetualNearFifty}) {
    SetPosition(fen);
    Captured().clear();
    SearchLimits& limits = StartGo();
    limits.Mode = kModeDepth;
    limits.Depth = 9;
    RunSearch(true);
  }
  size_t shown = 0;
  for (const std::string& line : LinesStartingWith("info")) {
    const size_t pv = line.find(" pv ");
    if (pv == std::string::npos) continue;
    std::istringstream words(line.substr(pv + 4));
    std::string played;
    std::string word;
    bool ended = false;
    ++shown;
    while (words >> word) {
      ASSERT_FALSE(ended) << word << " follows the fifty-move draw in: " << line;
      played += (played.empty() ? "" : " ") + word;
      SetPosition(kPerpetualNearFifty, played);
      ended = MainWorker().pos.search.st.halfmoveClock >= 100;
    }
  }
  EXPECT_GT(shown, 0u);
}

INSTANTIATE_TEST_SUITE_P(Searches, LineFiftyMoveTest,
                         testing::Values(FiftyCase{"ClassicLimited", kStyleClassic, true},
                                         FiftyCase{"Modern", kStyleModern, false},
                                         FiftyCase{"ModernLimited", kStyleModern, true}),
                         [](const testing::TestParamInfo<FiftyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolgar::search_test
