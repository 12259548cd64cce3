// Syzygy endgame tables, read through Debian's probing library (libfathom).
// A build without the library has none of this: no options, no probes, and
// every function here does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/game/types.h"
#include "engine/search/search.h"

namespace tolgar {

struct Worker;

#ifdef TOLGAR_SYZYGY
inline constexpr bool kTablebasesBuilt = true;
#else
inline constexpr bool kTablebasesBuilt = false;
#endif

// A table win counts down from this by one per ply from the root: above any
// evaluation, below every mate score, so that it shows as "cp" and a mate
// the search proves still ranks above it.
constexpr int16_t kTablebaseWin = 32000;
static_assert(kTablebaseWin + kLinePlies < kMateScore, "table wins stay below the mate scores");
constexpr int16_t kTablebaseWinFloor = kTablebaseWin - kLinePlies;

// What the tables say of a position for its side to move.
enum class TableResult : int8_t { kLoss = -1, kDraw = 0, kWin = 1 };

struct Tablebases {
  // Loaded from this SyzygyPath text; empty with nothing loaded.
  std::string loadedPath;
  int32_t files = 0;    // table files found and read
  int32_t largest = 0;  // pieces of the largest table, 0 with none
  // Set by the main thread before a search's helpers start, read by every
  // search thread: the most pieces a position may hold to be probed (0: no
  // probes), the least remaining depth of a probing node (1/256 ply), and
  // whether the 50-move rule turns a late win into a draw.
  int32_t searchPieces = 0;
  int32_t probeDepth = 0;
  bool rule50 = true;
};

extern Tablebases tablebases;

// Loads the tables the SyzygyPath option names, when it changed, and says
// in an info string how many files and pieces were found (or why none).
// Only while no search runs: the library is not to be set up under probes.
void LoadTablebases();

// Before a search (main thread, helpers not started): fixes the probe
// settings, and when the root is in the tables keeps only the root moves
// that hold its best result, the fewest plies to a zeroing move first for a
// win, the most for a loss.
void RankRootMovesByTables(Worker& w);

// At a node reached by a capture or a pawn move: the table's value of the
// child (the search position, its side to move) when it is probed and found.
// `depth` is the remaining depth of the node that made the move. The hot
// path: it allocates nothing.
bool ProbeAfterMove(Worker& w, const Move& move, int32_t depth, TableResult& result);

// The leaf score of a table result at the child of a node at ply p, from the
// view of the child's side to move; `draw` is the draw score there.
inline int16_t TableLeafScore(TableResult result, int32_t p, int16_t draw) {
  const int16_t win = static_cast<int16_t>(kTablebaseWin - (p + 1));
  if (result == TableResult::kWin) return win;
  if (result == TableResult::kLoss) return static_cast<int16_t>(-win);
  return draw;
}

}  // namespace tolgar
