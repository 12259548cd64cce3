// Set-up of the whole game: the board, and what the engine's parts derive
// from it (draw signatures, the worker's positions, time values, weights).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolgar {

struct Worker;

// For the board size and rules of the game options.
void SetUpGame(Worker& w);
// Reads a position text into the parsed position, as ParsePositionText does,
// and sets the game up for the board the text describes. Returns the
// parser's notes.
std::string ReadPositionText(Worker& w, std::string_view text, int32_t& pos);

}  // namespace tolgar
