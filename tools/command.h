// tolgar-tool commands register themselves here, one file per command.
#pragma once

namespace tolgar::tool {

struct ToolCommand {
  const char* name;
  const char* usage;                  // one line, shown by `tolgar-tool` with no arguments
  int (*run)(int argc, char** argv);  // argv[0] is the command name
};

struct CommandRegistrar {
  explicit CommandRegistrar(const ToolCommand& command);
};

}  // namespace tolgar::tool
