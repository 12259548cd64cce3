/*
 * Messages narrow to one exit: ReportUnknown quotes the text, InfoString drops it unless
 * debugging, InfoNote prefixes it, WriteLine sends it.
 */
#include "engine/console.h"

namespace tolgar {

Console console;

void WriteLine(std::string_view text) {
  std::string line;
  console.lock.Acquire();
  line.reserve(text.size() + platform::kLineEnd.size());
  line.append(text);
  line.append(platform::kLineEnd);
  // Text and line end go in one call, so the sink receives each line whole.
  console.sink(line.data(), line.size());
  console.lock.Release();
}

void InfoNote(std::string_view text) {
  std::string line("info string ");
  line.append(text);
  WriteLine(line);
}

void InfoString(std::string_view text) {
  if (!console.debug.load(std::memory_order_relaxed)) return;
  InfoNote(text);
}

void ReportUnknown(std::string_view text) {
  std::string message("Unknown string \"");
  message.append(text);
  message += '"';
  InfoString(message);
}

}  // namespace tolgar
