// What a user types to look at the game position: its perft, the board as
// text and its static score taken apart. Each writes its own lines through
// the console and leaves the game as it was; none runs while a search runs
// (the interpreter holds them until it ends).
#pragma once

namespace tolgar {

struct Worker;

// The largest perft depth taken: deeper trees would take days.
constexpr int kMaxPerftDepth = 20;

// "e2e4: 13160" for each legal move of the game position, in the
// notation of the game (Chess960 castling as the king taking its rook), a
// blank line, then "Nodes searched: N".
void WritePerft(Worker& w, int depth);
// The board as a diagram (White at the bottom), then lines "Fen: ",
// "Keys: INDEX CHECK" (hexadecimal), "Side to move: white|black" and
// "Checkers: " with the squares of the pieces that give check, or "-".
void WritePositionDisplay(Worker& w);
// One line a part of the static score (ScorePart) with White's, Black's
// and the difference, then "Total (White's view): N" (the sum of the
// differences) and "Static score (side to move): N", the generator's.
// Other games than standard chess get the static score alone.
void WriteScoreParts(Worker& w);

}  // namespace tolgar
