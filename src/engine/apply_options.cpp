#include "engine/apply_options.h"

#include <string>

#include "book/book.h"
#include "engine/console.h"
#include "engine/eval/weights.h"
#include "engine/game/types.h"
#include "engine/options/options.h"
#include "engine/search/tablebase.h"
#include "engine/search/threads.h"
#include "engine/search/tt.h"

namespace tolgar {

namespace {

constexpr uint64_t kBytesPerMegabyte = 1048576;
constexpr uint64_t kBytesPerEntry = sizeof(HashEntry);

void ApplyHash() {
  uint64_t requested = static_cast<uint64_t>(options.Value(kHash)) * kBytesPerMegabyte / kBytesPerEntry;
  SetTableLimit();
  if (!ResizeTable(static_cast<uint32_t>(requested)))
    InfoString("Hash allocation failed, keeping " + std::to_string(transTable.size) + " entries");
}

}  // namespace

void HandOptionValuesOn() {
  EvalStyle& style = weights.style;
  style.materialPositional = options.Value(kStyleMaterialPositional);
  style.passiveActive = options.Value(kStylePassiveActive);
  style.pawnStructure = options.Value(kPawnStructure);
  style.randomValue = options.Value(kRandomValue);
  style.randomPlay = options.Value(kRandomPlay) != 0;
}

void ApplyOption(int index) {
  HandOptionValuesOn();
  switch (index) {
    case kBookFile:
      if (options.Value(kOwnBook) != 0) {
        FreeBook();
        LoadBook(options.Text(kBookFile));
      }
      break;
    case kClearHash:
      ClearTable();
      break;
    case kHash:
      ApplyHash();
      break;
    case kOwnBook:
      if (options.Value(kOwnBook) != 0) LoadBook(options.Text(kBookFile));
      break;
    case kRandomPlay:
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
    case kSyzygyPath:
      LoadTablebases();
      break;
#endif
    default:
      break;
  }
}

}  // namespace tolgar
