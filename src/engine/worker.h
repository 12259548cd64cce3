// Everything one search thread changes while it searches. Each thread owns
// one and hands it down to every function of the search and the reports that
// reads or writes it; the rules are handed only the members they touch. Of what the modules keep for the process,
// a search writes only this, each for a reason that makes it safe:
// - the table (`transTable`): every thread stores into it; an entry is
//   read back only when its key, mixed with its contents, matches, so one
//   torn by two writers is a miss;
// - the stop flag (`control`): an atomic; only the main thread sets it, at
//   a limit or a book move, and the helpers stop when they see it;
// - the clock, the limits and the ponder state (`timeManager`, `ponder`):
//   only the main thread keeps the clock and takes a ponderhit; a helper
//   reads only the atomic ponder state;
// - the weights and the random generator: drawn by the main thread before
//   the helpers start (a book move draws its random choice the same way);
// - the tables' settings (`tablebases`): fixed by the main thread at the
//   root, before the helpers copy the root moves.
// Everything else (the options, the book, the key tables, the game and its
// limits) is only read.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/game/board.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/pass_state.h"
#include "engine/search/root.h"
#include "engine/search/search.h"

namespace tolgar {

struct Worker {
  SearchBoard pos;                       // the search position, its move stack and the root moves
  Generator gen;                         // outputs of the last generation
  generation::StandardPassState passes;  // the standard passes' pieces, kept between calls
  LegalFilter legal;                     // the legal root moves
  Search search;                         // the line table, the order of each ply, the status
  RootDriver root;                       // iterative deepening, root results, line memory
  // 0 for the thread that reports and answers; others only feed the table.
  int32_t id = 0;
  // This thread's nodes, for the counts the main thread reports.
  std::atomic<uint64_t> nodes{0};
  // This thread's probes that found the position in the endgame tables.
  std::atomic<uint64_t> tbHits{0};

  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  bool IsMain() const { return id == 0; }
};

// The worker of the thread that reads commands and searches first: the
// interpreter, the tools and the tests work on it between searches.
Worker& MainWorker();

}  // namespace tolgar
