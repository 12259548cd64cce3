// The modern search's root: iterative deepening with aspiration windows, the
// best N lines with exact scores (MultiPV), the clock's soft and hard limits,
// and helper threads that share only the table (lazy SMP).
#pragma once

namespace tolgar {
struct Worker;
struct SearchParams;
}  // namespace tolgar

namespace tolgar::modern {

// Whether the modern search searches the game: standard chess rules on the
// 8 x 8 board and the modern style chosen, at full or limited strength (the
// levels of each style are measured on that style's search).
bool ModernSearchChosen(const SearchParams& params);
// The main thread's search of the game position, whose legal moves are in
// the root move list; leaves the move to play first in the root order and
// the reply it expects beside it, for "bestmove". A limited strength keeps
// to its node budget and plays a weighted choice among its best lines,
// whose line it writes last.
void SearchRootModern(Worker& w);
// A helper's search of the root the main thread handed it, until the main
// thread stops the search.
void SearchAsHelperModern(Worker& w);

}  // namespace tolgar::modern
