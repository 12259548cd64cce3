// tolgar-tool perft POSITION DEPTH [--divide]: leaf count of the legal-move
// tree, every level filtered by FilterLegalMoves exactly as the root is.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/worker.h"
#include "platform/platform.h"
#include "position_arg.h"

namespace tolgar::tool {

static constexpr char kUsage[] = "perft POSITION DEPTH [--divide] [--chess960]    leaf nodes of the legal-move tree";
static constexpr char kDivide[] = "--divide";
static constexpr int kMaxDepth = 20;

// The legal moves of the search position, written from board.listStart.
static int32_t LegalMoves() {
  Worker& w = MainWorker();
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  return w.gen.moveCount;
}

// Room for the replies: after the list on the move stack, or at its bottom
// when the list is the root move list.
static Move* ChildListStart(Move* list, int32_t count) {
  Worker& w = MainWorker();
  bool onStack = list >= w.pos.stack && list < w.pos.stack + kMoveStackCapacity;
  return onStack ? list + count : w.pos.stack;
}

// Makes list[i] on the search position for the lifetime of the object.
class MadeMove {
 public:
  MadeMove(Move* list, int32_t count, int32_t i) : saved_(w.pos.search.st), list_(list), move_(list + i) {
    w.pos.currentMove = move_;
    MakeCurrentMove(w.pos);
    SwitchSide(w.pos);
    w.pos.listStart = ChildListStart(list, count);
  }
  ~MadeMove() {
    w.pos.listStart = list_;
    w.pos.currentMove = move_;
    UnmakeCurrentMove(w.pos);
    SwitchSide(w.pos);  // brings back the direction table; the state copy does the rest
    w.pos.search.st = saved_;
  }
  MadeMove(const MadeMove&) = delete;
  MadeMove& operator=(const MadeMove&) = delete;

 private:
  Worker& w = MainWorker();
  PositionState saved_;
  Move* list_;
  Move* move_;
};

static uint64_t Perft(int depth) {
  Worker& w = MainWorker();
  Move* list = w.pos.listStart;
  int32_t count = LegalMoves();
  if (depth <= 1) return static_cast<uint64_t>(count);
  uint64_t nodes = 0;
  for (int32_t i = 0; i < count; ++i) {
    MadeMove made(list, count, i);
    nodes += Perft(depth - 1);
  }
  return nodes;
}

static int Run(int argc, char** argv) {
  Worker& w = MainWorker();
  argc = TakeChess960Flag(argc, argv);
  int index = 1;
  std::string diagnostics;
  if (!ReadPositionArgument(argc, argv, index, diagnostics) || index >= argc) {
    std::fprintf(stderr, "usage: tolgar-tool %s\n", kUsage);
    return 2;
  }
  PrintDiagnostics(diagnostics);
  const int depth = std::atoi(argv[index++]);
  const bool divide = index < argc && std::strcmp(argv[index], kDivide) == 0;
  if (divide) ++index;
  if (index != argc || depth < 0 || depth > kMaxDepth) {
    std::fprintf(stderr, "usage: tolgar-tool %s\n", kUsage);
    return 2;
  }
  const uint32_t start = platform::TickCount();
  uint64_t nodes = 1;
  if (depth > 0) {
    w.pos.listStart = w.pos.rootMoves;
    if (!divide) {
      nodes = Perft(depth);
    } else {
      nodes = 0;
      int32_t count = LegalMoves();
      for (int32_t i = 0; i < count; ++i) {
        MadeMove made(w.pos.rootMoves, count, i);
        uint64_t n = depth > 1 ? Perft(depth - 1) : 1;
        std::printf("%s %llu\n", MoveText(w.pos.rootMoves[i]).c_str(), static_cast<unsigned long long>(n));
        nodes += n;
      }
    }
  }
  const uint32_t ms = platform::TickCount() - start;
  const uint64_t nps = nodes * 1000 / (ms > 0 ? ms : 1);
  std::printf("nodes %llu time %u nps %llu\n",
              static_cast<unsigned long long>(nodes),
              ms,
              static_cast<unsigned long long>(nps));
  return 0;
}

static CommandRegistrar reg({"perft", kUsage, &Run});

}  // namespace tolgar::tool
