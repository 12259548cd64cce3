#include "engine/rules/move_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tolgar {
namespace {

struct RecordCase {
  std::string name;
  Move move;
};

// Each field takes values whose bytes differ from their neighbours', and
// the signed ones are negative: a shifted or sign-extended field would spill
// into the next byte.
const RecordCase kRecords[] = {
    {"QuietKnightMove", {127, 22, 43, kKnight, kEmpty, kOrdinary, {0, 0}}},
    {"BlackQueenTakesRook", {255, 98, 21, -kQueen, kRook, kOrdinary, {0, 0}}},
    {"BlackPawnPromotesToKnightTakingQueen", {1, 31, 22, -kPawn, kQueen, kKnight, {0, 0}}},
    {"WhiteCastlesQueenSide", {130, 25, 23, kKing, kEmpty, kCastleQueenSide, {0, 0}}},
    {"BlackTakesEnPassant", {0, 54, 45, -kPawn, kEmpty, kEnPassant, {0, 0}}},
    {"ShogiDropOnTheLastCell", {200, 255, 255, -17, kEmpty, kDrop, {0, 0}}},
};

class MoveRecordTest : public testing::TestWithParam<RecordCase> {};

// A stored word reads back field by field, over a slot that held something
// else, and leaves the padding zero so records compare byte for byte.
TEST_P(MoveRecordTest, StoredWordReadsBackAsTheRecord) {
  const Move& m = GetParam().move;
  Move slot;
  std::memset(static_cast<void*>(&slot), 0xA5, sizeof slot);
  StoreMove(&slot, PackMove(m.key, m.from, m.to, m.piece, m.captured, m.type));
  EXPECT_EQ(slot.key, m.key);
  EXPECT_EQ(slot.from, m.from);
  EXPECT_EQ(slot.to, m.to);
  EXPECT_EQ(slot.piece, m.piece);
  EXPECT_EQ(slot.captured, m.captured);
  EXPECT_EQ(slot.type, m.type);
  EXPECT_EQ(slot.padding[0], 0);
  EXPECT_EQ(slot.padding[1], 0);
  EXPECT_EQ(std::memcmp(&slot, &m, sizeof m), 0);
}

// The writers pack what is fixed for a piece once and join the rest per
// move: the join must be the whole word.
TEST_P(MoveRecordTest, JoinedPartsAreTheWholeWord) {
  const Move& m = GetParam().move;
  const uint64_t fixed = PackMove(0, m.from, 0, m.piece, kEmpty, kOrdinary);
  const uint64_t perMove = PackMove(m.key, 0, m.to, 0, m.captured, m.type);
  EXPECT_EQ(fixed | perMove, PackMove(m.key, m.from, m.to, m.piece, m.captured, m.type));
}

INSTANTIATE_TEST_SUITE_P(Records, MoveRecordTest, testing::ValuesIn(kRecords),
                         [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tolgar
