// Opening lines and games as lists of move words: opening tables (.tsv: code,
// TAB, name, TAB, moves, after a header line) and PGN files (tags, comments,
// variations, NAGs, move numbers and results skipped).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tolgar::tool {

struct MoveWord {
  std::string text;
  int32_t line;  // 1-based line of the file the word stands on
};

struct GameMoves {
  int32_t line = 0;       // where the line or game starts
  bool setUp = false;     // the game starts from a position of its own (a FEN tag)
  std::vector<MoveWord> moves;
};

struct Opening {
  int32_t line = 0;
  std::string code;
  std::string name;
  std::string moves;  // as written, with move numbers
};

// Reads move text word by word, across lines, keeping the state of comments
// and variations between calls.
class MovetextScanner {
 public:
  // Appends the main-line move words of one line of text. Answers true when a
  // game result ended the moves.
  bool Feed(std::string_view text, int32_t line, std::vector<MoveWord>& moves);
  void Reset() { commentDepth_ = 0, variationDepth_ = 0; }
  bool Idle() const { return commentDepth_ == 0 && variationDepth_ == 0; }

 private:
  bool Word(std::string_view word, int32_t line, std::vector<MoveWord>& moves);
  int commentDepth_ = 0;
  int variationDepth_ = 0;
};

// The data lines of an opening table; the first line is its header. Lines
// with fewer than three fields go to `malformed` (their line numbers).
std::vector<Opening> ReadOpeningTable(std::istream& in, std::vector<int32_t>& malformed);

// The move words of an opening's move text.
GameMoves OpeningMoves(const Opening& opening);

// PGN games one at a time from a stream.
class PgnReader {
 public:
  explicit PgnReader(std::istream& in) : in_(in) {}
  // False at the end of the input.
  bool Next(GameMoves& game);

 private:
  bool ReadLine(std::string& line);
  std::istream& in_;
  int32_t lineNumber_ = 0;
  std::string pending_;  // a tag line that ended the previous game
  bool hasPending_ = false;
  MovetextScanner scanner_;
};

}  // namespace tolgar::tool
