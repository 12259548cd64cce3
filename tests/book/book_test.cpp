/*
 * Checks how the opening book and the opening names are loaded, looked up and freed, using small
 * files written byte by byte to a temporary directory. A typical test writes a file, names it in
 * the kBookFile option, calls LoadBook, and then inspects the global book, calls FindBookEntry or
 * compares the console text gathered in captured. Some lookup tests load an empty table and fill
 * its slots directly. Book, options and console are global, so the fixture sets them up and puts
 * them back around each test, and a test that checks the output of a later load clears captured
 * first.
 */
#include "book/book.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/options/options.h"
#include "platform/special_files.h"
#include "temp_dir.h"

namespace tolgar {
namespace {

std::string captured;
// console.sink is a bare function pointer and can carry no state, so the text goes to a global. It
// piles up over calls until something clears it.
void Capture(const char* data, size_t size) { captured.append(data, size); }

// All four bytes differ, so a decoder that swaps bytes or halves ends up with another key.
constexpr uint32_t kKey = 0x12345678;

// Ten little-endian bytes, written out by hand so the decoder is checked too.
std::string EntryBytes(uint32_t checkKey, uint16_t occupancy, uint16_t weight, uint16_t unread = 0) {
  // File order is check key with its low half first, occupancy, unread, weight; the parameters
  // list weight before unread. kKey comes out as the bytes 78 56 34 12.
  const uint32_t words[] = {checkKey & 0xFFFF, checkKey >> 16, occupancy, unread, weight};
  std::string bytes;
  for (uint32_t w : words) {
    bytes.push_back(static_cast<char>(w & 0xFF));
    bytes.push_back(static_cast<char>(w >> 8));
  }
  return bytes;
}

// The low 15 bits of indexKey choose the slot where the lookup starts, and checkKey decides
// whether an entry matches.
Position Keyed(uint32_t indexKey, uint32_t checkKey) {
  Position position{};
  position.st.indexKey = indexKey;
  position.st.checkKey = checkKey;
  return position;
}

class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFile_ = options.values[kBookFile].text;
    savedSink_ = console.sink;
    console.sink = Capture;
    console.debug = true;
    captured.clear();
    FreeBook();
  }
  void TearDown() override {
    FreeBook();
    ReleaseBookNames();
    console.sink = savedSink_;
    console.debug = false;
    options.values[kBookFile].text = savedFile_;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + name;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps line ends as given, and trunc lets a test replace an
    // earlier file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  void UseBookFile(const std::string& path) { options.values[kBookFile].text = path; }
  // An empty table as LoadBook leaves it, for placing entries directly.
  void EmptyTable() {
    // This gives a new table only when no book is loaded under the same name, so a test that needs
    // a second one calls FreeBook before it.
    UseBookFile("");
    LoadBook(options.Text(kBookFile));
  }

  testing::TempDir temp_;
  // Must be declared after temp_, since members are initialised in order of declaration. The path
  // already ends in a separator, as file names are appended directly.
  const std::string& dir_ = temp_.Path();
  std::string savedFile_;
  void (*savedSink_)(const char*, size_t) = nullptr;
};

TEST_F(BookTest, TenByteBookHoldsOnePositionInSlotZero) {
  const std::string path = Write("one.dat", EntryBytes(kKey, 1, 5, 0xABCD));
  UseBookFile(path);
  LoadBook(options.Text(kBookFile));
  EXPECT_EQ(captured,
            "info string Book file " + path + " is short: 10 of 327,680 bytes" + std::string(platform::kLineEnd) +
                "info string Book contains 1 positions with transpositions" + std::string(platform::kLineEnd));
  EXPECT_EQ(book.count, 1u);
  // The low 15 bits of 0x7FFF8000 are zero, so the lookup starts at slot 0 although the index key
  // is large.
  const BookEntry* entry = FindBookEntry(Keyed(0x7FFF8000, kKey));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->weight, 5);
  EXPECT_EQ(entry->occupancy, 1);
  EXPECT_EQ(entry->unread, 0xABCD);
  // Slot 0 is in use with another check key and slot 1 is empty, which ends the search.
  EXPECT_EQ(FindBookEntry(Keyed(0, kKey + 1)), nullptr);
}

TEST_F(BookTest, CountSkipsWeightZeroAndUsesTheThousandsSeparator) {
  std::string image;
  for (int i = 0; i < 1500; ++i) image += EntryBytes(kKey + i, 1, 1);
  // This entry lands in slot 1500 behind 1,500 used ones. Weight 0 keeps it out of the count, but
  // a lookup from slot 0 still walks past the others and finds it.
  image += EntryBytes(kKey - 1, 1, 0);
  // Padding to the full size avoids the message about a short file, so the count line is the only
  // output.
  image += std::string(kBookBytes - image.size(), '\0');
  UseBookFile(Write("many.dat", image));
  LoadBook(options.Text(kBookFile));
  EXPECT_EQ(captured,
            "info string Book contains 1,500 positions with transpositions" + std::string(platform::kLineEnd));
  const BookEntry* unweighted = FindBookEntry(Keyed(0, kKey - 1));
  ASSERT_NE(unweighted, nullptr);
  EXPECT_EQ(unweighted->weight, 0);
}

TEST_F(BookTest, BytesBeyondTheTableAreNotRead) {
  UseBookFile(Write("long.dat", std::string(kBookBytes, '\0') + EntryBytes(kKey, 1, 9)));
  LoadBook(options.Text(kBookFile));
  // The entry after the last slot has weight 9 and would raise the count to 1 if it were read.
  EXPECT_EQ(book.count, 0u);
  EXPECT_EQ(book.table.size(), kBookSlots);
}

struct LookupCase {
  const char* what;
  std::vector<std::pair<uint32_t, BookEntry>> slots;
  uint32_t indexKey;
  int expectedWeight;  // -1: not found
};

TEST_F(BookTest, LookupProbesLinearlyAndStopsAtAnEmptySlot) {
  // Each case gives the filled slots, the index key and the expected weight. In the wrapping case
  // 0x00017FFF starts at 32767, finds another key there and goes on to slot 0. In the fourth case
  // the search starts at 5 and stops at the empty slot 6, so the matching entry in 7 is not
  // reached.
  const std::vector<LookupCase> cases = {
      {"home slot", {{7, {kKey, 1, 0, 3}}}, 7, 3},
      {"next slot", {{7, {kKey + 1, 1, 0, 3}}, {8, {kKey, 1, 0, 4}}}, 7, 4},
      {"wraps from 32767 to 0", {{32767, {kKey + 1, 1, 0, 3}}, {0, {kKey, 1, 0, 6}}}, 0x00017FFF, 6},
      {"empty slot ends the probe", {{5, {kKey + 1, 1, 0, 3}}, {7, {kKey, 1, 0, 4}}}, 5, -1},
      {"empty home slot", {{8, {kKey, 1, 0, 4}}}, 7, -1},
      {"any nonzero occupancy is used", {{7, {kKey + 1, 0xFFFF, 0, 3}}, {8, {kKey, 2, 0, 4}}}, 7, 4},
  };
  for (const LookupCase& c : cases) {
    // Without this, LoadBook would see the same file name again and keep the entries of the
    // previous case.
    FreeBook();
    EmptyTable();
    for (const auto& [slot, entry] : c.slots) book.table[slot] = entry;
    const BookEntry* found = FindBookEntry(Keyed(c.indexKey, kKey));
    if (c.expectedWeight < 0) {
      EXPECT_EQ(found, nullptr) << c.what;
    } else {
      ASSERT_NE(found, nullptr) << c.what;
      EXPECT_EQ(found->weight, c.expectedWeight) << c.what;
    }
  }
}

TEST_F(BookTest, LookupInAFullTableEnds) {
  EmptyTable();
  // The check keys are the slot numbers, so kBookSlots + 5 matches none. With no empty slot to
  // stop it, the lookup has to end after one full round.
  for (uint32_t slot = 0; slot < kBookSlots; ++slot) book.table[slot] = {slot, 1, 0, 1};
  EXPECT_EQ(FindBookEntry(Keyed(100, kBookSlots + 5)), nullptr);
  // The longest search that succeeds: from slot 100 up to 32767 and on from 0 to 99, which visits
  // each slot once.
  const BookEntry* found = FindBookEntry(Keyed(100, 99));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &book.table[99]);
}

TEST_F(BookTest, EmptyBookFileLoadsAnEmptyBookSilently) {
  UseBookFile("");
  LoadBook(options.Text(kBookFile));
  EXPECT_EQ(captured, "");
  EXPECT_TRUE(BookPresent());
  EXPECT_TRUE(book.loaded);
  EXPECT_EQ(book.count, 0u);
  // An unused slot has check key 0 as well, so occupancy must be tested before the key or this
  // lookup would match.
  EXPECT_EQ(FindBookEntry(Keyed(0, 0)), nullptr);
}

TEST_F(BookTest, MissingFileReportsTheErrorOnOneLine) {
  std::string path = dir_ + "absent.dat";
  UseBookFile(path);
  LoadBook(options.Text(kBookFile));
  // The system's wording in between is checked with the file unit.
  const std::string head = "info string " + path + ": ";
  const std::string tail = " (2)" + std::string(platform::kLineEnd);
  // Checked first because the subtraction below is unsigned: with output shorter than the tail it
  // would wrap and substr would throw.
  ASSERT_GT(captured.size(), head.size() + tail.size()) << captured;
  EXPECT_EQ(captured.substr(0, head.size()), head);
  EXPECT_EQ(captured.substr(captured.size() - tail.size()), tail);
  // A failed load still leaves a book in place, an empty one, so lookups have a table to work on.
  EXPECT_TRUE(BookPresent());
  EXPECT_EQ(book.count, 0u);
}

TEST_F(BookTest, OnlyFreeBookMakesTheNextLoadReadAgain) {
  std::string path = Write("change.dat", EntryBytes(kKey, 1, 5));
  UseBookFile(path);
  LoadBook(options.Text(kBookFile));
  // The file now differs in weight and length, but its name does not. The next LoadBook must print
  // nothing and keep weight 5; only after FreeBook do the 20 bytes and weight 7 appear.
  Write("change.dat", EntryBytes(kKey, 1, 7) + EntryBytes(kKey + 1, 1, 7));
  captured.clear();
  LoadBook(options.Text(kBookFile));
  EXPECT_EQ(captured, "");
  EXPECT_EQ(FindBookEntry(Keyed(0, kKey))->weight, 5);

  FreeBook();
  EXPECT_FALSE(BookPresent());
  EXPECT_FALSE(book.loaded);
  LoadBook(options.Text(kBookFile));
  EXPECT_EQ(captured,
            "info string Book file " + path + " is short: 20 of 327,680 bytes" + std::string(platform::kLineEnd) +
                "info string Book contains 2 positions with transpositions" + std::string(platform::kLineEnd));
  EXPECT_EQ(FindBookEntry(Keyed(0, kKey))->weight, 7);
}

// Another name is another book: it is read even while a book is loaded.
TEST_F(BookTest, AnotherBookFileNameLoadsAgain) {
  UseBookFile(Write("first.dat", EntryBytes(kKey, 1, 5)));
  LoadBook(options.Text(kBookFile));
  UseBookFile(Write("second.dat", EntryBytes(kKey, 1, 8)));
  LoadBook(options.Text(kBookFile));
  EXPECT_EQ(FindBookEntry(Keyed(0, kKey))->weight, 8);
  // The empty name counts as a change too, so the entry from second.dat must be gone.
  UseBookFile("");
  LoadBook(options.Text(kBookFile));
  EXPECT_EQ(book.count, 0u);
}

// What no regular file holds gives an empty book, never a wait or a crash.
TEST_F(BookTest, DirectoryAndPipeAreNotRead) {
  for (const std::string& path : testing::NonRegularFiles(dir_)) {
    // Each path is a new name, so LoadBook tries it without FreeBook, and clearing here leaves
    // just the message for this path.
    captured.clear();
    UseBookFile(path);
    LoadBook(options.Text(kBookFile));
    EXPECT_EQ(captured, "info string Book file " + path + " is not a regular file" + std::string(platform::kLineEnd))
        << path;
    EXPECT_TRUE(BookPresent());
    EXPECT_EQ(book.count, 0u);
  }
}

// The names file is read only up to its cap, so a huge file cannot exhaust memory.
TEST_F(BookTest, NamesFileIsReadUpToItsCap) {
  const std::string line = "A00\tX\tY\n";
  std::string text;
  // A line has 8 bytes, so 4,194,304 / 8 = 524,288 lines fill the cap exactly and the B00 line
  // begins at the first byte beyond it.
  for (uint64_t i = 0; i < kMaxBookNamesBytes / line.size(); ++i) text += line;
  const std::string path = Write("big.txt", text + "B00\tLast\tZ\n");
  LoadBookNames(path);
  EXPECT_EQ(captured,
            "info string Opening names file " + path + " read up to 4,194,304 bytes" + std::string(platform::kLineEnd));
  ASSERT_EQ(book.nameCount, static_cast<int32_t>(kMaxBookNamesBytes / line.size()));
  EXPECT_EQ(book.names[book.nameCount - 1].name, "X");
}

TEST_F(BookTest, NamesLinesSplitIntoCodeNameAndRest) {
  LoadBookNames(Write("names.txt",
                      "A00\tAmar Opening\t1. Nh3\r\n"
                      "B123\tLong Code\t1. e4 c5\n"
                      "C2\tShort\t\r\n"
                      "D00\tNo rest\n"
                      "E00\tRuns on\tx\n"));
  // Five lines give four entries, because the D00 line has one tab and takes in the line after it.
  // A code is cut to three characters, B123 to B12, and a carriage return before the line end is
  // dropped.
  ASSERT_EQ(book.nameCount, 4);
  // The vector may be longer than the number of names; nameCount says how many entries are valid.
  EXPECT_GE(book.names.size(), 4u);
  const TBookName expected[] = {
      {"A00", "Amar Opening", "1. Nh3"},
      {"B12", "Long Code", "1. e4 c5"},
      {"C2", "Short", ""},
      // Fewer than two tabs: the name field runs on into the next line.
      {"D00", "No rest\nE00", "Runs on\tx"},
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(book.names[i].code, expected[i].code) << i;
    EXPECT_EQ(book.names[i].name, expected[i].name) << i;
    EXPECT_EQ(book.names[i].rest, expected[i].rest) << i;
  }
}

TEST_F(BookTest, MissingNamesFileLeavesTheTableEmpty) {
  LoadBookNames(dir_ + "no_names.txt");
  EXPECT_EQ(book.nameCount, 0);
  // Unlike a missing book file, a missing names file is not reported.
  EXPECT_EQ(captured, "");
}

TEST_F(BookTest, LoadBookEmptiesTheNamesTable) {
  LoadBookNames(Write("names.txt", "A00\tAmar\t1. Nh3\n"));
  ASSERT_EQ(book.nameCount, 1);
  UseBookFile("");
  LoadBook(options.Text(kBookFile));
  // Names therefore have to be loaded after the book; the other order loses them.
  EXPECT_EQ(book.nameCount, 0);
}

}  // namespace
}  // namespace tolgar
