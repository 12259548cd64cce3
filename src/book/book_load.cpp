#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "book/book.h"
#include "book/polyglot_book.h"
#include "engine/console.h"
#include "lib/files.h"
#include "lib/format.h"
#include "lib/strings.h"

namespace tolgar {

namespace {

uint32_t CountPositions() {
  uint32_t count = 0;
  for (const BookEntry& entry : book.table)
    if (entry.weight != 0) ++count;
  return count;
}

// The file error text holds a line feed after the name; a client reads one line.
void ReportFileError() {
  std::string text = files.lastErrorText;
  ReplaceEvery(text, "\n", ": ");
  InfoString(text);
}

// Reads the start of the book file into the image; false when nothing could
// be read. What went wrong is reported once.
bool ReadBookFile(const std::string& path, std::vector<uint8_t>& image) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    InfoString("Book file " + path + " is not a regular file");
    return false;
  }
  TFile file;
  if (!file.Open(path)) {
    ReportFileError();
    return false;
  }
  const uint64_t count = std::min<uint64_t>(file.Size(), kBookBytes);
  files.lastErrorCode = 0;
  file.Read(image.data(), count);
  if (files.lastErrorCode != 0) {
    ReportFileError();
    return false;
  }
  // A shorter image is a valid book, but usually a file cut short.
  if (file.Position() < kBookBytes) {
    InfoString("Book file " + path + " is short: " + FormatCount(file.Position(), 0, false) + " of " +
               FormatCount(kBookBytes, 0, false) + " bytes");
  }
  return true;
}

}  // namespace

void FillBookTable(const uint8_t* image) {
  book.table.assign(kBookSlots, BookEntry{});
  for (uint32_t slot = 0; slot < kBookSlots; ++slot) book.table[slot] = DecodeBookEntry(&image[slot * kBookEntryBytes]);
  book.count = CountPositions();
}

void LoadBook(const std::string& fileName) {
  if (book.loaded && book.loadedName == fileName) return;
  book.loaded = true;
  book.loadedName = fileName;
  book.table.assign(kBookSlots, BookEntry{});
  book.count = 0;
  book.names.clear();
  book.nameCount = 0;
  FreePolyglotBook();

  if (fileName.empty()) return;
  std::string path = ExpandPath(fileName);
  if (IsPolyglotName(fileName)) {
    std::vector<BookEntry>().swap(book.table);
    LoadPolyglotBook(path);
    return;
  }
  std::string namesPath = ProgramDirectory() + kBookNamesFile;

  // A shorter file fills the first slots; the rest stay empty.
  std::vector<uint8_t> image(kBookBytes, 0);
  if (!ReadBookFile(path, image)) return;
  FillBookTable(image.data());
  InfoString("Book contains " + FormatCount(book.count, 0, false) + " positions with transpositions");
  LoadBookNames(namesPath);
}

void FreeBook() {
  book.loaded = false;
  book.loadedName.clear();
  std::vector<BookEntry>().swap(book.table);
  FreePolyglotBook();
}

}  // namespace tolgar
