/*
 * Turns the POSITION words of a command line into the game position and the search position.
 * ReadPositionArgument loads the start position or parses a text into game.position and copies
 * that to the search. Moves are then played on the search position, and the outcome is copied back
 * so that both agree. Chess960 notation is switched on by the flag or by the castling field, and
 * nothing here switches it off.
 */
#include "position_arg.h"

#include <cstdio>
#include <cstring>

#include "engine/game/board.h"
#include "engine/game/position_text.h"
#include "engine/game_setup.h"
#include "engine/rules/make.h"
#include "engine/rules/move_list.h"
#include "engine/worker.h"

namespace tolgar::tool {

static constexpr char kStartPos[] = "startpos";
static constexpr char kDiagnosticPrefix[] = "diagnostic: ";
static constexpr char kMoves[] = "moves";
static constexpr char kChess960Flag[] = "--chess960";
static constexpr int kCastlingField = 2;  // counted from 0: board, side, castling

// A castling field with a file letter is Shredder-FEN, written for Chess960.
static bool NamesRookFiles(const char* text) {
  int field = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == ' ') {
      // Counts only the last blank of a run, so double blanks don't shift the fields.
      if (c[1] != ' ') ++field;
      continue;
    }
    // "HAha" answers true at the H, while "KQkq" and "-" pass through.
    if (field == kCastlingField && std::strchr("KQkq-", *c) == nullptr) return true;
  }
  return false;
}

int TakeChess960Flag(int argc, char** argv) {
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], kChess960Flag) == 0)
      game.opt.chess960 = true;
    else
      argv[kept++] = argv[i];
  }
  return kept;
}

// Numbers (a depth) and options end the move list.
static bool IsMoveWord(const char* word) {
  if (word[0] == '-') return false;
  for (const char* c = word; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return true;
  }
  return false;
}

// Plays the move words from argv[index] on, as "position ... moves" does.
static bool PlayMoveArguments(int argc, char** argv, int& index) {
  Worker& w = MainWorker();
  ResetRepetitions(w.pos.search);
  for (; index < argc && IsMoveWord(argv[index]); ++index) {
    if (!PlayMoveText(w, argv[index])) {
      std::fprintf(stderr, "not a legal move: %s\n", argv[index]);
      return false;
    }
  }
  // Reached only when every move was legal; after a bad move game.position still holds the
  // position before the list.
  CopyPosition(w.pos.search, game.position);
  return true;
}

bool ReadPositionArgument(int argc, char** argv, int& index, std::string& diagnostics) {
  Worker& w = MainWorker();
  diagnostics.clear();
  if (index >= argc) return false;
  const char* word = argv[index++];
  if (std::strcmp(word, kStartPos) == 0) {
    LoadStartPosition(game.position);
  } else {
    int32_t pos = 1;
    // Diagnostics don't make the call fail; the caller decides how to show them.
    diagnostics = ReadPositionText(w, word, pos);
    if (NamesRookFiles(word)) game.opt.chess960 = true;
    CopyPosition(game.parsed, game.position);
  }
  LoadSearchPosition(w.pos, game.position);
  // Steps over "moves" itself. With no move words after it, the position stays as loaded.
  if (index < argc && std::strcmp(argv[index], kMoves) == 0) return PlayMoveArguments(argc, argv, ++index);
  return true;
}

void PrintDiagnostics(const std::string& diagnostics) {
  size_t begin = 0;
  while (begin < diagnostics.size()) {
    size_t end = diagnostics.find('\n', begin);
    if (end == std::string::npos) end = diagnostics.size();
    // The precision bounds the output, as the line isn't terminated within the string.
    std::fprintf(stderr, "%s%.*s\n", kDiagnosticPrefix, static_cast<int>(end - begin), diagnostics.data() + begin);
    begin = end + 1;
  }
}

}  // namespace tolgar::tool
