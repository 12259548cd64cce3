// When the modern search stops: a stop raised from outside (the protocol,
// the main thread at its limit) is seen by every thread at its next node; a
// node limit ("go nodes", a strength's budget) is checked at every node; the
// main thread reads the clock only every so many nodes, since reading it
// costs more than a node.
#pragma once

namespace tolgar {
struct Worker;
}

namespace tolgar::modern {

// True once the search is to stop; then it stays true for the thread until
// the next search. Reads the clock now and then, and raises the stop at the
// hard limit.
bool ShouldStop(Worker& w);

}  // namespace tolgar::modern
