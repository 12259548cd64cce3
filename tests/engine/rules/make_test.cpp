/*
 * Checks making and unmaking moves on the main worker's search position, and the repetition table
 * that counts positions by their keys. A test loads a position text, takes a move from the
 * generator or builds the record by hand, makes it and compares board, hands, clock, rights and
 * keys with what is expected. Making a move does not pass the turn, so SwitchSide follows wherever
 * play goes on. Unmaking is held to the board and the hands, and a caller that needs the rest of
 * the state back saves it beforehand.
 */
#include "engine/rules/make.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/worker.h"
#include "rules_fixture.h"

namespace tolgar::rules_test {
namespace {

class MakeTest : public RulesTest {
 protected:
  // The repetition table is shared by the whole program, so a test that filled it must not leave
  // its entries to the next one.
  void TearDown() override {
    Worker& w = MainWorker();
    ResetRepetitions(w.pos.search);
    RulesTest::TearDown();
  }

  // Reads the moving and the captured piece from the board as it stands, so the record must be
  // built before the move is made. For en passant the target square is empty and the captured
  // field stays kEmpty; the type alone tells MakeMove that a pawn is taken.
  static Move MakeRecord(const char* from, const char* to, int type = kOrdinary) {
    Worker& w = MainWorker();
    const Position& p = w.pos.search;
    return Move{0,
                static_cast<uint8_t>(Sq(from)),
                static_cast<uint8_t>(Sq(to)),
                p.board[Sq(from)],
                p.board[Sq(to)],
                static_cast<int8_t>(type),
                0,
                0};
  }

  // The fresh keys are computed on a copy, so a wrong incremental key stays in the search position
  // and is not silently repaired for the checks that follow.
  static void ExpectKeysFresh(const std::string& context) {
    Worker& w = MainWorker();
    Position copy = w.pos.search;
    ComputeKeys(copy);
    EXPECT_EQ(w.pos.search.st.indexKey, copy.st.indexKey) << context;
    EXPECT_EQ(w.pos.search.st.checkKey, copy.st.checkKey) << context;
  }

  // The text's castling field is put back as written after parsing, also the
  // rights the parser drops: making a move must handle any rights it is handed.
  static void LoadWithRights(const std::string& text, const std::string& rights) {
    Worker& w = MainWorker();
    Load(text);
    const char letters[] = "KQkq";
    // Castling flags are indexed in the order K, Q, k, q, and Rights() reads them back in the same
    // order.
    for (int i = 0; i < 4; ++i) w.pos.search.st.castling[i] = rights.find(letters[i]) != std::string::npos;
    // The flags were changed behind the keys' back; without fresh keys here, ExpectKeysFresh would
    // report a mismatch that the move did not cause.
    ComputeKeys(w.pos.search);
  }

  static std::string Rights() {
    Worker& w = MainWorker();
    std::string text;
    const char letters[] = "KQkq";
    for (int i = 0; i < 4; ++i) {
      if (w.pos.search.st.castling[i]) text += letters[i];
    }
    return text;
  }

  // Makes and unmakes every generated move of the search position: the
  // incremental keys match a fresh computation, and the board and hands come
  // back exactly. Recurses `depth` plies into the pseudo-legal tree.
  static void CheckEveryMove(int depth, const std::string& context) {
    Worker& w = MainWorker();
    Move* list = w.pos.listStart;
    GenerateMoves(w.pos, w.gen, w.passes);
    // The count is copied because each deeper call generates again and overwrites w.gen.moveCount.
    const int32_t count = w.gen.moveCount;
    for (int32_t i = 0; i < count; ++i) {
      const Position before = w.pos.search;
      const Move move = list[i];
      w.pos.currentMove = list + i;
      MakeCurrentMove(w.pos);
      const std::string here = context + " " + MoveText(move);
      ExpectKeysFresh(here);
      if (depth > 1) {
        SwitchSide(w.pos);
        // The replies go right behind this ply's moves, so the list still being walked is not
        // overwritten. With 20 moves at list, the next ply writes from list + 20.
        w.pos.listStart = list + count;
        CheckEveryMove(depth - 1, here);
        w.pos.listStart = list;
        // Undoes the switch above, since unmaking expects the mover's side to be the one to move,
        // as it was when the move was made.
        SwitchSide(w.pos);
      }
      // The recursion leaves currentMove pointing into the deeper list, so it is set again before
      // unmaking.
      w.pos.currentMove = list + i;
      UnmakeCurrentMove(w.pos);
      ASSERT_EQ(std::memcmp(before.board, w.pos.search.board, sizeof before.board), 0) << here;
      ASSERT_EQ(std::memcmp(before.st.hand, w.pos.search.st.hand, sizeof before.st.hand), 0) << here;
      // Clock, castling rights, en-passant square and keys come back from the saved state, so the
      // next move of the list starts from the same position.
      w.pos.search.st = before.st;
    }
  }
};

// Two plies deep: from the start position that is 20 moves with 20 replies each, 420 moves made
// and unmade.
TEST_F(MakeTest, EveryMoveOfThePerftPositionsIsUndone) {
  Worker& w = MainWorker();
  for (const char* text : {"startpos", kKiwipete, kEndgame, kPromotions, kMiddlegame}) {
    Load(text);
    // The lists of both plies lie one behind the other, so they start at the search stack.
    w.pos.listStart = w.pos.stack;
    CheckEveryMove(2, text);
  }
}

// Key pairs of the game e2e4 d7d5 e4e5 f7f5; only f7f5 leaves an en-passant square.
TEST_F(MakeTest, EnPassantKeys) {
  Worker& w = MainWorker();
  Load("startpos");
  EXPECT_EQ(w.pos.search.st.indexKey, 0x3638DF15u);
  EXPECT_EQ(w.pos.search.st.checkKey, 0x3E370E29u);
  struct Step {
    const char* from;
    const char* to;
    int type;
    uint32_t index;
    uint32_t check;
    const char* ep;
  } steps[] = {
      {"e2", "e4", kDoubleStep, 0x257D6965u, 0x47F8A75Bu, nullptr},
      {"d7", "d5", kDoubleStep, 0x4EAA5601u, 0x95A9E652u, nullptr},
      {"e4", "e5", kOrdinary, 0x6F66AFD4u, 0xEDA0704Au, nullptr},
      {"f7", "f5", kDoubleStep, 0xDD0FF346u, 0x6A4BD347u, "f6"},
  };
  // The expected keys are those with the opponent to move, hence the switch before comparing.
  // After f7f5 the white pawn on e5 stands beside f5 and can capture, so f6 is recorded; after
  // e2e4 no black pawn can, and the square stays 0.
  for (const Step& s : steps) {
    MakeMove(w.pos.search, MakeRecord(s.from, s.to, s.type));
    SwitchSide(w.pos);
    EXPECT_EQ(w.pos.search.st.indexKey, s.index) << s.to;
    EXPECT_EQ(w.pos.search.st.checkKey, s.check) << s.to;
    EXPECT_EQ(w.pos.search.st.epSquare, s.ep ? Sq(s.ep) : 0) << s.to;
  }
  // Pins the board's square numbering too, which a comparison through Sq alone would not notice
  // changing.
  EXPECT_EQ(w.pos.search.st.epSquare, 76);
  // The next move removes the square and its key pair.
  MakeMove(w.pos.search, MakeRecord("g1", "f3"));
  EXPECT_EQ(w.pos.search.st.epSquare, 0);
  ExpectKeysFresh("g1f3");
}

TEST_F(MakeTest, CastlingRights) {
  Worker& w = MainWorker();
  // The last field lists the rights left after the move, starting from all four. Taking on h8 from
  // g7 costs Black k, while a1 takes a8 costs both Q and q. Rows 8 and 9, counted from 0, are used
  // again by index below, so new rows belong at the end.
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    int type;
    const char* rights;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1", "a2", kOrdinary, "Kkq"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1", "h2", kOrdinary, "Qkq"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "e2", kOrdinary, "kq"},
      {"r3k2r/8/8/8/8/8/4K3/R6R w - - 0 1", "e2", "e3", kOrdinary, "KQkq"},   // not from home
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1", "a8", kOrdinary, "Kk"},  // both sides
      {"r3k2r/8/8/8/8/8/8/N3K2R w - - 0 1", "a1", "b3", kOrdinary, "Kkq"},    // any piece from a1
      {"r3k2r/8/8/8/8/8/8/R3K2N w - - 0 1", "h1", "g3", kOrdinary, "KQkq"},   // only a rook from h1
      {"r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1", "g7", "h8", kQueen, "KQq"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", kCastleKingSide, "kq"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "c8", kCastleQueenSide, "KQ"},
      {"r3k2r/8/8/8/8/8/P7/R3K2R w KQkq - 0 1", "a2", "a4", kDoubleStep, "KQkq"},
  };
  for (const Case& c : cases) {
    // All four rights are forced on even where the text says none or a rook is missing, so each
    // row shows exactly what the move removes.
    LoadWithRights(c.text, "KQkq");
    MakeMove(w.pos.search, MakeRecord(c.from, c.to, c.type));
    EXPECT_EQ(Rights(), c.rights) << c.text << " " << c.from << c.to;
    ExpectKeysFresh(std::string(c.from) + c.to);
  }
  // The rooks land beside the king.
  Load(cases[8].text);
  // The record names just the king's squares; the castling type is what makes MakeMove bring the
  // rook from h1 to f1.
  MakeMove(w.pos.search, MakeRecord("e1", "g1", kCastleKingSide));
  EXPECT_EQ(w.pos.search.board[Sq("f1")], kRook);
  EXPECT_EQ(w.pos.search.board[Sq("h1")], kEmpty);
  Load(cases[9].text);
  MakeMove(w.pos.search, MakeRecord("e8", "c8", kCastleQueenSide));
  EXPECT_EQ(w.pos.search.board[Sq("d8")], -kRook);
  EXPECT_EQ(w.pos.search.board[Sq("a8")], kEmpty);
}

TEST_F(MakeTest, EnPassantCapture) {
  Worker& w = MainWorker();
  Load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 5 1");
  const Position before = w.pos.search;
  const Move move = MakeRecord("e5", "d6", kEnPassant);
  MakeMove(w.pos.search, move);
  EXPECT_EQ(w.pos.search.board[Sq("d5")], kEmpty);
  EXPECT_EQ(w.pos.search.board[Sq("d6")], kPawn);
  EXPECT_EQ(w.pos.search.board[Sq("e5")], kEmpty);
  // A captured piece is counted under its own signed code, so Black's lost pawn is found at
  // -kPawn.
  EXPECT_EQ(w.pos.search.st.Hand(-kPawn), 1);
  EXPECT_EQ(w.pos.search.st.halfmoveClock, 0);
  EXPECT_EQ(w.pos.search.st.epSquare, 0);
  ExpectKeysFresh("e5d6");
  UnmakeMove(w.pos.search, move);
  EXPECT_EQ(std::memcmp(before.board, w.pos.search.board, sizeof before.board), 0);
  EXPECT_EQ(w.pos.search.st.Hand(-kPawn), 0);
}

// Captured promoted pieces go to the hand demoted; unmaking takes them back.
TEST_F(MakeTest, CapturedPiecesAreDemotedInHand) {
  Worker& w = MainWorker();
  Load("4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1");
  // Set before the record is built, so the record holds -17 as the captured piece. The hand knows
  // it merely as a rook, and unmaking needs the record to put -17 back on d5.
  w.pos.search.board[Sq("d5")] = -17;
  const Move move = MakeRecord("d1", "d5");
  MakeMove(w.pos.search, move);
  EXPECT_EQ(w.pos.search.st.Hand(-kRook), 1);
  EXPECT_EQ(w.pos.search.st.Hand(-17), 0);
  UnmakeMove(w.pos.search, move);
  EXPECT_EQ(w.pos.search.st.Hand(-kRook), 0);
  EXPECT_EQ(w.pos.search.board[Sq("d5")], -17);
}

TEST_F(MakeTest, HalfmoveClock) {
  Worker& w = MainWorker();
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1");
  const Move castle = MakeRecord("e1", "g1", kCastleKingSide);
  // A drop has the same from and to square, and its piece comes from the hand instead of the
  // board.
  const Move knightDrop =
      Move{0, static_cast<uint8_t>(Sq("d4")), static_cast<uint8_t>(Sq("d4")), kKnight, 0, kDrop, 0, 0};
  const Move pawnDrop = Move{0, static_cast<uint8_t>(Sq("d4")), static_cast<uint8_t>(Sq("d4")), kPawn, 0, kDrop, 0, 0};
  const Move capture = MakeRecord("a1", "a8");
  struct Case {
    Move move;
    int clock;
  } cases[] = {{castle, 8}, {knightDrop, 8}, {pawnDrop, 0}, {capture, 0}};
  for (const Case& c : cases) {
    Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1");
    // White drops from the entries with Black's sign, the same ones its captures fill. The entry
    // is set for each case alike, though just the two drops draw on it.
    w.pos.search.st.Hand(-c.move.piece) = 1;
    MakeMove(w.pos.search, c.move);
    EXPECT_EQ(w.pos.search.st.halfmoveClock, c.clock) << MoveText(c.move);
  }
  // A drop takes the piece from the hand and puts it back on unmaking.
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1");
  w.pos.search.st.Hand(-kKnight) = 1;
  MakeMove(w.pos.search, knightDrop);
  EXPECT_EQ(w.pos.search.st.Hand(-kKnight), 0);
  EXPECT_EQ(w.pos.search.board[Sq("d4")], kKnight);
  UnmakeMove(w.pos.search, knightDrop);
  EXPECT_EQ(w.pos.search.st.Hand(-kKnight), 1);
  EXPECT_EQ(w.pos.search.board[Sq("d4")], kEmpty);
}

TEST_F(MakeTest, NullMoveCountsOnlyTheClock) {
  Worker& w = MainWorker();
  Load(kKiwipete);
  const Position before = w.pos.search;
  // A null currentMove stands for passing.
  w.pos.currentMove = nullptr;
  MakeCurrentMove(w.pos);
  EXPECT_EQ(w.pos.search.st.halfmoveClock, before.st.halfmoveClock + 1);
  // The clock is put back by hand, and unmaking the null move must then leave the position as it
  // is.
  w.pos.search.st.halfmoveClock = before.st.halfmoveClock;
  EXPECT_TRUE(SamePosition(before, w.pos.search));
  UnmakeCurrentMove(w.pos);
  EXPECT_TRUE(SamePosition(before, w.pos.search));
}

TEST_F(MakeTest, RulesTableDispatchesChess) {
  // Compares function addresses, so putting a wrapper with equal behaviour into the table fails
  // here.
  EXPECT_EQ(kRulesTable[kChessGame].generate, &GenerateMoves);
  EXPECT_EQ(kRulesTable[kChessGame].make, &MakeMove);
  EXPECT_EQ(kRulesTable[kChessGame].unmake, &UnmakeMove);
}

TEST_F(MakeTest, RepetitionCounts) {
  Worker& w = MainWorker();
  Load("startpos");
  ResetRepetitions(w.pos.search);
  // Resetting records the given position itself, so the count starts at 1, not 0.
  EXPECT_EQ(CountRepetitions(w.pos.search), 1u);
  RecordPosition(w.pos.search);
  EXPECT_EQ(CountRepetitions(w.pos.search), 2u);

  // Same home slot, another check key: a separate entry further on.
  Position other = w.pos.search;
  other.st.checkKey ^= 1;
  EXPECT_EQ(CountRepetitions(w.pos.search), 2u);
  RecordPosition(other);
  w.pos.search.st.checkKey ^= 1;
  EXPECT_EQ(CountRepetitions(w.pos.search), 1u);
  // Both the lowest and the highest bit now differ from the first entry. Neither entry matches,
  // which shows that the top bit of the check key takes part in the comparison.
  w.pos.search.st.checkKey ^= 0x80000000u;
  EXPECT_EQ(CountRepetitions(w.pos.search), 0u);

  // Reset computes the keys afresh before recording.
  Load("startpos");
  w.pos.search.st.indexKey = 0;
  ResetRepetitions(w.pos.search);
  EXPECT_EQ(w.pos.search.st.indexKey, 0x3638DF15u);
  EXPECT_EQ(CountRepetitions(w.pos.search), 1u);
}

// A full table takes no new position, and neither a record nor a probe of an
// absent position runs forever.
TEST_F(MakeTest, FullRepetitionTableRefusesNewPositions) {
  Worker& w = MainWorker();
  ResetRepetitions(w.pos.search);
  Position p = w.pos.search;
  // Each pass brings a new key pair, and the loop ends when the last slot is taken. The reset has
  // already used one slot.
  for (uint32_t i = 0; repetitions.used < kRepetitionSlots; ++i) {
    p.st.indexKey = i;
    p.st.checkKey = 0x10000u + i;
    RecordPosition(p);
  }
  p.st.indexKey = 7;
  // Shares its index key with pass 7 but not the check key 0x10007, so it is a new position that
  // finds no free slot.
  p.st.checkKey = 0xABCDEFu;
  RecordPosition(p);
  EXPECT_EQ(repetitions.used, kRepetitionSlots);
  w.pos.search.st = p.st;
  EXPECT_EQ(CountRepetitions(w.pos.search), 0u);

  // Positions already in the table still count.
  p.st.indexKey = 5;
  // The pair of pass 5, which is 5 and 0x10005: recording it again needs no slot and raises its
  // count from 1 to 2.
  p.st.checkKey = 0x10005u;
  RecordPosition(p);
  w.pos.search.st = p.st;
  EXPECT_EQ(CountRepetitions(w.pos.search), 2u);
}

}  // namespace
}  // namespace tolgar::rules_test
