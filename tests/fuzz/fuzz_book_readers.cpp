// The book builder's readers: PGN text or an opening table (the first byte
// chooses), each game played into a small builder whose table is then made,
// and the same bytes read as the names file's opening table.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "book_builder.h"
#include "book_input.h"
#include "fuzz_support.h"
#include "game_reader.h"

namespace {

// A small position counter, so that its bounded counting is reached too.
constexpr int kCounterBits = 10;
constexpr int32_t kMaxPly = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolgar;
  if (size == 0) return 0;
  fuzz::ResetEngine();
  const bool table = (data[0] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  tool::BookBuilder builder(kMaxPly, kCounterBits);
  tool::InputCounts counts;
  tool::ReadBookText(text, table, builder, counts);
  fuzz::Require(counts.unplayable <= counts.games, "unplayable games are among the games read");
  tool::TableStats stats;
  const std::vector<BookEntry> image = builder.BuildTable(stats);
  fuzz::Require(image.size() == kBookSlots, "a built table has every slot");
  fuzz::Require(stats.written <= tool::kBookPositionLimit, "no more positions than the limit");
  std::istringstream in{std::string(text)};
  std::vector<int32_t> malformed;
  tool::ReadOpeningTable(in, malformed);
  return 0;
}
