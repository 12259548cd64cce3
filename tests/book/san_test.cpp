/*
 * Checks the two steps that turn a written move into one of the engine's legal moves. ParseSan
 * looks only at the text and records what it states; MatchSan then holds that record against a
 * list of legal moves and yields an index, kNoMatch or kAmbiguous. The matching tests load a
 * position into the main worker, build its legal moves in rootMoves and compare the text of the
 * move found. The worker and game.parsed are shared by the whole process, so the engine is started
 * before they are used.
 */
#include "san.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/game/position_text.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/startup.h"
#include "engine/worker.h"

namespace tolgar::tool {
namespace {

TEST(ParseSanTest, ReadsBothNotations) {
  StartEngine();
  struct Case {
    const char* text;
    int kind, fromFile, fromRank, toFile, toRank, promotion, castle;
  };
  // Files and ranks count from 0, so e4 is file 4, rank 3, and -1 marks what the text leaves open.
  // A move written as two squares names no piece and gives kAnyPiece, while a bare e4 is a pawn's.
  const std::vector<Case> cases = {
      {"e4", kPawn, -1, -1, 4, 3, 0, 0},
      {"exd5", kPawn, 4, -1, 3, 4, 0, 0},
      {"Nbd7", kKnight, 1, -1, 3, 6, 0, 0},
      {"R1e2", kRook, -1, 0, 4, 1, 0, 0},
      {"Qh4xe1#", kQueen, 7, 3, 4, 0, 0, 0},
      {"Bb4+", kBishop, -1, -1, 1, 3, 0, 0},
      {"Nf3!?", kKnight, -1, -1, 5, 2, 0, 0},
      {"e8=Q+", kPawn, -1, -1, 4, 7, kQueen, 0},
      {"bxa1=N", kPawn, 1, -1, 0, 0, kKnight, 0},
      {"e2e4", kAnyPiece, 4, 1, 4, 3, 0, 0},
      {"g1-f3", kAnyPiece, 6, 0, 5, 2, 0, 0},
      {"b7b8r", kAnyPiece, 1, 6, 1, 7, kRook, 0},
      {"Pe2e4", kPawn, 4, 1, 4, 3, 0, 0},
      {"O-O", kKing, -1, -1, -1, -1, 0, kCastleKingSide},
      {"0-0-0+", kKing, -1, -1, -1, -1, 0, kCastleQueenSide},
  };
  for (const Case& c : cases) {
    SanMove m;
    ASSERT_TRUE(ParseSan(c.text, m)) << c.text;
    EXPECT_EQ(m.kind, c.kind) << c.text;
    EXPECT_EQ(m.fromFile, c.fromFile) << c.text;
    EXPECT_EQ(m.fromRank, c.fromRank) << c.text;
    EXPECT_EQ(m.toFile, c.toFile) << c.text;
    EXPECT_EQ(m.toRank, c.toRank) << c.text;
    EXPECT_EQ(m.promotion, c.promotion) << c.text;
    EXPECT_EQ(m.castle, c.castle) << c.text;
  }
  // A king cannot promote, and leftover characters make the whole text fail: e4e must not pass as
  // e4.
  for (const char* bad : {"", "+", "Z4", "e9", "i4", "Ke8=Q", "Nxx4", "e4e", "O-O-O-O", "--"}) {
    SanMove m;
    EXPECT_FALSE(ParseSan(bad, m)) << bad;
  }
}

class MatchSanTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(); }
  void TearDown() override { StartEngine(); }

  // The move text of the match, or "none" / "ambiguous".
  static std::string Match(const std::string& fen, const char* text) {
    Worker& w = MainWorker();
    int32_t pos = 1;
    ParsePositionText(fen, pos);
    LoadSearchPosition(w.pos, game.parsed);
    // The generator writes at listStart, so it is pointed at rootMoves, where MatchSan is told to
    // look, and set back to the stack once the list is filtered.
    w.pos.listStart = w.pos.rootMoves;
    GenerateMoves(w.pos, w.gen, w.passes);
    FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
    w.pos.listStart = w.pos.stack;
    SanMove san;
    if (!ParseSan(text, san)) return "unreadable";
    int found = MatchSan(san, w.pos.rootMoves, w.legal.rootMoveCount);
    if (found == kNoMatch) return "none";
    if (found == kAmbiguous) return "ambiguous";
    return MoveText(w.pos.rootMoves[found]);
  }
};

TEST_F(MatchSanTest, FindsTheOneLegalMoveTheTextNames) {
  const std::string castles = "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1";
  // Both rooks stand on the a-file, so Ra4 and Raa4 each fit two moves and only a rank settles it:
  // R1a4 is a1a4.
  const std::string rooks = "R7/8/8/7k/8/8/8/R3K3 w - - 0 1";
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  struct Case {
    const std::string& fen;
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {castles, "O-O", "e1g1"}, {castles, "O-O-O", "e1c1"},  {castles, "e1g1", "e1g1"},     {castles, "exd6", "e5d6"},
      {castles, "e6", "e5e6"},  {castles, "b8=Q", "b7b8q"},  {castles, "bxa8=N+", "b7a8n"}, {castles, "b7b8q", "b7b8q"},
      {castles, "b8", "none"},  // a promotion must say its piece
      {castles, "Rf1", "h1f1"}, {castles, "Rd1", "a1d1"},    {castles, "Kf2", "e1f2"},      {castles, "Ke2", "e1e2"},
      {castles, "Qd1", "none"}, {rooks, "Ra4", "ambiguous"}, {rooks, "Raa4", "ambiguous"},  {rooks, "R1a4", "a1a4"},
      {rooks, "R8a4", "a8a4"},  {rooks, "Rh1", "none"},      {start, "e4", "e2e4"},         {start, "Nf3", "g1f3"},
      {start, "Ne2", "none"},   {start, "O-O", "none"},      {start, "g1f3", "g1f3"},       {start, "e2e5", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Match(c.fen, c.text), c.expected) << c.fen << " " << c.text;
}

}  // namespace
}  // namespace tolgar::tool
