/*
 * Writes a position as the text the parser reads: the board from the last rank down, then side,
 * castling, en-passant square, clock and move number. Castling letters depend on the homes in the
 * global board, so the position must belong to the board now set up.
 */
#include "engine/game/position_writer.h"

#include "engine/game/board.h"
#include "engine/game/castling_text.h"
#include "engine/game/notation.h"

namespace tolgar {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string BoardField(const Position& position) {
  std::string field;
  for (int rank = board.lastRank; rank >= 0; --rank) {
    int emptyRun = 0;
    for (int file = 0; file <= board.lastFile; ++file) {
      const PieceCode code = position.board[SquareAt(file, rank)];
      if (code == kEmpty) {
        ++emptyRun;
        continue;
      }
      // A run can pass 9 on a wide board: ten empty squares become "10", which the parser reads as
      // one number.
      if (emptyRun > 0) field += std::to_string(emptyRun);
      emptyRun = 0;
      const std::string letter = PieceLetter(code);
      field += code < 0 ? Lower(letter) : letter;
    }
    if (emptyRun > 0) field += std::to_string(emptyRun);
    if (rank > 0) field += '/';
  }
  return field;
}

}  // namespace

std::string PositionTextOf(const Position& position, int32_t pliesPlayed) {
  const PositionState& st = position.st;
  const std::string ep = st.epSquare != 0 ? SquareText(st.epSquare) : std::string("-");
  // A plyNumber of 5 with 3 plies played gives 8 / 2 + 1 = 5.
  const int32_t moveNumber = (st.plyNumber + pliesPlayed) / 2 + 1;
  return BoardField(position) + (st.side == 0 ? " w " : " b ") + CastlingFieldText(position) + " " + ep + " " +
         std::to_string(st.halfmoveClock) + " " + std::to_string(moveNumber);
}

}  // namespace tolgar
