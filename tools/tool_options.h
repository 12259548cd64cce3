// The engine options a tool command that searches takes from its arguments:
// --hash MB, --threads N, --style classic|modern and any option by name as
// --option "Name=Value" (the name as "uci" lists it, in any letter case).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tolgar::tool {

struct ToolOptions {
  int hash = 0;
  int threads = 1;
  int style = 0;  // kStyleClassic
  bool styleValid = true;
  std::vector<std::pair<std::string, std::string>> named;  // in the order given
};

// Takes argv[i] (and its value, advancing i) when it is one of these
// arguments; false for any other word.
bool ReadToolOption(int argc, char** argv, int& i, ToolOptions& options);
bool ToolOptionsValid(const ToolOptions& options);
// Sets the book off, then the style, "Hash", "Threads" and the named
// options in their order, so that a named one has the last word; then
// commits the table. False, with the reason on stderr, for a name no option
// has or a value the option cannot take.
bool ApplyToolOptions(const ToolOptions& options);

}  // namespace tolgar::tool
