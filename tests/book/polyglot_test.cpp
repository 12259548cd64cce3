// Polyglot books: the keys and move codes against books Debian's polyglot
// wrote, and the files that are no whole book.
#include "book/polyglot_book.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/polyglot_key.h"
#include "book_builder.h"
#include "engine/console.h"
#include "engine/game/notation.h"
#include "engine/rules/move_list.h"
#include "engine/standard_game.h"
#include "engine/worker.h"
#include "platform/platform.h"
#include "san.h"
#include "temp_dir.h"

namespace tolgar {
namespace {

std::string captured;
void Capture(const char* data, size_t size) { captured.append(data, size); }

// Sixteen big-endian bytes, written out by hand so the decoder is checked too.
std::string EntryBytes(uint64_t key, uint16_t move, uint16_t weight) {
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(key >> shift));
  bytes.push_back(static_cast<char>(move >> 8));
  bytes.push_back(static_cast<char>(move));
  bytes.push_back(static_cast<char>(weight >> 8));
  bytes.push_back(static_cast<char>(weight));
  bytes.append(4, '\x5A');  // the learn field, never read
  return bytes;
}

class PolyglotTest : public StandardGameTest {
 protected:
  void SetUp() override {
    StandardGameTest::SetUp();
    savedSink_ = console.sink;
    console.sink = Capture;
    console.debug = true;
    captured.clear();
  }
  void TearDown() override {
    FreeBook();
    console.sink = savedSink_;
    console.debug = false;
    StandardGameTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = temp_.Path() + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  static uint64_t KeyAfter(const std::string& moves) {
    Worker& w = MainWorker();
    LoadSearchPosition(w.pos, board.start);
    EXPECT_TRUE(PlayMoveList(w, moves)) << moves;
    uint64_t key = 0;
    EXPECT_TRUE(PolyglotKey(w.pos.search, key));
    return key;
  }

  testing::TempDir temp_;
  void (*savedSink_)(const char*, size_t) = nullptr;
};

// Each key read from a book that `polyglot make-book` made of the line and
// one move more.
TEST_F(PolyglotTest, KeysOfThePublishedTestPositions) {
  struct Case {
    const char* moves;
    uint64_t key;
  } const cases[] = {
      {"", 0x463b96181691fc9cull},
      {"e2e4", 0x823c9b50fd114196ull},
      {"e2e4 d7d5", 0x0756b94461c50fb0ull},
      {"e2e4 d7d5 e4e5", 0x662fafb965db29d4ull},
      {"e2e4 d7d5 e4e5 f7f5", 0x22a48b5a8e47ff78ull},  // e.p. on f6: no White pawn can take
      {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652a607ca3f242c1ull},
      {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00fdd303c946bdd9ull},
      {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3c8123ea7b067637ull},  // e.p. on c3, and b4 can take
      {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3", 0x93d32682782edfaeull},
      {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5c3f9b829b279560ull},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyAfter(c.moves), c.key) << "after '" << c.moves << "'";
}

// The book of the tests was made by `polyglot make-book` from these lines:
// every position a line passes is in it, with the move the line plays, so
// every key and move code (castling included) is checked against it.
TEST_F(PolyglotTest, EveryMoveOfTheOpeningLinesIsInTheirBook) {
  options.values[kBookFile].text = TOLGAR_OPENINGS_POLYGLOT;
  LoadBook(options.Text(kBookFile));
  ASSERT_TRUE(PolyglotBookPresent()) << captured;
  std::ifstream lines(TOLGAR_OPENING_LINES);
  ASSERT_TRUE(lines.good());
  Worker& w = MainWorker();
  int32_t checked = 0, castlings = 0;
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::istringstream words(line.substr(line.rfind('\t') + 1));
    LoadSearchPosition(w.pos, board.start);
    for (std::string word; words >> word;) {
      if (word.back() == '.') continue;  // a move number
      tool::SanMove san;
      ASSERT_TRUE(tool::ParseSan(word, san)) << word;
      const int32_t count = tool::LegalRootMoves();
      const int index = tool::MatchSan(san, w.pos.rootMoves, count);
      ASSERT_GE(index, 0) << line << ": " << word;
      uint64_t key = 0;
      ASSERT_TRUE(PolyglotKey(w.pos.search, key));
      const PolyglotRange range = FindPolyglotEntries(key);
      const uint16_t code = PolyglotMoveCode(w.pos.rootMoves[index]);
      bool found = false;
      for (uint32_t e = range.first; e < range.last; ++e) found |= polyglotBook.entries[e].move == code;
      EXPECT_TRUE(found) << line << ": " << word << " (" << PolyglotMoveText(code) << ")";
      castlings += san.castle != 0 ? 1 : 0;
      ++checked;
      ASSERT_TRUE(PlayMoveText(w, MoveText(w.pos.rootMoves[index])));
    }
  }
  EXPECT_GT(castlings, 0);
  EXPECT_GT(checked, 1000);
}

TEST_F(PolyglotTest, MoveCodes) {
  struct Case {
    const char* position;
    const char* move;
    uint16_t code;
  } const cases[] = {
      {"startpos", "g1f3", 0x0195},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0x0107},  // written e1h1
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", 0x0100},  // written e1a1
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", 0x0f3f},  // written e8h8
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 0x0f38},  // written e8a8
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 0x4c79},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", 0x1c79},
      {"4k3/8/8/8/8/8/6p1/4K3 b - - 0 1", "g2g1r", 0x3386},
  };
  Worker& w = MainWorker();
  for (const Case& c : cases) {
    if (std::string(c.position) == "startpos") {
      LoadSearchPosition(w.pos, board.start);
    } else {
      CopyPosition(board.start, game.parsed);
      int32_t pos = 1;
      ReadPositionText(w, c.position, pos);
      LoadSearchPosition(w.pos, game.parsed);
    }
    const int32_t count = tool::LegalRootMoves();
    int32_t found = 0;
    for (int32_t j = 0; j < count; ++j) {
      if (MoveText(w.pos.rootMoves[j]) != c.move) continue;
      EXPECT_EQ(PolyglotMoveCode(w.pos.rootMoves[j]), c.code) << c.position << " " << c.move;
      ++found;
    }
    EXPECT_EQ(found, 1) << c.position << " " << c.move;
  }
}

// A file that is no whole book: one line says what is wrong, and what whole
// entries it holds before the cut are kept.
TEST_F(PolyglotTest, DamagedFilesAreReported) {
  const std::string one = EntryBytes(0x463b96181691fc9cull, 0x031c, 3);
  const std::string two = EntryBytes(0x823c9b50fd114196ull, 0x0ce3, 1);
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;  // %s for the file's path
    size_t kept;
  } const cases[] = {
      {"empty", "", {"Polyglot book %s holds no whole entry"}, 0},
      {"cut inside its first entry",
       one.substr(0, 9),
       {"Polyglot book %s is 9 bytes, not a whole number of 16-byte entries: the last 9 bytes are left out",
        "Polyglot book %s holds no whole entry"},
       0},
      {"cut inside a later entry",
       one + two.substr(0, 7),
       {"Polyglot book %s is 23 bytes, not a whole number of 16-byte entries: the last 7 bytes are left out",
        "Polyglot book contains 1 positions and 1 moves"},
       1},
      {"out of key order",
       two + one,
       {"Polyglot book %s is not in key order: its entries are sorted",
        "Polyglot book contains 2 positions and 2 moves"},
       2},
  };
  for (const Case& c : cases) {
    captured.clear();
    const std::string path = Write(std::string("damaged.bin"), c.bytes);
    options.values[kBookFile].text = path;
    FreeBook();
    LoadBook(options.Text(kBookFile));
    std::string expected;
    for (std::string line : c.lines) {
      if (line.find("%s") != std::string::npos) line.replace(line.find("%s"), 2, path);
      expected += "info string " + line + std::string(platform::kLineEnd);
    }
    EXPECT_EQ(captured, expected) << c.label;
    EXPECT_EQ(polyglotBook.entries.size(), c.kept) << c.label;
    if (c.kept == 2) {
      EXPECT_EQ(polyglotBook.entries[0].key, 0x463b96181691fc9cull) << c.label;
    }
  }
}

// Another ending is the engine's own book, whatever the bytes.
TEST_F(PolyglotTest, OnlyANameEndingInBinIsReadAsPolyglot) {
  EXPECT_TRUE(IsPolyglotName("book.bin"));
  EXPECT_TRUE(IsPolyglotName("C:\\Books\\Perfect.BIN"));
  EXPECT_FALSE(IsPolyglotName("ECO.dat"));
  EXPECT_FALSE(IsPolyglotName("bin"));
  EXPECT_FALSE(IsPolyglotName("book.bin.dat"));
}

}  // namespace
}  // namespace tolgar
