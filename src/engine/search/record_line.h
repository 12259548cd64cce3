// Recording the line of a root move that has just been searched, the line
// every "bestmove" follows, and the best move with its expected reply.
#pragma once

#include <cstdint>

#include "engine/search/line_info.h"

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
// Writes the recorded line of the first move of the root order again, as
// the best line (rank 1 when lines are ranked): the move a limited strength
// chose among its ranked lines. Nothing when that move has no line.
void ShowLineOfMovePlayed(Worker& w);
// The first move of the root order, and the reply the engine expects to it:
// the one a search that keeps its lines as moves names (RootDriver::reply),
// or else the second move of the line last shown for the best move, when it
// has one and starts with that move.
BestMoveInfo BestMoveOf(Worker& w);

}  // namespace tolgar
