// Everything one search thread changes while it searches. Each thread owns
// one and hands it down to every function of the search and the reports that
// reads or writes it; the rules are handed only the members they touch. What
// the modules still keep for the process (the table, the options, the book,
// the weights and key tables, the game and its limits, the control flags) is
// only read during a search.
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
  SearchBoard pos;    // the search position, its move stack and the root moves
  Generator gen;      // outputs of the last generation
  generation::StandardPassState passes;  // the standard passes' pieces, kept between calls
  LegalFilter legal;  // the legal root moves
  Search search;      // the line table, the order of each ply, the status
  RootDriver root;    // iterative deepening, root results, line memory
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
