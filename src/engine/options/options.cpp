#include "engine/options/options.h"

#include "lib/strings.h"

namespace tolgar {

Options options;

const TOption Options::kTable[kOptionCount] = {
    {"Aspiration Window", 0, 0, 0, "", kCheck},
    {"Book Accept", 4, 1, 256, "", kSpin},
    {"Book File", 0, 0, 0, "ECO.dat", kString},
    {"Clear Hash", 0, 0, 0, "", kButton},
    {"Draw Score", 0, -32733, 32733, "", kSpin},
    {"Futility Pruning", 0, 0, 0, "", kCheck},
    {"Hash", 0, 0, 2048, "", kSpin},
    {"Move Overhead", kDefaultMoveOverhead, 0, 5000, "", kSpin},
    {"MultiPV", 1, 1, 512, "", kSpin},
    {"NullMove Pruning", 0, 0, 0, "", kCheck},
    {"OwnBook", 1, 0, 0, "", kCheck},
    {"Pawn Structure", 3, 0, 1000, "", kSpin},
    {"Ponder", 0, 0, 0, "", kCheck},
    {"Random Play", 0, 0, 0, "", kCheck},
    {"Random Value", 10, 1, 100, "", kSpin},
    {"Search Style", kStyleClassic, kStyleClassic, kStyleModern, "Classic", kCombo},
    {"Selectivity", 0, 0, 65, "", kSpin},
    {"Style Material-Positional", 100, 0, 1000, "", kSpin},
    {"Style Passive-Active", 100, 0, 1000, "", kSpin},
#ifdef TOLGAR_SYZYGY
    {"Syzygy50MoveRule", 1, 0, 0, "", kCheck},
    {"SyzygyPath", 0, 0, 0, "<empty>", kString},
    {"SyzygyProbeDepth", 1, 1, 100, "", kSpin},
    {"SyzygyProbeLimit", 7, 0, 7, "", kSpin},
#endif
    {"Threads", 1, 1, 256, "", kSpin},
    {"UCI_AnalyseMode", 0, 0, 0, "", kCheck},
    {"UCI_Chess960", 0, 0, 0, "", kCheck},
    {"UCI_Elo", kMaxElo, kMinElo, kMaxElo, "", kSpin},
    {"UCI_LimitStrength", 0, 0, 0, "", kCheck},
    {"UCI_ShowCurrLine", 0, 0, 0, "", kCheck},
    {"UCI_ShowRefutations", 0, 0, 0, "", kCheck},
};

namespace {

constexpr const char* kSearchStyleNames[] = {"Classic", "Modern"};

}  // namespace

ComboValues ComboValuesOf(int index) {
  if (index == kSearchStyle) return ComboValues{kSearchStyleNames, 2};
  return ComboValues{};
}

int32_t ComboValueNumber(int index, std::string_view text) {
  const ComboValues values = ComboValuesOf(index);
  for (int32_t k = 0; k < values.count; ++k)
    if (EqualIgnoringCase(text, values.names[k])) return k;
  return -1;
}

static const char* const kTypeNames[] = {"check", "spin", "combo", "button", "string"};

void InitOptionValues() {
  for (int i = 0; i < kOptionCount; ++i) {
    const TOption& o = Options::kTable[i];
    switch (o.type) {
      case kCheck:
      case kSpin:
      case kCombo:
        options.values[i].value = o.def;
        break;
      case kString:
        options.values[i].text = o.defText;
        break;
      case kButton:
        break;
    }
  }
}

void CopyOptionNames() {
  for (int i = 0; i < kOptionCount; ++i) options.names[i] = Options::kTable[i].name;
}

int FindOption(std::string_view name) {
  for (int i = 0; i < kOptionCount; ++i)
    if (EqualIgnoringCase(name, options.names[i])) return i;
  return -1;
}

std::string OptionLine(int index) {
  const TOption& o = Options::kTable[index];
  std::string line = std::string("option name ") + o.name + " type " + kTypeNames[o.type];
  // A button has no value, so no default either: GUIs read an empty default
  // as a value (ChessX showed "false").
  if (o.type == kButton) return line;
  line += " default ";
  switch (o.type) {
    case kCheck:
      line += BooleanText(o.def != 0);
      break;
    case kSpin:
      line += std::to_string(o.def) + " min " + std::to_string(o.min) + " max " + std::to_string(o.max);
      break;
    case kString:
      line += o.defText;
      break;
    case kCombo: {
      line += o.defText;
      const ComboValues values = ComboValuesOf(index);
      for (int32_t k = 0; k < values.count; ++k) line += std::string(" var ") + values.names[k];
      break;
    }
    case kButton:
      break;
  }
  return line;
}

}  // namespace tolgar
