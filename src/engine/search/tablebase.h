// Syzygy endgame tables, read through Debian's probing library (libfathom).
// A build without the library has none of this: no options, no probes, and
// every function here does nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/game/board.h"
#include "engine/game/types.h"
#include "engine/rules/move_id.h"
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
  // When the root is in the tables, the root moves kept and what the tables
  // say each leads to, as the lines show it (RootTableScore); none otherwise.
  // Set by the main thread with the settings above, read by its reports.
  int32_t rootCount = 0;
  MoveId rootMoves[kRootMoveCapacity] = {};
  int16_t rootScores[kRootMoveCapacity] = {};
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

// A search's start, before anything may show a line: no root result is known.
inline void ForgetRootTableResult() { tablebases.rootCount = 0; }

// The score a line shows for a root move the tables know: a win in the band
// of table wins, higher the fewer plies `dtz` leaves to a zeroing move, a
// loss its negation, anything else the draw score (the root side's).
inline int16_t RootTableScore(TableResult result, int32_t dtz, int16_t draw) {
  if (result == TableResult::kDraw) return draw;
  // The band the search's own table leaves fill, from a root move's child
  // at ply 1 down to the deepest ply a line reaches.
  const int32_t lowest = kTablebaseWin - kLastPly;
  const int32_t highest = kTablebaseWin - 2;
  const int32_t win = std::max(lowest, std::min(highest, kTablebaseWin - 1 - dtz));
  return static_cast<int16_t>(result == TableResult::kWin ? win : -win);
}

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
