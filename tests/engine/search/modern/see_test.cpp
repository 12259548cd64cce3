// The exchange on a capture's square, and the bound on it: the bound must
// agree with the full exchange at the result and one above it, including
// where the first capture alone would suggest more than the exchange gives.
#include "engine/search/modern/see.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rules/rules_fixture.h"

namespace tolgar::rules_test {
namespace {

class ExchangeTest : public RulesTest {};

struct ExchangeCase {
  const char* name;
  const char* text;
  const char* move;
  int32_t value;
};

const ExchangeCase kCases[] = {
    {"undefended pawn", "4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 100},
    {"rook for a defended pawn", "4k3/8/4p3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400},
    {"knight for knight", "4k3/8/4p3/3n4/8/4N3/8/4K3 w - - 0 1", "e3d5", 0},
    {"pawn takes a defended rook", "4k3/8/4p3/3r4/2P5/8/8/4K3 w - - 0 1", "c4d5", 400},
    {"doubled rooks behind each other", "3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -400},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    {"queening where a rook takes", "3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8q", -100},
    {"queening by taking a rook the king retakes", "3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7d8q", 400},
    {"black takes a defended bishop", "4k3/8/8/8/3b4/4P3/3Q4/4K3 b - - 0 1", "d4e3", -200},
};

TEST_F(ExchangeTest, TheBoundAgreesWithTheExchange) {
  for (const ExchangeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Load(c.text);
    const std::vector<Move> moves = Generate();
    const Move* move = nullptr;
    for (const Move& m : moves)
      if (MoveText(m) == c.move) move = &m;
    ASSERT_NE(move, nullptr) << c.move;
    const Position& p = MainWorker().pos.search;
    EXPECT_EQ(modern::StaticExchange(p, *move), c.value);
    EXPECT_TRUE(modern::ExchangeAtLeast(p, *move, c.value));
    EXPECT_FALSE(modern::ExchangeAtLeast(p, *move, c.value + 1));
  }
}

}  // namespace
}  // namespace tolgar::rules_test
