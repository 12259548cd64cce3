// The game position taken from a position text, as the "position fen" command does.
#pragma once

#include <cstdint>
#include <string_view>

namespace tolgar {

struct Worker;

// Reads the position text at the 1-based `pos` of the line (which advances
// past it) and makes it the game position. Every parser note is written as an
// info string. A position that cannot be played is refused with a note that
// says why; the game, board size included, then stays as it was. False when
// refused.
bool SetGamePositionFromText(Worker& w, std::string_view line, int32_t& pos);

}  // namespace tolgar
