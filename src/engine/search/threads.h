// The search threads. The thread that reads commands searches as the main
// thread; "Threads" adds helpers that search the same root beside it
// ("lazy" parallel search). They share nothing but the transposition table,
// where each finds what the others stored. Each helper takes the root moves
// in another order, and helpers after the first also leave out some depths,
// so that they do not all search the same tree. Only the
// main thread reports, keeps the clock and decides the best move: a helper's
// deeper result reaches it through the table, never as a move of its own,
// so the line shown is always the line of the move played.
#pragma once

#include <cstdint>

namespace tolgar {

struct Worker;

constexpr int32_t kMaxThreads = 256;

// Starts or ends helper threads so that `count` threads search. Called only
// between searches.
void SetThreadCount(int32_t count);
int32_t ThreadCount();
// Gives every helper the main worker's root, prepared for its search, and
// lets them search. Called by the main thread before its first iteration.
void StartHelpers(const Worker& main);
// Waits until every helper has left its search; the stop flag is set by then.
void WaitForHelpers();
// Nodes the helpers searched in this search so far.
uint64_t HelperNodes();
// Called before a search's first line: the helpers' counts of the last
// search would otherwise add to it until they start, and the nodes shown
// would fall.
void ClearHelperNodes();
// Nodes of the whole search as the main thread reports and limits them.
uint64_t SearchNodes(const Worker& main);
// The same total as the helpers see it, from what each thread published.
uint64_t AllThreadsNodes();
// Table probes of every thread in this search that found their position.
uint64_t SearchTablebaseHits(const Worker& main);
// Whether a helper skips the iteration of depth `depth` (whole plies).
bool HelperSkipsDepth(int32_t id, int32_t depth);
// A helper's order of the root moves for its search: the best move first,
// as the main thread has it, then the others from the point the helper's
// share of them (id of `threads`) reaches, wrapping round. A helper thus
// searches first the moves the main thread reaches last, and what it stores
// refutes them when the main thread gets there: its windows are never
// narrower than the main thread's, so its fail-lows and cut-offs settle the
// main thread's probes.
void RotateRootOrder(int32_t id, int32_t threads, int32_t* order, int32_t count);

}  // namespace tolgar
