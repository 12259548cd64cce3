// The effects of a changed option value on the rest of the engine.
#include <string>

#include "book/book.h"
#include "engine/eval/weights.h"
#include "engine/game/types.h"
#include "engine/options/options.h"
#include "engine/report/console.h"
#include "engine/search/tablebase.h"
#include "engine/search/threads.h"
#include "engine/search/tt.h"

namespace tolgar {

namespace {

constexpr uint64_t kBytesPerMegabyte = 1048576;
constexpr uint64_t kBytesPerEntry = sizeof(HashEntry);

// The option counts megabytes and the table counts entries. When the resize fails, the note gives
// the size still in use, not the one asked for.
void ApplyHash() {
  uint64_t requested = static_cast<uint64_t>(options.Value(kHash)) * kBytesPerMegabyte / kBytesPerEntry;
  SetTableLimit();
  if (!ResizeTable(static_cast<uint32_t>(requested)))
    InfoString("Hash allocation failed, keeping " + std::to_string(transTable.size) + " entries");
}

}  // namespace

// Expects the new value to be in the option store already, as the cases read it from there. An
// option without a case needs no action here.
void ApplyOption(int index) {
  switch (index) {
    case kBookFile:
      // With the own book off, a new file name loads nothing.
      if (options.Value(kOwnBook) != 0) {
        FreeBook();
        LoadBook();
      }
      break;
    case kClearHash:
      ClearTable();
      break;
    case kHash:
      ApplyHash();
      break;
    case kOwnBook:
      if (options.Value(kOwnBook) != 0) LoadBook();
      break;
    case kRandomPlay:
      // Switching random play off sets the weights up again; switching it on changes nothing here.
      if (options.Value(kRandomPlay) == 0) SetUpWeights();
      break;
    case kPawnStructure:
    case kStyleMaterialPositional:
    case kStylePassiveActive:
      SetUpWeights();
      break;
    case kThreads:
      SetThreadCount(options.Value(kThreads));
      break;
    case kChess960:
      game.opt.chess960 = options.Value(kChess960) != 0;
      break;
#ifdef TOLGAR_SYZYGY
    // This index exists only in a tablebase build, so the case needs the same condition as the
    // enum.
    case kSyzygyPath:
      LoadTablebases();
      break;
#endif
    default:
      break;
  }
}

}  // namespace tolgar
