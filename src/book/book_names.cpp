#include <string>
#include <string_view>

#include "book/book.h"
#include "lib/files.h"
#include "lib/mem.h"
#include "lib/strings.h"

namespace tolgar {

namespace {

constexpr size_t kCodeLength = 3;

void AppendName(std::string code, std::string name, std::string rest) {
  int32_t needed = book.nameCount + 1;
  if (GrowToPowerOfTwo(static_cast<int32_t>(book.names.size()), needed)) book.names.resize(needed);
  if (code.size() > kCodeLength) code.resize(kCodeLength);
  book.names[book.nameCount] = TBookName{std::move(code), std::move(name), std::move(rest)};
  ++book.nameCount;
}

}  // namespace

void LoadBookNames(const std::string& path) {
  if (!FileExists(path)) return;
  std::string text = ReadTextFile(path);
  const int32_t length = static_cast<int32_t>(text.size());
  // The tab search does not stop at line ends, so a line with fewer than two
  // tabs runs on into the next one.
  int32_t pos = 1;
  while (pos < length) {
    std::string code = ScanToChar(text, pos, '\t');
    std::string name = ScanToChar(text, pos, '\t');
    std::string rest = ScanLine(text, pos);
    AppendName(std::move(code), std::move(name), std::move(rest));
  }
}

void ReleaseBookNames() {
  std::vector<TBookName>().swap(book.names);
  book.nameCount = 0;
}

}  // namespace tolgar
