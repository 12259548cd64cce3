// With several lines asked for: which lines are shown, in what rank, and
// when a GUI gets them again while an iteration goes on.
#pragma once

#include <cstdint>

namespace tolgar {

struct Worker;

// With several lines asked for, the ranked lines are written as a block,
// multipv 1 to N: at the end of each iteration while the search is young,
// then whenever the block changes, at most every few hundred milliseconds
// and at least once a second; at the end of the search when it changed.
enum class RankedMoment { kDuringIteration, kIterationEnd, kSearchEnd };
void ShowRankedLines(Worker& w, RankedMoment when);
// Before an iteration: the moves whose lines it starts from.
void CarryRankedLines(Worker& w);
// A search that stopped within an iteration may rank a move not yet searched
// at its depth first, by its score of the last: that move is played.
void PlayFirstRankedMove(Worker& w);

}  // namespace tolgar
