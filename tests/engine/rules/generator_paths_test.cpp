#include "engine/rules/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/apply_options.h"
#include "engine/worker.h"
#include "rules_fixture.h"

namespace tolgar::rules_test {
namespace {

// Standard chess takes passes built on sets of squares; every other game the
// general ones. Both must give the same outputs, byte for byte, at every node
// of the pseudo-legal tree below these positions.
class GeneratorPathsTest : public RulesTest {
 protected:
  struct Outputs {
    std::vector<Move> moves;
    std::vector<int> attacks;  // both sides, playable squares
    int moveCount, moverScore, opponentScore, staticScore, bestKey, moverCaptureState;
    bool inCheck[2];
    uint8_t captureState[2];

    bool operator==(const Outputs& o) const {
      auto same = [](const Move& a, const Move& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
      return std::equal(moves.begin(), moves.end(), o.moves.begin(), o.moves.end(), same) && attacks == o.attacks &&
             moveCount == o.moveCount && moverScore == o.moverScore && opponentScore == o.opponentScore &&
             staticScore == o.staticScore && bestKey == o.bestKey && moverCaptureState == o.moverCaptureState &&
             inCheck[0] == o.inCheck[0] && inCheck[1] == o.inCheck[1] && captureState[0] == o.captureState[0] &&
             captureState[1] == o.captureState[1];
    }
  };

  // The generator's outputs but the list and the maps.
  static Outputs Flags() {
    Worker& w = MainWorker();
    Outputs o{};
    o.moveCount = w.gen.moveCount;
    o.moverScore = w.gen.moverScore;
    o.opponentScore = w.gen.opponentScore;
    o.staticScore = w.gen.staticScore;
    o.bestKey = w.gen.bestKey;
    o.moverCaptureState = w.gen.moverCaptureState;
    o.inCheck[0] = w.gen.inCheck[0];
    o.inCheck[1] = w.gen.inCheck[1];
    o.captureState[0] = w.gen.captureState[0];
    o.captureState[1] = w.gen.captureState[1];
    return o;
  }

  static Outputs GenerateBy(bool general) {
    Worker& w = MainWorker();
    Move* list = w.pos.listStart;
    // Stale records must not make a difference.
    for (Move* m = list; m < list + 300 && m < w.pos.stack + kMoveStackCapacity; ++m) *m = Move{};
    w.gen.generalOnly = general;
    GenerateMoves(w.pos, w.gen, w.passes);
    w.gen.generalOnly = false;
    Outputs o = Flags();
    o.moves.assign(list, list + w.gen.moveCount);
    for (int side = 0; side < 2; ++side) {
      for (int k = 0; k < board.squareCount; ++k) o.attacks.push_back(w.gen.attacks[side][board.squareList[k]]);
    }
    return o;
  }

  // What the search reads before it decides to search a position: all but
  // the list and the maps. Then the list the search completes.
  static Outputs SummaryThenList() {
    Worker& w = MainWorker();
    GenerateSummary(w.pos, w.gen, w.passes);
    Outputs o = Flags();
    CompleteMoves(w.pos.search, w.gen, w.passes);
    o.moves.assign(w.pos.listStart, w.pos.listStart + w.gen.moveCount);
    return o;
  }

  // A generation that stores nothing, as the legality checks run it.
  static Outputs WithoutList(bool general) {
    Worker& w = MainWorker();
    w.gen.storeFlag = false;
    w.gen.generalOnly = general;
    GenerateMoves(w.pos, w.gen, w.passes);
    w.gen.generalOnly = false;
    w.gen.storeFlag = true;
    return Flags();
  }

  // A search below the horizon asks only for the moves that may reach its
  // threshold: every other place holds that move or a zero record.
  static void ComparePartialLists(const Outputs& general, const std::string& context) {
    Worker& w = MainWorker();
    Move* list = w.pos.listStart;
    const size_t count = general.moves.size();
    for (const uint8_t threshold : {122, 130, 131, 140}) {
      Move stale{};
      stale.key = 0xa5;
      stale.piece = 0x5a;
      std::fill(list, list + count, stale);
      GenerateSummary(w.pos, w.gen, w.passes);
      CompleteMoves(w.pos.search, w.gen, w.passes, threshold);
      size_t zero = 0;
      std::vector<bool> inSpan(count, !w.gen.listPartial);
      for (int32_t k = 0; w.gen.listPartial && k < w.gen.triedSpanCount; ++k) {
        const MoveSpan span = w.gen.triedSpans[k];
        EXPECT_TRUE(span.begin <= span.end && span.end <= count &&
                    (k == 0 || w.gen.triedSpans[k - 1].end <= span.begin))
            << context << " threshold " << int{threshold} << " span " << k;
        for (size_t i = span.begin; i < span.end && i < count; ++i) inSpan[i] = true;
      }
      for (size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(inSpan[i] || general.moves[i].key < threshold)
            << context << " threshold " << int{threshold} << " move " << i << " outside the spans";
        if (std::memcmp(&list[i], &general.moves[i], sizeof(Move)) == 0) continue;
        EXPECT_TRUE(w.gen.listPartial && list[i].key == 0 && list[i].piece == 0 && general.moves[i].key < threshold)
            << context << " threshold " << int{threshold} << " move " << i << " " << MoveText(general.moves[i]);
        ++zero;
      }
      partialPlaces += zero;
    }
  }
  static inline size_t partialPlaces = 0;
  static inline size_t kingsLeftAttacked = 0;
  static inline size_t guardedKingsLeftAttacked = 0;
  static inline size_t inCheckKnown = 0;

  static bool SameSummary(const Outputs& a, const Outputs& b) {
    Outputs c = b;
    c.attacks = a.attacks;
    return a == c;
  }

  // Compares the paths here and below; answers the nodes compared. `guard`
  // is the parent's, `move` the move that led here.
  static int CompareTree(int depth, const std::string& context, const KingGuard* guard = nullptr,
                         const Move* move = nullptr) {
    Worker& w = MainWorker();
    const Outputs general = GenerateBy(true);
    const Outputs summary = SummaryThenList();
    EXPECT_TRUE(SameSummary(general, summary)) << "summary: " << context;
    ComparePartialLists(general, context);
    // A position the search leaves at once without generating it: its
    // generation must agree that the side that just moved is attacked.
    if (KingLeftAttacked(w.pos.search, w.gen, w.passes)) {
      ++kingsLeftAttacked;
      EXPECT_TRUE(general.inCheck[1 - w.pos.search.st.side]) << "king left attacked: " << context;
    }
    // The same question answered from the parent's guard, most often
    // without reading the board.
    if (guard != nullptr && KingLeftAttacked(w.pos.search, w.gen, w.passes, *guard, *move)) {
      ++guardedKingsLeftAttacked;
      EXPECT_TRUE(general.inCheck[1 - w.pos.search.st.side]) << "guarded king left attacked: " << context;
    }
    // The legality checks ask whether the side to move is in check.
    const int side = w.pos.search.st.side;
    const int inCheck = InCheckWithoutGenerating(w.pos.search, w.gen, w.passes, side);
    EXPECT_TRUE(inCheck < 0 || (inCheck != 0) == general.inCheck[side]) << "in check: " << context;
    if (inCheck >= 0) ++inCheckKnown;
    EXPECT_EQ(InCheckWithoutGenerating(w.pos.search, w.gen, w.passes, 1 - side), -1) << context;
    EXPECT_TRUE(WithoutList(true) == WithoutList(false)) << "nothing stored: " << context;
    const Outputs fast = GenerateBy(false);
    EXPECT_TRUE(fast == general) << context;
    if (!(fast == general) || depth <= 1) return 1;
    Move* list = w.pos.listStart;
    const int32_t count = w.gen.moveCount;
    const KingGuard moverGuard = GuardKing(w.pos.search, w.gen, w.passes, w.pos.search.st.side);
    int nodes = 1;
    for (int32_t i = 0; i < count; ++i) {
      const Position before = w.pos.search;
      w.pos.currentMove = list + i;
      MakeCurrentMove(w.pos);
      SwitchSide(w.pos);
      w.pos.listStart = list + count;
      nodes += CompareTree(depth - 1, context + " " + MoveText(list[i]), &moverGuard, &list[i]);
      w.pos.listStart = list;
      LoadSearchPosition(w.pos, before);
    }
    return nodes;
  }
};

TEST_F(GeneratorPathsTest, SameOutputsOnEveryNode) {
  Worker& w = MainWorker();
  struct Case {
    const char* text;
    int depth;
  } cases[] = {
      {"startpos", 3},
      {kKiwipete, 2},
      {kEndgame, 3},
      {kPromotions, 2},
      {kMiddlegame, 2},
      {"4r1k1/8/8/8/1b6/8/8/R3K2R w KQ - 0 1", 2},  // double check
      {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 3},       // en passant
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 2},  // castling, side 1 to move
      {"4k3/8/8/8/8/8/8/R_2K3 w - - 0 1", 2},       // a wall square
      {"2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 1", 3},
      {"8/4k3/8/3pP3/8/8/8/4K3 w - d6 0 1", 3},      // en passant onto an attacked square
      {"3r3k/4P3/8/8/8/1p6/2p5/N3K3 w - - 0 1", 3},  // a promotion step and a knight's steps attacked
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 2},   // both castlings on both sides
      {"8/8/8/2pkK3/8/8/8/8 w - - 0 1", 2},          // kings side by side, one square defended
      {"4k3/8/8/8/k3Q3/8/8/4K3 w - - 0 1", 2},       // one slider attacking two kings
      {"4K3/8/8/8/K3q3/8/8/4k3 w - - 0 1", 2},       // the same against the side to move
      {"4k3/4r3/8/8/1b6/8/3N1B2/4K3 w - - 0 1", 2},  // a check to block, a pinned knight
      {"4k3/8/8/q7/8/8/3B4/4K3 w - - 0 1", 3},       // a pinned bishop that may slide or take
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 2},  // Chess960
      {"1r2k2r/8/8/8/8/8/8/1R2K1R1 w GBhb - 0 1", 3},                            // Chess960 castlings on both sides
      {"8/7k/8/8/8/8/8/qR2K3 w B - 0 1", 2},                                     // a castling that walks into the queen
      {"1k6/8/8/8/8/8/8/5KR1 w G - 0 1", 3},                                     // king and rook trade squares
  };
  for (const Case& c : cases) {
    Load(c.text);
    w.pos.listStart = w.pos.stack;
    EXPECT_GT(CompareTree(c.depth, c.text), 1) << c.text;
  }
  // The partial lists left places out and kings were found attacked, or
  // the comparisons proved nothing.
  EXPECT_GT(partialPlaces, 0u);
  EXPECT_GT(kingsLeftAttacked, 0u);
  EXPECT_GT(guardedKingsLeftAttacked, 0u);
  EXPECT_GT(inCheckKnown, 0u);
}

// Shogi kinds on a standard board: the set-based passes decline them, and
// what answers instead must not differ from the general passes.
TEST_F(GeneratorPathsTest, ShogiKindsOnTheStandardBoard) {
  Worker& w = MainWorker();
  for (int code = 7; code <= kMaxKind; ++code) {
    for (int side = 0; side < 2; ++side) {
      Load(side == 0 ? "k7/8/8/8/8/8/8/7K w - - 0 1" : "k7/8/8/8/8/8/8/7K b - - 0 1");
      w.pos.search.board[Sq("e7")] = static_cast<PieceCode>(code);
      w.pos.search.board[Sq("d2")] = static_cast<PieceCode>(-code);
      w.pos.listStart = w.pos.stack;
      CompareTree(2, std::to_string(code) + " side " + std::to_string(side));
    }
  }
}

}  // namespace
}  // namespace tolgar::rules_test
