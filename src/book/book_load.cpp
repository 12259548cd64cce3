#include <string>
#include <vector>

#include "book/book.h"
#include "engine/options/options.h"
#include "engine/report/console.h"
#include "lib/files.h"
#include "lib/format.h"

namespace tolgar {

namespace {

uint32_t CountPositions() {
  uint32_t count = 0;
  for (const BookEntry& entry : book.table)
    if (entry.weight != 0) ++count;
  return count;
}

}  // namespace

void LoadBook() {
  if (book.loaded) return;
  book.loaded = true;
  book.table.assign(kBookSlots, BookEntry{});
  book.count = 0;
  book.names.clear();
  book.nameCount = 0;

  const std::string& fileName = options.Text(kBookFile);
  if (fileName.empty()) return;
  std::string path = ExpandPath(fileName);
  std::string namesPath = ProgramDirectory() + kBookNamesFile;

  // A shorter file fills the first slots; the rest stay empty.
  std::vector<uint8_t> image(kBookBytes, 0);
  if (!ReadBlock(path, image.data(), kBookBytes)) {
    InfoString(files.lastErrorText);
    return;
  }
  for (uint32_t slot = 0; slot < kBookSlots; ++slot)
    book.table[slot] = DecodeBookEntry(&image[slot * kBookEntryBytes]);
  book.count = CountPositions();
  InfoString("Book contains " + FormatCount(book.count, 0, false) + " positions with transpositions");
  LoadBookNames(namesPath);
}

void FreeBook() {
  book.loaded = false;
  std::vector<BookEntry>().swap(book.table);
}

}  // namespace tolgar
