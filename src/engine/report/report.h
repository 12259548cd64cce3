// Search reporting: the writers of "info" lines, which handle the events a
// search raises, and the announcement of the best move at the end.
#pragma once

#include <cstdint>

namespace tolgar {

struct Worker;

// Puts the writers of "info" lines in the search's event table.
void InstallReportHandlers();

void ReportCurrentMove(Worker& w);
void ReportDepth(Worker& w);
void ReportSelDepth(Worker& w);
void ReportStatus(Worker& w);
void ReportLine(Worker& w);
// With several lines asked for: the newest line of each of the ranked root
// moves (RootDriver::ranked), each with its rank, at its own depth.
void ReportRankedLines(Worker& w);
// The newest line, at its own depth: the line a search that showed none
// gives its move.
void ReportLineAtItsDepth(Worker& w);
// Once per whole second of the move: the status, with nodes per second.
void ReportPeriodic(Worker& w);
// After each root move but the first, when refutations are asked for.
void ReportRefutation(Worker& w);
// "bestmove" with the first move of the root order.
void ReportBestMove(Worker& w);
// The answer to a search of a position without a legal move.
void ReportNoBestMove();

}  // namespace tolgar
