// What every fuzz target shares: the engine started once, its output
// discarded, and a check that aborts on a broken invariant so that libFuzzer
// keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tolgar::fuzz {

// Starts the engine on the first call; later calls put the standard game
// and the default options back, so that no input depends on the ones before.
void ResetEngine();

// Makes each legal move of the game position in turn and aborts when a key
// kept move by move differs from the key computed from scratch.
void CheckLegalMoves();

inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

}  // namespace tolgar::fuzz
