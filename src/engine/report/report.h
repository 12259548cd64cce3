// Search reporting: the writers of "info" lines, which handle the events a
// search raises, each from the plain record the event hands it, and the
// announcement of the best move at the end.
#pragma once

#include <cstdint>

namespace tolgar {

struct BestMoveInfo;
struct LineInfo;
struct Move;

// Puts the writers of "info" lines in the search's event table.
void InstallReportHandlers();

// "bestmove", with "ponder" and the expected reply when there is one.
void ReportBestMove(const BestMoveInfo& best);
// The answer to a search of a position without a legal move.
void ReportNoBestMove();
// The answer when there is no position to search: the protocol's null move.
void ReportNullMove();

// The writers keep the last scored line they wrote at the first rank (or
// unranked). A search's start forgets it.
void ForgetShownLine();
// Writes that line again, with the time, nodes and table hits of `now`, when
// it is a line of `move` written no later than the system tick `sinceTick`;
// otherwise nothing.
void RepeatLineOfMove(const Move& move, const LineInfo& now, uint32_t sinceTick);

}  // namespace tolgar
