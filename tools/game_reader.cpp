/*
 * Streams games from PGN files or opening tables to a GameSink. LineReader cuts the input into
 * lines, ReadGames passes them to PgnScanner or TableScanner, and both leave the move text to
 * MovetextScanner, which calls the sink for each main-line word. The sink sees StartGame, then the
 * game's moves, then EndGame, and its answer to Move decides whether more words follow. PgnScanner
 * needs Finish after the last line, because a game may lack a result. ReadOpeningTable and
 * MoveWords reuse the same splitting to return records instead.
 */
#include "game_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tolgar::tool {

namespace {

constexpr std::string_view kResults[] = {"1-0", "0-1", "1/2-1/2", "*"};
constexpr std::string_view kAnnotations[] = {"!", "?", "!!", "??", "!?", "?!", "e.p."};
constexpr std::string_view kWordEnds = " \t\r\n{}();";

// The word-end test runs for every byte of move text.
constexpr std::array<bool, 256> kIsWordEnd = [] {
  std::array<bool, 256> table{};
  for (char c : kWordEnds) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool IsWordEnd(char c) { return kIsWordEnd[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsResult(std::string_view word) {
  return std::find(std::begin(kResults), std::end(kResults), word) != std::end(kResults);
}

// "12." and "12..." stand alone or in front of the move ("12.e4").
std::string_view WithoutMoveNumber(std::string_view word) {
  size_t digits = 0;
  while (digits < word.size() && IsDigit(word[digits])) ++digits;
  // Only digits followed by a dot are a move number, so "0-0" comes back whole. "12..." comes back
  // empty and "12.e4" as "e4".
  if (digits == 0 || digits == word.size() || word[digits] != '.') return word;
  size_t end = digits;
  while (end < word.size() && word[end] == '.') ++end;
  return word.substr(end);
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// The tag name of "[FEN "..."]".
std::string_view TagName(std::string_view line) {
  size_t start = line.find('[') + 1;
  size_t end = line.find_first_of(" \t\"]", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

struct TableFields {
  std::string_view code, name, moves;
};

// Code, TAB, name, TAB, moves; the moves run to the end of the line.
bool SplitTableLine(std::string_view text, TableFields& fields) {
  size_t first = text.find('\t');
  // A missing first tab carries npos on, so the one test below covers both tabs.
  size_t second = first == std::string_view::npos ? first : text.find('\t', first + 1);
  if (second == std::string_view::npos) return false;
  // The fields are views into the text and last only as long as it does. Further tabs stay in the
  // moves.
  fields = {text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
  return true;
}

}  // namespace

// True only for a result on the main line. The order of the tests matters: variations come first,
// so a result inside one doesn't end the game, and the result comes before wantsMoves_, so the end
// is still found after the sink has had enough.
bool MovetextScanner::Word(std::string_view word, int32_t line, GameSink& sink) {
  if (variationDepth_ > 0) return false;
  if (IsResult(word)) return true;
  if (!wantsMoves_ || word.front() == '$') return false;
  word = WithoutMoveNumber(word);
  if (word.empty()) return false;
  // Drops marks that stand alone; one attached to a move, as in "e4!", reaches the sink with it.
  for (std::string_view annotation : kAnnotations)
    if (word == annotation) return false;
  wantsMoves_ = sink.Move(word, line);
  return false;
}

bool MovetextScanner::Feed(std::string_view text, int32_t line, GameSink& sink) {
  if (Idle() && !text.empty() && text.front() == '%') return false;  // escape line
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // Tested first, as everything inside a comment is plain text. Brace comments don't nest: the
    // first closing brace ends one, even on a later line, so the depth is only ever 0 or 1.
    if (commentDepth_ > 0) {
      size_t close = text.find('}', i);
      if (close == std::string_view::npos) return false;
      commentDepth_ = 0;
      i = close + 1;
    } else if (c == ';') {
      return false;  // comment to the end of the line
    } else if (c == '{') {
      commentDepth_ = 1;
      ++i;
    } else if (c == '(') {
      ++variationDepth_;
      ++i;
    } else if (c == ')') {
      // A stray closing parenthesis is ignored; a negative depth would keep Idle false and hide
      // the tags that follow.
      if (variationDepth_ > 0) --variationDepth_;
      ++i;
    } else if (IsWordEnd(c)) {
      ++i;
    } else {
      size_t end = i + 1;
      while (end < text.size() && !IsWordEnd(text[end])) ++end;
      if (Word(text.substr(i, end - i), line, sink)) return true;
      i = end;
    }
  }
  return false;
}

void PgnScanner::Start(int32_t number) {
  inGame_ = true;
  inMoves_ = false;
  // Also sets wantsMoves_ again, which the sink may have turned off in the game before.
  movetext_.Reset();
  sink_.StartGame(number);
}

void PgnScanner::End() {
  inGame_ = false;
  inMoves_ = false;
  sink_.EndGame();
}

void PgnScanner::Line(std::string_view text, int32_t number) {
  if (IsBlank(text)) return;
  // Inside an open comment or variation, a line starting with a bracket is move text, not a tag.
  if (movetext_.Idle() && text.front() == '[') {
    if (inMoves_) End();  // a game without a result: this tag opens the next one
    if (!inGame_) Start(number);
    if (TagName(text) == "FEN") sink_.SetUpTag();
    return;
  }
  if (movetext_.Idle() && text.front() == '%') return;  // escape line
  // A game without tags begins at its first line of move text.
  if (!inGame_) Start(number);
  inMoves_ = true;
  // The rest of a line after a result belongs to no game.
  if (movetext_.Feed(text, number, sink_)) End();
}

void PgnScanner::Finish() {
  if (inGame_) End();
}

void TableScanner::Line(std::string_view text, int32_t number) {
  if (number == 1 || IsBlank(text)) return;  // the header
  TableFields fields;
  if (!SplitTableLine(text, fields)) {
    sink_.MalformedLine(number);
    return;
  }
  sink_.StartGame(number);
  // A fresh scanner for each row keeps an unclosed comment from swallowing the rows after it.
  MovetextScanner movetext;
  movetext.Feed(fields.moves, number, sink_);
  sink_.EndGame();
}

void LineReader::Refill() {
  // Keep the unfinished line at the front and read behind it.
  size_t kept = text_.size();
  // Must come before the resize, which may move the buffer and leave text_ pointing at freed
  // memory. The ranges can overlap, hence memmove.
  if (kept != 0 && text_.data() != buffer_.data()) std::memmove(buffer_.data(), text_.data(), kept);
  // Next refills only while less than kMaxLineBytes is kept, so the buffer stays below 17 MiB.
  if (buffer_.size() < kept + kBlockBytes) buffer_.resize(kept + kBlockBytes);
  size_t got = std::fread(buffer_.data() + kept, 1, buffer_.size() - kept, file_);
  bytesRead_ += got;
  // A short read means the end of the file or an error; ferror tells which.
  if (got < buffer_.size() - kept) {
    atEnd_ = true;
    failed_ = std::ferror(file_) != 0;
  }
  text_ = std::string_view(buffer_.data(), kept + got);
}

bool LineReader::Next(std::string_view& line) {
  const char* end = nullptr;
  while (true) {
    size_t window = std::min(text_.size(), kMaxLineBytes);
    end = window == 0 ? nullptr : static_cast<const char*>(std::memchr(text_.data(), '\n', window));
    // Reads on until there is a line end, no more input, or enough text for a full piece.
    if (end != nullptr || atEnd_ || text_.size() >= kMaxLineBytes) break;
    Refill();
  }
  // Input that ends in a newline gives no extra empty line, while a last line without one is still
  // handed out.
  if (end == nullptr && text_.empty()) return false;
  size_t length = end != nullptr ? static_cast<size_t>(end - text_.data()) : std::min(text_.size(), kMaxLineBytes);
  line = text_.substr(0, length);
  text_.remove_prefix(std::min(text_.size(), length + (end != nullptr ? 1 : 0)));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Each piece of an overlong line counts as a line of its own.
  ++lineNumber_;
  // Text in memory is counted as it is handed out; a file is counted by the block in Refill, ahead
  // of the lines.
  if (file_ == nullptr) bytesRead_ += length + (end != nullptr ? 1 : 0);
  return true;
}

namespace {

template <typename Scanner>
void ScanLines(LineReader& reader, Scanner& scanner, const std::function<void()>& tick) {
  std::string_view line;
  while (reader.Next(line)) {
    scanner.Line(line, reader.LineNumber());
    if (tick && reader.LineNumber() % kLinesPerTick == 0) tick();
  }
}

}  // namespace

void ReadGames(LineReader& reader, bool table, GameSink& sink, const std::function<void()>& tick) {
  if (table) {
    TableScanner scanner(sink);
    ScanLines(reader, scanner, tick);
    return;
  }
  PgnScanner scanner(sink);
  ScanLines(reader, scanner, tick);
  scanner.Finish();
}

std::vector<Opening> ReadOpeningTable(std::istream& in, std::vector<int32_t>& malformed) {
  std::vector<Opening> openings;
  std::string text;
  int32_t line = 0;
  while (std::getline(in, text)) {
    ++line;
    // getline removes only the LF of a CR LF end.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (line == 1 || IsBlank(text)) continue;  // the header
    TableFields fields;
    if (!SplitTableLine(text, fields)) {
      malformed.push_back(line);
      continue;
    }
    // Copies the fields, since they point into text, which the next getline overwrites.
    openings.push_back({line, std::string(fields.code), std::string(fields.name), std::string(fields.moves)});
  }
  return openings;
}

namespace {

// Collects the move words of one move text.
class WordCollector final : public GameSink {
 public:
  explicit WordCollector(std::vector<MoveWord>& words) : words_(words) {}
  void StartGame(int32_t) override {}
  void SetUpTag() override {}
  bool Move(std::string_view word, int32_t line) override {
    words_.push_back({std::string(word), line});
    // Asks for every word up to the end or a result.
    return true;
  }
  void EndGame() override {}
  void MalformedLine(int32_t) override {}

 private:
  std::vector<MoveWord>& words_;
};

}  // namespace

std::vector<MoveWord> MoveWords(std::string_view text, int32_t line) {
  std::vector<MoveWord> words;
  WordCollector collector(words);
  MovetextScanner movetext;
  movetext.Feed(text, line, collector);
  return words;
}

}  // namespace tolgar::tool
