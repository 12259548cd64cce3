// Developer tool: key values, perft, evaluation dumps, benchmarks and books.
#include <cstdio>
#include <cstring>
#include <vector>

#include "command.h"
#include "engine/startup.h"

namespace tolgar::tool {

// A static inside the function is built on first use, so a CommandRegistrar constructed during
// static initialization finds the list ready, whatever the order of the source files.
static std::vector<ToolCommand>& Commands() {
  static std::vector<ToolCommand> commands;
  return commands;
}

CommandRegistrar::CommandRegistrar(const ToolCommand& command) { Commands().push_back(command); }

static int Usage() {
  std::fprintf(stderr, "usage: tolgar-tool COMMAND [ARGUMENTS]\n\ncommands:\n");
  for (const ToolCommand& c : Commands()) std::fprintf(stderr, "  %s\n", c.usage);
  return 2;
}

}  // namespace tolgar::tool

int main(int argc, char** argv) {
  using namespace tolgar::tool;
  if (argc < 2) return Usage();
  for (const ToolCommand& c : Commands()) {
    if (std::strcmp(c.name, argv[1]) == 0) {
      // The engine starts only once a command has matched; the command then sees its own name as
      // argv[0].
      tolgar::StartEngine();
      return c.run(argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr, "unknown command: %s\n", argv[1]);
  return Usage();
}
