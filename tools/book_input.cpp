/*
 * Turns the callbacks of a game reader into calls on the book builder. A game opens a line, its
 * words are played into it, and its end either counts the line or discards it. The set-up flag,
 * cleared at the start of a game, blocks its moves and decides which of the two happens.
 */
#include "book_input.h"

namespace tolgar::tool {

bool BookInput::Message() {
  if (messages_ == nullptr) return false;
  if (progress_ != nullptr) progress_->Clear();
  return true;
}

void BookInput::StartGame(int32_t line) {
  gameLine_ = line;
  setUp_ = false;
  builder_.BeginLine();
}

bool BookInput::Move(std::string_view word, int32_t line) {
  if (setUp_) return false;
  if (builder_.PlayWord(word)) return true;
  // The builder also refuses a word at the ply limit; failed is then still -1 and the game ends
  // without a message.
  LineResult result = builder_.LineSoFar();
  if (result.failed >= 0 && Message())
    std::fprintf(messages_,
                 "%s:%d: %s '%.*s'; rest of the %s skipped\n",
                 name_.c_str(),
                 line,
                 result.reason,
                 static_cast<int>(word.size()),
                 word.data(),
                 unit_);
  return false;
}

void BookInput::EndGame() {
  ++counts_.games;
  if (!setUp_) {
    if (builder_.EndLine().failed >= 0) ++counts_.unplayable;
    return;
  }
  builder_.DiscardLine();
  ++counts_.unplayable;
  if (Message())
    std::fprintf(messages_, "%s:%d: game starts from a set-up position; game skipped\n", name_.c_str(), gameLine_);
}

void BookInput::MalformedLine(int32_t line) {
  ++counts_.games;
  ++counts_.unplayable;
  if (Message()) std::fprintf(messages_, "%s:%d: not code, TAB, name, TAB, moves; line skipped\n", name_.c_str(), line);
}

void ReadBookText(std::string_view text, bool table, BookBuilder& builder, InputCounts& counts) {
  BookInput input(builder, "", table, counts, nullptr);
  LineReader reader(text);
  ReadGames(reader, table, input);
}

}  // namespace tolgar::tool
