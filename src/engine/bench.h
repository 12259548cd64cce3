// The bench: a fixed set of positions searched to a fixed depth (the modern
// search goes deeper by default: its depth 4 would tell almost nothing).
// The node total is the search's signature; the speed is nodes per second
// of the whole run. With several threads the main thread's depth decides
// when a search ends, and the nodes of all threads are counted, so the
// total then varies from run to run. `tolgar bench` and `tolgar-tool bench`
// run the same bench and print it each their own way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/options/options.h"

namespace tolgar {

// As the two programs take them after the word "bench".
constexpr const char* kBenchArguments = "[DEPTH] [--hash MB] [--threads N] [--style classic|modern]";

constexpr int kBenchDepth = 4;
constexpr int kBenchHashMegabytes = 16;

struct BenchSettings {
  int depth = kBenchDepth;  // 11 for the modern style unless given
  int hash = kBenchHashMegabytes;
  int threads = 1;
  int style = kStyleClassic;
};

struct BenchTotals {
  uint64_t nodes = 0;
  int64_t milliseconds = 0;
  uint64_t nodesPerSecond = 0;
};

// Reads argv[1] to argv[argc - 1] (DEPTH, --hash, --threads, --style);
// false for a word it does not take or a value out of range.
bool ReadBenchArguments(int argc, char** argv, BenchSettings& settings);
// Sets the options the bench runs with, then searches each position with
// the search's output discarded; `each` is told the position's number
// (from 1), its nodes, the best move and the position text.
BenchTotals RunBench(const BenchSettings& settings,
                     const std::function<void(int, uint64_t, const std::string&, const char*)>& each);

}  // namespace tolgar
