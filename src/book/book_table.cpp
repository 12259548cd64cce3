#include "book/book.h"

namespace tolgar {

Book book;

const BookEntry* FindBookEntry(const Position& position) {
  uint32_t slot = position.st.indexKey & (kBookSlots - 1);
  // A table with no empty slot would otherwise be walked forever.
  for (uint32_t visited = 0; visited < kBookSlots; ++visited) {
    const BookEntry& entry = book.table[slot];
    if (entry.occupancy == 0) return nullptr;
    if (entry.checkKey == position.st.checkKey) return &entry;
    slot = (slot + 1) & (kBookSlots - 1);
  }
  return nullptr;
}

}  // namespace tolgar
