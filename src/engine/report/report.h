// Search reporting: the writers of "info" lines, which handle the events a
// search raises, each from the plain record the event hands it, and the
// announcement of the best move at the end.
#pragma once

namespace tolgar {

struct BestMoveInfo;

// Puts the writers of "info" lines in the search's event table.
void InstallReportHandlers();

// "bestmove", with "ponder" and the expected reply when there is one.
void ReportBestMove(const BestMoveInfo& best);
// The answer to a search of a position without a legal move.
void ReportNoBestMove();

}  // namespace tolgar
