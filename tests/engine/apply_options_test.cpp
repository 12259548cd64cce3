#include "engine/apply_options.h"

#include <gtest/gtest.h>

#include "engine/eval/weights.h"
#include "engine/options/options.h"
#include "engine/standard_game.h"

namespace tolgar {
namespace {

// The evaluation and the generator read no option: a value that is not
// handed on at its change leaves the engine playing with the old one.
class ApplyOptionsTest : public StandardGameTest {};

struct StyleCase {
  const char* name;
  OptionIndex option;
  int32_t value;
  int32_t (*read)(const EvalStyle&);
};

class StyleHandedOn : public ApplyOptionsTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(StyleHandedOn, AtTheChange) {
  const StyleCase& c = GetParam();
  ASSERT_NE(c.read(weights.style), c.value);
  options.values[c.option].value = c.value;
  ApplyOption(c.option);
  EXPECT_EQ(c.read(weights.style), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Options, StyleHandedOn,
    ::testing::Values(
        StyleCase{"MaterialPositional",
                  kStyleMaterialPositional,
                  250,
                  [](const EvalStyle& s) { return s.materialPositional; }},
        StyleCase{"PassiveActive", kStylePassiveActive, 40, [](const EvalStyle& s) { return s.passiveActive; }},
        StyleCase{"PawnStructure", kPawnStructure, 7, [](const EvalStyle& s) { return s.pawnStructure; }},
        StyleCase{"RandomValue", kRandomValue, 55, [](const EvalStyle& s) { return s.randomValue; }},
        // A check option's "true" is stored as -1.
        StyleCase{"RandomPlay",
                  kRandomPlay,
                  -1,
                  [](const EvalStyle& s) { return s.randomPlay ? int32_t{-1} : int32_t{0}; }}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolgar
