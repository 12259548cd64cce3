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

namespace tolgar {
namespace {

constexpr uint32_t kHash1Request = 104857;    // "Hash" 1 in entries
constexpr uint32_t kHash16Request = 1677721;  // "Hash" 16 in entries
constexpr uint32_t kRoomyLimit = 4194304;
constexpr int32_t kPly = 256;  // one ply in depth units
// A window every score lies inside: only an exact entry decides for it.
constexpr int32_t kWide = 40000;

std::string captured;

std::optional<HashEntry> Find(uint32_t indexKey, uint32_t checkKey) {
  HashEntry entry;
  if (!FindEntry(indexKey, checkKey, entry)) return std::nullopt;
  return entry;
}

// Bytes of this process held in memory, or 0 where the system does not show them.
// The table's own pages in memory, as the system counts them; none where it
// cannot tell. The process's whole resident size was read before, but the
// system may reclaim the cold pages of earlier tests meanwhile.
std::optional<uint64_t> ResidentTableBytes() {
#ifdef __linux__
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(transTable.block) / page * page;
  const uintptr_t end = reinterpret_cast<uintptr_t>(transTable.block) + TableBytes();
  std::vector<unsigned char> pages((end - start + page - 1) / page);
  if (transTable.block == nullptr || mincore(reinterpret_cast<void*>(start), end - start, pages.data()) != 0)
    return std::nullopt;
  uint64_t resident = 0;
  for (unsigned char p : pages) resident += (p & 1) * page;
  return resident;
#else
  return std::nullopt;
#endif
}

void Capture(const char* data, size_t size) { captured.append(data, size); }

// Each test starts with no table, a known limit, debug output captured and
// "1,234.5" number settings, and leaves the engine's table freed and its
// console and settings as it found them.
class TransTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = formatSettings;
    platform::RegionalInfo info;
    info.decimalSeparator = ".";
    info.thousandsSeparator = ",";
    info.grouping = "3;0";
    info.timeSeparator = ":";
    InstallRegionalSettings(info);
    savedSink_ = console.sink;
    savedDebug_ = console.debug.load();
    console.sink = Capture;
    console.debug = false;
    FreeTable();
    transTable.limit = kRoomyLimit;
    captured.clear();
  }

  void TearDown() override {
    FreeTable();
    console.sink = savedSink_;
    console.debug = savedDebug_;
    formatSettings = savedSettings_;
  }

  static void FreeTable() {
    bool debug = console.debug.load();
    console.debug = false;
    ResizeTable(0);
    console.debug = debug;
  }

  static void Allocate(uint32_t request) { ASSERT_TRUE(ResizeTable(request)); }

  // The search position the probe and the stores look at.
  static void At(uint32_t indexKey, uint32_t checkKey, int32_t side) {
    Worker& w = MainWorker();
    w.pos.search.st.indexKey = indexKey;
    w.pos.search.st.checkKey = checkKey;
    w.pos.search.st.side = side;
  }

  FormatSettings savedSettings_;
  void (*savedSink_)(const char*, size_t) = nullptr;
  bool savedDebug_ = false;
};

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
      EXPECT_GE(platform::UsableSize(transTable.block), c.bytes);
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
    At(11, 1100, c.storeSide);
    StoreNodeResult(w, c.storePly, 3 * kPly, 2, c.score, 0, kEntryExact);
    EXPECT_EQ(SlotEntry(11).score, c.written);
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
  StoreNodeResult(w, 2, kPly, 1, 0, 16, kEntryExact);
  StoreNodeResult(w, 2, kPly, 1, 0, 9, kEntryExact);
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

// Node entries share the key of the same board with the other side to move,
// so their score must never be taken for that position's.
TEST_F(TransTableTest, ProbeNeverTakesANodeEntry) {
  Worker& w = MainWorker();
  Allocate(kHash1Request);
  At(12, 120, 0);
  for (uint8_t kind : {kEntryExact, kEntryLower, kEntryUpper}) {
    SCOPED_TRACE(static_cast<int>(kind));
    StoreNodeResult(w, 3, 4 * kPly, 5, 0, 0, kind);
    const std::optional<HashEntry> entry = Find(12, 120);
    ASSERT_NE(entry, std::nullopt);
    EXPECT_TRUE(IsNodeEntry(*entry));
    EXPECT_FALSE(ProbeTable(w, 3, 0, -kWide, kWide).hit);
    EXPECT_FALSE(ProbeTable(w, 3, 0, kWide, -kWide).hit);  // a window every bound would settle
    StoreMoveResult(w, 3, 4 * kPly, 5, 0, 0, kind);
    EXPECT_FALSE(IsNodeEntry(*Find(12, 120)));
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
}  // namespace tolgar
