#include "engine/game/game_position.h"

#include <string>

#include "engine/game/board.h"
#include "engine/game/position_check.h"
#include "engine/game/position_text.h"
#include "engine/report/console.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

constexpr char kRefused[] = "Position refused: ";

// The notes go out whatever the debug flag: a client whose position was
// changed or refused must hear about it to stay in step with the engine.
void WriteNotes(const std::string& notes) {
  size_t begin = 0;
  while (begin < notes.size()) {
    size_t end = notes.find('\n', begin);
    if (end == std::string::npos) end = notes.size();
    InfoNote(std::string_view(notes).substr(begin, end - begin));
    begin = end + 1;
  }
}

// The standard start array with its four rights, whoever is to move.
bool IsStartPosition(const Position& position) {
  if (board.anyFileCastling) return false;
  for (int k = 0; k < board.squareCount; ++k) {
    const int square = board.squareList[k];
    if (position.board[square] != board.start.board[square]) return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (position.st.castling[i] != board.start.st.castling[i]) return false;
  }
  return true;
}

}  // namespace

bool SetGamePositionFromText(Worker& w, std::string_view line, int32_t& pos) {
  // Parsing rebuilds the game for the text's board size; a refusal rebuilds
  // the previous one, whose keys are drawn the same way again.
  const TGameOpt savedOpt = game.opt;
  const Position savedPosition = game.position;
  const CastlingHomes savedHomes = CurrentCastlingHomes();
  CopyPosition(board.start, game.parsed);
  WriteNotes(ParsePositionText(line, pos));
  const std::string refusal = PositionRefusal(w, game.parsed);
  if (refusal.empty()) {
    CopyPosition(game.parsed, game.position);
    game.standardStart = IsStartPosition(game.position);
    return true;
  }
  InfoNote(kRefused + refusal);
  game.opt = savedOpt;
  SetUpGame(w);
  SetCastlingHomes(savedHomes);
  game.position = savedPosition;
  return false;
}

}  // namespace tolgar
