// The "moves" part of the "position" command: move words played on the search position.
#pragma once

#include <string_view>

namespace tolgar {

// Plays every blank-separated word of the text with PlayMoveText.
void PlayMoveList(std::string_view text);
// Makes the legal move the word names (e2e4, e7e8q), switches the side and
// records the new position for repetitions. Any other word is reported and
// skipped; the result tells whether the move was made.
bool PlayMoveText(std::string_view word);

}  // namespace tolgar
