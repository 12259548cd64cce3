#include "engine/rules/move_list.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/worker.h"
#include "rules_fixture.h"

namespace tolgar::rules_test {
namespace {

std::string captured;

void Capture(const char* data, size_t size) { captured.append(data, size); }

class MoveListTest : public RulesTest {
 protected:
  void SetUp() override {
    Worker& w = MainWorker();
    RulesTest::SetUp();
    savedSink_ = console.sink;
    console.sink = &Capture;
    captured.clear();
    Load("startpos");
    ResetRepetitions(w.pos.search);
  }
  void TearDown() override {
    Worker& w = MainWorker();
    console.sink = savedSink_;
    ResetRepetitions(w.pos.search);
    RulesTest::TearDown();
  }

  // Board, keys, side and en-passant square equal those of the position text.
  static void ExpectPosition(const char* text) {
    Worker& w = MainWorker();
    const Position played = w.pos.search;
    Load(text);
    EXPECT_EQ(std::memcmp(played.board, w.pos.search.board, sizeof played.board), 0) << text;
    EXPECT_EQ(played.st.indexKey, w.pos.search.st.indexKey) << text;
    EXPECT_EQ(played.st.checkKey, w.pos.search.st.checkKey) << text;
    EXPECT_EQ(played.st.side, w.pos.search.st.side) << text;
    EXPECT_EQ(played.st.epSquare, w.pos.search.st.epSquare) << text;
    w.pos.search = played;
  }

 private:
  void (*savedSink_)(const char*, size_t) = nullptr;
};

// Double steps and the en-passant capture take their types from the legal moves.
TEST_F(MoveListTest, EnPassantGame) {
  Worker& w = MainWorker();
  PlayMoveList(w, "e2e4 a7a6 e4e5 d7d5");
  EXPECT_EQ(w.pos.search.st.epSquare, Sq("d6"));
  PlayMoveList(w, "e5d6");
  ExpectPosition("rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3");
  EXPECT_EQ(w.pos.search.st.Hand(-kPawn), 1);
  EXPECT_EQ(w.pos.search.st.halfmoveClock, 0);
  EXPECT_EQ(w.pos.listStart, w.pos.rootMoves);  // the fixture's list start, restored
}

// The report does not wait for the debug flag: the client must learn that its
// game and the engine's differ from here on.
TEST_F(MoveListTest, WordsThatNameNoLegalMoveAreRefused) {
  Worker& w = MainWorker();
  struct Case {
    const char* word;
    const char* report;
  } cases[] = {
      {"e2e5", "info string Can not do move e2e5"},  // no such pawn move
      {"e3e4", "info string Can not do move e3e4"},  // empty from-square
      {"e1e2", "info string Can not do move e1e2"},  // onto an own piece
      {"e7e5", "info string Can not do move e7e5"},  // the other side's piece
      {"E2E4", "info string Can not do move E2E4"},  // squares do not parse
      {"e2", "info string Invalid move format"},
      {"", "info string Invalid move format"},
  };
  for (bool debug : {false, true}) {
    console.debug = debug;
    for (const Case& c : cases) {
      captured.clear();
      const Position before = w.pos.search;
      Move* const start = w.pos.listStart;
      EXPECT_FALSE(PlayMoveText(w, c.word)) << c.word;
      EXPECT_TRUE(SamePosition(before, w.pos.search)) << c.word;
      EXPECT_EQ(w.pos.listStart, start) << c.word;
      EXPECT_EQ(captured, c.report + std::string(platform::kLineEnd)) << c.word;
    }
  }
  EXPECT_EQ(CountRepetitions(w.pos.search), 1u);
}

// A promotion needs its letter, in either case; the kind is always positive.
TEST_F(MoveListTest, Promotions) {
  Worker& w = MainWorker();
  struct Case {
    const char* word;
    PieceCode placed;  // 0: refused
  } cases[] = {
      {"a7a8Q", kQueen},
      {"a7a8q", kQueen},
      {"a7a8n", kKnight},
      {"a7a8R", kRook},
      {"a7a8", 0},
      {"a7a8K", 0},
      {"a7a8x", 0},
  };
  for (const Case& c : cases) {
    Load("8/P6k/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(PlayMoveText(w, c.word), c.placed != 0) << c.word;
    EXPECT_EQ(w.pos.search.board[Sq("a8")], c.placed) << c.word;
  }
  Load("7k/8/8/8/8/8/p7/4K3 b - - 0 1");
  EXPECT_TRUE(PlayMoveText(w, "a2a1Q"));
  EXPECT_EQ(w.pos.search.board[Sq("a1")], -kQueen);
}

TEST_F(MoveListTest, CastlingMovesTheRook) {
  Worker& w = MainWorker();
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  PlayMoveList(w, "e1g1 e8c8");
  ExpectPosition("2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2");
}

// The game's positions are recorded: back at the start it counts twice.
TEST_F(MoveListTest, PositionsAreRecorded) {
  Worker& w = MainWorker();
  PlayMoveList(w, "g1f3 g8f6 f3g1 f6g8");
  EXPECT_EQ(w.pos.search.st.side, 0);
  EXPECT_EQ(w.pos.search.st.indexKey, 0x3638DF15u);
  EXPECT_EQ(CountRepetitions(w.pos.search), 2u);
  PlayMoveText(w, "g1f3");
  EXPECT_EQ(CountRepetitions(w.pos.search), 2u);
}

// Two blanks make an empty word, which is passed over; the moves around it are made.
TEST_F(MoveListTest, ListScanning) {
  Worker& w = MainWorker();
  EXPECT_TRUE(PlayMoveList(w, "e2e4  e7e5 "));
  EXPECT_EQ(captured, "");
  ExpectPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
}

// The first word that is no legal move ends the list: what follows was meant
// for another position, and playing it would put the engine's side to move
// out of step with the client's.
TEST_F(MoveListTest, ListStopsAtTheFirstRefusedWord) {
  Worker& w = MainWorker();
  struct Case {
    const char* moves;
    const char* report;
    const char* reached;
  } cases[] = {
      {"e2e4 e2e4 e7e5",
       "info string Can not do move e2e4",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"x g1f3", "info string Invalid move format", "startpos"},
      {"g1f3 g8f6 e1g1 f3g1",
       "info string Can not do move e1g1",
       "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2"},
  };
  for (const Case& c : cases) {
    Load("startpos");
    ResetRepetitions(w.pos.search);
    captured.clear();
    EXPECT_FALSE(PlayMoveList(w, c.moves)) << c.moves;
    EXPECT_EQ(captured, c.report + std::string(platform::kLineEnd)) << c.moves;
    ExpectPosition(c.reached);
  }
}

}  // namespace
}  // namespace tolgar::rules_test
