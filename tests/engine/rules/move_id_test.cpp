// A move's name holds across positions and names one move within each: in
// every position of the table, no two generated moves share a name, and
// each name finds its own move in the list.
#include <gtest/gtest.h>

#include <set>

#include "engine/rules/move_id.h"
#include "rules_fixture.h"

namespace tolgar::rules_test {
namespace {

class MoveIdTest : public RulesTest {};

struct NamedCase {
  const char* name;
  const char* text;
  bool chess960;
};

// Promotions four to a square; castling beside plain king steps; in Chess960
// a king on b1 whose queen-side castling lands on c1, where it may also step.
const NamedCase kCases[] = {
    {"kiwipete", kKiwipete, false},
    {"promotions", kPromotions, false},
    {"four promotions on one square", "8/1P6/8/8/8/8/6k1/4K3 w - - 0 1", false},
    {"castling king beside its step", "1r2k3/8/8/8/8/8/8/1R2K2R w BHb - 0 1", true},
    {"chess960 king on b1", "4k3/8/8/8/8/8/8/RK5R w HA - 0 1", true},
};

TEST_F(MoveIdTest, EveryMoveOfAPositionHasItsOwnName) {
  for (const NamedCase& c : kCases) {
    SCOPED_TRACE(c.name);
    game.opt.chess960 = c.chess960;
    Load(c.text);
    const std::vector<Move> moves = Generate();
    ASSERT_FALSE(moves.empty());
    std::set<MoveId> names;
    for (size_t i = 0; i < moves.size(); ++i) {
      const MoveId id = MoveIdOf(moves[i]);
      EXPECT_NE(id, kNoMoveId) << MoveText(moves[i]);
      EXPECT_TRUE(names.insert(id).second) << MoveText(moves[i]) << " shares its name";
      EXPECT_EQ(FindMoveId(moves.data(), static_cast<int32_t>(moves.size()), id), static_cast<int32_t>(i))
          << MoveText(moves[i]);
    }
  }
}

TEST_F(MoveIdTest, ANameFromAnotherPositionFindsNothingOrTheSameMove) {
  Load(kKiwipete);
  const std::vector<Move> before = Generate();
  Load(kEndgame);
  const std::vector<Move> after = Generate();
  for (const Move& m : before) {
    const int32_t found = FindMoveId(after.data(), static_cast<int32_t>(after.size()), MoveIdOf(m));
    if (found < 0) continue;
    EXPECT_EQ(after[static_cast<size_t>(found)].from, m.from);
    EXPECT_EQ(after[static_cast<size_t>(found)].to, m.to);
  }
  EXPECT_EQ(FindMoveId(after.data(), static_cast<int32_t>(after.size()), kNoMoveId), -1);
}

}  // namespace
}  // namespace tolgar::rules_test
