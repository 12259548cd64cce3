// What a search raises for whoever shows it: its lines, refutations, the
// periodic status. The search knows no printer; the reporter installs a
// handler for each event it writes at start-up, and an event without one
// passes silently. A handler is handed a plain record (line_info.h), built
// only when there is a handler to take it. Events come per line or per
// iteration, never per node, so the one pointer check costs nothing the
// search would notice.
#pragma once

#include <cstdint>

#include "engine/rules/move_id.h"

namespace tolgar {

struct Worker;
struct LineInfo;

// Event codes and where they are raised.
enum SearchEvent : uint8_t {
  kEventCurrentMove = 0,      // a root move is about to be searched, or none is
  kEventStart = 1,            // the start burst
  kEventMoveScore = 2,        // the status's move score changed
  kEventReply = 3,            // a reply at ply 2 is about to be searched
  kEventReplyCount = 4,       // a ply-2 node was entered
  kEventDepth = 5,            // an iteration starts
  kEventPeriodic = 6,         // part of the start burst
  kEventSelDepth = 7,         // the selective depth grew or was reset
  kEventWindow = 8,           // the root window was copied into the status
  kEventStatus = 9,           // the search ends
  kEventRootRecord = 10,      // a root move's record changed
  kEventRankedLines = 11,     // the best N lines, ranked, are to be written: one record each
  kEventRefutation = 12,      // a root move but the first was searched (when refutations are asked for)
  kEventLineAtItsDepth = 13,  // the newest line is the one to show for the move
  kEventSecond = 14,          // once per whole second of the move
  kEventLine = 15,            // a new line was recorded
  kEventCurrentLine = 16,     // after each status, when the current line is asked for
};

constexpr int kEventCount = 17;
// Codes are taken modulo the table's size, a power of two.
constexpr int kEventTableSize = 32;

// Every handler takes the record of its event.
using EventHandler = void (*)(const LineInfo&);
// A line handed over as plain data.
using LineInfoHandler = EventHandler;

struct SearchEvents {
  EventHandler handlers[kEventTableSize] = {};
  LineInfoHandler lineInfo = nullptr;
};

extern SearchEvents searchEvents;

// Hands the event's record to its handler, if any; only the main thread
// speaks for the search. Only the low bits of the code are taken. A record
// that holds a line replays it behind the lists in use, over the generator's
// outputs and the passes' pieces.
void RaiseEvent(Worker& w, uint32_t code);
// Hands a line to its handler, if any; only the main thread's lines are
// shown. `first` is the name of the line's first move (kNoMoveId for none):
// the caller knows it, and a root the endgame tables know is looked up by it.
void RaiseLineInfo(const Worker& w, const LineInfo& line, MoveId first);
// The search's status as of now, its time read from the clock: for a line
// written again once the search has ended.
LineInfo LineStatusNow(Worker& w);

}  // namespace tolgar
