#include "game_reader.h"

namespace tolgar::tool {

namespace {

constexpr std::string_view kResults[] = {"1-0", "0-1", "1/2-1/2", "*"};
constexpr std::string_view kAnnotations[] = {"!", "?", "!!", "??", "!?", "?!", "e.p."};
constexpr std::string_view kWordEnds = " \t\r\n{}();";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "12." and "12..." stand alone or in front of the move ("12.e4").
std::string_view WithoutMoveNumber(std::string_view word) {
  size_t digits = 0;
  while (digits < word.size() && IsDigit(word[digits])) ++digits;
  if (digits == 0 || digits == word.size() || word[digits] != '.') return word;
  size_t end = digits;
  while (end < word.size() && word[end] == '.') ++end;
  return word.substr(end);
}

void StripLineEnd(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// The tag name of "[FEN "..."]".
std::string_view TagName(std::string_view line) {
  size_t start = line.find('[') + 1;
  size_t end = line.find_first_of(" \t\"]", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

bool MovetextScanner::Word(std::string_view word, int32_t line, std::vector<MoveWord>& moves) {
  if (variationDepth_ > 0) return false;
  for (std::string_view result : kResults)
    if (word == result) return true;
  if (word.front() == '$') return false;
  word = WithoutMoveNumber(word);
  if (word.empty()) return false;
  for (std::string_view annotation : kAnnotations)
    if (word == annotation) return false;
  moves.push_back({std::string(word), line});
  return false;
}

bool MovetextScanner::Feed(std::string_view text, int32_t line, std::vector<MoveWord>& moves) {
  if (Idle() && !text.empty() && text.front() == '%') return false;  // escape line
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (commentDepth_ > 0) {
      if (c == '}') commentDepth_ = 0;
      ++i;
    } else if (c == ';') {
      return false;  // comment to the end of the line
    } else if (c == '{') {
      commentDepth_ = 1;
      ++i;
    } else if (c == '(') {
      ++variationDepth_;
      ++i;
    } else if (c == ')') {
      if (variationDepth_ > 0) --variationDepth_;
      ++i;
    } else if (kWordEnds.find(c) != std::string_view::npos) {
      ++i;
    } else {
      size_t end = text.find_first_of(kWordEnds, i);
      if (end == std::string_view::npos) end = text.size();
      if (Word(text.substr(i, end - i), line, moves)) return true;
      i = end;
    }
  }
  return false;
}

std::vector<Opening> ReadOpeningTable(std::istream& in, std::vector<int32_t>& malformed) {
  std::vector<Opening> openings;
  std::string text;
  int32_t line = 0;
  while (std::getline(in, text)) {
    ++line;
    StripLineEnd(text);
    if (line == 1 || IsBlank(text)) continue;  // the header
    size_t first = text.find('\t');
    size_t second = first == std::string::npos ? first : text.find('\t', first + 1);
    if (second == std::string::npos) {
      malformed.push_back(line);
      continue;
    }
    openings.push_back({line, text.substr(0, first), text.substr(first + 1, second - first - 1),
                        text.substr(second + 1)});
  }
  return openings;
}

GameMoves OpeningMoves(const Opening& opening) {
  GameMoves game;
  game.line = opening.line;
  MovetextScanner scanner;
  scanner.Feed(opening.moves, opening.line, game.moves);
  return game;
}

bool PgnReader::ReadLine(std::string& line) {
  if (hasPending_) {
    line = std::move(pending_);
    hasPending_ = false;
    return true;
  }
  if (!std::getline(in_, line)) return false;
  ++lineNumber_;
  StripLineEnd(line);
  return true;
}

bool PgnReader::Next(GameMoves& game) {
  game = GameMoves{};
  scanner_.Reset();
  bool inMoves = false;
  std::string line;
  while (ReadLine(line)) {
    if (IsBlank(line)) continue;
    if (scanner_.Idle() && line.front() == '[') {
      if (inMoves) {
        // A game without a result: this tag opens the next one.
        pending_ = std::move(line);
        hasPending_ = true;
        return true;
      }
      if (game.line == 0) game.line = lineNumber_;
      if (TagName(line) == "FEN") game.setUp = true;
      continue;
    }
    if (game.line == 0) game.line = lineNumber_;
    inMoves = true;
    if (scanner_.Feed(line, lineNumber_, game.moves)) return true;
  }
  return game.line != 0;
}

}  // namespace tolgar::tool
