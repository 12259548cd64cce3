/*
 * Scans, searches and edits byte strings by 1-based positions. The Scan functions take the
 * caller's position, return what they read and leave the position where the next call continues,
 * so a line is consumed by calling them in sequence. Slice clips whatever range they pass, which
 * lets a position past the end yield an empty string. Lengths and positions are 32-bit signed.
 */
#include "lib/strings.h"

namespace tolgar {

const char* BooleanText(bool value) { return value ? "true" : "false"; }

static int32_t Length(std::string_view text) { return static_cast<int32_t>(text.size()); }

static std::string Slice(std::string_view text, int32_t from, int32_t to) {
  // Characters from..to-1, 1-based, clipped to the text.
  if (from < 1) from = 1;
  if (to > Length(text) + 1) to = Length(text) + 1;
  if (to <= from) return std::string();
  return std::string(text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from)));
}

std::string ScanToChar(std::string_view text, int32_t& pos, char delimiter) {
  int32_t start = pos;
  while (pos <= Length(text) && CharAt(text, pos) != delimiter) ++pos;
  std::string result = Slice(text, start, pos);
  // Steps over the delimiter, and also past the end when none was found: for "go x", successive
  // calls with a blank return "go" (pos 4) and "x" (pos 6). Two delimiters in a row give an empty
  // word.
  ++pos;
  return result;
}

std::string ScanLine(std::string_view text, int32_t& pos) {
  int32_t start = pos;
  while (pos <= Length(text) && CharAt(text, pos) != '\r' && CharAt(text, pos) != '\n') ++pos;
  std::string result = Slice(text, start, pos);
  // Passes the terminator and then each LF directly after it, so CR LF counts as one line end and
  // empty lines made of bare LFs are swallowed: "a", LF, LF, "b" reads as "a" then "b".
  ++pos;
  while (pos <= Length(text) && CharAt(text, pos) == '\n') ++pos;
  return result;
}

uint32_t ScanNumber(std::string_view text, int32_t& pos) {
  uint32_t value = 0;
  while (pos >= 1 && pos <= Length(text)) {
    char c = CharAt(text, pos);
    if (c < '0' || c > '9') break;
    // Wraps modulo 2^32, so "4294967296" reads as 0. Without a digit the result is also 0, but pos
    // stays put.
    value = value * 10u + static_cast<uint32_t>(c - '0');
    ++pos;
  }
  return value;
}

uint64_t ScanNumberSaturated(std::string_view text, int32_t& pos, uint64_t limit) {
  uint64_t value = 0;
  while (pos >= 1 && pos <= Length(text)) {
    char c = CharAt(text, pos);
    if (c < '0' || c > '9') break;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so nothing overflows; digit > limit comes first to keep limit -
    // digit from wrapping. With limit 100 and value 10, digit 0 gives 100, while digit 1 finds 10
    // > 99 / 10 and saturates. Later digits are still consumed.
    value = (digit > limit || value > (limit - digit) / 10u) ? limit : value * 10u + digit;
    ++pos;
  }
  return value;
}

void SkipBlanks(std::string_view text, int32_t& pos) {
  while (pos >= 1 && pos <= Length(text) && (CharAt(text, pos) == ' ' || CharAt(text, pos) == '\t')) ++pos;
}

std::string ScanToText(std::string_view text, int32_t& pos, std::string_view keyword) {
  int32_t start = pos;
  int32_t k = Length(keyword);
  for (int32_t p = pos < 1 ? 1 : pos; p + k - 1 <= Length(text); ++p) {
    if (text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(k)) == keyword) {
      pos = p + k;
      return Slice(text, start, p);
    }
  }
  // Without the keyword the whole rest is returned and pos ends just past the text.
  pos = Length(text) + 1;
  return Slice(text, start, Length(text) + 1);
}

std::string TrimBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  size_t begin = 0;
  while (begin < end && text[begin] == ' ') ++begin;
  return std::string(text.substr(begin, end - begin));
}

void TrimBlanksInPlace(std::string& text) { text = TrimBlanks(text); }

static bool MatchesAt(std::string_view pattern, std::string_view text, int32_t p) {
  return text.substr(static_cast<size_t>(p - 1), pattern.size()) == pattern;
}

int32_t FindText(std::string_view pattern, std::string_view text, int32_t from, int32_t to) {
  if (text.empty() || pattern.empty() || pattern.size() > text.size()) return 0;
  if (from < 1) from = 1;
  if (to < 1) to = 1;
  // The last position where the pattern still fits. The order of from and to sets the direction:
  // "ab" in "abcab" is found at 1 for 1 to 5, but at 4 for 5 to 1, after from is lowered to 4.
  int32_t last = Length(text) - Length(pattern) + 1;
  auto test = [&](int32_t p) { return p >= 1 && p <= last && MatchesAt(pattern, text, p); };
  if (to == from) return test(from) ? from : 0;
  if (to < from) {
    if (from > last) from = last;
    if (to >= from) return test(to) ? to : 0;
    for (int32_t p = from; p >= to; --p)
      if (test(p)) return p;
    return 0;
  }
  if (to > last) to = last;
  if (to <= from) return test(to) ? to : 0;
  for (int32_t p = from; p <= to; ++p)
    if (test(p)) return p;
  return 0;
}

void ReplaceEvery(std::string& text, std::string_view oldPart, std::string_view newPart) {
  if (oldPart.empty()) return;
  int32_t pos = 1;
  while (pos + Length(oldPart) - 1 <= Length(text)) {
    int32_t found = FindText(oldPart, text, pos, Length(text));
    if (found == 0) break;
    text.replace(static_cast<size_t>(found - 1), oldPart.size(), newPart);
    // Resumes behind the inserted text, so a newPart containing oldPart is not replaced again: "a"
    // to "aa" turns "aba" into "aabaa" and ends.
    pos = found + Length(newPart);
  }
}

// Halves the range until lo is the first name not below key, or highest when every name is below
// it. In "b", "d", "f" both "e" and "g" end at 2 with found false, so lo alone doesn't tell on
// which side key belongs. With highest = -1 no name is read.
SearchResult SearchSorted(const std::string* names, int32_t highest, std::string_view key) {
  int32_t lo = 0;
  int32_t hi = highest;
  while (hi > lo) {
    int32_t mid = (lo + hi) / 2;
    if (key.compare(names[mid]) > 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  bool found = highest >= 0 && key == names[lo];
  return {found, lo, hi};
}

char LowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerLetter(a[i]) != LowerLetter(b[i])) return false;
  return true;
}

}  // namespace tolgar
