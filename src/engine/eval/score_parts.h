// The static score taken apart: what each term of a side score counts
// toward. The generator scores as it walks the pieces; a walk that only
// scores adds through a tally that keeps nothing (`NoParts`), so the parts
// cost the search nothing, and the same walk with `PartTally` keeps them.
#pragma once

#include <cstdint>

namespace tolgar {

enum class ScorePart : uint8_t {
  kMaterial,
  kMobility,       // free squares reached, and the side to move's move count
  kThreats,        // the other side's pieces attacked
  kKingCover,      // own pieces next to the king
  kKingSafety,     // a king in check: its lost steps and the attackers beside it
  kPawnStructure,  // pawns guarded by a pawn or side by side, and a pawn free to promote
  kCastling,       // the castling rights kept
  kCount,
};
constexpr int kScorePartCount = static_cast<int>(ScorePart::kCount);

struct NoParts {
  void Add(ScorePart, int32_t) {}
};

struct PartTally {
  int32_t part[kScorePartCount] = {};
  void Add(ScorePart p, int32_t x) { part[static_cast<int>(p)] += x; }
};

// The name `eval` shows for a part.
inline const char* ScorePartName(ScorePart p) {
  constexpr const char* kNames[kScorePartCount] =
      {"material", "mobility", "threats", "king cover", "king safety", "pawn structure", "castling rights"};
  return kNames[static_cast<int>(p)];
}

}  // namespace tolgar
