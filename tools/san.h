// Moves written by people: standard algebraic notation (with disambiguation,
// captures, promotions, check and mate marks, O-O and O-O-O) and the long
// coordinate form (e2e4, e7e8q), matched against the engine's own moves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game/types.h"

namespace tolgar::tool {

// The long coordinate form names squares only.
constexpr int kAnyPiece = 0;

// What the text says about a move; -1 where it says nothing.
struct SanMove {
  int kind = kPawn;  // piece kind, 1 pawn .. 6 king, or kAnyPiece
  int fromFile = -1;
  int fromRank = -1;
  int toFile = -1;
  int toRank = -1;
  int promotion = 0;  // piece kind promoted to, 0 none
  int castle = 0;     // kCastleKingSide, kCastleQueenSide or 0
};

// False when the text is not a move in either notation.
bool ParseSan(std::string_view text, SanMove& move);

constexpr int kNoMatch = -1;
constexpr int kAmbiguous = -2;

// Whether the text names the move (legal or not).
bool SanNames(const SanMove& san, const Move& move);

// Index of the one move among moves[0 .. count-1] that the text names,
// kNoMatch when none does, kAmbiguous when several do.
int MatchSan(const SanMove& san, const Move* moves, int32_t count);

// Standard algebraic notation of moves[i] among the legal moves
// moves[0 .. count-1], with the file or rank that tells it apart from another
// move of the same kind to the same square; no check marks.
std::string WriteSan(const Move* moves, int32_t count, int32_t i);

}  // namespace tolgar::tool
