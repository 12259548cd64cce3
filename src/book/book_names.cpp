#include <algorithm>
#include <string>
#include <string_view>

#include "book/book.h"
#include "engine/console.h"
#include "lib/files.h"
#include "lib/format.h"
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
  // Only a regular file: opening a pipe would wait for a writer.
  if (!FileExists(path)) return;
  TFile file;
  if (!file.Open(path)) return;
  std::string text(std::min<uint64_t>(file.Size(), kMaxBookNamesBytes), '\0');
  file.Read(text.data(), text.size());
  if (file.Size() > kMaxBookNamesBytes)
    InfoString("Opening names file " + path + " read up to " + FormatCount(kMaxBookNamesBytes, 0, false) + " bytes");
  // A file that shrank while it was read keeps only what arrived.
  text.resize(std::min<uint64_t>(file.Position(), text.size()));
  ParseBookNames(text);
}

void ParseBookNames(std::string_view text) {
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
