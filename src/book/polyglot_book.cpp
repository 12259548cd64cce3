/*
 * Loads a Polyglot book into one global array ordered by key and answers lookups from it by binary
 * search. Loading goes from a check of the file through chunked reading and decoding to a sort
 * where one is needed; the global book is filled only at the end, so a failed load leaves it
 * empty. A lookup yields an index range, which PolyglotWeights turns into one weight a root move.
 * Such a range holds only until the book is freed or loaded again.
 */
#include "book/polyglot_book.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "book/polyglot_key.h"
#include "engine/console.h"
#include "engine/game/board.h"
#include "lib/files.h"
#include "lib/format.h"
#include "lib/strings.h"

namespace tolgar {

PolyglotBook polyglotBook;

namespace {

// Entries read at a time: a book of millions of entries is decoded as it is
// read, never held twice.
constexpr uint64_t kChunkEntries = 4096;
// The largest books published are a few hundred MB; a file past this is
// read only this far, so that a wrong file cannot take all the memory.
constexpr uint64_t kMaxBookBytes = uint64_t{1} << 30;
constexpr int kByteBits = 8;
constexpr int kKeyBytes = 8;
constexpr int kMoveOffset = 8;
constexpr int kWeightOffset = 10;
constexpr uint32_t kMaxWeight = 65535;
constexpr int kSquareBits = 6;
constexpr int kFileBits = 3;
constexpr uint16_t kSquareMask = 63;
constexpr uint16_t kFileMask = 7;
constexpr char kPromotionLetters[] = " nbrq???";

// The first byte ends up highest, whatever the machine's byte order: 0x12 0x34 gives 0x12 << 8 |
// 0x34 = 0x1234.
uint64_t ReadBigEndian(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << kByteBits) | bytes[i];
  return value;
}

std::string Bytes(uint64_t count) { return FormatCount(static_cast<int64_t>(count), 0, false) + " bytes"; }

void ReportFileError() {
  std::string text = files.lastErrorText;
  ReplaceEvery(text, "\n", ": ");
  InfoString(text);
}

// Compares keys alone, so the entries of one position count as equal in the sort and in both
// searches, whatever their moves and weights.
bool KeyBefore(const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; }

// Reads the whole entries of the file; false when nothing could be read.
bool ReadEntries(const std::string& path, std::vector<PolyglotEntry>& entries) {
  TFile file;
  if (!file.Open(path)) {
    ReportFileError();
    return false;
  }
  const uint64_t size = file.Size();
  // The division drops a partial entry at the end: a 50-byte file gives 3 entries and leaves 2
  // bytes over.
  const uint64_t whole = std::min(size, kMaxBookBytes) / kPolyglotEntryBytes;
  if (size > kMaxBookBytes) {
    InfoString("Polyglot book " + path + " is " + Bytes(size) + ": only the first " + Bytes(kMaxBookBytes) +
               " are read");
  } else if (size % kPolyglotEntryBytes != 0) {
    InfoString("Polyglot book " + path + " is " + Bytes(size) + ", not a whole number of " +
               std::to_string(kPolyglotEntryBytes) + "-byte entries: the last " + Bytes(size % kPolyglotEntryBytes) +
               " are left out");
  }
  std::vector<uint8_t> chunk(kChunkEntries * kPolyglotEntryBytes);
  entries.reserve(whole);
  // Cleared first so that the check in the loop sees only errors of these reads.
  files.lastErrorCode = 0;
  for (uint64_t done = 0; done < whole;) {
    const uint64_t count = std::min(kChunkEntries, whole - done);
    const uint64_t before = file.Position();
    file.Read(chunk.data(), count * kPolyglotEntryBytes);
    // The advance of the file position tells how much the read delivered; the division leaves out
    // an entry that arrived in part.
    const uint64_t got = (file.Position() - before) / kPolyglotEntryBytes;
    for (uint64_t i = 0; i < got; ++i) entries.push_back(DecodePolyglotEntry(&chunk[i * kPolyglotEntryBytes]));
    done += got;
    // Stopping here also keeps the loop from running on forever when a read delivers nothing. The
    // entries decoded so far are kept and the function still answers true.
    if (files.lastErrorCode != 0 || got < count) {
      if (files.lastErrorCode != 0) ReportFileError();
      InfoString("Polyglot book " + path + " is cut short: " + Bytes(done * kPolyglotEntryBytes) + " of " +
                 Bytes(whole * kPolyglotEntryBytes) + " read");
      break;
    }
  }
  return true;
}

// Needs the entries in key order, where equal keys stand side by side and a change of key marks a
// new position: keys 5, 5, 9 count as 2.
uint32_t CountPositions(const std::vector<PolyglotEntry>& entries) {
  uint32_t count = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (i == 0 || entries[i].key != entries[i - 1].key) ++count;
  return count;
}

}  // namespace

bool IsPolyglotName(const std::string& fileName) {
  const std::string suffix = kPolyglotSuffix;
  // For a name shorter than the suffix the unsigned subtraction below would wrap round.
  if (fileName.size() < suffix.size()) return false;
  std::string end = fileName.substr(fileName.size() - suffix.size());
  std::transform(end.begin(), end.end(), end.begin(), LowerLetter);
  return end == suffix;
}

PolyglotEntry DecodePolyglotEntry(const uint8_t* bytes) {
  PolyglotEntry entry;
  entry.key = ReadBigEndian(bytes, kKeyBytes);
  entry.move = static_cast<uint16_t>(ReadBigEndian(bytes + kMoveOffset, 2));
  entry.weight = static_cast<uint16_t>(ReadBigEndian(bytes + kWeightOffset, 2));
  return entry;
}

void LoadPolyglotBook(const std::string& path) {
  FreePolyglotBook();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // A path that does not exist passes this test and is reported when ReadEntries fails to open it.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    InfoString("Book file " + path + " is not a regular file");
    return;
  }
  std::vector<PolyglotEntry> entries;
  if (!ReadEntries(path, entries)) return;
  if (entries.empty()) {
    InfoString("Polyglot book " + path + " holds no whole entry");
    return;
  }
  if (!std::is_sorted(entries.begin(), entries.end(), KeyBefore)) {
    InfoString("Polyglot book " + path + " is not in key order: its entries are sorted");
    // The stable sort keeps the entries of one position in the order they had in the file.
    std::stable_sort(entries.begin(), entries.end(), KeyBefore);
  }
  polyglotBook.entries = std::move(entries);
  polyglotBook.positions = CountPositions(polyglotBook.entries);
  InfoString("Polyglot book contains " + FormatCount(polyglotBook.positions, 0, false) + " positions and " +
             FormatCount(static_cast<int64_t>(polyglotBook.entries.size()), 0, false) + " moves");
}

int32_t PolyglotWeights(PolyglotRange range, const Move* moves, int32_t count, uint16_t* weights, uint16_t& unnamed) {
  // The sums have 32 bits so that an addition cannot wrap before the cap is applied: 60000 + 10000
  // becomes 65535, where 16 bits would give 4464.
  uint32_t sums[kRootMoveCapacity] = {};
  count = std::min<int32_t>(count, kRootMoveCapacity);
  int32_t unmatched = 0;
  for (uint32_t e = range.first; e < range.last; ++e) {
    const PolyglotEntry& entry = polyglotBook.entries[e];
    int32_t j = 0;
    while (j < count && PolyglotMoveCode(moves[j]) != entry.move) ++j;
    if (j == count) {
      // Written for the first unmatched entry only; when all entries match, the caller's value
      // stays as it was.
      if (unmatched++ == 0) unnamed = entry.move;
      continue;
    }
    sums[j] = std::min(kMaxWeight, sums[j] + entry.weight);
  }
  for (int32_t j = 0; j < count; ++j) weights[j] = static_cast<uint16_t>(sums[j]);
  return unmatched;
}

std::string PolyglotMoveText(uint16_t code) {
  std::string text;
  // The from square is in bits 6 to 11 and the to square in bits 0 to 5. Code 796 is 12 * 64 + 28:
  // square 12 is file 4, rank 1, and 28 is file 4, rank 3, which gives e2e4.
  for (int shift : {kSquareBits, 0}) {
    const uint16_t square = (code >> shift) & kSquareMask;
    text += static_cast<char>('a' + (square & kFileMask));
    text += static_cast<char>('1' + (square >> kFileBits));
  }
  // Bits 12 to 14 pick the letter. The mask keeps the index within the eight characters; 0 finds
  // the blank, which adds nothing to the text.
  const char promotion = kPromotionLetters[(code >> (2 * kSquareBits)) & kFileMask];
  if (promotion != ' ') text += promotion;
  return text;
}

void FreePolyglotBook() {
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<PolyglotEntry>().swap(polyglotBook.entries);
  polyglotBook.positions = 0;
}

PolyglotRange FindPolyglotEntries(uint64_t key) {
  const std::vector<PolyglotEntry>& entries = polyglotBook.entries;
  const PolyglotEntry probe{key, 0, 0};
  auto first = std::lower_bound(entries.begin(), entries.end(), probe, KeyBefore);
  // The second search starts at first, as no match can lie before it. For an absent key both
  // searches end at the same place.
  auto last = std::upper_bound(first, entries.end(), probe, KeyBefore);
  return PolyglotRange{static_cast<uint32_t>(first - entries.begin()), static_cast<uint32_t>(last - entries.begin())};
}

}  // namespace tolgar
