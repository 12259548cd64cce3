// Scanning helpers over byte strings with a caller-owned, 1-based scan position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolgar {

const char* BooleanText(bool value);

std::string ScanToChar(std::string_view text, int32_t& pos, char delimiter);
std::string ScanLine(std::string_view text, int32_t& pos);
uint32_t ScanNumber(std::string_view text, int32_t& pos);
// The same digit run, but a value past `limit` reads as `limit`: input from
// outside never wraps to a small number.
uint64_t ScanNumberSaturated(std::string_view text, int32_t& pos, uint64_t limit);
void SkipBlanks(std::string_view text, int32_t& pos);
std::string ScanToText(std::string_view text, int32_t& pos, std::string_view keyword);
std::string TrimBlanks(std::string_view text);
void TrimBlanksInPlace(std::string& text);
int32_t FindText(std::string_view pattern, std::string_view text, int32_t from, int32_t to);
void ReplaceEvery(std::string& text, std::string_view oldPart, std::string_view newPart);

struct SearchResult {
  bool found;
  int32_t lo;
  int32_t hi;
};
// names[0..highest] in ascending byte order.
SearchResult SearchSorted(const std::string* names, int32_t highest, std::string_view key);

char LowerLetter(char c);
// Equal when they differ at most in the case of ASCII letters.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Character at a 1-based position, 0 when outside the text.
inline char CharAt(std::string_view text, int32_t pos) {
  return (pos >= 1 && pos <= static_cast<int32_t>(text.size())) ? text[pos - 1] : '\0';
}

}  // namespace tolgar
