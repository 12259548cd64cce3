// The position text of "position fen": parsing, the set-up checks, and every
// legal move of a position that was accepted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/game_position.h"
#include "engine/worker.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolgar;
  Worker& w = MainWorker();
  fuzz::ResetEngine();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int32_t pos = 1;
  if (SetGamePositionFromText(w, text, pos)) fuzz::CheckLegalMoves();
  return 0;
}
