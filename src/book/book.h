// The opening book: a 32,768-slot hash table of positions read from one file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game/board.h"

namespace tolgar {

// Ten bytes, little-endian on disk.
struct BookEntry {
  uint32_t checkKey;
  uint16_t occupancy;
  uint16_t unread;
  uint16_t weight;
};

constexpr uint32_t kBookSlots = 32768;
constexpr uint32_t kBookEntryBytes = 10;
constexpr uint32_t kBookBytes = kBookSlots * kBookEntryBytes;

// Below the program directory.
constexpr const char* kBookNamesFile = "ECO/ECONames.txt";

struct TBookName {
  std::string code;  // at most three characters
  std::string name;
  std::string rest;
};

struct Book {
  bool loaded = false;
  // The "Book File" text the table was loaded for: another text loads again.
  std::string loadedName;
  std::vector<BookEntry> table;  // empty while absent
  uint32_t count = 0;
  std::vector<TBookName> names;
  int32_t nameCount = 0;
};

extern Book book;

// The opening names file is read up to this size; the shipped one is far smaller.
constexpr uint64_t kMaxBookNamesBytes = 4u << 20;

// Loads the book file (the "Book File" option) and the opening names; a no-op while
// the book loaded for that name is in place. A name ending in ".bin" is read
// as a Polyglot book instead (polyglot_book.h), with no names. Only a regular file is read (a
// pipe or a device could block the engine for good); a file that cannot be
// read, a read error and a file shorter than the table are each reported
// with one info string line.
void LoadBook(const std::string& fileName);
// Releases the table (or the Polyglot book) and clears the loaded mark; the names stay.
void FreeBook();
// Called at shutdown, after FreeBook.
void ReleaseBookNames();
// Fills the names table from a names file; a missing file or anything but a
// regular file leaves it empty.
void LoadBookNames(const std::string& path);
// Appends the records of the text of a names file to the names table.
void ParseBookNames(std::string_view text);
// Decodes a table image of kBookBytes bytes into the table and counts the
// positions.
void FillBookTable(const uint8_t* image);

// The on-disk form of one slot, shared with the book builder.
BookEntry DecodeBookEntry(const uint8_t* bytes);
void EncodeBookEntry(const BookEntry& entry, uint8_t* bytes);
inline bool BookPresent() { return !book.table.empty(); }
// The entry of the position, or nullptr. Call only while the table is present.
const BookEntry* FindBookEntry(const Position& position);

}  // namespace tolgar
