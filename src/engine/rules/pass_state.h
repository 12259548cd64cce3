// What the standard-chess passes keep in a search thread from one
// generation to the next: the pieces as sets, read again only where cells
// changed, and what a summary leaves for the moves written later.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/eval/weights.h"
#include "engine/game/types.h"
#include "engine/rules/bitboards.h"

namespace tolgar::generation {

using bitboards::kFiles;
using bitboards::kSquares;
using bitboards::Squares;

// The pieces of the search position as sets, with each side's material.
// Consecutive positions of a search differ in a few squares, so the sets are
// kept from call to call and only the cells that changed are read again.
// Zero rows and empty sets agree, so the first call reads every piece.
struct PieceSets {
  // Squares by piece code + kCodes: side 1's kinds below, side 0's above;
  // the middle set (code 0) collects nothing anyone reads.
  static constexpr int kCodes = kChessKinds;
  Squares byCode[2 * kCodes + 1] = {};
  Squares kind[2][kChessKinds + 1] = {};  // [side][kind]; kind 0 unused
  Squares side[2] = {};
  Squares empty = ~Squares{0};
  Squares foreign = 0;  // walls and pieces beyond the chess kinds
  int32_t material[2] = {};
  int8_t code[kSquares] = {};  // chess pieces only
  uint8_t kindAt[kSquares] = {};
  uint64_t rows[kFiles] = {};  // the cells of each rank as last read

  // Replaces what square sq held by code c. The totals are the caller's
  // locals: byte stores to `code` would otherwise make the compiler reload
  // them after every change.
  void Change(int sq, int c, int32_t (&mat)[2], Squares& strange) {
    const int old = code[sq];
    byCode[old + kCodes] ^= bitboards::Bit(sq);
    mat[old < 0 ? 1 : 0] -= EvalWeights::kMaterial[old < 0 ? -old : old];
    strange &= ~bitboards::Bit(sq);
    const int k = c < 0 ? -c : c;
    if (k > kChessKinds) [[unlikely]] {
      strange |= bitboards::Bit(sq);
      code[sq] = 0;
      kindAt[sq] = 0;
      return;
    }
    byCode[c + kCodes] ^= bitboards::Bit(sq);
    mat[c < 0 ? 1 : 0] += EvalWeights::kMaterial[k];
    code[sq] = static_cast<int8_t>(c);
    kindAt[sq] = static_cast<uint8_t>(k);
  }
  // Reads the cells of the 8 x 8 board array that changed since the last
  // call. False when the board holds what only the general passes know: a
  // wall on a playable square or a piece beyond the chess kinds.
  bool Read(const PieceCode* cells);
  void Gather() {
    side[0] = side[1] = 0;
    for (int k = 1; k <= kChessKinds; ++k) {
      kind[0][k] = byCode[kCodes + k];
      kind[1][k] = byCode[kCodes - k];
      side[0] |= kind[0][k];
      side[1] |= kind[1][k];
    }
    empty = ~(side[0] | side[1] | foreign);
  }
};

namespace detail {
// Eight cells at once: the top bit of each byte tells whether it is nonzero.
constexpr uint64_t kByteLow = 0x0101010101010101ull;
constexpr uint64_t kByteTop = kByteLow * 0x80;
constexpr uint64_t kByteRest = kByteLow * 0x7f;
constexpr uint64_t kGatherTops = 0x0102040810204080ull;
inline uint64_t NonzeroBytes(uint64_t v) { return (((v & kByteRest) + kByteRest) | v) & kByteTop; }
inline unsigned PackTops(uint64_t tops) { return static_cast<unsigned>(((tops >> 7) * kGatherTops) >> 56); }
}  // namespace detail

inline bool PieceSets::Read(const PieceCode* b) {
  using bitboards::kFirstCell;
  using bitboards::kStride;
  uint64_t cells[kFiles];
  unsigned changedRows = 0;
  for (int r = 0; r < kFiles; ++r) {
    std::memcpy(&cells[r], b + kFirstCell + r * kStride, sizeof cells[r]);
    if (cells[r] != rows[r]) changedRows |= 1u << r;
  }
  if (changedRows == 0) return foreign == 0;
  int32_t mat[2] = {material[0], material[1]};
  Squares strange = foreign;
  for (; changedRows != 0; changedRows &= changedRows - 1) {
    const int r = std::countr_zero(changedRows);
    for (unsigned files = detail::PackTops(detail::NonzeroBytes(cells[r] ^ rows[r])); files != 0; files &= files - 1) {
      const int f = std::countr_zero(files);
      Change(r * kFiles + f, static_cast<int8_t>(cells[r] >> (8 * f)), mat, strange);
    }
    rows[r] = cells[r];
  }
  material[0] = mat[0];
  material[1] = mat[1];
  foreign = strange;
  Gather();
  return strange == 0;
}

// A side's attacked squares, and those attacked twice or more.
struct AttackLog {
  Squares once = 0;
  Squares twice = 0;

  void Add(Squares s) {
    twice |= once & s;
    once |= s;
  }
};

// The pieces as last read, and what a summary leaves for WritePendingMoves.
struct StandardPassState {
  PieceSets sets;
  AttackLog opponent;
  int side = 0;
  Move* list = nullptr;
  int32_t moves = 0;
  // The opponent's map for partial lists, which leave the generator's maps
  // alone.
  uint8_t opponentMap[kBoardCells] = {};
};

}  // namespace tolgar::generation
