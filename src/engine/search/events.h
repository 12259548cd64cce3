// What a search raises for whoever shows it: its lines, refutations, the
// periodic status. The search knows no printer; the reporter installs a
// handler for each event it writes at start-up, and an event without one
// passes silently. Events come per line or per iteration, never per node, so
// the one pointer check costs nothing the search would notice.
#pragma once

#include <cstdint>

namespace tolgar {

struct Worker;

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
  kEventRankedLines = 11,     // the best N lines, ranked, are to be written
  kEventRefutation = 12,      // a root move but the first was searched
  kEventLineAtItsDepth = 13,  // the newest line is the one to show for the move
  kEventSecond = 14,          // once per whole second of the move
  kEventLine = 15,            // a new line was recorded
};

constexpr int kEventCount = 16;

using EventHandler = void (*)(Worker&);

struct SearchEvents {
  EventHandler handlers[kEventCount] = {};
};

extern SearchEvents searchEvents;

// Calls the event's handler, if any; only the main thread speaks for the
// search. Only the low bits of the code are taken.
void RaiseEvent(Worker& w, uint32_t code);

}  // namespace tolgar
