// Input a careless or hostile client may send: impossible positions, move
// lists that go wrong, numbers past every range. Each must leave the engine
// in a game it can play, say what it did with the input, and answer with a
// move that is legal in the position the client meant, or with none when
// its position was refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

using Moves = std::set<std::string>;

// The moves of the side to move in the standard start position (rank 2 and
// the knights on rank 1), or of the other side (ranks 7 and 8).
Moves OpeningMoves(char pawnRank, char pushOne, char pushTwo, char knightRank, char knightTarget) {
  Moves moves;
  for (char file = 'a'; file <= 'h'; ++file) {
    const std::string from = std::string(1, file) + pawnRank;
    moves.insert(from + file + pushOne);
    moves.insert(from + file + pushTwo);
  }
  for (const char* jump : {"ba", "bc", "gf", "gh"}) {
    moves.insert(std::string(1, jump[0]) + knightRank + jump[1] + knightTarget);
  }
  return moves;
}

const Moves kWhiteOpening = OpeningMoves('2', '3', '4', '1', '3');
const Moves kBlackOpening = OpeningMoves('7', '6', '5', '8', '6');
const Moves kKingOnE1 = {"e1d1", "e1d2", "e1e2", "e1f2", "e1f1"};
// After a refused position there is none to search: the protocol's null
// move, never a move of the game kept from before.
const Moves kNullMove = {"0000"};
constexpr const char* kNoPosition = "info string No position to search: the last position command was refused";

Moves Plus(Moves moves, const Moves& more) {
  moves.insert(more.begin(), more.end());
  return moves;
}

// The rook on h1 along its file and rank (up to the king on e1), and the king on d4.
const Moves kKingD4RookH1 = {"d4c3", "d4c4", "d4c5", "d4d3", "d4d5", "d4e3", "d4e4", "d4e5", "h1h2", "h1h3", "h1h4",
                             "h1h5", "h1h6", "h1h7", "h1h8", "h1g1", "h1f1", "h1e1", "h1d1", "h1c1", "h1b1", "h1a1"};

// The rook on h1 with the king on e1, and the rook on g1 beside another on h1.
const Moves kRookH1 = {"h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "h1g1", "h1f1"};
const Moves kRooksG1H1 = {"g1g2",
                          "g1g3",
                          "g1g4",
                          "g1g5",
                          "g1g6",
                          "g1g7",
                          "g1g8",
                          "g1f1",
                          "h1h2",
                          "h1h3",
                          "h1h4",
                          "h1h5",
                          "h1h6",
                          "h1h7",
                          "h1h8"};
const std::string kChess960On = "setoption name UCI_Chess960 value true";

struct BadInput {
  const char* name;
  std::vector<std::string> lines;  // sent before "go depth 2"
  std::vector<std::string> notes;  // each must appear, in this order
  Moves legal;                     // the best move must be one of these
};

std::ostream& operator<<(std::ostream& out, const BadInput& c) { return out << c.name; }

const std::string kDropped = " dropped: king or rook not on its home square";

const BadInput kCases[] = {
    {"WallOnTheRookSquare",
     {"position fen 4k3/8/8/8/8/8/8/4K2_ w K - 0 1"},
     {"info string Castling right K" + kDropped},
     kKingOnE1},
    {"CastlingWordForAKingOffItsSquare",
     {"position fen 4k3/8/8/8/3K4/8/8/7R w K - 0 1 moves d4f4"},
     {"info string Castling right K" + kDropped, "info string Can not do move d4f4"},
     kKingD4RookH1},
    {"BareKingWithARight",
     {"position fen 4k3/8/8/8/8/8/8/4K3 w K - 0 1 moves e1g1"},
     {"info string Castling right K" + kDropped, "info string Can not do move e1g1"},
     kKingOnE1},
    {"BoardFieldAloneHasNoRooksToCastleWith",
     {"position fen 4k3/8/8/8/8/8/8/4K3 moves e1c1"},
     {"info string Can not do move e1c1"},
     kKingOnE1},
    {"EnPassantSquareBehindTheKing",
     {"position fen 8/8/8/4Pk2/8/8/8/4K3 w - f6 0 1"},
     {"info string En-passant square f6 ignored: no pawn can have just passed it"},
     Plus(kKingOnE1, {"e5e6"})},
    {"EnPassantSquareBehindAnOwnPawn",
     {"position fen 7k/8/8/4PP2/8/8/8/4K3 w - f6 0 1"},
     {"info string En-passant square f6 ignored: no pawn can have just passed it"},
     Plus(kKingOnE1, {"e5e6", "f5f6"})},
    {"RealEnPassantSquareStays",
     {"position fen 7k/8/8/4Pp2/8/8/8/4K3 w - f6 0 1"},
     {},
     Plus(kKingOnE1, {"e5e6", "e5f6"})},
    {"TwoSquareTextLeavesNoPosition",
     {"position startpos moves e2e4", "position fen kK"},
     {"info string Less that 2 rows", "info string Position refused: black is in check but not to move", kNoPosition},
     kNullMove},
    {"TwoSquareTextKeepsTheBoardForTheNextGame",
     {"position startpos moves e2e4", "position fen kK", "position startpos moves e2e4"},
     {"info string Less that 2 rows", "info string Position refused: black is in check but not to move"},
     kBlackOpening},
    {"SideNotToMoveInCheck",
     {"position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1"},
     {"info string Position refused: black is in check but not to move", kNoPosition},
     kNullMove},
    {"RefusedAfterAGameIsNoMoveOfThatGame",
     {"position startpos moves e2e4", "position fen 8/8/8/8/8/2k5/2Q5/3K4 w - - 0 1"},
     {"info string Position refused: black is in check but not to move", kNoPosition},
     kNullMove},
    {"RefusedThenAGameFromTheStart",
     {"position fen 8/8/8/8/8/2k5/2Q5/3K4 w - - 0 1", "position startpos moves e2e4"},
     {"info string Position refused: black is in check but not to move"},
     kBlackOpening},
    {"RefusedThenAGoodPositionText",
     {"position fen 8/8/8/8/8/2k5/2Q5/3K4 w - - 0 1", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
     {"info string Position refused: black is in check but not to move"},
     kKingOnE1},
    {"RefusedWithAMoveListPlaysNoneOfIt",
     {"position startpos", "position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1 moves e1d1"},
     {"info string Position refused: black is in check but not to move", kNoPosition},
     kNullMove},
    {"NoKing",
     {"position fen 8/8/8/8/8/8/8/8 w - - 0 1"},
     {"info string Position refused: white has 0 kings", kNoPosition},
     kNullMove},
    {"CountersPastEveryGame",
     {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 4294967295 1073741825"},
     {"info string Halfmove clock clamped to 1000000", "info string Move number clamped to 1000000"},
     Plus(kKingOnE1, {"e1g1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "h1g1", "h1f1"})},
    {"FieldsMissingBeforeMoves",
     {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq moves e2e4"},
     {},
     kBlackOpening},
    {"Chess960FieldNamesAFileWithoutARook",
     {kChess960On, "position fen 4k3/8/8/8/8/8/8/4K2R w HC - 0 1"},
     {"info string Castling right C dropped: no white rook on c1"},
     Plus(Plus(kKingOnE1, kRookH1), {"e1h1"})},
    {"Chess960FieldWithTwoRightsOnOneWing",
     {kChess960On, "position fen 4k3/8/8/8/8/8/8/4K1RR w HG - 0 1"},
     {"info string Castling right G dropped: white already has a king-side right (H)"},
     Plus(kKingOnE1, kRooksG1H1)},
    {"KingsSquaresForCastlingWithChess960On",
     {kChess960On, "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1"},
     {"info string Can not do move e1g1 (castling is written as the king taking its own rook while "
      "UCI_Chess960 is on: e1h1)"},
     Plus(Plus(kKingOnE1, kRookH1), {"e1h1"})},
    {"KingTakingItsRookIsCastlingInStandardChessToo",
     {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1h1"},
     {},
     {"e8d8", "e8d7", "e8e7"}},
    {"MoveListStopsAtTheFirstIllegalWord",
     {"position startpos moves e2e4 e2e4 e7e5"},
     {"info string Can not do move e2e4"},
     kBlackOpening},
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
  }
  EngineProcess engine;
};

// Notes come without "debug on": the client must hear that its input was changed.
TEST_P(BadInputTest, NotesAndALegalMove) {
  const BadInput& c = GetParam();
  for (const std::string& line : c.lines) engine.Send(line);
  engine.Send("go depth 2");
  const std::vector<std::string> lines = engine.ReadUntil("bestmove", 60000);
  size_t next = 0;
  for (const std::string& line : lines) {
    if (line.rfind("info string ", 0) != 0) continue;
    ASSERT_LT(next, c.notes.size()) << "unexpected note: " << line;
    EXPECT_EQ(line, c.notes[next]);
    ++next;
  }
  EXPECT_EQ(next, c.notes.size()) << "notes missing";
  ASSERT_FALSE(lines.empty());
  const std::string best = BestMoveOf(lines.back());
  EXPECT_TRUE(c.legal.count(best)) << "bestmove " << best;
}

INSTANTIATE_TEST_SUITE_P(Positions, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// A search answered with the null move leaves nothing behind: the next good
// position is searched as any other.
TEST(RefusedPosition, TheNullMoveAnswerThenTheNextGameIsSearched) {
  EngineProcess engine;
  engine.ReadLine();  // banner
  engine.Send("setoption name OwnBook value false");
  engine.Send("position fen 8/8/8/8/8/2k5/2Q5/3K4 w - - 0 1");
  engine.Send("go depth 5");
  std::vector<std::string> lines = engine.ReadUntil("bestmove", 60000);
  EXPECT_NE(std::find(lines.begin(), lines.end(), kNoPosition), lines.end());
  EXPECT_EQ(lines.back(), "bestmove 0000");
  engine.Send("position startpos moves e2e4");
  engine.Send("go depth 5");
  lines = engine.ReadUntil("bestmove", 60000);
  EXPECT_TRUE(kBlackOpening.count(BestMoveOf(lines.back()))) << lines.back();
}

// Numbers past a field's range stand for its largest value; none wraps round
// to a small one. The time notes show what the clock rule made of them.
struct NumberCase {
  const char* name;
  const char* go;
  std::vector<std::string> notes;  // the lines written before the search starts
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c) { return out << c.name; }

const NumberCase kNumberCases[] = {
    // 3 x (800,000,000 less 10 ms a move) over 37 moves; in 32 bits the
    // product went negative.
    // A clock past its range holds 2,147,483,647 ms; a move time 2^32 - 1.
    {"NineDayClock",
     "go wtime 800000000 btime 800000000",
     {"info string Remain 37 moves", "info string Avg TL: 6:00:21.611", "info string Max TL: 18:01:04.835"}},
    {"ClockPastItsRange",
     "go wtime 99999999999 btime 1",
     {"info string Remain 37 moves", "info string Avg TL: 16:07:20.088", "info string Max TL: 48:22:00.266"}},
    {"MoveTimePast32Bits",
     "go movetime 4294967296",
     {"info string Remain 37 moves", "info string Max TL: 1193:02:47.195"}},
    // No moves to go is no time control: the estimate stands.
    {"MovesToGoZero",
     "go wtime 3000 movestogo 0",
     {"info string Remain 37 moves", "info string Avg TL: 0.071", "info string Max TL: 0.213"}},
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
    engine.Send("debug on");
  }
  EngineProcess engine;
};

TEST_P(NumberTest, TimeNotes) {
  const NumberCase& c = GetParam();
  engine.Send("position startpos");
  engine.Send(c.go);
  for (const std::string& note : c.notes) EXPECT_EQ(engine.ReadLine(), note);
  engine.Send("stop");
  const std::string best = BestMoveOf(engine.ReadUntil("bestmove", 60000).back());
  EXPECT_TRUE(kWhiteOpening.count(best)) << best;
}

INSTANTIATE_TEST_SUITE_P(Go, NumberTest, ::testing::ValuesIn(kNumberCases),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST(BadOptionValue, HashPast32BitsIsClampedNotWrapped) {
  EngineProcess engine;
  engine.ReadLine();
  engine.Send("debug on");
  engine.Send("setoption name Hash value 4294967297");
  const std::string line = engine.ReadLine(60000);
  // The top of the range; wrapped, it would be 1 MB (131,072 entries).
  if (Tested().wide)
    EXPECT_EQ(line.rfind("info string Hash of 1 TB cannot be had", 0), 0u) << line;
  else
    EXPECT_EQ(line.rfind("info string Hash tables 268,435,456 / ", 0), 0u) << line;
}

}  // namespace
}  // namespace tolgar::testing
