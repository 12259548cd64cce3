// Making and unmaking moves, and the repetition table of the game.
#pragma once

#include <cstdint>

#include "engine/game/board.h"

namespace tolgar {

// What a move changes that its record cannot tell back: the keys, the
// halfmove clock, the en-passant square and the castling rights before it.
struct MoveUndo {
  KeyPair key;
  int32_t halfmoveClock;
  uint8_t epSquare;
  bool castling[4];
};

// Plays the move and hands the move to the other side; UnmakeMove with the
// same record brings the position back whole.
void MakeMove(Position& position, const Move& move, MoveUndo& undo);
void UnmakeMove(Position& position, const Move& move, const MoveUndo& undo);
// The null move: the halfmove clock advances, the en-passant square is taken
// away (the side that made the double step must not capture behind its own
// pawn) and the other side is to move.
void MakeNullMove(Position& position, MoveUndo& undo);
void UnmakeNullMove(Position& position, const MoveUndo& undo);

// The move played with the same side still to move, for the legality
// trials, which ask about the mover's own king: everything but the side
// changes. UnmovePieces takes back the board and the hands only.
void MovePieces(Position& position, const Move& move);
void UnmovePieces(Position& position, const Move& move);
// MovePieces and UnmovePieces of board.currentMove; nullptr is the null
// move, which only advances the halfmove clock.
void MakeCurrentMove(SearchBoard& pos);
void UnmakeCurrentMove(SearchBoard& pos);
void MovePieceKeyed(Position& position, int from, int to);
// The search position's index key after `move`, as far as the side to move,
// the pieces that move, the captured piece and the lost en-passant square
// tell it; castling
// rights, the rook of a castling, a new en-passant square and the victim of
// an en-passant capture are left out. Good enough to fetch a table line early.
uint32_t IndexKeyAfter(const Position& position, const Move& move);

constexpr int kRepetitionSlots = 2048;

struct RepetitionTable {
  uint32_t checkKey[kRepetitionSlots] = {};
  uint32_t count[kRepetitionSlots] = {};
  int32_t used = 0;
};

extern RepetitionTable repetitions;

void RecordPosition(const Position& position);
uint32_t CountRepetitions(const Position& position);
void ResetRepetitions(Position& position);

}  // namespace tolgar
