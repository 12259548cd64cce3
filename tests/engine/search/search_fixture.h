// Shared set-up of the search and report tests: a fresh engine with the book
// off and no table, output captured, and the main loop's steps for one search.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/apply_options.h"
#include "engine/console.h"
#include "engine/control.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/game/position_text.h"
#include "engine/game/types.h"
#include "engine/game_setup.h"
#include "engine/options/options.h"
#include "engine/report/report.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/rules/move_list.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
#include "engine/startup.h"
#include "engine/worker.h"

namespace tolgar::search_test {

inline constexpr char kMateInTwo[] = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
inline constexpr char kMateInOne[] = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
inline constexpr uint8_t kModeDepth = 2;
inline constexpr uint8_t kModeMate = 4;
inline constexpr uint8_t kModeFixed = 7;
inline constexpr uint8_t kModeClock = 10;

inline std::string& Captured() {
  static std::string text;
  return text;
}

inline void Capture(const char* data, size_t size) { Captured().append(data, size); }

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSink_ = console.sink;
    console.sink = Capture;
    console.debug = false;
    StartEngine();
    SetOption(kOwnBook, 0);
    SetOption(kHash, 0);
    StartClock();
    control.stopFlag = kStopNone;
    control.searchState = kSearchIdle;
    Captured().clear();
  }

  void TearDown() override {
    console.debug = false;
    SetOption(kHash, 0);
    control.searchState = kSearchIdle;
    control.stopFlag = kStopNone;
    console.sink = savedSink_;
    StartEngine();
  }

  static void SetOption(OptionIndex index, int32_t value) {
    options.values[index].value = value;
    ApplyOption(index);
  }

  // "startpos" or a position text, then a move list, as "position" sets them.
  static void SetPosition(const std::string& text, const std::string& moves = "") {
    Worker& w = MainWorker();
    if (text == "startpos") {
      CopyPosition(board.start, game.position);
    } else {
      CopyPosition(board.start, game.parsed);
      int32_t pos = 1;
      ReadPositionText(w, text, pos);
      CopyPosition(game.parsed, game.position);
    }
    LoadSearchPosition(w.pos, game.position);
    ResetRepetitions(w.pos.search);
    if (!moves.empty()) {
      PlayMoveList(w, moves);
      CopyPosition(w.pos.search, game.position);
    }
  }

  // The start of "go": both records reset; the engine side's is returned.
  static SearchLimits& StartGo() {
    timeManager.engineSide = game.position.st.side;
    EstimateMovesToGo();
    game.limits[0] = SearchLimits{};
    game.limits[1] = SearchLimits{};
    return game.limits[timeManager.engineSide];
  }

  // The main loop's steps for one request. The hard limit acts only while
  // the search state says a search runs; `limited` sets it, which also lets
  // the once-per-second status report in, so searches compared line by line
  // run without it.
  static void RunSearch(bool limited = false) {
    Worker& w = MainWorker();
    AllocateTime();
    control.searchState = limited ? kSearchRequested : kSearchIdle;
    LoadSearchPosition(w.pos, game.position);
    w.pos.listStart = w.pos.rootMoves;
    GenerateMoves(w.pos, w.gen, w.passes);
    FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
    if (w.legal.rootMoveCount < 1) {
      ReportNoBestMove();
    } else {
      w.pos.listStart = w.pos.stack;
      SearchRoot(w);
      ReportBestMove(w);
    }
    control.searchState = kSearchIdle;
  }

  static void GoDepth(int depth) {
    SearchLimits& limits = StartGo();
    limits.Mode = kModeDepth;
    limits.Depth = static_cast<uint8_t>(depth);
    RunSearch();
  }

  static void GoMate(int moves) {
    SearchLimits& limits = StartGo();
    limits.Mode = kModeMate;
    limits.MatePlies = static_cast<uint8_t>(2 * moves);
    RunSearch();
  }

  // The captured lines without their line ends, with the time-dependent
  // values written as X. Every line must end in the system's line end.
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    const std::string& text = Captured();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(platform::kLineEnd, start);
      EXPECT_NE(end, std::string::npos) << "unterminated line: " << text.substr(start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(MaskTimes(text.substr(start, end - start)));
      start = end + platform::kLineEnd.size();
    }
    return lines;
  }

  static std::vector<std::string> LinesStartingWith(const std::string& prefix) {
    std::vector<std::string> selected;
    for (const std::string& line : Lines())
      if (line.compare(0, prefix.size(), prefix) == 0) selected.push_back(line);
    return selected;
  }

  // The move of the last "bestmove" line, and the ponder move it names.
  static std::string BestMove() { return BestMoveWord(2); }
  static std::string PonderMove() { return BestMoveWord(4); }
  static std::string BestMoveWord(int n) {
    std::vector<std::string> best = LinesStartingWith("bestmove ");
    if (best.empty()) return std::string();
    std::istringstream words(best.back());
    std::string word;
    for (int i = 0; i < n; ++i)
      if (!(words >> word)) return std::string();
    return word;
  }

  static std::vector<std::string> ReadTranscript(const std::string& name) {
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1) + "data/" + name;
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  // The moves after "pv", each legal in turn from the game position; a
  // position without legal moves ends the line.
  static bool PvIsLegal(const std::string& line) {
    const size_t at = line.find(" pv ");
    if (at == std::string::npos) return true;
    return MovesAreLegal(line.substr(at + 4));
  }

  static bool MovesAreLegal(const std::string& moves) {
    Worker& w = MainWorker();
    std::istringstream words(moves);
    Position saved;
    CopyPosition(w.pos.search, saved);
    LoadSearchPosition(w.pos, game.position);
    bool legalLine = true;
    for (std::string word; legalLine && words >> word;) legalLine = PlayIfLegal(word);
    LoadSearchPosition(w.pos, saved);
    return legalLine;
  }

 private:
  // "time 12", "nps 3400" and "hashfull 7" become "time X", "nps X", "hashfull X".
  static std::string MaskTimes(const std::string& line) {
    std::string masked;
    std::istringstream words(line);
    bool timed = false;
    for (std::string word; words >> word;) {
      const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
      masked += timed && digits ? "X" : word;
      masked += ' ';
      timed = word == "time" || word == "nps" || word == "hashfull";
    }
    // Keep the line's own end: a line of moves ends in a blank.
    if (!line.empty() && line.back() != ' ') masked.pop_back();
    if (line.empty()) masked.clear();
    return masked;
  }

  static bool PlayIfLegal(const std::string& text) {
    Worker& w = MainWorker();
    w.pos.listStart = w.pos.rootMoves;
    GenerateMoves(w.pos, w.gen, w.passes);
    FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
    for (int32_t j = 0; j < w.legal.rootMoveCount; ++j) {
      if (MoveText(w.pos.rootMoves[j]) != text) continue;
      w.pos.currentMove = &w.pos.rootMoves[j];
      MakeCurrentMove(w.pos);
      SwitchSide(w.pos);
      return true;
    }
    return false;
  }

  void (*savedSink_)(const char*, size_t) = nullptr;
};

}  // namespace tolgar::search_test
