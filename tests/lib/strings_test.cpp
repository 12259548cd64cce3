#include "lib/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolgar {
namespace {

// Runs one scanner repeatedly from position 1 and records every piece with the
// position it left behind.
struct Piece {
  std::string text;
  int32_t pos;
  bool operator==(const Piece&) const = default;
};

template <typename Scan>
std::vector<Piece> ScanAll(std::string_view text, int count, Scan scan) {
  std::vector<Piece> pieces;
  int32_t pos = 1;
  for (int i = 0; i < count; ++i) {
    std::string piece = scan(text, pos);
    pieces.push_back({piece, pos});
  }
  return pieces;
}

void PrintTo(const Piece& p, std::ostream* os) { *os << "{\"" << p.text << "\", " << p.pos << "}"; }

TEST(ScanToChar, SplitsAtEveryDelimiterAndRunsOnPastTheEnd) {
  auto blank = [](std::string_view t, int32_t& p) { return ScanToChar(t, p, ' '); };
  // Two blanks in a row give an empty word; past the end each call gives an
  // empty word and still advances by one.
  EXPECT_EQ(ScanAll("go  depth", 5, blank),
            (std::vector<Piece>{{"go", 4}, {"", 5}, {"depth", 11}, {"", 12}, {"", 13}}));
  // No delimiter: the rest, and the position ends at length + 2.
  EXPECT_EQ(ScanAll("abc", 1, blank), (std::vector<Piece>{{"abc", 5}}));
  // A delimiter at the very end ends the last word there.
  EXPECT_EQ(ScanAll("ab ", 2, blank), (std::vector<Piece>{{"ab", 4}, {"", 5}}));
}

TEST(ScanToChar, ZeroDelimiterTakesTheWholeRest) {
  int32_t pos = 3;
  EXPECT_EQ(ScanToChar("fen x y", pos, '\0'), "n x y");
  EXPECT_EQ(pos, 9);
}

TEST(ScanLine, TakesLinesAcrossLineEndings) {
  auto line = [](std::string_view t, int32_t& p) { return ScanLine(t, p); };
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\n\nb", {"a", "b"}},          // empty LF-only lines are passed over
      {"a\r\rb", {"a", "", "b"}},      // CR after CR ends an empty line
      {"a\r\n\r\nb", {"a", "", "b"}},  // CR LF CR LF: an empty line in between
      {"a\nb\n", {"a", "b"}},
  };
  for (const Case& c : cases) {
    std::string_view text = c.text;
    std::vector<std::string> got;
    int32_t pos = 1;
    while (pos <= static_cast<int32_t>(text.size())) got.push_back(line(text, pos));
    EXPECT_EQ(got, c.lines) << "text " << testing::PrintToString(c.text);
  }
}

TEST(ScanNumber, ReadsOnlyAPlainRunOfDigits) {
  struct Case {
    const char* text;
    int32_t start;
    uint32_t value;
    int32_t end;
  };
  const Case cases[] = {
      {"12ab", 1, 12, 3},
      {"-5", 1, 0, 1},  // no sign is read
      {" 5", 1, 0, 1},  // no blank is skipped
      {"depth 7", 7, 7, 8},
      {"x", 5, 0, 5},            // past the end: nothing read
      {"4294967297", 1, 1, 11},  // 32-bit wrap-around
  };
  for (const Case& c : cases) {
    int32_t pos = c.start;
    EXPECT_EQ(ScanNumber(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(ScanNumberSaturated, StopsAtTheLimitInsteadOfWrapping) {
  struct Case {
    const char* text;
    uint64_t limit;
    uint64_t value;
    int32_t end;
  };
  const Case cases[] = {
      {"4294967297", UINT64_MAX, 4294967297u, 11},           // past 32 bits, no wrap
      {"18446744073709551615", UINT64_MAX, UINT64_MAX, 21},  // exactly the largest
      {"18446744073709551616", UINT64_MAX, UINT64_MAX, 21},  // one more saturates
      {"99999999999999999999999x", 1000, 1000, 24},          // the whole run is passed
      {"256", 255, 255, 4},
      {"255", 255, 255, 4},
      {"7", 5, 5, 2},  // a digit above a tiny limit
      {"-3", 100, 0, 1},
  };
  for (const Case& c : cases) {
    int32_t pos = 1;
    EXPECT_EQ(ScanNumberSaturated(c.text, pos, c.limit), c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(SkipBlanks, PassesSpacesAndTabsOnly) {
  int32_t pos = 1;
  SkipBlanks(" \t x", pos);
  EXPECT_EQ(pos, 4);
  SkipBlanks(" \t x", pos);
  EXPECT_EQ(pos, 4);
  pos = 2;
  SkipBlanks("a  ", pos);
  EXPECT_EQ(pos, 4);
}

TEST(ScanToText, StopsJustPastTheKeyword) {
  struct Case {
    const char* text;
    int32_t start;
    const char* keyword;
    const char* result;
    int32_t end;
  };
  const Case cases[] = {
      // The interpreter's "setoption name ... value ..." split.
      {"name Hash value 32", 6, "value", "Hash ", 16},
      {"name Clear Hash", 6, "value", "Clear Hash", 16},
      // A keyword that ends exactly at the end of the text is found.
      {"abc value", 1, "value", "abc ", 10},
      // Plain substring matching, inside a longer word too.
      {"novalues x", 1, "value", "no", 8},
      {"Value value", 1, "value", "Value ", 12},
      // Nothing left to scan.
      {"abc", 4, "value", "", 4},
  };
  for (const Case& c : cases) {
    int32_t pos = c.start;
    EXPECT_EQ(ScanToText(c.text, pos, c.keyword), c.result) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(TrimBlanks, RemovesOnlySpacesAtBothEnds) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"   ", ""},
      {"\t ", "\t"},
      {"  a b  ", "a b"},
      {"", ""},
      {"x", "x"},
      {" \tx\t ", "\tx\t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << "[" << c.text << "]";
    std::string inPlace = c.text;
    TrimBlanksInPlace(inPlace);
    EXPECT_EQ(inPlace, c.trimmed) << "[" << c.text << "]";
  }
}

TEST(FindText, WalksFromTheFromPositionTowardsTheToPosition) {
  struct Case {
    const char* pattern;
    const char* text;
    int32_t from;
    int32_t to;
    int32_t found;
  };
  const Case cases[] = {
      {"ab", "abab", 10, 1, 3},  // backwards, from lowered to the last fit
      {"ab", "abab", 2, 1, 1},
      {"ab", "abab", 1, 4, 1},  // forwards
      {"ab", "abab", 2, 4, 3},
      {"ab", "abab", 0, 0, 1},   // both raised to 1
      {"ab", "abab", 2, 2, 0},   // one position only
      {"ab", "abab", 5, 10, 3},  // to lowered below from: only that position
      {"ab", "abab", 10, 5, 0},  // to at or above the lowered from: only to
      {"abc", "ab", 1, 2, 0},    // pattern longer than the text
      {"", "ab", 1, 2, 0},
      {"a", "", 1, 1, 0},
      {"B", "abc", 1, 3, 0},  // case-sensitive
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(c.pattern, c.text, c.from, c.to), c.found)
        << c.pattern << " in " << c.text << " from " << c.from << " to " << c.to;
  }
}

TEST(ReplaceEvery, NeverSearchesAReplacementAgain) {
  struct Case {
    const char* text;
    const char* oldPart;
    const char* newPart;
    const char* result;
  };
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},  // terminates although the new part holds the old
      {"abcabc", "bc", "", "aa"},
      {"aA", "a", "b", "bA"},
      {"x\\y\\z", "\\", "/", "x/y/z"},
      {"abc", "", "x", "abc"},  // an empty old part changes nothing
      {"ab", "abc", "x", "ab"},
      {"abab", "ab", "ba", "baba"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceEvery(text, c.oldPart, c.newPart);
    EXPECT_EQ(text, c.result) << c.text << ": " << c.oldPart << " -> " << c.newPart;
  }
}

// The option names, in the byte order the lookup relies on.
const std::string kOptionNames[] = {
    "Aspiration Window",
    "Book Accept",
    "Book File",
    "Clear Hash",
    "Draw Score",
    "Futility Pruning",
    "Hash",
    "MultiPV",
    "NullMove Pruning",
    "OwnBook",
    "Pawn Structure",
    "Ponder",
    "Random Play",
    "Random Value",
    "Selectivity",
    "Style Material-Positional",
    "Style Passive-Active",
    "UCI_ShowCurrLine",
    "UCI_ShowRefutations",
};
constexpr int32_t kHighest = 18;

TEST(SearchSorted, FindsEveryOptionNameAtItsIndex) {
  for (int32_t i = 0; i <= kHighest; ++i) {
    SearchResult r = SearchSorted(kOptionNames, kHighest, kOptionNames[i]);
    EXPECT_TRUE(r.found) << kOptionNames[i];
    EXPECT_EQ(r.lo, i) << kOptionNames[i];
    EXPECT_EQ(r.hi, i) << kOptionNames[i];
  }
}

TEST(SearchSorted, MissesEndWhereTheKeyWouldGo) {
  struct Case {
    const char* key;
    int32_t lo;
  };
  const Case cases[] = {
      {"hash", 18},  // lower case sorts after every name: not found
      {"Hash ", 7},
      {"Random", 12},  // a proper prefix sorts below the longer name
      {"", 0},
      {"A", 0},
      {"Style", 15},
      {"UCI", 17},
      {"~", 18},
  };
  for (const Case& c : cases) {
    SearchResult r = SearchSorted(kOptionNames, kHighest, c.key);
    EXPECT_FALSE(r.found) << c.key;
    EXPECT_EQ(r.lo, c.lo) << c.key;
    EXPECT_EQ(r.hi, c.lo) << c.key;
  }
}

TEST(SearchSorted, ComparesBytesAsUnsigned) {
  const std::string names[] = {"a", "z", "\xC4"};
  EXPECT_TRUE(SearchSorted(names, 2, "\xC4").found);
  EXPECT_EQ(SearchSorted(names, 2, "\xC4").lo, 2);
  EXPECT_FALSE(SearchSorted(names, -1, "a").found);
}

TEST(LowerLetter, ChangesOnlyAsciiCapitals) {
  const std::pair<char, char> cases[] = {
      {'A', 'a'},
      {'Z', 'z'},
      {'K', 'k'},
      {'@', '@'},
      {'[', '['},
      {'a', 'a'},
      {'1', '1'},
      {'\xC4', '\xC4'},
  };
  for (auto [in, out] : cases) EXPECT_EQ(LowerLetter(in), out) << in;
}

TEST(BooleanText, NamesBothValues) {
  EXPECT_STREQ(BooleanText(false), "false");
  EXPECT_STREQ(BooleanText(true), "true");
}

}  // namespace
}  // namespace tolgar
