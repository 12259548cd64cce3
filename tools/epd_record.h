// One line of an EPD test suite: the position's four fields and the
// operations that judge a move ("bm", "am") and name the position ("id").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolgar::tool {

struct EpdRecord {
  // The four fields and the move counters ("hmvc" and "fmvn", or 0 and 1):
  // a position text the "position fen" command reads.
  std::string positionText;
  std::string id;                    // without its quotes; empty when none
  std::vector<std::string> best;     // "bm": the moves that solve it
  std::vector<std::string> avoided;  // "am": the moves that fail it
};

// Whether the line holds nothing to test: blank, or a comment starting "#".
bool IsEmptyEpdLine(std::string_view line);

// Reads a line; false with the reason in `error` when it has fewer than
// four fields, an operation without its operands or an unclosed string, or
// neither "bm" nor "am". Operations other than these are passed over.
bool ParseEpdLine(std::string_view line, EpdRecord& record, std::string& error);

}  // namespace tolgar::tool
