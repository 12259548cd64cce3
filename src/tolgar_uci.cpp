// Program entry: start-up, the input thread, the main loop and the command
// interpreter of the protocol.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "engine/control.h"
#include "engine/game/board.h"
#include "engine/game/position_text.h"
#include "engine/options/options.h"
#include "engine/report/console.h"
#include "engine/report/report.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/rules/move_list.h"
#include "engine/search/root.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
#include "engine/startup.h"
#include "lib/strings.h"
#include "platform/platform.h"

namespace tolgar {
namespace {

constexpr uint32_t kPollMilliseconds = 10;
constexpr const char* kBanner = "Tolgar 2.1.35.210 UCI by Wendrel";

// The input thread and the end of a search meet here: a search's "bestmove",
// the commands held back during it and the return to idle happen as one step,
// so a command sent right after "bestmove" always finds the engine idle.
struct FrontEnd {
  std::mutex lineLock;
  std::mutex gateLock;
  std::condition_variable gateOpened;
  bool gateOpen = false;
  // "setoption" and "ucinewgame" lines received while a search runs.
  std::vector<std::string> deferred;
};

FrontEnd frontEnd;

bool Searching() { return control.searchState.load() != kSearchIdle; }

// ---------------------------------------------------------------- scanning

struct Scanner {
  std::string_view line;
  int32_t pos = 1;

  std::string Word() { return ScanToChar(line, pos, ' '); }
  uint32_t Number() { return ScanNumber(line, pos); }
  std::string Rest() {
    std::string rest = pos <= static_cast<int32_t>(line.size()) ? std::string(line.substr(pos - 1)) : std::string();
    pos = static_cast<int32_t>(line.size()) + 1;
    return rest;
  }
  bool More() const { return pos < static_cast<int32_t>(line.size()); }
};

// ---------------------------------------------------------------- commands

void CommandUci() {
  WriteLine("id name Tolgar");
  WriteLine("id author Wendrel");
  for (int i = 0; i < kOptionCount; ++i) WriteLine(OptionLine(i));
  WriteLine("uciok");
}

void CommandDebug(Scanner& s) {
  std::string word = s.Word();
  if (word == "on")
    console.debug.store(true);
  else if (word == "off")
    console.debug.store(false);
  else
    ReportUnknown(word);
}

void CommandNewGame() {
  ClearTable();
  CopyPosition(board.start, game.position);
}

void CommandPosition(Scanner& s) {
  std::string word = s.Word();
  if (word == "startpos") {
    CopyPosition(board.start, game.position);
  } else if (word == "fen") {
    CopyPosition(board.start, game.parsed);
    ParsePositionText(s.line, s.pos);
    CopyPosition(game.parsed, game.position);
    SkipBlanks(s.line, s.pos);
  } else {
    ReportUnknown(word);
    return;
  }
  CopyPosition(game.position, board.search);
  ResetRepetitions(board.search);
  word = s.Word();
  if (word.empty()) return;
  if (word == "moves") {
    PlayMoveList(s.Rest());
    CopyPosition(board.search, game.position);
  } else {
    ReportUnknown(word);
  }
}

void ReadSpinValue(Scanner& s, int index) {
  const TOption& option = Options::kTable[index];
  int64_t value = s.Number();
  if (value < option.min)
    value = option.min;
  else if (value > option.max)
    value = option.max;
  options.values[index].value = static_cast<int32_t>(value);
}

void CommandSetOption(Scanner& s) {
  std::string word = s.Word();
  if (word != "name") ReportUnknown(word);
  std::string name = TrimBlanks(ScanToText(s.line, s.pos, "value"));
  if (name == "NalimovCache" || name == "NalimovPath") return;
  SearchResult found = SearchSorted(options.names, kOptionCount - 1, name);
  if (!found.found) {
    ReportUnknown(name);
    return;
  }
  int index = found.lo;
  SkipBlanks(s.line, s.pos);
  switch (Options::kTable[index].type) {
    case kCheck:
      options.values[index].value = s.Word() == "true" ? -1 : 0;
      break;
    case kSpin:
      ReadSpinValue(s, index);
      break;
    case kString:
      options.values[index].text = s.Rest();
      break;
    case kCombo:
    case kButton:
      break;
  }
  ApplyOption(index);
}

void ReadGoWord(Scanner& s, const std::string& word, SearchLimits& mine) {
  if (word.empty() || word == "searchmoves") return;
  if (word == "depth") {
    mine.Mode = kModeDepth;
    mine.Depth = static_cast<uint8_t>(s.Number());
  } else if (word == "mate") {
    mine.Mode = kModeMate;
    mine.MatePlies = static_cast<uint8_t>(2 * s.Number());
  } else if (word == "movetime") {
    mine.Mode = kModeFixed;
    mine.Unit = kUnitTime;
    mine.Time = s.Number();
  } else if (word == "nodes") {
    mine.Mode = kModeFixed;
    mine.Unit = kUnitNodes;
    mine.Nodes = s.Number();
  } else if (word == "infinite") {
    mine.Mode = kModeInfinite;
  } else if (word == "movestogo") {
    timeManager.movesToGo = static_cast<int32_t>(s.Number());
  } else if (word == "wtime" || word == "btime") {
    int side = word[0] == 'w' ? 0 : 1;
    game.limits[side].Mode = kModeClock;
    timeManager.clocks[side] = static_cast<int32_t>(s.Number());
  } else if (word == "winc" || word == "binc") {
    game.limits[word[0] == 'w' ? 0 : 1].Increment = static_cast<int32_t>(s.Number());
  } else {
    ReportUnknown(word);
  }
}

void CommandGo(Scanner& s) {
  try {
    timeManager.engineSide = game.position.st.side;
    EstimateMovesToGo();
    if (options.Value(kOwnBook) != 0) LoadBook();
    game.limits[0] = SearchLimits{};
    game.limits[1] = SearchLimits{};
    SearchLimits& mine = game.limits[timeManager.engineSide];
    while (s.More()) {
      std::string word = s.Word();
      ReadGoWord(s, word, mine);
    }
    AllocateTime();
    WriteTimeNotes();
    control.stopFlag.store(kStopNone);
    control.searchState.store(kSearchRequested);
  } catch (const std::exception& e) {
    InfoString(e.what());
  }
}

void Interpret(std::string_view line) {
  Scanner s{line};
  std::string word = s.Word();
  if (word == "go") {
    if (!Searching()) CommandGo(s);
  } else if (word == "ucinewgame") {
    CommandNewGame();
  } else if (word == "stop" || word == "exit") {
    control.stopFlag.store(kStopByProtocol);
  } else if (word == "uci") {
    CommandUci();
  } else if (word == "debug") {
    CommandDebug(s);
  } else if (word == "isready") {
    WriteLine("readyok");
  } else if (word == "position") {
    if (!Searching()) CommandPosition(s);
  } else if (word == "setoption") {
    CommandSetOption(s);
  } else if (word == "quit") {
    control.stopFlag.store(kStopByProtocol);
    control.running.store(false);
  } else {
    ReportUnknown(word);
  }
}

// Commands that resize, clear or reload what a running search reads wait for
// its end.
bool MustWaitForSearch(std::string_view line) {
  std::string_view first = line.substr(0, line.find(' '));
  return first == "setoption" || first == "ucinewgame";
}

void InterpretGuarded(std::string_view line) {
  try {
    Interpret(line);
  } catch (const std::exception& e) {
    InfoString(e.what());
  }
}

void InterpretLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(frontEnd.lineLock);
  if (Searching() && MustWaitForSearch(line)) {
    frontEnd.deferred.push_back(line);
    return;
  }
  InterpretGuarded(line);
}

// ---------------------------------------------------------------- threads

void InputThread() {
  {
    std::unique_lock<std::mutex> lock(frontEnd.gateLock);
    frontEnd.gateOpened.wait(lock, [] { return frontEnd.gateOpen; });
  }
  std::string line;
  while (control.running.load()) {
    if (!platform::ReadLine(line)) {
      // A front end that closed the pipe must not leave an engine behind.
      InterpretLine("quit");
      break;
    }
    InterpretLine(line);
  }
}

void OpenGate() {
  std::lock_guard<std::mutex> lock(frontEnd.gateLock);
  frontEnd.gateOpen = true;
  frontEnd.gateOpened.notify_all();
}

// Returns whether a search ran, so that its best move is to be announced.
bool RunSearch() {
  CopyPosition(game.position, board.search);
  board.listStart = board.rootMoves;
  kRulesTable[kChessGame].generate();
  FilterLegalMoves();
  if (legal.rootMoveCount < 1) return false;
  board.listStart = board.stack;
  SearchRoot();
  return true;
}

void ServeSearchRequest() {
  bool searched = false;
  bool failed = false;
  try {
    searched = RunSearch();
  } catch (const std::exception& e) {
    InfoString(e.what());
    failed = true;
  }
  std::lock_guard<std::mutex> lock(frontEnd.lineLock);
  if (!failed) {
    if (searched)
      ReportBestMove();
    else
      ReportNoBestMove();
  }
  control.searchState.store(kSearchIdle);
  std::vector<std::string> held;
  held.swap(frontEnd.deferred);
  for (const std::string& line : held) InterpretGuarded(line);
}

}  // namespace
}  // namespace tolgar

int main() {
  using namespace tolgar;
  StartEngine();
  control.running.store(true);
  platform::StartThread(InputThread);
  WriteLine(kBanner);
  StartClock();
  OpenGate();
  for (;;) {
    // A request still pending when "quit" arrives is served too: it stops at
    // once, but its "bestmove" is owed.
    if (control.searchState.load() == kSearchRequested) ServeSearchRequest();
    if (!control.running.load()) break;
    platform::Sleep(kPollMilliseconds);
  }
  ResizeTable(0);
  FreeBook();
  ReleaseBookNames();
  std::fflush(stdout);
  // The input thread may still sit in a blocking read; end the process without
  // running destructors under it.
  std::_Exit(0);
}
