// Writes games of random legal moves with every position they pass, for
// scripts/derive-polyglot-keys.py: it turns the games into PGN, has Debian's
// polyglot make a book of each, and solves the book's keys for the random
// numbers of their key scheme.
//
//   tolgar_random_positions GAMES MAX_PLIES [SEED]
//
// One block a game:
//   game
//   ply PLACEMENT SIDE CASTLING EP MOVE SAN    one line before each move
//   end
// PLACEMENT is 64 letters (a8 .. h8, a7, ..., h1; '.' empty, upper case
// White), SIDE w or b, CASTLING four digits (White king side, White queen
// side, Black king side, Black queen side), EP the file of the square a pawn
// just passed (a .. h) or '-', MOVE the coordinate form (castling by the
// king's squares), SAN the standard notation without check marks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "book_builder.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/rules/make.h"
#include "engine/startup.h"
#include "engine/worker.h"
#include "san.h"

namespace tolgar {
namespace {

constexpr int kSide = 8;

struct Random {
  uint64_t state;
  uint32_t Below(uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state >> 33) % n);
  }
};

char Letter(PieceCode code) {
  if (code == kEmpty) return '.';
  const char upper = PieceLetter(code)[0];
  return code > 0 ? upper : static_cast<char>(upper - 'A' + 'a');
}

std::string Placement(const Position& position) {
  std::string text;
  for (int rank = kSide - 1; rank >= 0; --rank)
    for (int file = 0; file < kSide; ++file) text += Letter(position.board[SquareAt(file, rank)]);
  return text;
}

void WritePosition(const Position& position, const std::string& move, const std::string& san) {
  const PositionState& st = position.st;
  char ep = '-';
  if (st.epSquare != 0) ep = SquareText(st.epSquare)[0];
  std::printf("ply %s %c %d%d%d%d %c %s %s\n",
              Placement(position).c_str(),
              st.side == 0 ? 'w' : 'b',
              st.castling[0],
              st.castling[1],
              st.castling[2],
              st.castling[3],
              ep,
              move.c_str(),
              san.c_str());
}

void PlayGame(Random& random, int maxPlies) {
  Worker& w = MainWorker();
  LoadSearchPosition(w.pos, board.start);
  std::printf("game\n");
  for (int ply = 0; ply < maxPlies; ++ply) {
    const int32_t count = tool::LegalRootMoves();
    if (count == 0) break;
    const int32_t pick = static_cast<int32_t>(random.Below(static_cast<uint32_t>(count)));
    const Move& move = w.pos.rootMoves[pick];
    WritePosition(w.pos.search, MoveText(move), tool::WriteSan(w.pos.rootMoves, count, pick));
    w.pos.currentMove = &w.pos.rootMoves[pick];
    MakeCurrentMove(w.pos);
    SwitchSide(w.pos);
  }
  std::printf("end\n");
}

}  // namespace
}  // namespace tolgar

int main(int argc, char** argv) {
  using namespace tolgar;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s GAMES MAX_PLIES [SEED]\n", argv[0]);
    return 2;
  }
  const int games = std::atoi(argv[1]);
  const int maxPlies = std::atoi(argv[2]);
  if (games < 1 || maxPlies < 1) return 2;
  Random random{argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1};
  StartEngine();
  for (int g = 0; g < games; ++g) PlayGame(random, maxPlies);
  return 0;
}
