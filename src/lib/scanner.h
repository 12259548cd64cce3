// A protocol line read word by word, as the command interpreter reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/strings.h"

namespace tolgar {

struct Scanner {
  std::string_view line;
  int32_t pos = 1;  // 1-based, as the scanning functions count

  std::string Word() { return ScanToChar(line, pos, ' '); }
  // A number that saturates at `limit` instead of wrapping.
  uint64_t Number(uint64_t limit) { return ScanNumberSaturated(line, pos, limit); }
  std::string Rest() {
    std::string rest = pos <= static_cast<int32_t>(line.size()) ? std::string(line.substr(pos - 1)) : std::string();
    pos = static_cast<int32_t>(line.size()) + 1;
    return rest;
  }
  bool More() const { return pos < static_cast<int32_t>(line.size()); }
};

}  // namespace tolgar
