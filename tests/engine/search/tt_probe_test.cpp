// The table's scores, mates, replacement and probes.
#include "engine/search/tt.h"

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "tt_fixture.h"

namespace tolgar::tt_test {
namespace {

struct ScoreCase {
  int32_t storePly;
  int32_t storeSide;  // children's side to move when storing
  int16_t score;      // the storing node's view
  int16_t written;    // side 0's view, mates as their parent sees them at ply 2
  int32_t probePly;
  int32_t probeSide;
  int16_t probed;
};

TEST_F(TransTableTest, ScoresAreKeptFromSideZerosView) {
  Worker& w = MainWorker();
  const ScoreCase cases[] = {
      {6, 1, 32760, 32762, 6, 1, -32760},
      {6, 1, -32760, -32762, 6, 1, 32760},
      {6, 0, 32760, -32762, 6, 0, -32760},
      {5, 0, 100, -100, 9, 1, 100},
      {5, 1, 100, 100, 9, 1, -100},
      {6, 1, 32733, 32733, 8, 0, 32733},     // just below the mate range
      {7, 1, 32767, 32767, 3, 1, -32767},    // the window's edge is no mate
      {20, 1, 32766, 32766, 20, 1, -32757},  // an edge past every mate at its ply stays in range
  };
  Allocate(kHash1Request);
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.score);
    AtNodeFor(11, 1100, c.storeSide);
    StoreNodeResult(w, c.storePly, 3 * kPly, 2, c.score, 0, kEntryExact);
    EXPECT_EQ(SlotEntry(11).score, c.written);
    At(11, 1100, c.storeSide);
    StoreMoveResult(w, c.storePly, 3 * kPly, 2, c.score, 0, kEntryExact);
    EXPECT_EQ(SlotEntry(11).score, c.written);
    At(11, 1100, c.probeSide);
    // A window at the score itself, which an entry of any kind settles.
    const int32_t mover = -c.probed;
    ProbeResult probe = ProbeTable(w, c.probePly, 3 * kPly, mover, mover);
    ASSERT_TRUE(probe.hit);
    EXPECT_EQ(probe.score, c.probed);
  }
}

// The mover's score at ply `ply` of a mate `distance` plies after that node:
// the mate's own ply, halved, off the bound; an odd distance mates the other
// side, an even one the mover.
int16_t MateAt(int32_t ply, int32_t distance) {
  const int32_t magnitude = 32767 - (ply + distance) / 2;
  return static_cast<int16_t>(distance % 2 == 1 ? magnitude : -magnitude);
}

struct RoundTripCase {
  const char* name;
  int32_t distance;  // plies from the stored position's parent to the mate
  uint8_t kind;
};

// A mate read back from the table at any ply, of either parity, is as far
// away as it was when stored: the same position, the same mate.
TEST_F(TransTableTest, MateScoresComeBackAsTheirDistanceFromTheProbingNode) {
  Worker& w = MainWorker();
  const RoundTripCase cases[] = {
      {"mate in one exact", 1, kEntryExact},
      {"mate in three exact", 5, kEntryExact},
      {"mate in one lower", 1, kEntryLower},
      {"mate in six upper", 11, kEntryUpper},
      {"mated at once exact", 2, kEntryExact},
      {"mated in two exact", 4, kEntryExact},
      {"mated in three upper", 6, kEntryUpper},
      {"mated in one lower", 2, kEntryLower},
  };
  Allocate(kHash1Request);
  for (const RoundTripCase& c : cases) {
    for (int32_t storePly : {2, 3, 6, 9}) {
      for (int32_t probePly : {1, 2, 4, 5, 10}) {
        for (int32_t side : {0, 1}) {
          SCOPED_TRACE(std::string(c.name) + " stored at ply " + std::to_string(storePly) + ", probed at ply " +
                       std::to_string(probePly) + ", side " + std::to_string(side));
          ClearTable();
          At(21, 210, side);
          StoreMoveResult(w, storePly, 3 * kPly, 7, MateAt(storePly, c.distance), 0, c.kind);
          const int32_t expected = MateAt(probePly, c.distance);
          // A window that the entry settles: the mover's score lies at or
          // beyond its edge. A mate stored as exact is kept as the bound
          // that the winner is sure of.
          uint8_t kind = c.kind;
          if (kind == kEntryExact) kind = c.distance % 2 == 1 ? kEntryLower : kEntryUpper;
          const int32_t alpha = kind == kEntryUpper ? expected : expected - 1;
          const int32_t beta = kind == kEntryLower ? expected : expected + 1;
          const ProbeResult probe = ProbeTable(w, probePly, 3 * kPly, alpha, beta);
          ASSERT_TRUE(probe.hit);
          EXPECT_EQ(-probe.score, expected);
        }
      }
    }
  }
}

// A mate found within a depth may have a nearer one beyond it: taken as exact
// by a later, deeper search it would show the winner a farther mate and the
// loser a longer defence than there are. Other exact scores stay exact.
TEST_F(TransTableTest, AnExactMateSettlesOnlyTheWindowsItsBoundSettles) {
  Worker& w = MainWorker();
  struct Case {
    const char* name;
    int16_t score;
    int32_t alpha, beta;
    bool hit;
  };
  const Case cases[] = {
      {"winner inside the window", 32760, 32700, 32766, false},
      {"winner at beta", 32760, 32700, 32760, true},
      {"loser inside the window", -32760, -32766, -32700, false},
      {"loser at alpha", -32760, -32760, -32700, true},
      {"no mate inside the window", 300, 200, 400, true},
  };
  Allocate(kHash1Request);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTable();
    At(41, 410, 1);
    StoreMoveResult(w, 2, 3 * kPly, 3, c.score, 0, kEntryExact);
    const ProbeResult probe = ProbeTable(w, 2, 3 * kPly, c.alpha, c.beta);
    EXPECT_EQ(probe.hit, c.hit);
    if (probe.hit) {
      EXPECT_EQ(-probe.score, c.score);
    }
  }
}

TEST_F(TransTableTest, DeeperOrEqualStoreReplacesWhateverPositionHoldsTheSlot) {
  Worker& w = MainWorker();
  Allocate(kHash1Request);
  const uint32_t slot = 42;
  const uint32_t otherIndex = slot + transTable.size;  // same slot, other position
  At(slot, 1, 1);
  StoreMoveResult(w, 2, 3 * kPly, 1, 10, 0, kEntryLower);
  At(otherIndex, 2, 1);
  StoreMoveResult(w, 2, 2 * kPly + 255, 2, 20, 0, kEntryExact);  // two plies: dropped
  ASSERT_NE(Find(slot, 1), std::nullopt);
  EXPECT_EQ(Find(otherIndex, 2), std::nullopt);
  AtNodeFor(otherIndex, 2, 1);
  StoreNodeResult(w, 2, 3 * kPly, 3, 30, 0, kEntryUpper);  // three plies: replaces
  EXPECT_EQ(Find(slot, 1), std::nullopt);
  const std::optional<HashEntry> entry = Find(otherIndex, 2);
  ASSERT_NE(entry, std::nullopt);
  EXPECT_EQ(entry->move, 3);
  EXPECT_EQ(entry->depth, 3);
  EXPECT_EQ(entry->state, kEntryUpper | kEntryNode);
  EXPECT_EQ(transTable.filled.load(), 1u);
}

TEST_F(TransTableTest, PathDependentOutcomesAreNeverStored) {
  Worker& w = MainWorker();
  Allocate(kHash1Request);
  At(3, 30, 1);
  StoreMoveResult(w, 2, kPly, 1, 0, 9, kEntryExact);
  AtNodeFor(3, 30, 1);
  StoreNodeResult(w, 2, kPly, 1, 0, 16, kEntryExact);
  StoreNodeResult(w, 2, kPly, 1, 0, 9, kEntryExact);
  At(3, 30, 1);
  StoreMoveResult(w, 2, kPly, 1, 0, 16, kEntryExact);
  EXPECT_EQ(Find(3, 30), std::nullopt);
  EXPECT_EQ(transTable.filled.load(), 0u);
  StoreMoveResult(w, 2, kPly, 1, 0, 255 - 4, kEntryExact);  // a table hit's result is fine
  EXPECT_NE(Find(3, 30), std::nullopt);
  EXPECT_EQ(transTable.filled.load(), 1u);
}

struct DepthCase {
  int32_t storedDepth;
  int32_t probeDepth;
  bool hit;
};

TEST_F(TransTableTest, ProbeNeedsEntryOfAtLeastTheNodesWholePlies) {
  Worker& w = MainWorker();
  const DepthCase cases[] = {
      {2 * kPly, 2 * kPly, true},
      {2 * kPly, 3 * kPly - 1, true},
      {2 * kPly, 3 * kPly, false},
      {2 * kPly, 0, true},
      {2 * kPly, -5 * kPly, true},
      {-kPly, -kPly, true},
      {-kPly, kPly - 1, true},
      {-kPly, kPly, false},
  };
  Allocate(kHash1Request);
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.storedDepth << " " << c.probeDepth);
    ClearTable();
    At(77, 770, 1);
    StoreMoveResult(w, 2, c.storedDepth, 1, 5, 0, kEntryExact);
    ProbeResult probe = ProbeTable(w, 2, c.probeDepth, -kWide, kWide);
    EXPECT_EQ(probe.hit, c.hit);
    if (c.hit) {
      EXPECT_EQ(probe.outcome, 255 - SlotEntry(77).depth);
    }
  }
}

TEST_F(TransTableTest, ProbeMissesOtherPositionsAndWithoutTable) {
  Worker& w = MainWorker();
  At(8, 80, 1);
  EXPECT_FALSE(ProbeTable(w, 2, 0, -kWide, kWide).hit);
  StoreMoveResult(w, 2, 0, 1, 5, 0, kEntryExact);  // no table: nothing happens
  EXPECT_EQ(Find(8, 80), std::nullopt);
  Allocate(kHash1Request);
  StoreMoveResult(w, 2, 0, 1, 5, 0, kEntryExact);
  EXPECT_TRUE(ProbeTable(w, 2, 0, -kWide, kWide).hit);
  At(8, 81, 1);
  EXPECT_FALSE(ProbeTable(w, 2, 0, -kWide, kWide).hit);
  At(9, 80, 1);
  EXPECT_FALSE(ProbeTable(w, 2, 0, -kWide, kWide).hit);
}

struct KindCase {
  int32_t result;
  int32_t alpha;
  int32_t beta;
  uint8_t kind;
};

// The mover's result against the window it was searched with.
TEST_F(TransTableTest, ResultKindFollowsTheWindow) {
  const KindCase cases[] = {
      {10, 0, 20, kEntryExact},
      {1, 0, 2, kEntryExact},
      {0, 0, 20, kEntryUpper},
      {-50, 0, 20, kEntryUpper},
      {20, 0, 20, kEntryLower},
      {90, 0, 20, kEntryLower},
      {5, 4, 5, kEntryLower},
      {4, 4, 5, kEntryUpper},
      {32766, -32767, 32767, kEntryExact},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.result << " in (" << c.alpha << ", " << c.beta << ")");
    EXPECT_EQ(ResultKind(c.result, c.alpha, c.beta), c.kind);
  }
}

struct WindowCase {
  const char* name;
  uint8_t kind;
  int16_t moverScore;  // what the move is worth to the side that made it
  int32_t alpha;       // the probing node's window
  int32_t beta;
  bool hit;
};

// A bound answers only when it settles the move for the window: a lower
// bound at or above beta cuts off, an upper bound at or below alpha cannot
// raise alpha; anything else must be searched.
TEST_F(TransTableTest, ProbeHitsOnlyWhenTheEntrySettlesTheWindow) {
  Worker& w = MainWorker();
  const WindowCase cases[] = {
      {"exact inside", kEntryExact, 10, 0, 20, true},
      {"exact below", kEntryExact, -30, 0, 20, true},
      {"exact above", kEntryExact, 30, 0, 20, true},
      {"lower at beta", kEntryLower, 20, 0, 20, true},
      {"lower above beta", kEntryLower, 25, 0, 20, true},
      {"lower inside", kEntryLower, 19, 0, 20, false},
      {"lower below alpha", kEntryLower, -5, 0, 20, false},
      {"upper at alpha", kEntryUpper, 0, 0, 20, true},
      {"upper below alpha", kEntryUpper, -40, 0, 20, true},
      {"upper inside", kEntryUpper, 1, 0, 20, false},
      {"upper above beta", kEntryUpper, 50, 0, 20, false},
      {"null window fail high", kEntryLower, 8, 7, 8, true},
      {"null window lower short of beta", kEntryLower, 7, 7, 8, false},
      {"lower mate", kEntryLower, 32700, 100, 32767, false},
      {"upper wide window", kEntryUpper, -100, -kWide, kWide, false},
      {"lower wide window", kEntryLower, 100, -kWide, kWide, false},
  };
  Allocate(kHash1Request);
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t side : {0, 1}) {
      ClearTable();
      // Stored with the children's side to move as the search holds it.
      At(31, 310, side);
      StoreMoveResult(w, 4, 2 * kPly, 6, c.moverScore, 0, c.kind);
      const ProbeResult probe = ProbeTable(w, 4, 2 * kPly, c.alpha, c.beta);
      EXPECT_EQ(probe.hit, c.hit) << "side " << side;
      if (probe.hit) {
        EXPECT_EQ(-probe.score, c.moverScore) << "side " << side;
      }
    }
  }
}

// A node's result shares the key of the same board with the other side to
// move, so its score must never be taken for that position's.
TEST_F(TransTableTest, ProbeNeverTakesANodeEntry) {
  Worker& w = MainWorker();
  Allocate(kHash1Request);
  for (uint8_t kind : {kEntryExact, kEntryLower, kEntryUpper}) {
    SCOPED_TRACE(static_cast<int>(kind));
    AtNodeFor(12, 120, 0);
    StoreNodeResult(w, 3, 4 * kPly, 5, 0, 0, kind);
    At(12, 120, 0);
    const std::optional<HashEntry> entry = Find(12, 120);
    ASSERT_NE(entry, std::nullopt);
    EXPECT_TRUE(IsNodeResult(*entry));
    EXPECT_FALSE(ProbeTable(w, 3, 0, -kWide, kWide).hit);
    EXPECT_FALSE(ProbeTable(w, 3, 0, kWide, -kWide).hit);  // a window every bound would settle
    StoreMoveResult(w, 3, 4 * kPly, 5, 0, 0, kind);
    EXPECT_FALSE(IsNodeResult(*Find(12, 120)));
    EXPECT_TRUE(ProbeTable(w, 3, 0, kWide, -kWide).hit);
  }
}

struct FillCase {
  uint32_t filled;
  uint32_t permille;
};

TEST_F(TransTableTest, HashFullRoundsFilledPerThousandWithoutOverflow) {
  EXPECT_EQ(HashFull(), 0u);
  transTable.limit = 8388608;
  Allocate(8388608);  // 2r div 3 + 1 = 5,592,406: 8,388,608 entries
  ASSERT_EQ(transTable.size, 8388608u);
  const FillCase cases[] = {
      {0, 0},
      {4194304, 500},
      {8388608, 1000},
      {4194, 0},
      {4195, 1},
      {8384413, 999},
      {8384414, 1000},
  };
  for (const FillCase& c : cases) {
    transTable.filled = c.filled;
    EXPECT_EQ(HashFull(), c.permille) << c.filled;
  }
}

}  // namespace
}  // namespace tolgar::tt_test
