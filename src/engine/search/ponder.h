// Pondering: searching, on the opponent's time, the position after the reply
// the engine expects. The limits "go" allotted are held back until that reply
// is played ("ponderhit"); the same search then goes on as a timed one.
//
// How the time spent pondering is credited: the average limit, the one that
// decides whether another iteration is started, counts from "go", so the
// pondering counts as thinking done for this move; a "ponderhit" that comes
// after the search has already run for the average limit is answered at
// once. The maximum limit, the hard one, counts from the "ponderhit": the
// move's own clock only starts running there. A node limit counts the nodes
// of the whole search.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/search/time.h"

namespace tolgar {

struct Worker;

enum PonderState : uint8_t {
  kPonderOff = 0,  // a timed search, or none
  kPondering = 1,  // no clock stop, and the answer is held
  kPonderHit = 2,  // the reply came; the search has not taken its limits back yet
};

struct Ponder {
  // Written by the input thread, read by the search thread.
  std::atomic<uint8_t> state{kPonderOff};
  std::atomic<uint32_t> hitTick{0};  // system ticks at the "ponderhit"
  // A "ponderhit" came for the search being answered.
  std::atomic<bool> hitCame{false};
  // Written by "go" while no search runs.
  uint32_t goTick = 0;
  int64_t averageLimit = kUnlimited;
  int64_t maximumLimit = kUnlimited;
};

extern Ponder ponder;

// "go ponder", after AllocateTime: holds the limits back. Input thread.
void StartPondering();
// "ponderhit". Input thread.
void PonderHit();
// "stop" or "quit" while pondering: the answer is due at once. Input thread.
void StopPondering();
// Search thread, where it reads the clock: once the "ponderhit" has come, the
// held limits apply.
void TakePonderHit(Worker& w);
// Whether the answer must still be held back.
inline bool Pondering() { return ponder.state.load() == kPondering; }
// The answer is out.
inline void EndPondering() {
  ponder.state.store(kPonderOff);
  ponder.hitCame.store(false);
}

}  // namespace tolgar
