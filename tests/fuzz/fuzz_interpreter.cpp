// The whole command interpreter, line by line, as the input thread feeds it.
// Searches run on this thread, bounded to a few thousand nodes; "setoption"
// lines for the table size are passed over, as a 2 GB table only measures the
// machine, and so are perft lines, whose depth 7 would only measure it too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The interpreter lives beside the program entry; the entry is renamed so
// that libFuzzer's own main runs.
#define main TolgarProgramMain
#include "tolgar_uci.cpp"
#undef main

#include "engine/search/ponder.h"
#include "engine/search/time.h"
#include "fuzz_support.h"

namespace {

constexpr int64_t kNodeBound = 3000;
constexpr uint8_t kDepthBound = 3;

bool SetsTableSize(const std::string& line) {
  return line.rfind("setoption", 0) == 0 && line.find("Hash") != std::string::npos &&
         line.find("Clear Hash") == std::string::npos;
}

bool AsksForPerft(const std::string& line) { return line.find("perft") != std::string::npos; }

void ServeBounded() {
  using namespace tolgar;
  SearchLimits& limits = game.limits[timeManager.engineSide];
  if (limits.Mode != kModeDepth || limits.Depth > kDepthBound) {
    limits.Mode = kModeFixed;
    limits.Unit = kUnitNodes;
    limits.Nodes = kNodeBound;
    AllocateTime();
    // A pondering search holds these limits back until its ponderhit.
    if (Pondering()) StartPondering();
  }
  // A pondering search's answer waits for a ponderhit, and nothing on this
  // thread could send one while it waits.
  PonderHit();
  ServeSearchRequest();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolgar;
  fuzz::ResetEngine();
  control.running.store(true);
  control.searchState.store(kSearchIdle);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t begin = 0;
  while (begin < input.size()) {
    size_t end = input.find('\n', begin);
    if (end == std::string_view::npos) end = input.size();
    const std::string line(input.substr(begin, end - begin));
    begin = end + 1;
    if (SetsTableSize(line) || AsksForPerft(line)) continue;
    InterpretLine(line);
    while (control.searchState.load() == kSearchRequested) ServeBounded();
  }
  return 0;
}
