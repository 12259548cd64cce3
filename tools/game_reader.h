// Opening lines and games as move words: opening tables (.tsv: code, TAB,
// name, TAB, moves, after a header line) and PGN files (tags, comments,
// variations, NAGs, move numbers and results skipped). Readers are fed one
// line at a time and hand each game's main-line words to a GameSink as they
// come, so a database of any size streams through without being held.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tolgar::tool {

// Receives the games a reader finds.
class GameSink {
 public:
  virtual ~GameSink() = default;
  // A game or an opening line begins at this 1-based line of the input.
  virtual void StartGame(int32_t line) = 0;
  // The game has a FEN tag: it starts from a position of its own.
  virtual void SetUpTag() = 0;
  // One main-line move word. Answer false when the game needs no more moves:
  // the rest of its move text is then only looked through for its end.
  virtual bool Move(std::string_view word, int32_t line) = 0;
  virtual void EndGame() = 0;
  // An opening table line without its three fields.
  virtual void MalformedLine(int32_t line) = 0;
};

// The move text of one game, across lines, keeping the state of comments and
// variations between lines.
class MovetextScanner {
 public:
  // Hands the main-line move words of one line of text to the sink. Answers
  // true when a game result ended the moves.
  bool Feed(std::string_view text, int32_t line, GameSink& sink);
  void Reset() { commentDepth_ = 0, variationDepth_ = 0, wantsMoves_ = true; }
  bool Idle() const { return commentDepth_ == 0 && variationDepth_ == 0; }

 private:
  bool Word(std::string_view word, int32_t line, GameSink& sink);
  int commentDepth_ = 0;
  int variationDepth_ = 0;
  bool wantsMoves_ = true;
};

// PGN games, fed line by line.
class PgnScanner {
 public:
  explicit PgnScanner(GameSink& sink) : sink_(sink) {}
  // One line without its end (LF or CR LF).
  void Line(std::string_view text, int32_t number);
  // The end of the input: a game still open ends here.
  void Finish();

 private:
  void Start(int32_t number);
  void End();
  GameSink& sink_;
  MovetextScanner movetext_;
  bool inGame_ = false;
  bool inMoves_ = false;
};

// Opening table lines, fed line by line; the first line is the header.
class TableScanner {
 public:
  explicit TableScanner(GameSink& sink) : sink_(sink) {}
  void Line(std::string_view text, int32_t number);

 private:
  GameSink& sink_;
};

// Hands out the lines of a file or of a text in memory, without their ends.
// A file is read in large blocks; a line longer than kMaxLineBytes comes out
// in pieces of that size.
class LineReader {
 public:
  static constexpr size_t kBlockBytes = size_t{1} << 20;
  static constexpr size_t kMaxLineBytes = size_t{16} << 20;

  explicit LineReader(std::FILE* file) : file_(file) {}
  explicit LineReader(std::string_view text) : text_(text), atEnd_(true) {}
  // The next line, valid until the next call; false at the end of the input.
  bool Next(std::string_view& line);
  int32_t LineNumber() const { return lineNumber_; }
  // Bytes taken from the input so far.
  uint64_t BytesRead() const { return bytesRead_; }
  // True when reading the file failed (it was then treated as ended).
  bool Failed() const { return failed_; }

 private:
  void Refill();
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::string_view text_;  // what is left to hand out
  bool atEnd_ = false;
  bool failed_ = false;
  int32_t lineNumber_ = 0;
  uint64_t bytesRead_ = 0;
};

// Feeds every line of the reader to the matching scanner, calling `tick`
// (when given) every kLinesPerTick lines.
constexpr int32_t kLinesPerTick = 1 << 14;
void ReadGames(LineReader& reader, bool table, GameSink& sink, const std::function<void()>& tick = {});

// ---- Opening tables as records, for the names file ----

struct Opening {
  int32_t line = 0;
  std::string code;
  std::string name;
  std::string moves;  // as written, with move numbers
};

// The data lines of an opening table; the first line is its header. Lines
// with fewer than three fields go to `malformed` (their line numbers).
std::vector<Opening> ReadOpeningTable(std::istream& in, std::vector<int32_t>& malformed);

struct MoveWord {
  std::string text;
  int32_t line;  // 1-based line of the file the word stands on
};

// The main-line move words of a move text.
std::vector<MoveWord> MoveWords(std::string_view text, int32_t line);

}  // namespace tolgar::tool
