/*
 * Holds the book's global state, converts slots between memory and their disk form, and looks
 * positions up by linear probing. Decoding and encoding mirror each other field by field, so a
 * change to one needs the same change in the other.
 */
#include "book/book.h"

namespace tolgar {

Book book;

namespace {

uint16_t Read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

void Write16(uint16_t value, uint8_t* bytes) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

BookEntry DecodeBookEntry(const uint8_t* bytes) {
  BookEntry entry{};
  entry.checkKey = static_cast<uint32_t>(Read16(bytes)) | (static_cast<uint32_t>(Read16(bytes + 2)) << 16);
  entry.occupancy = Read16(bytes + 4);
  entry.unread = Read16(bytes + 6);
  entry.weight = Read16(bytes + 8);
  return entry;
}

void EncodeBookEntry(const BookEntry& entry, uint8_t* bytes) {
  Write16(static_cast<uint16_t>(entry.checkKey), bytes);
  Write16(static_cast<uint16_t>(entry.checkKey >> 16), bytes + 2);
  Write16(entry.occupancy, bytes + 4);
  Write16(entry.unread, bytes + 6);
  Write16(entry.weight, bytes + 8);
}

const BookEntry* FindBookEntry(const Position& position) {
  // The mask works as a modulo because kBookSlots is a power of two: an indexKey of 32770 starts
  // at slot 2, and the step from slot 32767 wraps to 0.
  uint32_t slot = position.st.indexKey & (kBookSlots - 1);
  // A table with no empty slot would otherwise be walked forever.
  for (uint32_t visited = 0; visited < kBookSlots; ++visited) {
    const BookEntry& entry = book.table[slot];
    // A zero occupancy ends the chain, so an entry placed beyond such a gap is not found.
    if (entry.occupancy == 0) return nullptr;
    if (entry.checkKey == position.st.checkKey) return &entry;
    slot = (slot + 1) & (kBookSlots - 1);
  }
  return nullptr;
}

}  // namespace tolgar
