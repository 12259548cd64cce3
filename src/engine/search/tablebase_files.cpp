// Finding and loading the Syzygy tables the option "SyzygyPath" names.
#include "engine/search/tablebase.h"

#include <string>

#include "engine/console.h"

#ifdef TOLGAR_SYZYGY

#include <tbprobe.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/options/options.h"
#include "engine/rules/bitboards.h"
#include "lib/files.h"
#include "lib/strings.h"
#include "platform/platform.h"

#endif

namespace tolgar {

Tablebases tablebases;

std::string TablebaseHitsText(uint64_t hits) {
  if (tablebases.largest == 0) return std::string();
  return " tbhits " + std::to_string(hits);
}

#ifdef TOLGAR_SYZYGY

namespace {

constexpr const char* kOptionText = "SyzygyPath: ";
constexpr const char* kWdlSuffix = ".rtbw";
constexpr const char* kDtzSuffix = ".rtbz";
constexpr size_t kSuffixLength = 5;
// Every table file starts with its kind's magic bytes, and its size is 16
// more than a multiple of 64: a shorter file was cut short.
constexpr uint8_t kWdlMagic[4] = {0x71, 0xE8, 0x23, 0x5D};
constexpr uint8_t kDtzMagic[4] = {0xD7, 0x66, 0x0C, 0xA5};
constexpr uint64_t kSizeBlock = 64;
constexpr uint64_t kSizeRest = 16;
// Clients send this for an empty string.
constexpr const char* kEmptyWord = "<empty>";
// Syzygy tables hold at most seven pieces.
constexpr size_t kMostPieces = 7;

struct FoundTables {
  int32_t wdl = 0;
  int32_t dtz = 0;
  int32_t largest = 0;  // pieces of the largest WDL table found sound
  // "KRvKB": every WDL file, sound or not, is probed once at loading, so
  // that the library maps it (or gives it up) then and not in a search.
  std::vector<std::string> wdlNames;
};

// "KQvKR": a king, then pieces, for each side; 0 for any other name.
int32_t PiecesOfName(const std::string& name) {
  const size_t v = name.find('v');
  if (v == std::string::npos || v == 0 || name.size() < v + 2 || name[0] != 'K' || name[v + 1] != 'K') return 0;
  if (name.size() - 1 > kMostPieces) return 0;
  for (size_t i = 1; i < name.size(); ++i)
    if (i != v && i != v + 1 && std::strchr("QRBNP", name[i]) == nullptr) return 0;
  return static_cast<int32_t>(name.size() - 1);
}

bool SoundTable(const std::filesystem::path& file, const uint8_t* magic) {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(file, error);
  if (error || size % kSizeBlock != kSizeRest) return false;
  uint8_t head[4] = {};
  return ReadBlock(file.string(), head, sizeof head) && std::memcmp(head, magic, sizeof head) == 0;
}

// False when there is no such folder.
bool ScanFolder(const std::string& folder, FoundTables& found) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    InfoNote(std::string(kOptionText) + "folder " + folder + " not found");
    return false;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string file = entry.path().filename().string();
    if (file.size() <= kSuffixLength) continue;
    const std::string suffix = file.substr(file.size() - kSuffixLength);
    const bool wdl = suffix == kWdlSuffix;
    if (!wdl && suffix != kDtzSuffix) continue;
    const std::string name = file.substr(0, file.size() - kSuffixLength);
    const int32_t pieces = PiecesOfName(name);
    if (pieces == 0) continue;
    if (wdl) found.wdlNames.push_back(name);
    if (!SoundTable(entry.path(), wdl ? kWdlMagic : kDtzMagic)) {
      InfoNote(std::string(kOptionText) + entry.path().string() + " is cut short or is no Syzygy table: not used");
      continue;
    }
    if (!wdl) {
      ++found.dtz;
      continue;
    }
    ++found.wdl;
    found.largest = std::max(found.largest, pieces);
  }
  return true;
}

// Squares where no piece of the side it stands for attacks the other king
// (side 0's king on a1, side 1's on h8, side 0 to move), so that every table
// has a legal position to be probed with.
constexpr int kKingSquare[2] = {0, 63};
constexpr int kPieceSquares[2][6] = {{17, 19, 20, 21, 24, 25}, {40, 41, 42, 43, 44, 45}};
constexpr int kPawnSquares[2][6] = {{8, 9, 10, 11, 12, 13}, {48, 49, 50, 51, 52, 53}};

// The piece kinds by letter, pawn 1 to king 6.
constexpr char kKindLetters[] = "?PNBRQK";

int KindOfLetter(char letter) { return static_cast<int>(std::strchr(kKindLetters, letter) - kKindLetters); }

// One probe of a table maps its file: done here, a probe in the search never
// has to map one, and so never allocates.
void MapTable(const std::string& name) {
  bitboards::Squares side[2] = {};
  bitboards::Squares kind[kChessKinds + 1] = {};
  const size_t v = name.find('v');
  for (int s = 0; s < 2; ++s) {
    const std::string pieces = s == 0 ? name.substr(1, v - 1) : name.substr(v + 2);
    int placed = 0, pawns = 0;
    side[s] |= bitboards::Bit(kKingSquare[s]);
    kind[kKing] |= bitboards::Bit(kKingSquare[s]);
    for (char letter : pieces) {
      const int k = KindOfLetter(letter);
      const int sq = k == kPawn ? kPawnSquares[s][pawns++] : kPieceSquares[s][placed++];
      side[s] |= bitboards::Bit(sq);
      kind[k] |= bitboards::Bit(sq);
    }
  }
  tb_probe_wdl(side[0],
               side[1],
               kind[kKing],
               kind[kQueen],
               kind[kRook],
               kind[kBishop],
               kind[kKnight],
               kind[kPawn],
               0,
               0,
               0,
               true);
}

// The distinct folders of the option's text, relative ones taken below the
// engine's directory.
std::vector<std::string> ListOfFolders(const std::string& text) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(platform::kPathListSeparator, start);
    if (end == std::string::npos) end = text.size();
    const std::string folder = TrimBlanks(text.substr(start, end - start));
    if (!folder.empty() && std::find(folders.begin(), folders.end(), ExpandPath(folder)) == folders.end())
      folders.push_back(ExpandPath(folder));
    start = end + 1;
  }
  return folders;
}

std::string JoinFolders(const std::vector<std::string>& folders) {
  std::string list;
  for (const std::string& folder : folders) {
    if (!list.empty()) list += platform::kPathListSeparator;
    list += folder;
  }
  return list;
}

// The engine stops probing. The library keeps its files mapped until it is
// set up again: it cannot be emptied safely (set up again after tb_free it
// crashes, and set up with an empty path it answers probes with garbage),
// while setting it up again over loaded tables is sound.
void Unload(bool says) {
  Tablebases& t = tablebases;
  const bool had = !t.loadedPath.empty();
  t = Tablebases{};
  if (says && had) InfoNote(std::string(kOptionText) + "tables unloaded");
}

void Report(const Tablebases& t, const FoundTables& found) {
  if (t.largest == 0) {
    InfoNote(std::string(kOptionText) + "no Syzygy tables found in " + t.loadedPath + ", searching without them");
    return;
  }
  InfoNote(std::string(kOptionText) + std::to_string(t.files) + " files (" + std::to_string(found.wdl) + " WDL, " +
           std::to_string(found.dtz) + " DTZ), tables of up to " + std::to_string(t.largest) + " pieces");
}

// The library sets itself up once per path. It may print a line of its own
// about a file, which must not cut into a line of ours, and its housekeeping
// (a failed unmapping of a table it never mapped, each time it is set up
// again) on standard error, which is kept from the user: what matters there
// the engine reports itself.
void InitLibrary(const std::string& path, const FoundTables& found) {
  console.lock.Acquire();
  const int errors = platform::MuteErrorOutput();
  tb_init(path.c_str());
  for (const std::string& name : found.wdlNames) MapTable(name);
  std::fflush(stdout);
  platform::RestoreErrorOutput(errors);
  console.lock.Release();
}

}  // namespace

void LoadTablebases() {
  const std::string& text = options.Text(kSyzygyPath);
  const std::vector<std::string> folders = TrimBlanks(text) == kEmptyWord ? std::vector<std::string>()
                                                                          : ListOfFolders(text);
  const std::string shown = JoinFolders(folders);
  Tablebases& t = tablebases;
  if (shown.empty()) {
    Unload(true);
    return;
  }
  if (shown == t.loadedPath && t.largest > 0) {
    InfoNote(std::string(kOptionText) + "already loaded: " + std::to_string(t.files) + " files");
    return;
  }
  FoundTables found;
  std::vector<std::string> existing;
  for (const std::string& folder : folders)
    if (ScanFolder(folder, found)) existing.push_back(folder);
  // The library looks for every table name in each folder it is given:
  // only folders that hold some are worth it, and without any it is left
  // as it is.
  Unload(false);
  if (!found.wdlNames.empty()) InitLibrary(JoinFolders(existing), found);
  t.loadedPath = shown;
  t.files = found.wdl + found.dtz;
  t.largest = found.wdl > 0 ? std::min(static_cast<int32_t>(TB_LARGEST), found.largest) : 0;
  Report(t, found);
}

#else

void LoadTablebases() {}

#endif

}  // namespace tolgar
