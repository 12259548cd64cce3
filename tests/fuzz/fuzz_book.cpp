// The book loader on a file of any content, the names parser on the same
// bytes as text, and book look-ups at the root of the start position.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

#include "book/book.h"
#include "engine/game/board.h"
#include "engine/options/options.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/worker.h"
#include "fuzz_support.h"

namespace {

// The process id in the name keeps fuzz processes that run side by side from overwriting each
// other's book, and the static makes every input of one process reuse the same file.
const std::string& BookPath() {
  static const std::string path = "/tmp/tolgar-fuzz-book-" + std::to_string(getpid()) + ".dat";
  return path;
}

// Opening with "wb" truncates, so an input of no bytes still replaces the previous book with an
// empty file.
void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  tolgar::fuzz::Require(file != nullptr, "temporary book file can be written");
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolgar;
  Worker& w = MainWorker();
  fuzz::ResetEngine();
  WriteFile(BookPath(), data, size);
  options.values[kBookFile].text = BookPath();
  LoadBook(options.Text(kBookFile));
  // This must hold for any bytes, an empty file included.
  fuzz::Require(book.loaded && book.table.size() == kBookSlots, "a loaded book has its full table");
  // A slot of weight 0 counts as empty, so this recount has to agree with the count the loader
  // kept.
  uint32_t counted = 0;
  for (const BookEntry& entry : book.table) counted += entry.weight != 0 ? 1 : 0;
  fuzz::Require(counted == book.count, "position count matches the table");
  LoadSearchPosition(w.pos, game.position);
  // The generated list goes into the root moves here, and the pointer returns to the stack once
  // filtering is done.
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  w.pos.listStart = w.pos.stack;
  ParseBookNames(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
