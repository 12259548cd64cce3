/*
 * Collects engine options from a command line and applies them to the engine's global option
 * table. ReadToolOption fills a ToolOptions one argument at a time, ToolOptionsValid checks the
 * numeric ranges and the style, and ApplyToolOptions writes the result, so a caller runs them in
 * that order. Each value is stored first and then passed on through ApplyOption.
 */
#include "tool_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/apply_options.h"
#include "engine/options/options.h"
#include "engine/search/threads.h"
#include "engine/search/tt.h"
#include "lib/strings.h"

namespace tolgar::tool {

namespace {

void SetValue(OptionIndex index, int32_t value) {
  options.values[index].value = value;
  ApplyOption(index);
}

// A spin value: a whole number, held to the option's range as "setoption"
// holds it.
bool ReadSpin(int index, const std::string& text, int32_t& value) {
  char* end = nullptr;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  // For empty text strtoll also stops at the terminator, so emptiness needs its own test.
  if (text.empty() || *end != '\0') return false;
  const TOption& entry = Options::kTable[index];
  // The clamp runs on the wide number before the cast. Digits too long for long long saturate in
  // strtoll and so end at the range's limit.
  value = static_cast<int32_t>(number < entry.min ? entry.min : number > entry.max ? entry.max : number);
  return true;
}

bool SetNamed(const std::string& name, const std::string& text) {
  const int index = FindOption(name);
  if (index < 0) {
    std::fprintf(stderr, "no option is named \"%s\"\n", name.c_str());
    return false;
  }
  TParam& param = options.values[index];
  bool valid = true;
  switch (Options::kTable[index].type) {
    case kCheck:
      valid = EqualIgnoringCase(text, "true") || EqualIgnoringCase(text, "false");
      // A checked box is stored as -1, an unchecked one as 0.
      param.value = EqualIgnoringCase(text, "true") ? -1 : 0;
      break;
    case kSpin:
      valid = ReadSpin(index, text, param.value);
      break;
    case kString:
      param.text = text;
      break;
    case kCombo:
      valid = ComboValueNumber(index, text) >= 0;
      if (valid) param.value = ComboValueNumber(index, text);
      break;
    // A button holds no value: the text is ignored and ApplyOption below does the work.
    case kButton:
      break;
  }
  if (!valid) {
    std::fprintf(stderr, "option \"%s\" cannot take the value \"%s\"\n", name.c_str(), text.c_str());
    return false;
  }
  ApplyOption(index);
  return true;
}

}  // namespace

// On success i is left on the value, so the caller's loop must still step past it.
bool ReadToolOption(int argc, char** argv, int& i, ToolOptions& options) {
  if (i + 1 >= argc) return false;
  const char* word = argv[i];
  const char* value = argv[i + 1];
  if (std::strcmp(word, "--hash") == 0) {
    options.hash = std::atoi(value);
  } else if (std::strcmp(word, "--threads") == 0) {
    options.threads = std::atoi(value);
  } else if (std::strcmp(word, "--style") == 0) {
    options.style = ComboValueNumber(kSearchStyle, value);
    // An unknown style still counts as a consumed argument; ToolOptionsValid reports it later.
    options.styleValid = options.style >= 0;
  } else if (std::strcmp(word, "--option") == 0) {
    // The split is at the first equals sign, so the value may contain more of them.
    const char* equals = std::strchr(value, '=');
    if (equals == nullptr) return false;
    options.named.emplace_back(TrimBlanks(std::string(value, equals)), TrimBlanks(std::string(equals + 1)));
  } else {
    return false;
  }
  ++i;
  return true;
}

bool ToolOptionsValid(const ToolOptions& options) {
  return options.styleValid && options.hash >= 0 && options.hash <= kMaxHashMegabytes && options.threads >= 1 &&
         options.threads <= kMaxThreads;
}

bool ApplyToolOptions(const ToolOptions& given) {
  SetValue(kOwnBook, 0);
  SetValue(kSearchStyle, given.style);
  SetValue(kHash, given.hash);
  SetValue(kThreads, given.threads);
  for (const auto& [name, value] : given.named)
    if (!SetNamed(name, value)) return false;
  // Comes last because a named option may still change the hash size or thread count. When a named
  // option fails, this is not reached and the settings already made stay.
  MakeTableReady();
  return true;
}

}  // namespace tolgar::tool
