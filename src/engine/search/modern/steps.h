// The modern search was built step by step, each step measured in games
// against the one before it (the README's table has the results). A build
// may stop at an earlier step (-DTOLGAR_MODERN_STEPS=N) to measure one
// against the next; the engine itself has every step not left out below.
#pragma once

#include <cstdint>

#ifndef TOLGAR_MODERN_STEPS
#define TOLGAR_MODERN_STEPS 14
#endif

// Steps left out (bit k: step k). Step 9, the stability-scaled soft limit,
// and step 11, exchange pruning: measured, no gain. Steps 12 (continuation
// history), 13 (the singular extension) and 14 (a longer soft limit): until
// their games show a gain; -DTOLGAR_MODERN_LEFT_OUT=0xA00 builds them in.
#ifndef TOLGAR_MODERN_LEFT_OUT
#define TOLGAR_MODERN_LEFT_OUT ((1 << 9) | (1 << 11) | (1 << 12) | (1 << 13) | (1 << 14))
#endif

namespace tolgar::modern {

enum Step : int32_t {
  kStepTableMove = 1,         // a best move in every entry, tried first; cut-offs off the main line
  kStepOrdering = 2,          // captures by exchange, killers, history, losing captures last
  kStepPvs = 3,               // null windows after the first move, aspiration at the root
  kStepNullMove = 4,          // null move with a reduction growing with depth and margin
  kStepFutility = 5,          // reverse futility, futility and move-count pruning at low depth
  kStepReductions = 6,        // late-move reductions
  kStepExtensions = 7,        // check extension, internal reduction, mate-distance pruning
  kStepQuiescence = 8,        // losing captures skipped by exchange, delta pruning
  kStepTime = 9,              // a soft limit scaled by the best move's stability
  kStepMoreTime = 10,         // the soft limit at 80 % of the average time, not 60 %
  kStepExchangePruning = 11,  // moves that lose material by exchange pruned at low depth
  kStepContinuation = 12,     // quiet moves ordered and reduced by the moves one and two plies before
  kStepSingular = 13,         // the table move searched a ply deeper when no other move comes near it
  kStepLongerTime = 14,       // the soft limit at 110 % of the average time
};

constexpr bool Has(Step step) { return TOLGAR_MODERN_STEPS >= step && ((TOLGAR_MODERN_LEFT_OUT >> step) & 1) == 0; }

}  // namespace tolgar::modern
