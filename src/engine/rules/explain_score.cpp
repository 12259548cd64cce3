// The standard passes' survey run again with a tally of its parts: the same
// terms the generator adds, so the parts cannot drift from the score.
#include "engine/rules/explain_score.h"

#include <memory>

#include "engine/rules/generator_parts.h"
#include "engine/rules/standard_survey.h"

namespace tolgar {

namespace {

using generation::standard::SideSurvey;

template <int S>
void Explain(const Position& position, generation::StandardPassState& state, ScoreBreakdown& out) {
  Generator flags;
  SideSurvey<1 - S, false, PartTally> opponent(position, state.sets, flags, nullptr);
  opponent.Survey(weights.style.pawnStructure);
  state.opponent = opponent.log;
  SideSurvey<S, true, PartTally> mover(position, state.sets, flags, &state.opponent);
  mover.Survey(weights.style.pawnStructure);
  const int entry = mover.moves < generation::kLastMobilityBonusEntry ? mover.moves
                                                                      : generation::kLastMobilityBonusEntry;
  const int32_t moveBonus = weights.mobilityBonus[entry];
  for (int p = 0; p < kScorePartCount; ++p) {
    out.part[S][p] = mover.parts.part[p];
    out.part[1 - S][p] = opponent.parts.part[p];
  }
  out.part[S][static_cast<int>(ScorePart::kMobility)] += moveBonus;
  // As the generator stores it.
  out.staticScore = static_cast<int16_t>(mover.score - opponent.score + moveBonus);
}

}  // namespace

bool ExplainScore(const Position& position, ScoreBreakdown& out) {
  out = ScoreBreakdown{};
  if (!generation::StandardRules()) return false;
  auto state = std::make_unique<generation::StandardPassState>();
  if (!state->sets.Read(position.board)) return false;
  if (position.st.side == 0)
    Explain<0>(position, *state, out);
  else
    Explain<1>(position, *state, out);
  return true;
}

}  // namespace tolgar
