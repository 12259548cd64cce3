// tolgar-tool bench [DEPTH] [--hash MB] [--threads N] [--style classic|modern]:
// the engine's bench (engine/bench.h), one line a position and the totals.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "command.h"
#include "engine/bench.h"

namespace tolgar::tool {

namespace {

constexpr const char* kUsage =
    "bench [DEPTH] [--hash MB] [--threads N] [--style classic|modern]    node counts of a fixed set of searches "
    "(depth 4, or 11 for the modern style; hash 16, 1 thread)";

int Run(int argc, char** argv) {
  BenchSettings settings;
  if (!ReadBenchArguments(argc, argv, settings)) {
    std::fprintf(stderr, "usage: tolgar-tool %s\n", kUsage);
    return 2;
  }
  const BenchTotals totals = RunBench(settings,
                                      [](int index, uint64_t nodes, const std::string& best, const char* fen) {
                                        std::printf("%2d %10" PRIu64 " %-6s %s\n", index, nodes, best.c_str(), fen);
                                      });
  std::printf("nodes %" PRIu64 " time %" PRId64 " nps %" PRIu64 "\n",
              totals.nodes,
              totals.milliseconds,
              totals.nodesPerSecond);
  return 0;
}

CommandRegistrar reg({"bench", kUsage, &Run});

}  // namespace

}  // namespace tolgar::tool
