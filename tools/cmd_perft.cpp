// tolgar-tool perft POSITION DEPTH [--divide]: leaf count of the legal-move
// tree (engine/perft.h), with the count of each root move on request.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/perft.h"
#include "engine/worker.h"
#include "platform/platform.h"
#include "position_arg.h"

namespace tolgar::tool {

static constexpr char kUsage[] = "perft POSITION DEPTH [--divide] [--chess960]    leaf nodes of the legal-move tree";
static constexpr char kDivide[] = "--divide";
static constexpr int kMaxDepth = 20;

static int Run(int argc, char** argv) {
  Worker& w = MainWorker();
  argc = TakeChess960Flag(argc, argv);
  int index = 1;
  std::string diagnostics;
  // At least one word must remain for the depth. A move list ends at the first number, so
  // "startpos moves e2e4 3" leaves the 3 here.
  if (!ReadPositionArgument(argc, argv, index, diagnostics) || index >= argc) {
    std::fprintf(stderr, "usage: tolgar-tool %s\n", kUsage);
    return 2;
  }
  PrintDiagnostics(diagnostics);
  const int depth = std::atoi(argv[index++]);
  const bool divide = index < argc && std::strcmp(argv[index], kDivide) == 0;
  if (divide) ++index;
  // Nothing may follow the depth and the optional --divide.
  if (index != argc || depth < 0 || depth > kMaxDepth) {
    std::fprintf(stderr, "usage: tolgar-tool %s\n", kUsage);
    return 2;
  }
  const uint32_t start = platform::TickCount();
  uint64_t nodes = 0;
  if (!divide) {
    nodes = Perft(w, depth);
  } else {
    // The callback prints each root move with its count; the return value feeds the closing
    // summary line as in the plain case.
    nodes = PerftByRootMove(w, depth, [](const Move& move, uint64_t n) {
      std::printf("%s %llu\n", MoveText(move).c_str(), static_cast<unsigned long long>(n));
    });
  }
  // Unsigned subtraction stays right if the 32-bit count wraps between the readings: 5 -
  // 0xFFFFFFFB is 10.
  const uint32_t ms = platform::TickCount() - start;
  // A run under one tick counts as 1 ms to avoid dividing by zero: 20 nodes in 0 ms give 20000.
  const uint64_t nps = nodes * 1000 / (ms > 0 ? ms : 1);
  std::printf("nodes %llu time %u nps %llu\n",
              static_cast<unsigned long long>(nodes),
              ms,
              static_cast<unsigned long long>(nps));
  return 0;
}

static CommandRegistrar reg({"perft", kUsage, &Run});

}  // namespace tolgar::tool
