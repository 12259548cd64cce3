#include "engine/search/params.h"

#include <gtest/gtest.h>

#include "engine/standard_game.h"

namespace tolgar {
namespace {

// Each option a search reads reaches its own setting, and only that one:
// every other setting keeps the value the defaults give it.
class SearchParamsTest : public StandardGameTest {};

struct ParamCase {
  const char* name;
  OptionIndex option;
  int32_t value;
  int32_t (*read)(const SearchParams&);
  int32_t expected;
};

// A check option's "true" is stored as -1.
constexpr ParamCase kCasesTable[] = {
    {"NullMove", kNullMovePruning, -1, [](const SearchParams& p) { return int32_t{p.nullMove}; }, 1},
    {"Aspiration", kAspirationWindow, -1, [](const SearchParams& p) { return int32_t{p.aspirationWindow}; }, 1},
    {"Futility", kFutilityPruning, -1, [](const SearchParams& p) { return int32_t{p.futility}; }, 1},
    {"Selectivity", kSelectivity, 40, [](const SearchParams& p) { return p.selectivity; }, 40},
    {"DrawScore", kDrawScore, -25, [](const SearchParams& p) { return int32_t{p.drawScore}; }, -25},
    {"Style", kSearchStyle, kStyleModern, [](const SearchParams& p) { return int32_t{p.style}; }, kStyleModern},
    {"Lines", kMultiPV, 3, [](const SearchParams& p) { return p.lines; }, 3},
    {"OwnBook", kOwnBook, 0, [](const SearchParams& p) { return int32_t{p.ownBook}; }, 0},
    {"Analysis", kAnalyseMode, -1, [](const SearchParams& p) { return int32_t{p.analysis}; }, 1},
    {"BookAccept", kBookAccept, 9, [](const SearchParams& p) { return p.bookAccept; }, 9},
    {"RandomPlay", kRandomPlay, -1, [](const SearchParams& p) { return int32_t{p.randomPlay}; }, 1},
    {"CurrentLine", kShowCurrLine, -1, [](const SearchParams& p) { return int32_t{p.showCurrentLine}; }, 1},
    {"Refutations", kShowRefutations, -1, [](const SearchParams& p) { return int32_t{p.showRefutations}; }, 1},
};

class OptionReachesItsSetting : public SearchParamsTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(OptionReachesItsSetting, AndNoOther) {
  const ParamCase& c = GetParam();
  const SearchParams defaults = ReadSearchParams();
  ASSERT_NE(c.read(defaults), c.expected);
  options.values[c.option].value = c.value;
  const SearchParams p = ReadSearchParams();
  EXPECT_EQ(c.read(p), c.expected);
  // The settings of the other cases stay as they were.
  for (const ParamCase& other : kCasesTable) {
    if (other.read == c.read) continue;
    EXPECT_EQ(other.read(p), other.read(defaults)) << other.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Options, OptionReachesItsSetting, ::testing::ValuesIn(kCasesTable),
                         [](const ::testing::TestParamInfo<ParamCase>& info) { return std::string(info.param.name); });

// A limited strength carries its level's budget and ranks at least its own
// lines; "MultiPV" asks for more when it is larger.
TEST_F(SearchParamsTest, LimitedStrengthCarriesItsLevel) {
  constexpr int32_t kLevelElo = 1000;
  const StrengthLimit level = StrengthFor(kLevelElo, kStyleClassic);
  ASSERT_GT(level.nodes, 0u);
  options.values[kLimitStrength].value = -1;
  options.values[kElo].value = kLevelElo;
  SearchParams p = ReadSearchParams();
  EXPECT_EQ(p.strength.nodes, level.nodes);
  EXPECT_EQ(p.strength.spread, level.spread);
  EXPECT_EQ(p.lines, level.lines);
  options.values[kMultiPV].value = level.lines + 4;
  p = ReadSearchParams();
  EXPECT_EQ(p.lines, level.lines + 4);
  options.values[kLimitStrength].value = 0;
  p = ReadSearchParams();
  EXPECT_EQ(p.strength.nodes, 0u);
}

}  // namespace
}  // namespace tolgar
