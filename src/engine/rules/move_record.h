// A move record as one 64-bit word: the generators build the fields in a
// register and store all eight bytes at once, padding included, so that
// records compare byte for byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/game/types.h"

namespace tolgar {

// Where each field of Move stands in the word: its byte offset times eight.
constexpr int kKeyShift = 8 * offsetof(Move, key);
constexpr int kFromShift = 8 * offsetof(Move, from);
constexpr int kToShift = 8 * offsetof(Move, to);
constexpr int kPieceShift = 8 * offsetof(Move, piece);
constexpr int kCapturedShift = 8 * offsetof(Move, captured);
constexpr int kTypeShift = 8 * offsetof(Move, type);

static_assert(std::endian::native == std::endian::little, "the word is stored as the record's bytes in order");
static_assert(sizeof(Move) == sizeof(uint64_t), "a record is one word");
static_assert(kKeyShift == 0 && kFromShift == 8 && kToShift == 16 && kPieceShift == 24 && kCapturedShift == 32 &&
                  kTypeShift == 40 && offsetof(Move, padding) == 6,
              "one byte per field, padding last");

// The word of a move. Fields are single bytes and never overlap, so words
// packed from disjoint fields may be joined with |: a writer may pack what
// is fixed for a piece once and add the target and key per move.
[[gnu::always_inline]] constexpr uint64_t PackMove(int key, int from, int to, int piece, int captured, int type) {
  return uint64_t{static_cast<uint8_t>(key)} << kKeyShift | uint64_t{static_cast<uint8_t>(from)} << kFromShift |
         uint64_t{static_cast<uint8_t>(to)} << kToShift | uint64_t{static_cast<uint8_t>(piece)} << kPieceShift |
         uint64_t{static_cast<uint8_t>(captured)} << kCapturedShift |
         uint64_t{static_cast<uint8_t>(type)} << kTypeShift;
}

[[gnu::always_inline]] inline void StoreMove(Move* slot, uint64_t word) {
  std::memcpy(static_cast<void*>(slot), &word, sizeof word);
}

}  // namespace tolgar
