// Sets of squares of the standard 8 x 8 board as 64-bit words, for the
// generator's standard-chess passes. Bit 8 * rank + file, rank 0 being the
// rank side 0 starts on. The tables are built at compile time, but for the
// sliders' lookup table, which is built at start-up.
#pragma once

#include <bit>
#include <cstdint>

namespace tolgar::bitboards {

using Squares = uint64_t;

constexpr int kFiles = 8;
constexpr int kSquares = 64;
// Cell of square 0 in the ten-cell rows of the board array, and the row stride.
constexpr int kFirstCell = 21;
constexpr int kStride = 10;

constexpr Squares kFileA = 0x0101010101010101ull;
constexpr Squares kFileH = kFileA << 7;
constexpr Squares kRank1 = 0xffull;
constexpr Squares Rank(int r) { return kRank1 << (kFiles * r); }
constexpr Squares Bit(int sq) { return Squares{1} << sq; }

constexpr int Cell(int sq) { return kFirstCell + (sq / kFiles) * kStride + sq % kFiles; }
// The square of a playable cell of the 8 x 8 board array.
constexpr int SquareOfCell(int cell) { return (cell - kFirstCell) / kStride * kFiles + (cell - kFirstCell) % kStride; }

// The eight line directions, named by their step in the board array.
constexpr int kLineSteps[8] = {10, -10, 1, -1, 11, 9, -9, -11};

constexpr int LineIndex(int step) {
  for (int i = 0; i < 8; ++i) {
    if (kLineSteps[i] == step) return i;
  }
  return -1;
}

struct Tables {
  Squares knight[kSquares] = {};
  Squares king[kSquares] = {};
  // ray[line][sq]: the squares from sq (exclusive) to the edge.
  Squares ray[8][kSquares] = {};
  uint8_t cell[kSquares] = {};

  constexpr Tables() {
    constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int sq = 0; sq < kSquares; ++sq) {
      const int f = sq % kFiles, r = sq / kFiles;
      cell[sq] = static_cast<uint8_t>(Cell(sq));
      for (const auto& j : kJumps) {
        if (OnBoard(f + j[0], r + j[1])) knight[sq] |= Bit(sq + j[0] + kFiles * j[1]);
      }
      for (int line = 0; line < 8; ++line) {
        const int df = Delta(kLineSteps[line]), dr = (kLineSteps[line] - df) / kStride;
        if (OnBoard(f + df, r + dr)) king[sq] |= Bit(sq + df + kFiles * dr);
        for (int x = f + df, y = r + dr; OnBoard(x, y); x += df, y += dr) ray[line][sq] |= Bit(x + kFiles * y);
      }
    }
  }

 private:
  static constexpr bool OnBoard(int f, int r) { return f >= 0 && f < kFiles && r >= 0 && r < kFiles; }
  // File change of a line step: the step is rank change * 10 + file change.
  static constexpr int Delta(int step) {
    const int m = ((step % kStride) + kStride) % kStride;
    return m > kStride / 2 ? m - kStride : m;
  }
};

inline constexpr Tables kTables;

constexpr int Lowest(Squares s) { return std::countr_zero(s); }
constexpr int Highest(Squares s) { return kSquares - 1 - std::countl_zero(s); }
inline int Count(Squares s) { return std::popcount(s); }

// What a slider reaches along one line from sq: the empty squares up to the
// first occupied one, and that one. A line toward higher squares ends at the
// lowest occupied square of its ray, one toward lower squares at the highest;
// the last square of the board in that direction stands in when nothing
// blocks, and its own ray in that direction is empty.
inline Squares Reach(int line, int sq, Squares occupied, int& blocker) {
  const Squares ray = kTables.ray[line][sq];
  const Squares hit = ray & occupied;
  blocker = kLineSteps[line] > 0 ? Lowest(hit | Bit(kSquares - 1)) : Highest(hit | Bit(0));
  return ray ^ kTables.ray[line][blocker];
}

// Everything a slider reaches along all its diagonals, or all its straight
// lines, at once. Only the occupied squares short of the board's edge on
// those lines can change the answer; multiplying them by the square's factor
// gathers them, without losing one that matters, into the top bits of the
// product, which index the square's slice of one shared table. The factors
// are searched and the table filled once, before the program's main runs.
struct LineKey {
  Squares mask = 0;     // the squares whose occupancy matters
  Squares factor = 0;   // gathers them into the top `bits` bits
  uint32_t offset = 0;  // of the square's slice of the table
  uint8_t shift = 0;    // 64 - bits
};

// The indices in kLineSteps of each family of lines.
constexpr int kStraightLines[4] = {0, 1, 2, 3};
constexpr int kDiagonalLines[4] = {4, 5, 6, 7};

// The squares of a family of lines from sq whose occupancy matters: each
// ray but its last square, which has nothing behind it to hide.
constexpr Squares LineMask(const int (&lines)[4], int sq) {
  Squares mask = 0;
  for (int line : lines) {
    const Squares ray = kTables.ray[line][sq];
    if (ray == 0) continue;
    mask |= ray & ~Bit(kLineSteps[line] > 0 ? Highest(ray) : Lowest(ray));
  }
  return mask;
}

constexpr uint32_t TableEntries(const int (&lines)[4]) {
  uint32_t n = 0;
  for (int sq = 0; sq < kSquares; ++sq) n += uint32_t{1} << std::popcount(LineMask(lines, sq));
  return n;
}

struct SliderTables {
  static constexpr uint32_t kStraightEntries = TableEntries(kStraightLines);
  static constexpr uint32_t kDiagonalEntries = TableEntries(kDiagonalLines);

  LineKey straight[kSquares];
  LineKey diagonal[kSquares];
  Squares reach[kStraightEntries + kDiagonalEntries];

  SliderTables();
};

extern const SliderTables sliderTables;

inline Squares LookUp(const LineKey& key, Squares occupied) {
  return sliderTables.reach[key.offset + (((occupied & key.mask) * key.factor) >> key.shift)];
}
inline Squares StraightReach(int sq, Squares occupied) { return LookUp(sliderTables.straight[sq], occupied); }
inline Squares DiagonalReach(int sq, Squares occupied) { return LookUp(sliderTables.diagonal[sq], occupied); }

}  // namespace tolgar::bitboards
