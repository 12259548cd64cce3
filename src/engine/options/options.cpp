/*
 * Keeps the fixed table of options and the store of their current values. Compile-time checks tie
 * each table entry to its enum index and to the listing order, so an index can be used on the
 * table and the store alike. InitOptionValues and CopyOptionNames fill the store from the table,
 * and FindOption matches nothing useful until the names are copied. OptionLine reads the table
 * alone, so it reports defaults even after values have changed.
 */
#include "engine/options/options.h"

#include <iterator>

#include "lib/strings.h"

namespace tolgar {

Options options;

namespace {

// The columns are index, name, number default, minimum, maximum, text default and type. A check
// keeps its default as 0 or 1. A combo gives its default twice, as the number that is stored and
// as the text that is listed, and the two must agree.
constexpr TOption kEntries[] = {
    {kAspirationWindow, "Aspiration Window", 0, 0, 0, "", kCheck},
    {kBookAccept, "Book Accept", 4, 1, 256, "", kSpin},
    {kBookFile, "Book File", 0, 0, 0, "ECO.dat", kString},
    {kClearHash, "Clear Hash", 0, 0, 0, "", kButton},
    {kDrawScore, "Draw Score", 0, -32733, 32733, "", kSpin},
    {kFutilityPruning, "Futility Pruning", 0, 0, 0, "", kCheck},
    {kHash, "Hash", 0, 0, kMaxHashMegabytes, "", kSpin},
    {kMoveOverhead, "Move Overhead", kDefaultMoveOverhead, 0, 5000, "", kSpin},
    {kMultiPV, "MultiPV", 1, 1, 512, "", kSpin},
    {kNullMovePruning, "NullMove Pruning", 0, 0, 0, "", kCheck},
    {kOwnBook, "OwnBook", 1, 0, 0, "", kCheck},
    {kPawnStructure, "Pawn Structure", 3, 0, 1000, "", kSpin},
    {kPonder, "Ponder", 0, 0, 0, "", kCheck},
    {kRandomPlay, "Random Play", 0, 0, 0, "", kCheck},
    {kRandomValue, "Random Value", 10, 1, 100, "", kSpin},
    {kSearchStyle, "Search Style", kStyleClassic, kStyleClassic, kStyleModern, "Classic", kCombo},
    {kSelectivity, "Selectivity", 0, 0, 65, "", kSpin},
    {kStyleMaterialPositional, "Style Material-Positional", 100, 0, 1000, "", kSpin},
    {kStylePassiveActive, "Style Passive-Active", 100, 0, 1000, "", kSpin},
#ifdef TOLGAR_SYZYGY
    {kSyzygy50MoveRule, "Syzygy50MoveRule", 1, 0, 0, "", kCheck},
    {kSyzygyPath, "SyzygyPath", 0, 0, 0, "<empty>", kString},
    {kSyzygyProbeDepth, "SyzygyProbeDepth", 1, 1, 100, "", kSpin},
    {kSyzygyProbeLimit, "SyzygyProbeLimit", 7, 0, 7, "", kSpin},
#endif
    {kThreads, "Threads", 1, 1, 256, "", kSpin},
    {kAnalyseMode, "UCI_AnalyseMode", 0, 0, 0, "", kCheck},
    {kChess960, "UCI_Chess960", 0, 0, 0, "", kCheck},
    {kElo, "UCI_Elo", kClassicTopElo, kMinElo, kMaxElo, "", kSpin},
    {kLimitStrength, "UCI_LimitStrength", 0, 0, 0, "", kCheck},
    {kShowCurrLine, "UCI_ShowCurrLine", 0, 0, 0, "", kCheck},
    {kShowRefutations, "UCI_ShowRefutations", 0, 0, 0, "", kCheck},
};

constexpr bool EntriesNameTheirIndex() {
  for (int i = 0; i < kOptionCount; ++i)
    if (kEntries[i].index != i) return false;
  return true;
}

// Byte order, as the names are listed: upper case before lower case.
constexpr bool Precedes(const char* a, const char* b) {
  // Stops at the first difference or at the end of `a`, so a name that is the start of a longer
  // one comes first. "Syzygy50MoveRule" precedes "SyzygyPath" because '5' is a lower byte than
  // 'P'.
  for (; *a != '\0' && *a == *b; ++a, ++b) {
  }
  return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// The comparison is strict, so a name listed twice fails as well.
constexpr bool NamesAscend() {
  for (int i = 1; i < kOptionCount; ++i)
    if (!Precedes(kEntries[i - 1].name, kEntries[i].name)) return false;
  return true;
}

static_assert(std::size(kEntries) == kOptionCount, "one table entry per option index");
static_assert(EntriesNameTheirIndex(), "table entry i is option i");
static_assert(NamesAscend(), "the table is in ascending byte order of the names");

// The order is that of SearchStyle: "Modern" at place 1 is kStyleModern.
constexpr const char* kSearchStyleNames[] = {"Classic", "Modern"};

}  // namespace

// The array size is part of the reference's type, so it binds only to a table of exactly
// kOptionCount entries.
const TOption (&Options::kTable)[kOptionCount] = kEntries;

// Other options get a count of 0, so loops over their values do nothing. The count here must
// follow the list of names.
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

// Indexed by OptionType, so the order must stay that of the enum.
static const char* const kTypeNames[] = {"check", "spin", "combo", "button", "string"};

// A combo stores its number only and its text stays empty; a button stores nothing.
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

// Searches one by one, since the table's byte order is no guide when case is ignored: "multipv"
// finds "MultiPV" at index 8.
int FindOption(std::string_view name) {
  for (int i = 0; i < kOptionCount; ++i)
    if (EqualIgnoringCase(name, options.names[i])) return i;
  return -1;
}

// A spin gives "option name Move Overhead type spin default 10 min 0 max 5000"; a combo ends in
// "default Classic var Classic var Modern".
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
    // Buttons have returned above; the case only completes the switch over the types.
    case kButton:
      break;
  }
  return line;
}

}  // namespace tolgar
