#include "engine/search/tt.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "engine/console.h"
#include "engine/game/board.h"
#include "engine/worker.h"
#include "lib/format.h"
#include "platform/platform.h"

#include "tt_fixture.h"

namespace tolgar::tt_test {
namespace {

struct SizeCase {
  uint32_t request;
  uint32_t limit;
  uint32_t size;
  uint64_t bytes;  // whole 64-byte lines of six entries, and one to align them
};

TEST_F(TransTableTest, RequestIsFittedToPowerOfTwoWithinLimitAndAllocatedInAlignedLines) {
  const SizeCase cases[] = {
      {kHash1Request, kRoomyLimit, 131072, 1398208},     // 2r div 3 + 1 = 69,905; 21,846 lines
      {kHash16Request, kRoomyLimit, 2097152, 22369728},  // Hash 16: 349,526 lines
      {131072, 100000, 65536, 699136},                   // 131,072 halved to fit
      {1, kRoomyLimit, 1, 128},
      {3, kRoomyLimit, 4, 128},            // 2r div 3 + 1 = 3
      {0x80000000u, kRoomyLimit, 1, 128},  // 2r wraps to 0 in 32 bits
      {kHash1Request, 0, 0, 0},            // no memory: the table is freed
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.request);
    transTable.limit = c.limit;
    Allocate(c.request);
    EXPECT_EQ(transTable.size, c.size);
    EXPECT_EQ(transTable.mask, c.size == 0 ? 0u : c.size - 1);
    EXPECT_EQ(TableBytes(), c.bytes);
    if (c.size == 0) {
      EXPECT_EQ(transTable.block, nullptr);
      EXPECT_EQ(transTable.lines, nullptr);
    } else {
      ASSERT_NE(transTable.block, nullptr);
      // The block's last byte can be written: it holds what it was asked for.
      static_cast<volatile char*>(transTable.block)[c.bytes - 1] = 0;
      const auto start = reinterpret_cast<uintptr_t>(transTable.block);
      const auto line = reinterpret_cast<uintptr_t>(transTable.lines);
      EXPECT_EQ(line % kLineBytes, 0u);
      EXPECT_LE(line + (c.size + kLineEntries - 1) / kLineEntries * kLineBytes, start + c.bytes);
      EXPECT_EQ(SlotEntry(c.size - 1).state, 0);
    }
    FreeTable();
  }
}

// The elapsed time is real, so only its form is fixed.
void ExpectMessage(const std::string& before) {
  const std::string head = "info string " + before;
  ASSERT_EQ(captured.compare(0, head.size(), head), 0) << captured;
  std::string seconds = captured.substr(head.size());
  // Whole seconds, a dot, three decimals, the line end.
  const std::string end(platform::kLineEnd);
  ASSERT_GT(seconds.size(), end.size()) << captured;
  EXPECT_EQ(seconds.substr(seconds.size() - end.size()), end);
  seconds.resize(seconds.size() - end.size());
  size_t dot = seconds.find('.');
  ASSERT_NE(dot, std::string::npos) << captured;
  EXPECT_GT(dot, 0u);
  EXPECT_EQ(seconds.size(), dot + 4) << captured;
  for (size_t i = 0; i < seconds.size(); ++i) {
    if (i == dot) continue;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(seconds[i]))) << captured;
  }
}

TEST_F(TransTableTest, ResizeReportsCountsAndBytesOfTableAndLimit) {
  console.debug = true;
  Allocate(kHash1Request);
  ExpectMessage("Hash tables 131,072 / 4,194,304 positions in 1.33 MB / 42.6 MB allocated at ");
  captured.clear();
  Allocate(kHash16Request);
  ExpectMessage("Hash tables 2,097,152 / 4,194,304 positions in 21.3 MB / 42.6 MB allocated at ");
  captured.clear();
  Allocate(0);
  ExpectMessage("Hash freed at ");
  EXPECT_EQ(transTable.size, 0u);
  EXPECT_EQ(TableBytes(), 0u);
}

// A fresh table is committed by MakeTableReady, not by the first search that
// reaches each page; what the table holds stays. The resident size is read
// where the system shows it.
TEST_F(TransTableTest, ReadyTableIsCommittedWithItsEntriesKept) {
  Worker& w = MainWorker();
  Allocate(kHash16Request);
  EXPECT_FALSE(transTable.ready);
  At(7, 70, 1);
  StoreMoveResult(w, 3, 2 * kPly, 4, 10, 0, kEntryExact);
  MakeTableReady();
  EXPECT_TRUE(transTable.ready);
  const std::optional<HashEntry> entry = Find(7, 70);
  ASSERT_NE(entry, std::nullopt);
  EXPECT_EQ(entry->move, 4);
#ifdef __linux__
  const std::optional<uint64_t> resident = ResidentTableBytes();
  ASSERT_TRUE(resident.has_value());
  EXPECT_GE(*resident, TableBytes() * 9 / 10);
#endif
  Allocate(kHash1Request);  // smaller: the kept pages stay committed
  EXPECT_TRUE(transTable.ready);
  Allocate(kHash16Request);
  EXPECT_FALSE(transTable.ready);
}

TEST_F(TransTableTest, ClearWithoutTableStillReportsZeroTime) {
  console.debug = true;
  ClearTable();
  EXPECT_EQ(captured, "info string Hash cleared at 0.000" + std::string(platform::kLineEnd));
}

TEST_F(TransTableTest, ClearEmptiesEveryEntryAndTheFillCount) {
  Worker& w = MainWorker();
  Allocate(kHash1Request);
  At(7, 70, 1);
  StoreMoveResult(w, 3, 2 * kPly, 4, 10, 0, kEntryExact);
  ASSERT_NE(Find(7, 70), std::nullopt);
  console.debug = true;
  ClearTable();
  ExpectMessage("Hash cleared at ");
  EXPECT_EQ(Find(7, 70), std::nullopt);
  EXPECT_EQ(SlotEntry(7).state, 0);
  EXPECT_EQ(transTable.filled.load(), 0u);
  EXPECT_EQ(HashFull(), 0u);
  EXPECT_EQ(transTable.size, 131072u);
}

// Threads store into the same line at once, a word at a time. An entry
// that a reader sees half from one store and half from another must not
// match either position: neither one's key with the other's move or score.
// Every place in a line straddles two words; slot 7 is place 1 (bytes 10 to
// 19: its key and score in the second word, its move, depth and kind in the
// third).
TEST_F(TransTableTest, EntryMadeOfTwoStoresMatchesNeitherPosition) {
  Worker& w = MainWorker();
  Allocate(kHash1Request);
  TableLine& line = transTable.lines[7 / kLineEntries];
  At(7, 70, 1);
  StoreMoveResult(w, 3, 2 * kPly, 4, 10, 0, kEntryExact);
  const TableLine first = line;
  At(7, 71, 1);
  StoreMoveResult(w, 3, 3 * kPly, 9, -20, 0, kEntryLower);
  const TableLine second = line;
  for (int mix = 0; mix < 2; ++mix) {
    SCOPED_TRACE(mix == 0 ? "key of the first store" : "key of the second store");
    line = mix == 0 ? first : second;
    line.words[2] = mix == 0 ? second.words[2] : first.words[2];
    EXPECT_EQ(Find(7, 70), std::nullopt);
    EXPECT_EQ(Find(7, 71), std::nullopt);
  }
  line = second;
  ASSERT_NE(Find(7, 71), std::nullopt);
  EXPECT_EQ(Find(7, 71)->move, 9);
}

// An entry shares its two words with its neighbours, at one of four bit
// offsets: filling a whole line must leave every place as its own store
// wrote it, the ones at the ends of the line included.
TEST_F(TransTableTest, EveryPlaceOfALineKeepsItsOwnEntry) {
  Worker& w = MainWorker();
  Allocate(kHash1Request);
  constexpr uint32_t kFirstSlot = kLineEntries;  // the second line
  for (uint32_t place = 0; place < kLineEntries; ++place) {
    At(kFirstSlot + place, 0xA5A5A500u + place, 1);
    StoreMoveResult(w,
                    0,
                    static_cast<int32_t>(place + 1) * kPly,
                    static_cast<uint16_t>(0xFFF0 + place),
                    static_cast<int16_t>(-1000 - static_cast<int32_t>(place)),
                    0,
                    kEntryExact);
  }
  for (uint32_t place = 0; place < kLineEntries; ++place) {
    SCOPED_TRACE(place);
    const std::optional<HashEntry> entry = Find(kFirstSlot + place, 0xA5A5A500u + place);
    ASSERT_NE(entry, std::nullopt);
    EXPECT_EQ(entry->move, 0xFFF0 + place);
    EXPECT_EQ(entry->score, -1000 - static_cast<int32_t>(place));
    EXPECT_EQ(entry->depth, place + 1);
    EXPECT_EQ(entry->state, kEntryExact);
  }
  EXPECT_EQ(LineEpoch(transTable.lines[1]), transTable.epoch);
}

// A clear leaves the lines as they are and only starts a new epoch: a store
// after it must find its line as empty as a zeroed one, neighbours included,
// and so must every clear, up to the one where the epoch count wraps.
TEST_F(TransTableTest, StoreAfterClearFindsItsLineEmpty) {
  Worker& w = MainWorker();
  const uint32_t epochs[] = {0, 0xffffffffu};  // the first clear, and the one that wraps
  for (uint32_t epoch : epochs) {
    SCOPED_TRACE(epoch);
    Allocate(kHash1Request);
    transTable.epoch = epoch;
    At(6, 60, 1);  // slots 6 and 7 share a line
    StoreMoveResult(w, 3, 2 * kPly, 4, 10, 0, kEntryExact);
    At(7, 70, 1);
    StoreMoveResult(w, 3, 5 * kPly, 4, 10, 0, kEntryExact);
    ClearTable();
    At(7, 71, 1);
    StoreMoveResult(w, 3, 1 * kPly, 5, 20, 0, kEntryExact);  // shallower than what stood there
    EXPECT_EQ(Find(6, 60), std::nullopt);
    EXPECT_EQ(SlotEntry(6).state, 0);
    ASSERT_NE(Find(7, 71), std::nullopt);
    EXPECT_EQ(Find(7, 71)->move, 5);
    EXPECT_EQ(transTable.filled.load(), 1u);
    At(7, 70, 1);
    EXPECT_FALSE(ProbeTable(w, 3, 0, -kWide, kWide).hit);
    FreeTable();
  }
}

TEST_F(TransTableTest, ResizeKeepsLeadingEntriesAndZeroesGrowth) {
  Worker& w = MainWorker();
  transTable.limit = 65536;
  Allocate(kHash1Request);  // 65,536 within this limit
  At(5, 50, 1);
  StoreMoveResult(w, 3, 2 * kPly, 9, 123, 0, kEntryExact);
  transTable.limit = kRoomyLimit;
  Allocate(kHash1Request);  // grows to 131,072
  ASSERT_EQ(transTable.size, 131072u);
  EXPECT_EQ(transTable.filled.load(), 0u);
  const std::optional<HashEntry> kept = Find(5, 50);
  ASSERT_NE(kept, std::nullopt);
  EXPECT_EQ(kept->move, 9);
  EXPECT_EQ(kept->score, 123);
  for (uint32_t slot = 65536; slot < 131072; ++slot) ASSERT_EQ(SlotEntry(slot).state, 0);
  // Slot 1,025 shares a line with slot 1,023: the last line of a 1,024-entry table.
  At(1025, 51, 1);
  StoreMoveResult(w, 3, 2 * kPly, 8, 45, 0, kEntryExact);
  transTable.limit = 1024;
  Allocate(kHash1Request);  // shrinks to 1,024
  ASSERT_EQ(transTable.size, 1024u);
  ASSERT_NE(Find(5, 50), std::nullopt);
  EXPECT_EQ(Find(5, 50)->move, 9);
  At(5, 50, 1);
  EXPECT_TRUE(ProbeTable(w, 3, 2 * kPly, -kWide, kWide).hit);
  transTable.limit = kRoomyLimit;
  Allocate(kHash1Request);  // grows again: what the shrink dropped stays gone
  EXPECT_EQ(Find(1025, 51), std::nullopt);
  ASSERT_NE(Find(5, 50), std::nullopt);
  EXPECT_EQ(Find(5, 50)->move, 9);
}

}  // namespace
}  // namespace tolgar::tt_test
