#include "book_builder.h"

#include <algorithm>
#include <fstream>

#include "engine/game/board.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "san.h"

namespace tolgar::tool {

namespace {

// The legal moves of the search position, in board.rootMoves, exactly as the
// engine makes them before a search.
int32_t GenerateLegalMoves() {
  Move* savedStart = board.listStart;
  board.listStart = board.rootMoves;
  GenerateMoves();
  FilterLegalMoves();
  board.listStart = savedStart;
  return legal.rootMoveCount;
}

// The key pair under which the legal-move filter looks up the position after
// the move: made without a side switch, en-passant square cleared, keys from
// scratch, then the side switched.
KeyPair BookKeyAfter(Move& move) {
  Position before;
  CopyPosition(board.search, before);
  board.currentMove = &move;
  MakeCurrentMove();
  board.search.st.epSquare = 0;
  ComputeKeys(board.search);
  SwitchSide();
  KeyPair key{board.search.st.indexKey, board.search.st.checkKey};
  CopyPosition(before, board.search);
  return key;
}

// As the "position ... moves" command plays a move.
void PlayMove(Move& move) {
  board.currentMove = &move;
  MakeCurrentMove();
  SwitchSide();
}

}  // namespace

LineResult BookBuilder::AddLine(const std::vector<MoveWord>& moves) {
  LineResult result;
  CopyPosition(board.start, board.search);
  std::vector<uint64_t> reached;
  for (size_t i = 0; i < moves.size() && result.played < maxPly_; ++i) {
    SanMove san;
    if (!ParseSan(moves[i].text, san)) {
      result.failed = static_cast<int32_t>(i);
      result.reason = "unreadable move";
      break;
    }
    int32_t count = GenerateLegalMoves();
    int match = MatchSan(san, board.rootMoves, count);
    if (match < 0) {
      result.failed = static_cast<int32_t>(i);
      result.reason = match == kAmbiguous ? "ambiguous move" : "illegal move";
      break;
    }
    KeyPair key = BookKeyAfter(board.rootMoves[match]);
    reached.push_back(Pair(key.index, key.check));
    PlayMove(board.rootMoves[match]);
    ++result.played;
  }
  // One unit per line, however often the line passes the position.
  std::sort(reached.begin(), reached.end());
  reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
  for (uint64_t pair : reached) AddUnit(static_cast<uint32_t>(pair >> 32), static_cast<uint32_t>(pair));
  return result;
}

void BookBuilder::AddUnit(uint32_t indexKey, uint32_t checkKey) {
  auto [it, inserted] = positions_.try_emplace(Pair(indexKey, checkKey), Seen{0, static_cast<uint32_t>(positions_.size())});
  if (it->second.weight < kMaxBookWeight) ++it->second.weight;
}

uint32_t BookBuilder::WeightOf(uint32_t indexKey, uint32_t checkKey) const {
  auto it = positions_.find(Pair(indexKey, checkKey));
  return it == positions_.end() ? 0 : it->second.weight;
}

std::vector<BookEntry> BookBuilder::BuildTable(TableStats& stats) const {
  std::vector<std::pair<uint64_t, Seen>> ranked(positions_.begin(), positions_.end());
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second.weight != b.second.weight) return a.second.weight > b.second.weight;
    return a.second.order < b.second.order;
  });
  stats = TableStats{};
  stats.found = static_cast<uint32_t>(ranked.size());
  std::vector<BookEntry> table(kBookSlots, BookEntry{});
  for (size_t k = 0; k < ranked.size(); ++k) {
    if (stats.written == kBookPositionLimit) {
      stats.leftOut = static_cast<uint32_t>(ranked.size() - k);
      break;
    }
    uint32_t checkKey = static_cast<uint32_t>(ranked[k].first);
    uint32_t slot = static_cast<uint32_t>(ranked[k].first >> 32) & (kBookSlots - 1);
    // The engine's lookup walks this same path and stops at the first entry
    // with the check key, so a second one there could never be found.
    bool shadowed = false;
    while (table[slot].occupancy != 0 && !shadowed) {
      shadowed = table[slot].checkKey == checkKey;
      if (!shadowed) slot = (slot + 1) & (kBookSlots - 1);
    }
    if (shadowed) {
      ++stats.collisions;
      continue;
    }
    table[slot] = BookEntry{checkKey, kBuilderOccupancy, kBuilderUnread, static_cast<uint16_t>(ranked[k].second.weight)};
    ++stats.written;
  }
  return table;
}

bool WriteBookFile(const std::string& path, const std::vector<BookEntry>& table) {
  std::vector<uint8_t> image(table.size() * kBookEntryBytes);
  for (size_t slot = 0; slot < table.size(); ++slot) EncodeBookEntry(table[slot], &image[slot * kBookEntryBytes]);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace tolgar::tool
