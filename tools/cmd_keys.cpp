// tolgar-tool keys POSITION: the position's key pair, index key first.
#include <cstdio>
#include <string>

#include "command.h"
#include "engine/game/types.h"
#include "position_arg.h"

namespace tolgar::tool {

static constexpr char kUsage[] = "keys POSITION    key pair of startpos or one position text (FEN)";

static int Run(int argc, char** argv) {
  int index = 1;
  std::string diagnostics;
  // A word left over after the position is a usage error too.
  if (!ReadPositionArgument(argc, argv, index, diagnostics) || index != argc) {
    std::fprintf(stderr, "usage: tolgar-tool %s\n", kUsage);
    return 2;
  }
  // Goes to stderr, so stdout holds nothing but the key line.
  PrintDiagnostics(diagnostics);
  // Any "moves" are included: ReadPositionArgument copies the position they lead to back into
  // game.position.
  std::printf("%08X %08X\n", game.position.st.indexKey, game.position.st.checkKey);
  return 0;
}

static CommandRegistrar reg({"keys", kUsage, &Run});

}  // namespace tolgar::tool
