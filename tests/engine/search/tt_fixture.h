// Shared set-up of the table tests: no table, a known limit, debug output
// captured, and helpers that place the search position the probes and the
// stores look at.
#pragma once

#include <cstdint>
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
#include "engine/search/tt.h"
#include "engine/worker.h"
#include "lib/format.h"
#include "platform/platform.h"

namespace tolgar::tt_test {

constexpr uint32_t kHash1Request = 104857;    // "Hash" 1 in entries
constexpr uint32_t kHash16Request = 1677721;  // "Hash" 16 in entries
constexpr uint32_t kRoomyLimit = 4194304;
constexpr int32_t kPly = 256;  // one ply in depth units
// A window every score lies inside: only an exact entry decides for it.
constexpr int32_t kWide = 40000;

inline std::string captured;

inline std::optional<HashEntry> Find(uint32_t indexKey, uint32_t checkKey) {
  HashEntry entry;
  if (!FindEntry(indexKey, checkKey, entry)) return std::nullopt;
  return entry;
}

// Bytes of this process held in memory, or 0 where the system does not show them.
// The table's own pages in memory, as the system counts them; none where it
// cannot tell. The process's whole resident size was read before, but the
// system may reclaim the cold pages of earlier tests meanwhile.
inline std::optional<uint64_t> ResidentTableBytes() {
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

inline void Capture(const char* data, size_t size) { captured.append(data, size); }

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
  // The node whose result lands where At(indexKey, checkKey, side) would
  // probe: the same board with the other side to move.
  static void AtNodeFor(uint32_t indexKey, uint32_t checkKey, int32_t side) {
    At(indexKey ^ board.sideKey.index, checkKey ^ board.sideKey.check, 1 - side);
  }

  FormatSettings savedSettings_;
  void (*savedSink_)(const char*, size_t) = nullptr;
  bool savedDebug_ = false;
};

}  // namespace tolgar::tt_test
