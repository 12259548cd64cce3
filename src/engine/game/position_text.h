// Position text (FEN, with the board size taken from the text and "_" for walls).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolgar {

// Reads the position whose board field starts at the 1-based position `pos`
// into game.parsed, sets the board size of the game options and sets the
// board up for it (the rest of the game: ReadPositionText). Never fails: every error is corrected and reported as one line
// (ending in "\n") of the returned diagnostics text. `pos` ends after the last
// character read.
std::string ParsePositionText(std::string_view text, int32_t& pos);

}  // namespace tolgar
