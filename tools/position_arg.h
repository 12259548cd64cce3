// The POSITION arguments shared by the tool's commands.
#pragma once

#include <string>

namespace tolgar::tool {

// Sets the game position and the search position from argv[index]: "startpos"
// or one position text (FEN), optionally followed by "moves" and move words
// (e2e4 e7e8q ...; the list ends at the first number or word starting with
// "-"), played as the "position" command plays them. Advances index past the
// words it used and returns false when argv holds no position at index or a
// move word names no legal move (reported on stderr). The position text's
// diagnostics, if any, go to `diagnostics`.
bool ReadPositionArgument(int argc, char** argv, int& index, std::string& diagnostics);

// Takes the word "--chess960" out of argv wherever it stands and turns on
// Chess960 notation (castling as the king taking its own rook); returns the
// new argc. A position text whose castling field names rooks by their files
// (Shredder-FEN) turns it on too, in ReadPositionArgument.
int TakeChess960Flag(int argc, char** argv);

// Writes each line of the diagnostics to stderr, prefixed "diagnostic: ".
void PrintDiagnostics(const std::string& diagnostics);

}  // namespace tolgar::tool
