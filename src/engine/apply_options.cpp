#include "engine/apply_options.h"

#include <iterator>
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

// Up to this size a table is fitted to a power of two entries, as it always
// was (the bench's node counts rest on it); above, it takes the size asked.
constexpr int32_t kLargestFittedMegabytes = 2048;

void ApplyHash() {
  const uint64_t megabytes = static_cast<uint64_t>(options.Value(kHash));
  SetTableLimit();
  const bool resized = megabytes <= kLargestFittedMegabytes
                           ? ResizeTable(static_cast<uint32_t>(megabytes * kBytesPerMegabyte / kBytesPerEntry))
                           : ResizeTableToBytes(megabytes * kBytesPerMegabyte);
  if (!resized) InfoString("Hash allocation failed, keeping " + std::to_string(transTable.size) + " entries");
}

void ReloadBook() {
  if (options.Value(kOwnBook) == 0) return;
  FreeBook();
  LoadBook(options.Text(kBookFile));
}

void LoadOwnBook() {
  if (options.Value(kOwnBook) != 0) LoadBook(options.Text(kBookFile));
}

// Random weights are drawn afresh at every search; without them the
// weights go back to those of the style.
void ApplyRandomPlay() {
  if (options.Value(kRandomPlay) == 0) SetUpWeights();
}

void ApplyThreads() { SetThreadCount(options.Value(kThreads)); }

void ApplyChess960() { game.opt.chess960 = options.Value(kChess960) != 0; }

// What a change of the option does at once, beyond handing the style values
// on; none for the options a search reads when it starts (SearchParams),
// the clock when a move is timed, or the book when it is probed.
struct OptionEffect {
  OptionIndex index;
  void (*apply)();
};

constexpr OptionEffect kEffects[] = {
    {kAspirationWindow, nullptr},
    {kBookAccept, nullptr},
    {kBookFile, ReloadBook},
    {kClearHash, ClearTable},
    {kDrawScore, nullptr},
    {kFutilityPruning, nullptr},
    {kHash, ApplyHash},
    {kMoveOverhead, nullptr},
    {kMultiPV, nullptr},
    {kNullMovePruning, nullptr},
    {kOwnBook, LoadOwnBook},
    {kPawnStructure, SetUpWeights},
    {kPonder, nullptr},
    {kRandomPlay, ApplyRandomPlay},
    {kRandomValue, nullptr},
    // The two styles keep entries of different layouts: neither may read the other's.
    {kSearchStyle, ClearTable},
    {kSelectivity, nullptr},
    {kStyleMaterialPositional, SetUpWeights},
    {kStylePassiveActive, SetUpWeights},
#ifdef TOLGAR_SYZYGY
    {kSyzygy50MoveRule, nullptr},
    {kSyzygyPath, LoadTablebases},
    {kSyzygyProbeDepth, nullptr},
    {kSyzygyProbeLimit, nullptr},
#endif
    {kThreads, ApplyThreads},
    {kAnalyseMode, nullptr},
    {kChess960, ApplyChess960},
    {kElo, nullptr},
    {kLimitStrength, nullptr},
    {kShowCurrLine, nullptr},
    {kShowRefutations, nullptr},
};

constexpr bool EffectsNameTheirOption() {
  for (int i = 0; i < kOptionCount; ++i)
    if (kEffects[i].index != i) return false;
  return true;
}

static_assert(std::size(kEffects) == kOptionCount, "every option says what a change of it does");
static_assert(EffectsNameTheirOption(), "effect i is option i's");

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
  if (index < 0 || index >= kOptionCount) return;
  const OptionEffect& effect = kEffects[index];
  if (effect.apply != nullptr) effect.apply();
}

}  // namespace tolgar
