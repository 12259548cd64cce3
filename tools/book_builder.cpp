#include "book_builder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/game/types.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/worker.h"
#include "san.h"

namespace tolgar::tool {

namespace {

bool IsCastling(const Move& move) { return move.type == kCastleKingSide || move.type == kCastleQueenSide; }

int Sign(int x) { return (x > 0) - (x < 0); }

int KingSquare(int side) {
  Worker& w = MainWorker();
  const PieceCode king = side == 0 ? kKing : -kKing;
  for (int k = 0; k < board.squareCount; ++k)
    if (w.pos.search.board[board.squareList[k]] == king) return board.squareList[k];
  return 0;
}

// Whether the square lies between the king and an enemy slider that moves
// along that line, with nothing else between them: a piece leaving it could
// uncover the king.
bool OnPinLine(int square, int king, int mover) {
  Worker& w = MainWorker();
  int file, rank, kingFile, kingRank;
  SquareCoords(square, file, rank);
  SquareCoords(king, kingFile, kingRank);
  const int df = file - kingFile, dr = rank - kingRank;
  const bool diagonal = df != 0 && dr != 0;
  if (diagonal && std::abs(df) != std::abs(dr)) return false;
  const int step = Sign(dr) * board.stride + Sign(df);
  const PieceCode* cells = w.pos.search.board;
  for (int t = king + step; t != square; t += step)
    if (cells[t] != kEmpty) return false;
  int t = square + step;
  while (cells[t] == kEmpty) t += step;
  if (cells[t] == kWall) return false;
  const int enemyKind = mover == 0 ? -cells[t] : cells[t];
  return enemyKind == kQueen || enemyKind == (diagonal ? kBishop : kRook);
}

// Moves the generation's attack maps already show to be legal, so that only
// the others need a trial: a king step, not in check, to a square the
// opponent does not attack; any other move but en passant, not in check,
// from a square that is not attacked or not on a line to the king, since a
// move can only uncover its king along such a line.
class KnownLegal {
 public:
  KnownLegal(int mover, bool inCheck)
      : mover_(mover), inCheck_(inCheck), opponent_(MainWorker().gen.attacks[1 - mover]) {}
  bool operator()(const Move& move) {
    if (inCheck_ || move.type == kEnPassant || IsCastling(move)) return false;
    if (std::abs(move.piece) == kKing) return opponent_[move.to] == 0;
    if (opponent_[move.from] == 0) return true;
    if (king_ < 0) king_ = KingSquare(mover_);
    return king_ != 0 && !OnPinLine(move.from, king_, mover_);
  }

 private:
  int mover_;
  bool inCheck_;
  const uint8_t* opponent_;
  int king_ = -1;
};

// Whether the legal-move filter keeps the generated move: made without a side
// switch, en-passant square cleared, keys from scratch, and then the
// opponent's replies must not reach the king. The search position is left
// unchanged.
bool FilterKeeps(Move& move, bool moverInCheck, const Position& before) {
  Worker& w = MainWorker();
  const int mover = before.st.side;
  const bool royal = !game.opt.kingsNotRoyal;
  if (moverInCheck && royal && IsCastling(move)) return false;
  w.pos.currentMove = &move;
  MakeCurrentMove(w.pos);
  w.pos.search.st.epSquare = 0;
  ComputeKeys(w.pos.search);
  w.gen.storeFlag = false;
  GenerateMoves(w.pos, w.gen, w.passes);
  w.gen.storeFlag = true;
  const bool kept = !royal || !w.gen.inCheck[mover];
  LoadSearchPosition(w.pos, before);
  return kept;
}

// The key pair under which the legal-move filter looks up the search
// position: keys from scratch with the en-passant square cleared.
KeyPair BookKey() {
  Worker& w = MainWorker();
  const PositionState saved = w.pos.search.st;
  w.pos.search.st.epSquare = 0;
  ComputeKeys(w.pos.search);
  KeyPair key{w.pos.search.st.indexKey, w.pos.search.st.checkKey};
  w.pos.search.st = saved;
  return key;
}

}  // namespace

void BookBuilder::BeginLine() {
  Worker& w = MainWorker();
  LoadSearchPosition(w.pos, board.start);
  open_ = maxPly_ > 0;
  line_ = LineResult{};
  reached_.clear();
}

bool BookBuilder::Fail(const char* reason) {
  line_.failed = line_.played;
  line_.reason = reason;
  open_ = false;
  return false;
}

bool BookBuilder::PlayWord(std::string_view word) {
  Worker& w = MainWorker();
  if (!open_) return false;
  Move* move = Resolved(word);
  if (move == nullptr) {
    SanMove san;
    if (!ParseSan(word, san)) return Fail("unreadable move");
    int found = ResolveMove(san);
    if (found == kNoMatch) return Fail("illegal move");
    if (found == kAmbiguous) return Fail("ambiguous move");
    move = &w.pos.rootMoves[found];
    Remember(word, *move);
  }
  // As the "position ... moves" command plays a move.
  w.pos.currentMove = move;
  MakeCurrentMove(w.pos);
  SwitchSide(w.pos);
  const KeyPair key = BookKey();
  reached_.push_back(Pair(key.index, key.check));
  open_ = ++line_.played < maxPly_;
  return open_;
}

namespace {

// Move words of up to eight bytes, packed; 0 for longer ones.
uint64_t PackWord(std::string_view word) {
  uint64_t packed = 0;
  if (word.size() <= sizeof packed) std::memcpy(&packed, word.data(), word.size());
  return packed;
}

}  // namespace

uint64_t BookBuilder::ResolvedPosition() {
  Worker& w = MainWorker();
  // The keys have one en-passant key for every square; two positions that
  // differ only in the square have different en-passant captures.
  const PositionState& st = w.pos.search.st;
  return Pair(st.indexKey, st.checkKey) + st.epSquare * kResolvedMixer;
}

size_t BookBuilder::ResolvedSlot(uint64_t position, uint64_t word) const {
  return static_cast<size_t>(((position ^ (word * kResolvedMixer)) * kResolvedMixer) >> 32) & (resolved_.size() - 1);
}

Move* BookBuilder::Resolved(std::string_view word) {
  Worker& w = MainWorker();
  const uint64_t packed = PackWord(word);
  if (packed == 0) return nullptr;
  const uint64_t position = ResolvedPosition();
  const ResolvedMove& entry = resolved_[ResolvedSlot(position, packed)];
  if (entry.word != packed || entry.position != position) return nullptr;
  w.pos.rootMoves[0] = entry.move;
  return &w.pos.rootMoves[0];
}

void BookBuilder::Remember(std::string_view word, const Move& move) {
  const uint64_t packed = PackWord(word);
  if (packed == 0) return;
  const uint64_t position = ResolvedPosition();
  resolved_[ResolvedSlot(position, packed)] = ResolvedMove{position, packed, move};
}

int BookBuilder::ResolveMove(const SanMove& san) {
  Worker& w = MainWorker();
  // One generation gives the candidates; only the moves the text names are
  // looked at, and most of them are seen to be legal from the attack maps.
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  w.pos.listStart = w.pos.stack;
  const int mover = w.pos.search.st.side;
  const bool inCheck = w.gen.inCheck[mover];
  const int target = san.castle != 0 ? 0 : SquareAt(san.toFile, san.toRank);
  KnownLegal knownLegal(mover, inCheck);
  candidates_.clear();
  for (int32_t i = 0; i < w.gen.moveCount; ++i) {
    const Move& move = w.pos.rootMoves[i];
    if ((target == 0 || move.to == target) && SanNames(san, move)) candidates_.push_back({i, knownLegal(move)});
  }
  // Trying a move generates again, so the attack maps are read first.
  if (candidates_.size() > 1 || (candidates_.size() == 1 && !candidates_[0].legal)) CopyPosition(w.pos.search, before_);
  int found = kNoMatch;
  for (const Candidate& candidate : candidates_) {
    if (!candidate.legal && !FilterKeeps(w.pos.rootMoves[candidate.index], inCheck, before_)) continue;
    if (found != kNoMatch) return kAmbiguous;
    found = candidate.index;
  }
  return found;
}

LineResult BookBuilder::EndLine() {
  // One unit per line, however often the line passes the position.
  std::sort(reached_.begin(), reached_.end());
  reached_.erase(std::unique(reached_.begin(), reached_.end()), reached_.end());
  for (uint64_t pair : reached_) counter_.Add(pair);
  reached_.clear();
  open_ = false;
  return line_;
}

LineResult BookBuilder::AddLine(const std::vector<MoveWord>& moves) {
  BeginLine();
  for (const MoveWord& word : moves)
    if (!PlayWord(word.text)) break;
  return EndLine();
}

std::vector<BookEntry> BookBuilder::BuildTable(TableStats& stats) const {
  std::vector<CountedPosition> ranked = counter_.Positions();
  std::sort(ranked.begin(), ranked.end(), [](const CountedPosition& a, const CountedPosition& b) {
    if (a.weight != b.weight) return a.weight > b.weight;
    return a.order < b.order;
  });
  stats = TableStats{};
  stats.found = static_cast<uint32_t>(ranked.size());
  std::vector<BookEntry> table(kBookSlots, BookEntry{});
  for (size_t k = 0; k < ranked.size(); ++k) {
    if (stats.written == kBookPositionLimit) {
      stats.leftOut = static_cast<uint32_t>(ranked.size() - k);
      break;
    }
    uint32_t checkKey = static_cast<uint32_t>(ranked[k].pair);
    uint32_t slot = static_cast<uint32_t>(ranked[k].pair >> 32) & (kBookSlots - 1);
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
    table[slot] = BookEntry{checkKey, kBuilderOccupancy, kBuilderUnread, static_cast<uint16_t>(ranked[k].weight)};
    ++stats.written;
  }
  return table;
}

int32_t LegalRootMoves() {
  Worker& w = MainWorker();
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  w.pos.listStart = w.pos.stack;
  return w.legal.rootMoveCount;
}

std::vector<uint8_t> BookFileImage(const std::vector<BookEntry>& table) {
  std::vector<uint8_t> image(table.size() * kBookEntryBytes);
  for (size_t slot = 0; slot < table.size(); ++slot) EncodeBookEntry(table[slot], &image[slot * kBookEntryBytes]);
  return image;
}

bool WriteBookFile(const std::string& path, const std::vector<BookEntry>& table) {
  const std::vector<uint8_t> image = BookFileImage(table);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace tolgar::tool
