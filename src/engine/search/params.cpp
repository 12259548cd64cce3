/*
 * Gathers the option values into one SearchParams returned by value. The order matters in two
 * places: the strength limit is looked up with the style already settled, and the line count then
 * needs the strength limit.
 */
#include "engine/search/params.h"

#include <algorithm>

#include "engine/game/types.h"

namespace tolgar {

SearchParams ReadSearchParams() {
  SearchParams p;
  // Any value other than the modern one counts as classic.
  p.style = options.Value(kSearchStyle) == kStyleModern ? kStyleModern : kStyleClassic;
  p.nullMove = options.Value(kNullMovePruning) != 0;
  p.aspirationWindow = options.Value(kAspirationWindow) != 0;
  p.futility = options.Value(kFutilityPruning) != 0;
  p.selectivity = options.Value(kSelectivity);
  // Held in 16 bits as every score is; the option's range fits.
  p.drawScore = static_cast<int16_t>(options.Value(kDrawScore));
  p.strength = options.Value(kLimitStrength) != 0 ? StrengthFor(options.Value(kElo), p.style) : StrengthLimit{};
  // The larger of the two wins: one line asked for and a strength that needs four gives four.
  p.lines = std::max(options.Value(kMultiPV), p.strength.lines);
  p.ownBook = options.Value(kOwnBook) != 0;
  p.analysis = options.Value(kAnalyseMode) != 0;
  p.bookAccept = options.Value(kBookAccept);
  p.randomPlay = options.Value(kRandomPlay) != 0;
#ifdef TOLGAR_SYZYGY
  p.tablePieces = options.Value(kSyzygyProbeLimit);
  p.tableDepth = options.Value(kSyzygyProbeDepth);
  p.tableRule50 = options.Value(kSyzygy50MoveRule) != 0;
#endif
  p.showCurrentLine = options.Value(kShowCurrLine) != 0;
  p.showRefutations = options.Value(kShowRefutations) != 0;
  return p;
}

}  // namespace tolgar
