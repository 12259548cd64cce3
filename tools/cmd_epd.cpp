// tolgar-tool epd FILE [--movetime MS | --depth N] [--threads N] [--hash MB]
// [--style classic|modern] [--option "Name=Value"]...: each position of an
// EPD test suite searched in turn and judged by its "bm" (the move played is
// one of them) and "am" (it is none of them), moves in SAN or coordinates.
// One line a position, then "solved N of M"; a line that cannot be tested is
// reported by its number and left out of M.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "command.h"
#include "engine/apply_options.h"
#include "engine/console.h"
#include "engine/control.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/game/types.h"
#include "engine/game_position.h"
#include "engine/options/options.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/search/root.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
#include "engine/worker.h"
#include "epd_record.h"
#include "lib/strings.h"
#include "san.h"
#include "tool_options.h"

namespace tolgar::tool {

namespace {

constexpr uint32_t kDefaultMoveTime = 1000;
constexpr int kDefaultHashMegabytes = 16;
constexpr int kMaxDepth = 64;
constexpr const char* kUsage =
    "epd FILE [--movetime MS | --depth N] [--threads N] [--hash MB] [--style classic|modern] "
    "[--option \"Name=Value\"]...    searches each position of an EPD suite and counts those its bm/am "
    "judge solved (1 s a position; hash 16, 1 thread, no book)";

struct EpdSettings {
  const char* file = nullptr;
  uint32_t moveTime = kDefaultMoveTime;
  int depth = 0;  // 0: by time
  ToolOptions options;
};

bool ParseArguments(int argc, char** argv, EpdSettings& settings) {
  settings.options.hash = kDefaultHashMegabytes;
  bool timed = false;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--movetime") == 0 && hasValue) {
      settings.moveTime = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
      timed = true;
    } else if (std::strcmp(argv[i], "--depth") == 0 && hasValue) {
      settings.depth = std::atoi(argv[++i]);
      if (settings.depth < 1 || settings.depth > kMaxDepth) return false;
    } else if (ReadToolOption(argc, argv, i, settings.options)) {
      continue;
    } else if (argv[i][0] != '-' && settings.file == nullptr) {
      settings.file = argv[i];
    } else {
      return false;
    }
  }
  // One limit a search: the engine's limits have one mode.
  if (timed && settings.depth > 0) return false;
  return settings.file != nullptr && settings.moveTime > 0 && ToolOptionsValid(settings.options);
}

std::string notes;
void CollectNotes(const char* data, size_t size) { notes.append(data, size); }
void DiscardOutput(const char*, size_t) {}

// The notes the engine wrote, on one line, without their "info string".
std::string NotesText() {
  std::string text;
  size_t start = 0;
  while (start < notes.size()) {
    size_t end = notes.find('\n', start);
    if (end == std::string::npos) end = notes.size();
    std::string line = TrimBlanks(notes.substr(start, end - start));
    if (line.rfind("info string ", 0) == 0) line.erase(0, std::strlen("info string "));
    if (!line.empty()) text += (text.empty() ? "" : "; ") + line;
    start = end + 1;
  }
  return text;
}

// The record's position as the game and the search position, its legal
// moves at the root; false with the engine's reason when it is refused.
bool SetUpPosition(const EpdRecord& record, std::string& error) {
  Worker& w = MainWorker();
  notes.clear();
  console.sink = CollectNotes;
  int32_t pos = 1;
  const bool taken = SetGamePositionFromText(w, record.positionText, pos);
  console.sink = DiscardOutput;
  if (!taken) {
    error = NotesText();
    return false;
  }
  LoadSearchPosition(w.pos, game.position);
  ResetRepetitions(w.pos.search);
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  if (w.legal.rootMoveCount < 1) {
    error = "no legal move";
    return false;
  }
  return true;
}

// The coordinate texts of the legal moves the words name; false with the
// word that names none (or several) in `error`.
bool NamedMoves(const std::vector<std::string>& words, std::vector<std::string>& moves, std::string& error) {
  const Worker& w = MainWorker();
  for (const std::string& word : words) {
    SanMove san;
    const int found = ParseSan(word, san) ? MatchSan(san, w.pos.rootMoves, w.legal.rootMoveCount) : kNoMatch;
    if (found < 0) {
      error = "\"" + word + "\" names " + (found == kAmbiguous ? "several legal moves" : "no legal move");
      return false;
    }
    moves.push_back(MoveText(w.pos.rootMoves[found]));
  }
  return true;
}

// What the engine's main loop does for "go": the index of the move played
// among the root moves.
int32_t Search(const EpdSettings& settings) {
  Worker& w = MainWorker();
  SearchLimits& mine = BeginGoLimits();
  if (settings.depth > 0) {
    mine.Mode = kModeDepth;
    mine.Depth = static_cast<uint8_t>(settings.depth);
  } else {
    mine.Mode = kModeFixed;
    mine.Unit = kUnitTime;
    mine.Time = settings.moveTime;
  }
  AllocateTime();
  control.searchState.store(kSearchRequested);
  w.pos.listStart = w.pos.stack;
  SearchRoot(w);
  control.searchState.store(kSearchIdle);
  return w.root.order[0];
}

bool Contains(const std::vector<std::string>& moves, const std::string& move) {
  for (const std::string& m : moves)
    if (m == move) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Tests one record; false with the reason when it cannot be tested.
bool TestRecord(const EpdSettings& settings, const EpdRecord& record, int lineNumber, bool& solved,
                std::string& error) {
  std::vector<std::string> best, avoided;
  if (!SetUpPosition(record, error) || !NamedMoves(record.best, best, error) ||
      !NamedMoves(record.avoided, avoided, error))
    return false;
  ClearTable();
  const int32_t played = Search(settings);
  const Worker& w = MainWorker();
  const std::string move = MoveText(w.pos.rootMoves[played]);
  solved = (best.empty() || Contains(best, move)) && !Contains(avoided, move);
  std::string expected;
  if (!record.best.empty()) expected += "bm " + Joined(record.best);
  if (!record.avoided.empty()) expected += std::string(expected.empty() ? "" : ", ") + "am " + Joined(record.avoided);
  std::printf("line %d: id \"%s\" expected %s played %s (%s) %s\n",
              lineNumber,
              record.id.c_str(),
              expected.c_str(),
              WriteSan(w.pos.rootMoves, w.legal.rootMoveCount, played).c_str(),
              move.c_str(),
              solved ? "solved" : "not solved");
  std::fflush(stdout);
  return true;
}

int Run(int argc, char** argv) {
  EpdSettings settings;
  if (!ParseArguments(argc, argv, settings)) {
    std::fprintf(stderr, "usage: tolgar-tool %s\n", kUsage);
    return 2;
  }
  std::ifstream in(settings.file);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", settings.file);
    return 1;
  }
  auto* const sink = console.sink;
  console.sink = DiscardOutput;
  if (!ApplyToolOptions(settings.options)) {
    console.sink = sink;
    return 2;
  }
  StartClock();
  int lineNumber = 0, tested = 0, solvedCount = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsEmptyEpdLine(line)) continue;
    EpdRecord record;
    std::string error;
    bool solved = false;
    if (!ParseEpdLine(line, record, error) || !TestRecord(settings, record, lineNumber, solved, error)) {
      std::printf("line %d: bad line, skipped: %s\n", lineNumber, error.c_str());
      continue;
    }
    ++tested;
    if (solved) ++solvedCount;
  }
  console.sink = sink;
  std::printf("solved %d of %d\n", solvedCount, tested);
  return 0;
}

CommandRegistrar reg({"epd", kUsage, &Run});

}  // namespace

}  // namespace tolgar::tool
