// Chess960 as GUIs and runners drive it: the option, castling written and
// read in the notation of the mode, and whole games' move lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

class Chess960 : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
  }

  std::vector<std::string> Go(const std::string& position, const std::string& go) {
    engine.Send(position);
    engine.Send(go);
    return engine.ReadUntil("bestmove", 60000);
  }

  EngineProcess engine;
};

TEST_F(Chess960, UciListsTheOption) {
  engine.Send("uci");
  const std::vector<std::string> lines = engine.ReadUntil("uciok");
  int found = 0;
  for (const std::string& line : lines) found += line == "option name UCI_Chess960 type check default false";
  EXPECT_EQ(found, 1);
}

struct CastlingCase {
  const char* name;
  bool chess960;
  const char* position;
  const char* searchmove;  // the castling as sent
  const char* answer;      // and as the mode writes it
};

std::ostream& operator<<(std::ostream& out, const CastlingCase& c) { return out << c.name; }

const CastlingCase kCastlingCases[] = {
    {"StandardKingSquares", false, "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "e1g1"},
    {"StandardArrayWithChess960On", true, "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "e1h1"},
    {"QueenSideOfAChess960Array", true, "position fen 1r2k2r/8/8/8/8/8/8/1R2K1R1 w GBhb - 0 1", "e1b1", "e1b1"},
    {"BlackAfterACastlingInTheMoveList",
     true,
     "position fen 1r2k2r/8/8/8/8/8/8/1R2K1R1 w GBhb - 0 1 moves e1g1",
     "e8b8",
     "e8b8"},
    {"KingAlreadyOnItsSquare", true, "position fen 1k6/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "g1h1"},
    {"KingTakingItsRookSentInStandardChess",
     false,
     "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
     "e1h1",
     "e1g1"},
    {"BlackCastlesInAStandardGame",
     false,
     "position startpos moves g2g3 g7g6 g1f3 g8f6 f1g2 f8g7 e1g1",
     "e8g8",
     "e8g8"},
};

class Chess960Castling : public Chess960, public ::testing::WithParamInterface<CastlingCase> {};

// The castling searched alone comes back as the best move, in the pv line
// and the bestmove in the notation of the mode.
TEST_P(Chess960Castling, SearchedAloneAndAnswered) {
  const CastlingCase& c = GetParam();
  if (c.chess960) engine.Send("setoption name UCI_Chess960 value true");
  const std::vector<std::string> lines = Go(c.position, std::string("go depth 3 searchmoves ") + c.searchmove);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("info string", 0), std::string::npos) << line;
  EXPECT_EQ(BestMoveOf(lines.back()), c.answer);
  bool shown = false;
  for (const std::string& line : lines) shown |= line.find(std::string(" pv ") + c.answer) != std::string::npos;
  EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Modes, Chess960Castling, ::testing::ValuesIn(kCastlingCases),
                         [](const ::testing::TestParamInfo<CastlingCase>& info) {
                           return std::string(info.param.name);
                         });

// A refused position leaves no position to search, not even the array kept
// from before; the array sent again plays on, castling in the notation of
// the mode, its moves too.
TEST_F(Chess960, RefusedPositionAnswersNoMoveAndTheArrayPlaysOn) {
  const std::string array = "position fen 1r2k2r/8/8/8/8/8/8/1R2K1R1 w GBhb - 0 1";
  engine.Send("setoption name UCI_Chess960 value true");
  engine.Send(array);
  engine.Send("position fen 8/8/8/8/8/8/8/8 w - - 0 1");
  std::vector<std::string> lines = Go("isready", "go depth 3 searchmoves e1g1");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "bestmove 0000");
  lines = Go(array, "go depth 3 searchmoves e1g1");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(BestMoveOf(lines.back()), "e1g1");
  engine.Send("position fen 8/8/8/8/8/8/8/8 w - - 0 1");
  lines = Go(array + " moves e1g1", "go depth 3 searchmoves e8b8");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(BestMoveOf(lines.back()), "e8b8");
}

}  // namespace
}  // namespace tolgar::testing
