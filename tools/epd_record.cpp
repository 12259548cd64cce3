/*
 * Turns one line of text into an EpdRecord. ParseEpdLine takes the position fields off the front,
 * cuts the remainder at its semicolons, breaks each piece into words and files the words by their
 * opcode. The move counters may come from operations anywhere in the line, so the position text is
 * put together last. The helpers keep no state between calls, and a quoted string is kept whole at
 * both levels of splitting.
 */
#include "epd_record.h"

#include <cctype>

namespace tolgar::tool {

namespace {

constexpr int kPositionFields = 4;

// The cast is needed because isspace is undefined for negative char values.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The words of an operation, a quoted string as one word without its quotes.
// False for a string left open.
bool SplitOperation(std::string_view text, std::vector<std::string>& words) {
  size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
    } else if (text[i] == '"') {
      const size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      // Blanks inside the quotes stay: id "test 7" gives the two words id and test 7. An empty
      // string still adds an empty word.
      words.emplace_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < text.size() && !IsBlank(text[end])) ++end;
      words.emplace_back(text.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

// The operations after the fields, split at the semicolons outside strings.
// False for a string left open.
bool SplitOperations(std::string_view text, std::vector<std::string_view>& operations) {
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] != ';' || quoted) continue;
    operations.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  // Still quoted at the end means an odd number of quotes.
  if (quoted) return false;
  // What follows the last semicolon is often empty or blank; ParseEpdLine skips pieces without
  // words.
  operations.push_back(text.substr(start));
  return true;
}

// Past the first `count` blank-separated fields; npos when there are fewer.
size_t SkipFields(std::string_view line, int count, std::string& fields) {
  size_t i = 0;
  for (int field = 0; field < count; ++field) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return std::string_view::npos;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Fields are joined by single blanks, however wide the gaps in the line are.
    if (!fields.empty()) fields += ' ';
    fields.append(line.substr(start, i - start));
  }
  return i;
}

}  // namespace

bool IsEmptyEpdLine(std::string_view line) {
  for (char c : line) {
    if (c == '#') return true;
    if (!IsBlank(c)) return false;
  }
  return true;
}

bool ParseEpdLine(std::string_view line, EpdRecord& record, std::string& error) {
  // Clears what a reused record held from an earlier line. After a false return the record may be
  // partly filled.
  record = EpdRecord{};
  std::string fields;
  const size_t rest = SkipFields(line, kPositionFields, fields);
  if (rest == std::string_view::npos) {
    error = "fewer than four position fields";
    return false;
  }
  std::vector<std::string_view> operations;
  if (!SplitOperations(line.substr(rest), operations)) {
    error = "a string without its closing quote";
    return false;
  }
  // Defaults for a line that names no counters.
  std::string halfmoves = "0", fullmoves = "1";
  for (std::string_view operation : operations) {
    std::vector<std::string> words;
    SplitOperation(operation, words);
    if (words.empty()) continue;
    const std::string opcode = words.front();
    words.erase(words.begin());
    if ((opcode == "bm" || opcode == "am" || opcode == "id") && words.empty()) {
      error = "\"" + opcode + "\" without operands";
      return false;
    }
    // Repeated "bm" or "am" operations add up, while for "id" the last one wins and only its first
    // operand counts.
    if (opcode == "bm") record.best.insert(record.best.end(), words.begin(), words.end());
    if (opcode == "am") record.avoided.insert(record.avoided.end(), words.begin(), words.end());
    if (opcode == "id") record.id = words.front();
    if (opcode == "hmvc" && !words.empty()) halfmoves = words.front();
    if (opcode == "fmvn" && !words.empty()) fullmoves = words.front();
  }
  if (record.best.empty() && record.avoided.empty()) {
    error = "neither \"bm\" nor \"am\"";
    return false;
  }
  // With "hmvc 3" and no "fmvn", the text ends in "3 1".
  record.positionText = fields + " " + halfmoves + " " + fullmoves;
  return true;
}

}  // namespace tolgar::tool
