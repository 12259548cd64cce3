// Program entry: start-up, the input thread, the main loop and the command
// interpreter of the protocol.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "engine/apply_options.h"
#include "engine/bench.h"
#include "engine/console.h"
#include "engine/control.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/game_position.h"
#include "engine/go_command.h"
#include "engine/inspect.h"
#include "engine/options/options.h"
#include "engine/report/report.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/rules/move_list.h"
#include "engine/search/events.h"
#include "engine/search/line_info.h"
#include "engine/search/ponder.h"
#include "engine/search/record_line.h"
#include "engine/search/root.h"
#include "engine/search/tablebase.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
#include "engine/startup.h"
#include "engine/worker.h"
#include "lib/scanner.h"
#include "lib/strings.h"
#include "platform/platform.h"

namespace tolgar {
namespace {

// The main loop waits this long at most for a line to ask for a search.
constexpr std::chrono::milliseconds kRequestWait{10};
#define TOLGAR_NAME "Tolgar"
#define TOLGAR_AUTHOR "Wendrel"
constexpr const char* kBanner = TOLGAR_NAME " " TOLGAR_VERSION " UCI by " TOLGAR_AUTHOR;

// The input thread and the end of a search meet here: a search's "bestmove",
// the commands held back during it and the return to idle happen as one step,
// so a command sent right after "bestmove" always finds the engine idle.
struct FrontEnd {
  std::mutex lineLock;
  // Signalled after each line, so that a "go" starts its search at once
  // rather than at the main loop's next look, which cost 5 ms a move on
  // average: half the increment of a fast game.
  std::condition_variable lineDone;
  std::mutex gateLock;
  std::condition_variable gateOpened;
  bool gateOpen = false;
  // A pondering search's answer waits here for "ponderhit" or "stop".
  std::mutex holdLock;
  std::condition_variable holdEnded;
  // Lines received while a search runs that change what a search reads, in
  // the order received; carried out right after that search's "bestmove".
  std::vector<std::string> deferred;
  // The move words of the last "go searchmoves", as sent.
  std::vector<std::string> searchMoves;
  // The last "position fen" was refused: the game kept is not the one the
  // client means, so no search may answer with one of its moves until a
  // "position" command is taken.
  bool positionRefused = false;
};

FrontEnd frontEnd;

bool Searching() { return control.searchState.load() != kSearchIdle; }

// ---------------------------------------------------------------- commands

void CommandUci() {
  WriteLine("id name " TOLGAR_NAME);
  WriteLine("id author " TOLGAR_AUTHOR);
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
  MakeTableReady();
  LoadStartPosition(game.position);
  game.pliesPlayed = 0;
}

void CommandPosition(Scanner& s) {
  Worker& w = MainWorker();
  std::string word = s.Word();
  if (word == "startpos") {
    LoadStartPosition(game.position);
  } else if (word == "fen") {
    // A refused position keeps the game as it was, moves and all, so that
    // the board size and its keys stay set up for the next command; what
    // the client meant to search is still unknown.
    frontEnd.positionRefused = !SetGamePositionFromText(w, s.line, s.pos);
    if (frontEnd.positionRefused) return;
    SkipBlanks(s.line, s.pos);
  } else {
    ReportUnknown(word);
    return;
  }
  frontEnd.positionRefused = false;
  LoadSearchPosition(w.pos, game.position);
  ResetRepetitions(w.pos.search);
  game.pliesPlayed = 0;
  word = s.Word();
  if (word.empty()) return;
  if (word == "moves") {
    PlayMoveList(w, s.Rest());
    CopyPosition(w.pos.search, game.position);
  } else {
    ReportUnknown(word);
  }
}

void ReadSpinValue(Scanner& s, int index) {
  const TOption& option = Options::kTable[index];
  int64_t value = static_cast<int64_t>(s.Number(INT64_MAX));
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
  if (EqualIgnoringCase(name, "NalimovCache") || EqualIgnoringCase(name, "NalimovPath")) return;
  const int index = FindOption(name);
  if (index < 0) {
    ReportUnknown(name);
    return;
  }
  SkipBlanks(s.line, s.pos);
  switch (Options::kTable[index].type) {
    case kCheck:
      // The protocol makes values no more case-sensitive than names.
      options.values[index].value = EqualIgnoringCase(s.Word(), "true") ? -1 : 0;
      break;
    case kSpin:
      ReadSpinValue(s, index);
      break;
    case kString:
      options.values[index].text = s.Rest();
      break;
    case kCombo: {
      // A value the option does not offer leaves it as it was.
      const int32_t number = ComboValueNumber(index, TrimBlanks(s.Rest()));
      if (number < 0) {
        ReportUnknown(s.Rest());
        return;
      }
      options.values[index].value = number;
      break;
    }
    case kButton:
      break;
  }
  ApplyOption(index);
}

void CommandGo(Scanner& s) {
  bool ponderWord = false;
  try {
    if (options.Value(kOwnBook) != 0) LoadBook(options.Text(kBookFile));
    GoWords words = ReadGoWords(s, BeginGoLimits());
    frontEnd.searchMoves = std::move(words.searchMoves);
    ponderWord = words.ponder;
    AllocateTime();
    WriteTimeNotes();
    // Before the search's clock starts, for a client that sent no "isready".
    MakeTableReady();
    if (ponderWord) StartPondering();
    control.stopFlag.store(kStopNone);
    control.searchState.store(kSearchRequested);
  } catch (const std::exception& e) {
    InfoString(e.what());
  }
}

// "go perft N"; any other "go" is a search.
bool CommandPerft(Scanner& s) {
  const int32_t before = s.pos;
  if (s.Word() != "perft") {
    s.pos = before;
    return false;
  }
  const std::string depth = s.Word();
  if (depth.empty() || depth.find_first_not_of("0123456789") != std::string::npos) {
    InfoNote("go perft needs a depth: go perft N");
    return true;
  }
  int32_t at = 1;
  WritePerft(MainWorker(), static_cast<int>(ScanNumberSaturated(depth, at, kMaxPerftDepth)));
  return true;
}

void Interpret(std::string_view line) {
  Scanner s{line};
  std::string word = s.Word();
  if (word == "go") {
    if (!Searching() && !CommandPerft(s)) CommandGo(s);
  } else if (word == "d") {
    if (!Searching()) WritePositionDisplay(MainWorker());
  } else if (word == "eval") {
    if (!Searching()) WriteScoreParts(MainWorker());
  } else if (word == "ucinewgame") {
    CommandNewGame();
  } else if (word == "stop" || word == "exit") {
    // With nothing running there is nothing to stop; the flag must not reach
    // into a later search.
    if (Searching()) control.stopFlag.store(kStopByProtocol);
    StopPondering();
  } else if (word == "ponderhit") {
    PonderHit();
  } else if (word == "uci") {
    CommandUci();
  } else if (word == "debug") {
    CommandDebug(s);
  } else if (word == "isready") {
    // The table is made ready while nothing searches in it.
    if (!Searching()) MakeTableReady();
    WriteLine("readyok");
  } else if (word == "position") {
    if (!Searching()) CommandPosition(s);
  } else if (word == "setoption") {
    CommandSetOption(s);
  } else if (word == "quit") {
    control.stopFlag.store(kStopByProtocol);
    StopPondering();
    control.running.store(false);
  } else {
    ReportUnknown(word);
  }
}

std::string_view FirstWord(std::string_view line) { return line.substr(0, line.find(' ')); }

// Commands that change what a running search reads (options, the table, the
// game position, the limits) wait for its end. Clients send "position" and
// "go" right after "stop" without waiting for "bestmove"; dropping them left
// the client waiting for a reply forever. "d" and "eval" work on the
// search's own worker, so they wait too ("go perft" waits as a "go").
bool MustWaitForSearch(std::string_view first) {
  return first == "setoption" || first == "ucinewgame" || first == "position" || first == "go" || first == "d" ||
         first == "eval";
}

// The endgame tables are not swapped under a running search: a new path is
// loaded once it has ended, and the client hears so now.
void NoteHeldTablePath(std::string_view line) {
  if (!kTablebasesBuilt) return;
  Scanner s{line};
  s.Word();
  if (s.Word() != "name") return;
  if (EqualIgnoringCase(TrimBlanks(ScanToText(s.line, s.pos, "value")), "SyzygyPath"))
    InfoNote("SyzygyPath is loaded when this search ends");
}

bool EndsSearch(std::string_view first) { return first == "stop" || first == "exit" || first == "quit"; }

bool GoIsHeld() {
  const std::vector<std::string>& held = frontEnd.deferred;
  return std::any_of(held.begin(), held.end(), [](const std::string& l) { return FirstWord(l) == "go"; });
}

void InterpretGuarded(std::string_view line) {
  try {
    Interpret(line);
  } catch (const std::exception& e) {
    InfoString(e.what());
  }
}

// Under the line lock.
void Dispatch(const std::string& line) {
  const std::string_view first = FirstWord(line);
  if (Searching() && MustWaitForSearch(first)) {
    if (first == "setoption") NoteHeldTablePath(line);
    frontEnd.deferred.push_back(line);
    return;
  }
  if (EndsSearch(first) && GoIsHeld()) {
    // It ends the running search now, and, sent after a held "go", also the
    // search that "go" starts.
    control.stopFlag.store(kStopByProtocol);
    StopPondering();
    frontEnd.deferred.push_back(line);
    return;
  }
  // Sent after a held "go ponder", it is meant for that search.
  if (first == "ponderhit" && GoIsHeld()) {
    frontEnd.deferred.push_back(line);
    return;
  }
  InterpretGuarded(line);
}

// Wakes a held answer to see whether it is due.
void WakeHeldAnswer() {
  { std::lock_guard<std::mutex> lock(frontEnd.holdLock); }
  frontEnd.holdEnded.notify_all();
}

void InterpretLine(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(frontEnd.lineLock);
    Dispatch(line);
  }
  frontEnd.lineDone.notify_one();
  const std::string_view first = FirstWord(line);
  if (EndsSearch(first) || first == "ponderhit") WakeHeldAnswer();
}

// Until a search is requested or the engine is to end, or the wait is up.
void WaitForRequest() {
  std::unique_lock<std::mutex> lock(frontEnd.lineLock);
  frontEnd.lineDone.wait_for(lock, kRequestWait, [] {
    return control.searchState.load() == kSearchRequested || !control.running.load();
  });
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

// "go searchmoves": only the listed legal moves are searched. Words that name
// no legal move are ignored; when none is left every move is searched.
void KeepSearchMoves() {
  Worker& w = MainWorker();
  const std::vector<std::string>& wanted = frontEnd.searchMoves;
  if (wanted.empty()) return;
  int32_t kept = 0;
  for (int32_t j = 0; j < w.legal.rootMoveCount; ++j) {
    const Move& move = w.pos.rootMoves[j];
    auto named = [&move](const std::string& word) { return WordNamesMove(move, word); };
    if (std::find_if(wanted.begin(), wanted.end(), named) == wanted.end()) continue;
    w.pos.rootMoves[kept] = move;
    w.legal.generatedIndex[kept] = w.legal.generatedIndex[j];
    w.legal.bookWeight[kept] = w.legal.bookWeight[j];
    ++kept;
  }
  if (kept == 0) return;
  w.legal.rootMoveCount = kept;
  w.gen.moveCount = kept;
}

// What a search request found to answer.
enum class SearchRun : uint8_t { kSearched, kNoLegalMove, kNoPosition };

SearchRun RunSearch() {
  Worker& w = MainWorker();
  ForgetShownLine();
  if (frontEnd.positionRefused) {
    InfoNote("No position to search: the last position command was refused");
    return SearchRun::kNoPosition;
  }
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  if (w.legal.rootMoveCount < 1) return SearchRun::kNoLegalMove;
  KeepSearchMoves();
  w.pos.listStart = w.pos.stack;
  SearchRoot(w);
  return SearchRun::kSearched;
}

// While pondering, the protocol allows no "bestmove" before "ponderhit" or
// "stop", whatever ended the search: a mate, a single legal move, a book move
// or a depth limit.
void HoldWhilePondering() {
  std::unique_lock<std::mutex> lock(frontEnd.holdLock);
  frontEnd.holdEnded.wait(lock, [] { return !Pondering(); });
}

// Clients drop the lines written while they ponder. A "ponderhit" that
// found the search ended, or that ended it at once (it had had its time),
// came after every line was written: the played move's line is written
// again, as of now, so that the move comes with its score.
void Answer(SearchRun run, bool hit) {
  Worker& w = MainWorker();
  if (run == SearchRun::kNoPosition) {
    ReportNullMove();
  } else if (run == SearchRun::kNoLegalMove) {
    ReportNoBestMove();
  } else {
    const BestMoveInfo best = BestMoveOf(w);
    if (hit) RepeatLineOfMove(best.move, LineStatusNow(w), ponder.hitTick.load());
    ReportBestMove(best);
  }
}

void ServeSearchRequest() {
  SearchRun run = SearchRun::kSearched;
  bool failed = false;
  try {
    run = RunSearch();
  } catch (const std::exception& e) {
    InfoString(e.what());
    failed = true;
  }
  HoldWhilePondering();
  std::lock_guard<std::mutex> lock(frontEnd.lineLock);
  const bool hit = ponder.hitCame.load();
  EndPondering();
  if (!failed) Answer(run, hit);
  control.searchState.store(kSearchIdle);
  // A held "go" starts the next search; the lines after it wait for that one.
  std::vector<std::string> held;
  held.swap(frontEnd.deferred);
  for (const std::string& line : held) Dispatch(line);
}

}  // namespace
}  // namespace tolgar

namespace tolgar {
namespace {

// "tolgar bench ...": the bench of tolgar-tool, its positions listed on the
// error stream and the totals on the output, in the form testing frameworks
// read.
int RunBenchCommand(int argc, char** argv) {
  BenchSettings settings;
  if (!ReadBenchArguments(argc, argv, settings)) {
    std::fprintf(stderr, "usage: tolgar bench %s\n", kBenchArguments);
    return 2;
  }
  StartEngine();
  const BenchTotals totals =
      RunBench(settings, [](int index, uint64_t nodes, const std::string& best, const char* fen) {
        std::fprintf(stderr, "%2d %10llu %-6s %s\n", index, static_cast<unsigned long long>(nodes), best.c_str(), fen);
      });
  // Through the console, which ends the lines as every line of the engine.
  WriteLine("Nodes searched: " + std::to_string(totals.nodes));
  WriteLine("Nodes/second: " + std::to_string(totals.nodesPerSecond));
  return 0;
}

}  // namespace
}  // namespace tolgar

int main(int argc, char** argv) {
  using namespace tolgar;
  if (argc >= 2 && std::string_view(argv[1]) == "bench") return RunBenchCommand(argc - 1, argv + 1);
  StartEngine();
  control.running.store(true);
  platform::StartThread(InputThread);
  WriteLine(kBanner);
  StartClock();
  OpenGate();
  for (;;) {
    // A request still pending when "quit" arrives is served too: it stops at
    // once, but its "bestmove" is owed.
    // A held "go" may have asked for the next search already.
    if (control.searchState.load() == kSearchRequested) {
      ServeSearchRequest();
      continue;
    }
    if (!control.running.load()) break;
    WaitForRequest();
  }
  ResizeTable(0);
  FreeBook();
  ReleaseBookNames();
  // The input thread may still sit in a blocking read; end the process without
  // running destructors under it.
  platform::EndProcess(0);
}
