// Feeds lines and games into the book builder and counts them: what one input
// of `tolgar-tool book build` goes through, from a file, standard input or a
// text in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "book_builder.h"
#include "build_progress.h"
#include "game_reader.h"

namespace tolgar::tool {

struct InputCounts {
  uint64_t games = 0;       // lines and games read
  uint64_t unplayable = 0;  // of those, the ones not played to their end
};

// Plays each game into the builder and reports, on `messages` (none when
// null), where a game or line could not be played.
class BookInput final : public GameSink {
 public:
  BookInput(BookBuilder& builder, std::string name, bool table, InputCounts& counts, std::FILE* messages,
            BuildProgress* progress = nullptr)
      : builder_(builder),
        name_(std::move(name)),
        unit_(table ? "line" : "game"),
        counts_(counts),
        messages_(messages),
        progress_(progress) {}

  void StartGame(int32_t line) override;
  void SetUpTag() override { setUp_ = true; }
  bool Move(std::string_view word, int32_t line) override;
  void EndGame() override;
  void MalformedLine(int32_t line) override;

 private:
  // Starts a message line; false when messages are not wanted.
  bool Message();
  BookBuilder& builder_;
  std::string name_;
  const char* unit_;
  InputCounts& counts_;
  std::FILE* messages_;
  BuildProgress* progress_;  // cleared before a message
  int32_t gameLine_ = 0;
  bool setUp_ = false;
};

// One PGN text (or opening table) in memory into the builder, silently.
void ReadBookText(std::string_view text, bool table, BookBuilder& builder, InputCounts& counts);

}  // namespace tolgar::tool
