// The engine options (30 in a build with tablebases, 26 without): the fixed
// table and the value store. What a value does is applied from above, so
// the store depends on nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolgar {

enum OptionType : uint8_t { kCheck = 0, kSpin = 1, kCombo = 2, kButton = 3, kString = 4 };

// What a move costs the clock outside the engine (the client's reading and
// sending, a network, the system's scheduling), in ms, unless "Move Overhead"
// says otherwise.
constexpr int32_t kDefaultMoveOverhead = 10;

// The top of "Hash" in MB: a terabyte where the address space holds one,
// 2048 in a 32-bit build, whose address space holds no more.
constexpr int32_t kMaxHashMegabytes = sizeof(void*) >= 8 ? 1048576 : 2048;

// The range of "UCI_Elo": each search style's top is its own strength at
// blitz on the scale of Debian's stockfish levels, where a limit no longer
// weakens it. The option's range is the modern search's; the classic one
// plays a higher Elo as its own top.
constexpr int32_t kMinElo = 800;
constexpr int32_t kClassicTopElo = 1500;
constexpr int32_t kModernTopElo = 1950;
constexpr int32_t kMaxElo = kModernTopElo;

// Indices into the table, which is in ascending byte order of the names:
// the order "uci" lists them in.
enum OptionIndex : int {
  kAspirationWindow = 0,
  kBookAccept,
  kBookFile,
  kClearHash,
  kDrawScore,
  kFutilityPruning,
  kHash,
  kMoveOverhead,
  kMultiPV,
  kNullMovePruning,
  kOwnBook,
  kPawnStructure,
  kPonder,
  kRandomPlay,
  kRandomValue,
  kSearchStyle,
  kSelectivity,
  kStyleMaterialPositional,
  kStylePassiveActive,
#ifdef TOLGAR_SYZYGY
  kSyzygy50MoveRule,
  kSyzygyPath,
  kSyzygyProbeDepth,
  kSyzygyProbeLimit,
#endif
  kThreads,
  kAnalyseMode,
  kChess960,
  kElo,
  kLimitStrength,
  kShowCurrLine,
  kShowRefutations,
  kOptionCount
};

// One entry of the table, which names its own index: the table is checked
// against the enum at compile time.
struct TOption {
  OptionIndex index;
  const char* name;
  int32_t def;
  int32_t min;
  int32_t max;
  const char* defText;
  OptionType type;
};

struct TParam {
  std::string text;
  int32_t value = 0;
};

// "Search Style": the engine's own search (the default) or the modern one,
// with the ordering, reductions and prunings strong engines share.
enum SearchStyle : int32_t { kStyleClassic = 0, kStyleModern = 1 };

// The values a combo option offers, in the order of their numbers: the
// option's value is the place of its text here.
struct ComboValues {
  const char* const* names = nullptr;
  int32_t count = 0;
};
ComboValues ComboValuesOf(int index);
// The number of a combo option's value text (any letter case), or -1.
int32_t ComboValueNumber(int index, std::string_view text);

struct Options {
  static const TOption (&kTable)[kOptionCount];
  TParam values[kOptionCount];
  std::string names[kOptionCount];

  int32_t Value(OptionIndex i) const { return values[i].value; }
  const std::string& Text(OptionIndex i) const { return values[i].text; }
};

extern Options options;

void InitOptionValues();
void CopyOptionNames();
std::string OptionLine(int index);
// GUIs send option names in their own letter case (Scid: "MultiPv"), and the
// protocol does not make case significant. -1 when no option has the name.
int FindOption(std::string_view name);

}  // namespace tolgar
