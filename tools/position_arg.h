// The POSITION arguments shared by the tool's commands.
#pragma once

#include <string>

namespace tolgar::tool {

// Sets the game position and the search position from argv[index]: "startpos"
// or one position text (FEN). Advances index past the words it used and
// returns false when argv holds no position at index. The position text's
// diagnostics, if any, go to `diagnostics`.
bool ReadPositionArgument(int argc, char** argv, int& index, std::string& diagnostics);

// Writes each line of the diagnostics to stderr, prefixed "diagnostic: ".
void PrintDiagnostics(const std::string& diagnostics);

}  // namespace tolgar::tool
