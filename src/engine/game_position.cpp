#include "engine/game_position.h"

#include <string>

#include "engine/console.h"
#include "engine/game/board.h"
#include "engine/game/position_check.h"
#include "engine/game/position_text.h"
#include "engine/game_setup.h"
#include "engine/rules/generator.h"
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

// One generation from the side to move records whether it attacks the other king.
bool OpponentInCheck(Worker& w, const Position& position) {
  const Position saved = w.pos.search;
  LoadSearchPosition(w.pos, position);
  const bool storing = w.gen.storeFlag;
  w.gen.storeFlag = false;
  GenerateMoves(w.pos, w.gen, w.passes);
  w.gen.storeFlag = storing;
  const bool inCheck = w.gen.inCheck[1 - position.st.side];
  LoadSearchPosition(w.pos, saved);
  return inCheck;
}

// Empty when the position can be played, otherwise why not: a side without
// exactly one king (where kings are royal), or the side not to move in check,
// whose king could be taken.
std::string PositionRefusal(Worker& w, const Position& position) {
  if (!game.opt.kingsNotRoyal) {
    std::string kings = KingsRefusal(position);
    if (!kings.empty()) return kings;
    if (OpponentInCheck(w, position))
      return std::string(SideName(1 - position.st.side)) + " is in check but not to move";
  }
  return std::string();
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
  WriteNotes(ReadPositionText(w, line, pos));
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
