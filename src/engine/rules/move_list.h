// The "moves" part of the "position" command: move words played on the search position.
#pragma once

#include <string_view>

#include "engine/game/types.h"

namespace tolgar {

struct Worker;

// Plays the blank-separated words of the text with PlayMoveText up to the
// first one that is no legal move: the moves after it were meant for a game
// that the engine no longer has, so the position reached before it stays.
// Empty words (two blanks in a row) are passed over. False when a word stopped
// the list.
bool PlayMoveList(Worker& w, std::string_view text);
// Makes the legal move the word names (e2e4, e7e8q), switches the side and
// records the new position for repetitions and the ply in game.pliesPlayed. Any other word is reported, also
// without the debug flag, and changes nothing; the result tells whether the
// move was made.
bool PlayMoveText(Worker& w, std::string_view word);
// Whether the word names the move as PlayMoveText reads it: castling in
// the form it is written and as the king taking its own rook.
bool WordNamesMove(const Move& move, std::string_view word);

}  // namespace tolgar
