// Draws as the modern search sees them: a position repeated on the line or
// in the game, the halfmove rule, and material neither side can win with;
// and what a draw is worth to the side to move.
#pragma once

#include <cstdint>

#include "engine/rules/generator.h"
#include "engine/search/modern/state.h"

namespace tolgar {
struct Worker;
}

namespace tolgar::modern {

// Whether the search position, at `ply` from the root, is a draw by
// repetition (once is enough: the side that repeats could repeat again) or
// by the halfmove rule. The line's keys are the ply records' up to `ply`.
bool IsDraw(Worker& w, int32_t ply);
// Whether the material `g` scored is a draw the rules recognise; `g` is the
// search position's own generation.
bool DrawnMaterial(Worker& w, const Generator& g);
// The draw's value for the side to move at `ply`.
int32_t DrawValue(const Settings& settings, int32_t ply);

}  // namespace tolgar::modern
