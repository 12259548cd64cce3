// Tables sized to the bytes asked rather than to a power of two: their size,
// the spread of keys over their slots, and their set-up by several threads.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/console.h"
#include "engine/search/modern/table.h"
#include "engine/search/threads.h"
#include "engine/search/tt.h"
#include "engine/worker.h"

#include "tt_fixture.h"

namespace tolgar::tt_test {
namespace {

constexpr uint64_t kMegabyte = uint64_t{1} << 20;

struct SpreadSizeCase {
  const char* name;
  uint64_t bytes;
  uint64_t limit;  // entries
  uint64_t size;   // entries: six a line
  bool cut;        // the note that the size cannot be had
};

TEST_F(TransTableTest, SpreadTableTakesTheWholeLinesAskedWithinTheLimit) {
  const SpreadSizeCase cases[] = {
      {"hundred lines", 6400, kRoomyLimit, 600, false},
      {"part of a line more", 6463, kRoomyLimit, 600, false},
      {"cut to the limit", 6400, 300, 300, true},
      {"limit inside a line", 6400, 305, 300, true},
  };
  for (const SpreadSizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    transTable.limit = c.limit;
    captured.clear();
    ASSERT_TRUE(ResizeTableToBytes(c.bytes));
    EXPECT_EQ(transTable.size, c.size);
    EXPECT_TRUE(transTable.spread);
    EXPECT_EQ(transTable.mask, 0u);
    EXPECT_EQ(TableBytes(), (c.size / kLineEntries + 1) * kLineBytes);
    EXPECT_EQ(captured.find("info string Hash of ") == 0, c.cut) << captured;
    FreeTable();
  }
}

TEST_F(TransTableTest, SpreadTableRefusesLessThanALineAndKeepsItsTable) {
  Allocate(kHash1Request);
  EXPECT_FALSE(ResizeTableToBytes(kLineBytes - 1));
  EXPECT_EQ(transTable.size, 131072u);
  EXPECT_FALSE(transTable.spread);
  transTable.limit = kLineEntries - 1;
  EXPECT_FALSE(ResizeTableToBytes(kMegabyte));
  EXPECT_EQ(transTable.size, 131072u);
}

// The first and the last slot are reached, and a store is found again by
// both layouts, at either end of the table and between.
TEST_F(TransTableTest, SpreadTableFindsWhatItStoredAcrossAllItsSlots) {
  Worker& w = MainWorker();
  ASSERT_TRUE(ResizeTableToBytes(kMegabyte));
  const uint64_t size = transTable.size;
  EXPECT_EQ(SlotOf(0, 0), 0u);
  EXPECT_EQ(SlotOf(0xFFFFFFFFu, 0xFFFFFFFFu), size - 1);
  const uint32_t indexKeys[] = {0, 0x12345678u, 0xFFFFFFFFu};
  for (uint32_t indexKey : indexKeys) {
    SCOPED_TRACE(indexKey);
    At(indexKey, 0xABCD0000u | (indexKey & 0xFFFFu), 1);
    StoreMoveResult(w, 3, 2 * kPly, 4, 10, 0, kEntryExact);
    const std::optional<HashEntry> entry = Find(indexKey, 0xABCD0000u | (indexKey & 0xFFFFu));
    ASSERT_NE(entry, std::nullopt);
    EXPECT_EQ(entry->move, 4);
    modern::StoreEntry(indexKey, 0x5A5A0000u, 0, 7, 55, 3, modern::kBoundExact);
    const modern::TableHit hit = modern::ProbeEntry(indexKey, 0x5A5A0000u, 0);
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.move, 7);
    EXPECT_EQ(hit.score, 55);
  }
}

#ifdef __SIZEOF_INT128__
// A table of 2^36 slots (the size of a terabyte's) has more slots than index
// keys: the check key's low bits choose among the neighbours, its top bits
// (the modern layout's key) never. Only the arithmetic is asked: no block.
TEST_F(TransTableTest, SpreadSlotsPastTwoToTheThirtyTwoTakeTheCheckKeysLowBits) {
  transTable.size = uint64_t{1} << 36;
  transTable.spread = true;
  const uint64_t top = SlotOf(0xFFFFFFFFu, 0xFFFFu);
  EXPECT_EQ(top, transTable.size - 1);
  EXPECT_EQ(SlotOf(0xFFFFFFFFu, 0xFFFF0000u), transTable.size - 16);
  for (uint32_t low = 0; low < 16; ++low) EXPECT_EQ(SlotOf(0x80000000u, low << 12), (uint64_t{1} << 35) + low) << low;
  transTable.size = 0;
  transTable.spread = false;
}
#endif

// Set up by three threads: every page of the block is written once (a part
// left out shows as pages the system never committed), what the table held
// stays, and a clear whose epoch wraps zeroes every line, the last included.
TEST_F(TransTableTest, TableSetUpByThreadsCommitsEveryPageAndClearsEveryLine) {
  Worker& w = MainWorker();
  SetThreadCount(3);
  ASSERT_TRUE(ResizeTableToBytes(50 * kMegabyte));
  const uint64_t last = transTable.size - 1;
  At(0, 70, 1);
  StoreMoveResult(w, 3, 2 * kPly, 4, 10, 0, kEntryExact);
  At(0xFFFFFFFFu, 0xFFFFFFFFu, 1);
  StoreMoveResult(w, 3, 2 * kPly, 5, 10, 0, kEntryExact);
  ASSERT_EQ(SlotOf(0xFFFFFFFFu, 0xFFFFFFFFu), last);
  MakeTableReady();
  EXPECT_TRUE(transTable.ready);
#ifdef __linux__
  const std::optional<uint64_t> resident = ResidentTableBytes();
  ASSERT_TRUE(resident.has_value());
  EXPECT_GE(*resident, TableBytes() * 9 / 10);
#endif
  ASSERT_NE(Find(0, 70), std::nullopt);
  ASSERT_NE(Find(0xFFFFFFFFu, 0xFFFFFFFFu), std::nullopt);
  EXPECT_EQ(Find(0xFFFFFFFFu, 0xFFFFFFFFu)->move, 5);
  transTable.epoch = 0xFFFFFFFFu;
  At(0x80000000u, 90, 1);
  StoreMoveResult(w, 3, 2 * kPly, 6, 10, 0, kEntryExact);
  ClearTable();
  const TableLine& lastLine = transTable.lines[last / kLineEntries];
  for (uint32_t k = 0; k < kLineWords; ++k) EXPECT_EQ(LoadWord(lastLine, k), 0u) << k;
  for (uint32_t k = 0; k < kLineWords; ++k) EXPECT_EQ(LoadWord(transTable.lines[0], k), 0u) << k;
  EXPECT_EQ(Find(0x80000000u, 90), std::nullopt);
  SetThreadCount(1);
}

}  // namespace
}  // namespace tolgar::tt_test
