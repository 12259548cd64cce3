// Recognition of material with which neither side can force a win.
#include <cstdlib>

#include "engine/rules/draw.h"

#include "engine/game/board.h"

namespace tolgar {

// BuildDrawSignatures must fill this first: with all signatures zero, any material would match the
// zeroed slot 0.
DrawSignatures drawSignatures;

namespace {

constexpr int kCodeCount = 2 * kChessKinds + 1;  // codes -6..6
constexpr uint32_t kSignatureMask = 0x7FFFFFFFu;
constexpr uint32_t kSlotMask = 31u;
constexpr int kMaxSameCode = 2;
constexpr uint16_t kWinningScore = 750;

using MaterialCount = uint8_t[kCodeCount];  // [code + 6]

// Multiplies by the count because XORing a signature in twice would cancel a pair. Mirrored gives
// each count the other side's signature, as if the colours were swapped.
uint32_t Signature(const MaterialCount& count, bool mirrored) {
  uint32_t s = 0;
  for (int code = -kChessKinds; code <= kChessKinds; ++code) {
    if (code == 0) continue;
    const int signatureCode = mirrored ? -code : code;
    s ^= drawSignatures.pieceSignature[signatureCode + kChessKinds] * count[code + kChessKinds];
  }
  return s;
}

// The low five bits pick the slot; a later signature with the same bits replaces the earlier one.
void Enter(uint32_t s) { drawSignatures.drawSlots[s & kSlotMask] = s; }

// Lone kings; king and knight, king and bishop, king and two knights against king.
constexpr int kDrawSets = 4;
constexpr PieceCode kExtraPiece[kDrawSets] = {kEmpty, kKnight, kBishop, kKnight};
constexpr uint8_t kExtraCount[kDrawSets] = {0, 1, 1, 2};

}  // namespace

void BuildDrawSignatures() {
  // Signatures follow the key tables, so they change only when those are rebuilt.
  const int square = board.squareList[1];
  // Every code takes its key on the same square, so a signature depends on the material and not on
  // where it stands.
  for (int code = -kChessKinds; code <= kChessKinds; ++code) {
    const uint32_t n = code == 0 ? 0u : board.PieceKey(code, square).check & kSignatureMask;
    drawSignatures.pieceSignature[code + kChessKinds] = n;
  }
  for (uint32_t& slot : drawSignatures.drawSlots) slot = 0;
  for (int set = 0; set < kDrawSets; ++set) {
    MaterialCount count = {};
    count[kKing + kChessKinds] = 1;
    count[-kKing + kChessKinds] = 1;
    count[kExtraPiece[set] + kChessKinds] += kExtraCount[set];
    // The extra pieces were counted for the positive side; the mirrored entry covers the other
    // side holding them.
    Enter(Signature(count, false));
    Enter(Signature(count, true));
  }
}

int RecognizeLowMaterial(const Position& position, uint16_t moverScore, uint16_t otherScore) {
  MaterialCount count = {};
  for (int square = board.firstSquare; square <= board.lastSquare; ++square) {
    const PieceCode code = position.board[square];
    if (code == kEmpty || code == kWall) continue;
    // Must come before the count below, which has room only for codes -6 to 6.
    if (std::abs(code) > kChessKinds) return 0;
    if (code == kPawn || code == -kPawn) return 0;
    // No drawn set holds three of one code, so a third ends the scan.
    if (++count[code + kChessKinds] > kMaxSameCode) return 0;
  }
  const uint32_t s = Signature(count, false);
  // The whole signature is compared, since other material can share the slot.
  if (drawSignatures.drawSlots[s & kSlotMask] != s) return 0;
  return (moverScore >= kWinningScore || otherScore >= kWinningScore) ? 1 : 2;
}

}  // namespace tolgar
