// Shared set-up of the rules tests: standard chess, default options, and
// helpers to load a position into the search position and generate its moves.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/apply_options.h"
#include "engine/console.h"
#include "engine/eval/weights.h"
#include "engine/game/board.h"
#include "engine/game/catalogue.h"
#include "engine/game/notation.h"
#include "engine/game/position_text.h"
#include "engine/game_setup.h"
#include "engine/options/options.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/worker.h"

namespace tolgar::rules_test {

inline constexpr char kKiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
inline constexpr char kEndgame[] = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
inline constexpr char kPromotions[] = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
inline constexpr char kMiddlegame[] = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }

  // Standard chess on 8 x 8 with default options and weights.
  static void Restore() {
    Worker& w = MainWorker();
    BuildSideNames();  // the position text reads the side letters
    InitOptionValues();
    HandOptionValuesOn();
    game.opt = TGameOpt{};
    SetUpGame(w);
    w.pos.listStart = w.pos.rootMoves;
    w.pos.currentMove = nullptr;
    w.gen.storeFlag = true;
    console.debug = false;
  }

  // Rule flags take effect through SetUpGame, as at start-up.
  static void SetRules(bool drops, bool compulsory, bool notRoyal, bool promotion) {
    Worker& w = MainWorker();
    game.opt.dropsAllowed = drops;
    game.opt.capturesCompulsory = compulsory;
    game.opt.kingsNotRoyal = notRoyal;
    game.opt.promotionAllowed = promotion;
    SetUpGame(w);
  }

  // "startpos" or a position text into the search position.
  static void Load(const std::string& text) {
    Worker& w = MainWorker();
    if (text == "startpos") {
      LoadSearchPosition(w.pos, board.start);
      return;
    }
    CopyPosition(board.start, game.parsed);
    int32_t pos = 1;
    const std::string diagnostics = ParsePositionText(text, pos);  // keeps the rule flags
    ASSERT_EQ(diagnostics, "") << text;
    LoadSearchPosition(w.pos, game.parsed);
  }

  // Generates into the root move list and answers the records written.
  static std::vector<Move> Generate() {
    Worker& w = MainWorker();
    w.pos.listStart = w.pos.rootMoves;
    GenerateMoves(w.pos, w.gen, w.passes);
    return std::vector<Move>(w.pos.rootMoves, w.pos.rootMoves + w.gen.moveCount);
  }

  static std::vector<std::string> Texts(const std::vector<Move>& moves) {
    std::vector<std::string> texts;
    for (const Move& m : moves) texts.push_back(MoveText(m));
    return texts;
  }

  static std::vector<Move> From(const std::vector<Move>& moves, const std::string& square) {
    std::vector<Move> out;
    for (const Move& m : moves) {
      if (m.from == ParseSquare(square)) out.push_back(m);
    }
    return out;
  }

  static int Sq(const char* name) { return ParseSquare(name); }

  // Leaf count of the legal-move tree, every level filtered as the root is.
  static uint64_t Perft(int depth) {
    Worker& w = MainWorker();
    Move* list = w.pos.listStart;
    GenerateMoves(w.pos, w.gen, w.passes);
    FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
    const int32_t count = w.gen.moveCount;
    if (depth <= 1) return static_cast<uint64_t>(count);
    uint64_t nodes = 0;
    for (int32_t i = 0; i < count; ++i) {
      const PositionState saved = w.pos.search.st;
      w.pos.currentMove = list + i;
      MakeCurrentMove(w.pos);
      SwitchSide(w.pos);
      w.pos.listStart = list == w.pos.rootMoves ? w.pos.stack : list + count;
      nodes += Perft(depth - 1);
      w.pos.listStart = list;
      w.pos.currentMove = list + i;
      UnmakeCurrentMove(w.pos);
      SwitchSide(w.pos);
      w.pos.search.st = saved;
    }
    return nodes;
  }

  static uint64_t PerftOf(const char* text, int depth) {
    Worker& w = MainWorker();
    Load(text);
    w.pos.listStart = w.pos.rootMoves;
    return Perft(depth);
  }

  static bool SamePosition(const Position& a, const Position& b) {
    return std::memcmp(a.board, b.board, sizeof a.board) == 0 && a.st.indexKey == b.st.indexKey &&
           a.st.checkKey == b.st.checkKey && a.st.halfmoveClock == b.st.halfmoveClock && a.st.side == b.st.side &&
           std::memcmp(a.st.hand, b.st.hand, sizeof a.st.hand) == 0 && a.st.epSquare == b.st.epSquare &&
           std::memcmp(a.st.castling, b.st.castling, sizeof a.st.castling) == 0;
  }
};

}  // namespace tolgar::rules_test
