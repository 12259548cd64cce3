// Search reporting: the search raises numbered events, a fixed table maps them
// to the writers of "info" lines, and the best move is announced at the end.
#pragma once

#include <cstdint>

namespace tolgar {

struct Worker;

// Event codes and where they are raised.
enum SearchEvent : uint8_t {
  kEventCurrentMove = 0,  // a root move is about to be searched, or none is
  kEventStart = 1,        // the start burst
  kEventMoveScore = 2,    // the status's move score changed
  kEventReply = 3,        // a reply at ply 2 is about to be searched
  kEventReplyCount = 4,   // a ply-2 node was entered
  kEventDepth = 5,        // an iteration starts
  kEventPeriodic = 6,     // once per second
  kEventSelDepth = 7,     // the selective depth grew or was reset
  kEventWindow = 8,       // the root window was copied into the status
  kEventStatus = 9,       // the search ends
  kEventRootRecord = 10,  // a root move's record changed
  kEventRankedLines = 11, // the best N lines, ranked, are to be written
  kEventLine = 15,        // a new line was recorded
};

constexpr int kEventCount = 16;

using EventHandler = void (*)(Worker&);

struct Reporter {
  static const EventHandler kHandlers[kEventCount];
};

// Only the low byte of the code is taken.
void RaiseEvent(Worker& w, uint32_t code);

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
// Once per whole second of the move: nodes per second, then the status.
void ReportPeriodic(Worker& w);
// After each root move but the first, when refutations are asked for.
void ReportRefutation(Worker& w);
// "bestmove" with the first move of the root order.
void ReportBestMove(Worker& w);
// The answer to a search of a position without a legal move.
void ReportNoBestMove();

}  // namespace tolgar
