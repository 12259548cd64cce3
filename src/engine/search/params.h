// The search's settings as data: what the options ask of one search, read
// from the option store once, when the search starts. The search reads
// these, never the store, so a setting a function depends on is in what it
// is handed.
#pragma once

#include <cstdint>

#include "engine/options/options.h"
#include "engine/search/strength.h"

namespace tolgar {

struct SearchParams {
  SearchStyle style = kStyleClassic;
  // The prunings and the window rule, each an option of its own.
  bool nullMove = false;
  bool aspirationWindow = false;
  bool futility = false;
  // A quiet position far from the root's score is not searched at a
  // remaining depth of at most this, counted as depths are (1/256 ply); 0
  // turns the rule off.
  int32_t selectivity = 0;
  // What a draw is worth to the side to move at the root.
  int16_t drawScore = 0;
  // A limited strength, and how many lines are ranked ("MultiPV", or more
  // for a limited strength).
  StrengthLimit strength;
  int32_t lines = 1;
  // The book: whether a move is taken from it at all, and how near the best
  // weight a candidate must come ("Book Accept"). Analysis takes none.
  bool ownBook = false;
  bool analysis = false;
  int32_t bookAccept = 1;
  // The weights are drawn afresh for every search.
  bool randomPlay = false;
  // The endgame tables: positions of at most this many pieces are probed,
  // at a remaining depth of at least this many plies, and a result the
  // fifty-move rule turns into a draw counts as one.
  int32_t tablePieces = 0;
  int32_t tableDepth = 1;
  bool tableRule50 = true;
  // What the reports show besides the lines and the status.
  bool showCurrentLine = false;
  bool showRefutations = false;
};

// The settings the option store holds now.
SearchParams ReadSearchParams();

}  // namespace tolgar
