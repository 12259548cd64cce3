// Recording the line of a root move that has just been searched, and the
// line every "bestmove" follows.
#pragma once

#include <cstdint>

namespace tolgar {

struct Worker;

// Records the line of the root move just searched, after its place in the
// root order is settled; writes it only when that place is among the best N.
void RecordLine(Worker& w, uint8_t bound);
// Every "bestmove" follows a pv line: when the search showed none (a book
// move, one legal move, a stop before the first line), the best move's line
// known, or the move alone. A book move carries no score; an unsearched move
// the root's static score, at depth 0.
void ShowLineOfBestMove(Worker& w, bool book);

}  // namespace tolgar
