#include "position_arg.h"

#include <cstdio>
#include <cstring>

#include "engine/game/board.h"
#include "engine/game/position_text.h"

namespace tolgar::tool {

static constexpr char kStartPos[] = "startpos";
static constexpr char kDiagnosticPrefix[] = "diagnostic: ";

bool ReadPositionArgument(int argc, char** argv, int& index, std::string& diagnostics) {
  diagnostics.clear();
  if (index >= argc) return false;
  const char* word = argv[index++];
  if (std::strcmp(word, kStartPos) == 0) {
    CopyPosition(board.start, game.position);
  } else {
    int32_t pos = 1;
    diagnostics = ParsePositionText(word, pos);
    CopyPosition(game.parsed, game.position);
  }
  CopyPosition(game.position, board.search);
  return true;
}

void PrintDiagnostics(const std::string& diagnostics) {
  size_t begin = 0;
  while (begin < diagnostics.size()) {
    size_t end = diagnostics.find('\n', begin);
    if (end == std::string::npos) end = diagnostics.size();
    std::fprintf(stderr, "%s%.*s\n", kDiagnosticPrefix, static_cast<int>(end - begin), diagnostics.data() + begin);
    begin = end + 1;
  }
}

}  // namespace tolgar::tool
