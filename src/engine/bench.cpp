/*
 * Searches a fixed list of positions to a set depth and totals the nodes and the time.
 * ReadBenchArguments fills and checks the settings; RunBench applies them to the engine's global
 * options, silences the console and then, for each position, clears the hash table, sets the
 * position up and searches it on the main worker. The console sink is put back at the end, while
 * the options and the game stay as the run left them.
 */
#include "engine/bench.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/apply_options.h"
#include "engine/console.h"
#include "engine/control.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/game/types.h"
#include "engine/game_setup.h"
#include "engine/options/options.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/threads.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

constexpr int kDefaultModernDepth = 11;
constexpr int kMaxDepth = 64;

// Openings, middlegames, endgames, tactics and a mate in two.
constexpr const char* kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "rnbq1rk1/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQ - 4 6",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "2rqkb1r/ppp2p2/2npb1p1/1N1Nn2p/2P1PP2/8/PP2B1PP/R1BQK2R b KQ - 0 11",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22",
    "3q2k1/pb3p1p/4pbp1/2r5/PpN2N2/1P2P2P/5PP1/Q2R2K1 b - - 4 26",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 11",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/8 b - - 0 1",
    "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - - 0 1",
    "2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 1",
    "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b - - 0 1",
    "6k1/6p1/P6p/r1N5/5p2/7P/1b3PP1/4R1K1 w - - 0 1",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
};

// Takes the place of the console sink during the run and drops what the searches print.
void DiscardOutput(const char*, size_t) {}

void SetPosition(const char* fen) {
  Worker& w = MainWorker();
  // The text is read over a copy of the start position, so each position begins from the same base
  // and not from the one before it. The result then goes to game.position and from there to the
  // worker.
  CopyPosition(board.start, game.parsed);
  int32_t pos = 1;
  ReadPositionText(w, fen, pos);
  CopyPosition(game.parsed, game.position);
  LoadSearchPosition(w.pos, game.position);
  ResetRepetitions(w.pos.search);
}

// What the engine's main loop does for "go depth DEPTH"; answers the best move.
std::string SearchToDepth(int depth) {
  Worker& w = MainWorker();
  SearchLimits& mine = BeginGoLimits();
  mine.Mode = kModeDepth;
  // ReadBenchArguments holds the depth to 1 to 64, which fits the eight bits.
  mine.Depth = static_cast<uint8_t>(depth);
  AllocateTime();
  control.searchState.store(kSearchRequested);
  LoadSearchPosition(w.pos, game.position);
  // Generator and legal filter work on the root list here; listStart goes back to the stack before
  // the search, so that the search's own moves do not overwrite the root moves.
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  std::string best = "--";
  // With no legal move, as in mate or stalemate, the search is skipped and the answer stays "--".
  if (w.legal.rootMoveCount >= 1) {
    w.pos.listStart = w.pos.stack;
    SearchRoot(w);
    // The order array holds indexes into rootMoves, and its first one names the move ranked best.
    best = MoveText(w.pos.rootMoves[w.root.order[0]]);
  }
  control.searchState.store(kSearchIdle);
  return best;
}

void SetOptions(int hash, int threads, int style) {
  // This value needs no ApplyOption, since the option's effect does nothing at 0. The others are
  // stored first and applied after, because their effects read the values back from the options.
  options.values[kOwnBook].value = 0;
  options.values[kSearchStyle].value = style;
  ApplyOption(kSearchStyle);
  options.values[kHash].value = hash;
  ApplyOption(kHash);
  options.values[kThreads].value = threads;
  ApplyOption(kThreads);
  MakeTableReady();
}

}  // namespace

// An option takes its value from the next argument through ++i. One that stands last has no value,
// falls through to the final branch and gives false. A bare word sets the depth, and a later one
// replaces an earlier one.
bool ReadBenchArguments(int argc, char** argv, BenchSettings& settings) {
  bool depthGiven = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--style") == 0 && i + 1 < argc) {
      settings.style = ComboValueNumber(kSearchStyle, argv[++i]);
      if (settings.style < 0) return false;
    } else if (std::strcmp(argv[i], "--hash") == 0 && i + 1 < argc) {
      // Text that is no number becomes 0 in atoi. The range check at the end turns that down for
      // the depth and the threads, but lets a hash of 0 pass.
      settings.hash = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      settings.threads = std::atoi(argv[++i]);
    } else if (argv[i][0] != '-') {
      settings.depth = std::atoi(argv[i]);
      depthGiven = true;
    } else {
      return false;
    }
  }
  // Decided after the loop because the style may be named before or after the depth. A depth that
  // was given wins over this default.
  if (!depthGiven && settings.style == kStyleModern) settings.depth = kDefaultModernDepth;
  return settings.depth >= 1 && settings.depth <= kMaxDepth && settings.hash >= 0 && settings.threads >= 1 &&
         settings.threads <= kMaxThreads;
}

BenchTotals RunBench(const BenchSettings& settings,
                     const std::function<void(int, uint64_t, const std::string&, const char*)>& each) {
  Worker& w = MainWorker();
  SetOptions(settings.hash, settings.threads, settings.style);
  StartClock();
  auto* const sink = console.sink;
  // Swapped only after SetOptions, so a message from the setup, such as a failed hash allocation,
  // still comes out.
  console.sink = DiscardOutput;
  BenchTotals totals;
  const auto start = std::chrono::steady_clock::now();
  int index = 0;
  for (const char* fen : kPositions) {
    // Entries left from one position could change the next search, and the node counts would then
    // depend on the order of the list.
    ClearTable();
    SetPosition(fen);
    const std::string best = SearchToDepth(settings.depth);
    const uint64_t nodes = SearchNodes(w);
    totals.nodes += nodes;
    // The callback gets an index counted from 1. It runs within the timed stretch and while the
    // sink still discards, so its own time counts and text it sends through the console sink is
    // lost.
    each(++index, nodes, best, fen);
  }
  const auto stop = std::chrono::steady_clock::now();
  console.sink = sink;
  totals.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(stop - start).count();
  // A run shorter than a millisecond gives a rate of 0 instead of a division by zero. For 500000
  // nodes in 250 ms the rate is 500000 * 1000 / 250 = 2000000.
  totals.nodesPerSecond = totals.milliseconds > 0 ? totals.nodes * 1000 / static_cast<uint64_t>(totals.milliseconds)
                                                  : 0;
  return totals;
}

}  // namespace tolgar
