// Writes a PGN file of games of random legal moves, for measuring the book
// builder on database-sized input: tags, standard algebraic notation, long
// comments, NAGs and variations, as game databases have them.
//
//   tolgar_make_games GAMES DISTINCT [SEED] > games.pgn
//
// DISTINCT different games are made and written over and over until GAMES
// games are out; DISTINCT equal to GAMES gives all different games.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "book_builder.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/startup.h"
#include "engine/worker.h"
#include "san.h"

namespace tolgar {
namespace {

constexpr int kMinPlies = 60;
constexpr int kExtraPlies = 80;
constexpr int kCommentEvery = 4;  // a comment after every fourth move
constexpr char kCommentText[] =
    "An engine suggests a sharper line here, keeping the pressure on the centre and the weak squares; ";

struct Random {
  uint64_t state;
  uint32_t Below(uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state >> 33) % n);
  }
};

// The move text of one game of random legal moves and its result.
std::string PlayGame(Random& random, std::string& result) {
  Worker& w = MainWorker();
  LoadSearchPosition(w.pos, board.start);
  const int plies = kMinPlies + static_cast<int>(random.Below(kExtraPlies));
  std::string text;
  result = "1/2-1/2";
  for (int ply = 0; ply < plies; ++ply) {
    int32_t count = tool::LegalRootMoves();
    if (count == 0) break;
    int32_t pick = static_cast<int32_t>(random.Below(static_cast<uint32_t>(count)));
    std::string san = tool::WriteSan(w.pos.rootMoves, count, pick);
    w.pos.currentMove = &w.pos.rootMoves[pick];
    MakeCurrentMove(w.pos);
    SwitchSide(w.pos);
    if (tool::LegalRootMoves() == 0 && w.gen.inCheck[w.pos.search.st.side]) {
      san += '#';
      result = ply % 2 == 0 ? "1-0" : "0-1";
    } else if (w.gen.inCheck[w.pos.search.st.side]) {
      san += '+';
    }
    if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
    text += san + ' ';
    if (ply % (2 * kCommentEvery) == 1) text += std::string("{") + kCommentText + "} $1 ";
    if (ply == 9) text += "(5... a6 {a sideline} (a5) b5) ";
  }
  return text;
}

void WriteGame(int32_t number, const std::string& moves, const std::string& result) {
  std::printf("[Event \"Generated %d\"]\n[Site \"?\"]\n[Date \"2026.12.15\"]\n[Round \"%d\"]\n", number, number);
  std::printf("[White \"Random A\"]\n[Black \"Random B\"]\n[Result \"%s\"]\n\n", result.c_str());
  // Lines of about 80 characters, as databases write them.
  size_t column = 0;
  for (size_t start = 0; start < moves.size();) {
    size_t end = moves.find(' ', start);
    if (end == std::string::npos) end = moves.size();
    std::string word = moves.substr(start, end - start);
    if (column + word.size() > 79) std::printf("\n"), column = 0;
    std::printf("%s%s", column == 0 ? "" : " ", word.c_str());
    column += word.size() + (column == 0 ? 0 : 1);
    start = end + 1;
  }
  std::printf("%s%s\n\n", column == 0 ? "" : " ", result.c_str());
}

}  // namespace
}  // namespace tolgar

int main(int argc, char** argv) {
  using namespace tolgar;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s GAMES DISTINCT [SEED] > games.pgn\n", argv[0]);
    return 2;
  }
  const int32_t games = std::atoi(argv[1]);
  const int32_t distinct = std::atoi(argv[2]);
  Random random{argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1};
  if (games < 1 || distinct < 1) return 2;
  StartEngine();
  std::vector<std::pair<std::string, std::string>> kept;
  for (int32_t g = 0; g < games; ++g) {
    if (g < distinct) {
      std::string result;
      std::string moves = PlayGame(random, result);
      WriteGame(g + 1, moves, result);
      if (distinct < games) kept.emplace_back(std::move(moves), result);
    } else {
      const auto& [moves, result] = kept[static_cast<size_t>(g % distinct)];
      WriteGame(g + 1, moves, result);
    }
  }
  return 0;
}
