/*
 * Turns a typed move into a SanMove, finds that move in a list of engine moves, and writes an
 * engine move back as text. ParseSan works on the text alone, taking parts off its end and leaving
 * -1 where the text is silent. MatchSan then runs SanNames over the caller's list, so legality and
 * uniqueness depend on what that list holds. WriteSan needs the list too, to see which moves would
 * read alike. Parsing checks squares against the global board's width and height, so these must be
 * set first.
 */
#include "san.h"

#include <cstdlib>
#include <string>

#include "engine/game/board.h"
#include "engine/game/notation.h"

namespace tolgar::tool {

namespace {

constexpr std::string_view kMarks = "+#!?";
constexpr std::string_view kPieceLetters = "PNBRQK";  // index + 1 is the kind
constexpr std::string_view kPromotionLetters = "NBRQ";

// Capitals only, so the b of "bxc3" stays a file and is not read as a bishop.
int PieceKind(char letter) {
  size_t at = kPieceLetters.find(letter);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int PromotionKind(char letter) {
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  return kPromotionLetters.find(upper) == std::string_view::npos ? 0 : PieceKind(upper);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int FileOf(char c) {
  int file = c - 'a';
  return (file >= 0 && file < board.width) ? file : -1;
}

// Takes a rank number (1-based in the text) off the end of text.
bool TakeRank(std::string_view& text, int& rank) {
  // Up to two digits are taken, so "a10" gives 10 on a board that tall. On failure the text stays
  // as it was.
  size_t digits = 0;
  while (digits < text.size() && digits < 2 && IsDigit(text[text.size() - 1 - digits])) ++digits;
  if (digits == 0) return false;
  int number = 0;
  for (char digit : text.substr(text.size() - digits)) number = number * 10 + (digit - '0');
  if (number < 1 || number > board.height) return false;
  rank = number - 1;
  text.remove_suffix(digits);
  return true;
}

bool TakeFile(std::string_view& text, int& file) {
  if (text.empty() || FileOf(text.back()) < 0) return false;
  file = FileOf(text.back());
  text.remove_suffix(1);
  return true;
}

bool ParseCastling(std::string_view text, SanMove& move) {
  if (text == "O-O" || text == "0-0") {
    move.castle = kCastleKingSide;
  } else if (text == "O-O-O" || text == "0-0-0") {
    move.castle = kCastleQueenSide;
  } else {
    return false;
  }
  move.kind = kKing;
  return true;
}

// "=Q", or a bare letter right after the target square's rank.
void TakePromotion(std::string_view& text, SanMove& move) {
  if (text.size() >= 2 && text[text.size() - 2] == '=') {
    move.promotion = PromotionKind(text.back());
    text.remove_suffix(2);
  } else if (text.size() >= 3 && IsDigit(text[text.size() - 2]) && PromotionKind(text.back()) != 0) {
    move.promotion = PromotionKind(text.back());
    text.remove_suffix(1);
  }
}

}  // namespace

// Traced for "Nbxd7+": the mark goes, N sets the kind, 7 and d give toRank 6 and toFile 3, x goes,
// and b gives fromFile 1.
bool ParseSan(std::string_view text, SanMove& move) {
  move = SanMove{};
  while (!text.empty() && kMarks.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
  if (ParseCastling(text, move)) return true;
  TakePromotion(text, move);
  bool pieceGiven = !text.empty() && PieceKind(text.front()) != 0;
  if (pieceGiven) {
    move.kind = PieceKind(text.front());
    text.remove_prefix(1);
  }
  if (!TakeRank(text, move.toRank) || !TakeFile(text, move.toFile)) return false;
  if (!text.empty() && (text.back() == 'x' || text.back() == '-' || text.back() == ':')) text.remove_suffix(1);
  // Both source parts are optional, so the results are ignored; a part not found stays -1 and its
  // characters fail the empty test below.
  TakeRank(text, move.fromRank);
  TakeFile(text, move.fromFile);
  if (!text.empty() || (move.promotion != 0 && move.kind != kPawn)) return false;
  // "g1f3" has a full source square and no letter, so any piece may match, while "exd5" has only a
  // file and stays a pawn move. This must follow the promotion test, which lets "e7e8q" through
  // because its kind is still kPawn.
  if (!pieceGiven && move.fromFile >= 0 && move.fromRank >= 0) move.kind = kAnyPiece;
  return true;
}

bool SanNames(const SanMove& san, const Move& move) {
  if (san.castle != 0) return move.type == san.castle;
  if (san.kind != kAnyPiece && std::abs(move.piece) != san.kind) return false;
  int fromFile, fromRank, toFile, toRank;
  SquareCoords(move.from, fromFile, fromRank);
  SquareCoords(move.to, toFile, toRank);
  if (toFile != san.toFile || toRank != san.toRank) return false;
  if (san.fromFile >= 0 && fromFile != san.fromFile) return false;
  if (san.fromRank >= 0 && fromRank != san.fromRank) return false;
  // The move type doubles as the promoted piece's kind. A promotion therefore matches only when
  // the text names the piece: plain "e8" does not name a pawn move that promotes there.
  bool promotes = move.type >= 1 && move.type <= kMaxKind;
  return san.promotion == 0 ? !promotes : move.type == san.promotion;
}

int MatchSan(const SanMove& san, const Move* moves, int32_t count) {
  int found = kNoMatch;
  for (int32_t i = 0; i < count; ++i) {
    if (!SanNames(san, moves[i])) continue;
    // A second hit settles the answer, so the scan stops.
    if (found != kNoMatch) return kAmbiguous;
    found = i;
  }
  return found;
}

namespace {

// The file or rank, or both, that set the move apart from the other legal
// moves of its kind to its square.
std::string Disambiguation(const Move* moves, int32_t count, const Move& move) {
  bool other = false, sameFile = false, sameRank = false;
  int file, rank;
  SquareCoords(move.from, file, rank);
  for (int32_t j = 0; j < count; ++j) {
    const Move& m = moves[j];
    // Moves from the same square are no rivals, which also skips the move itself.
    if (m.from == move.from || m.to != move.to || m.piece != move.piece) continue;
    int f, r;
    SquareCoords(m.from, f, r);
    other = true;
    sameFile |= f == file;
    sameRank |= r == rank;
  }
  const std::string from = SquareText(move.from);
  if (!other) return "";
  // The file is preferred: with knights on b1 and f3 both able to reach d2, "b" is enough. Rooks
  // on a1 and a5 heading for a3 share the file, so the rank "1" is used instead.
  if (!sameFile) return from.substr(0, 1);
  if (!sameRank) return from.substr(1);
  return from;
}

}  // namespace

std::string WriteSan(const Move* moves, int32_t count, int32_t i) {
  const Move& move = moves[i];
  if (move.type == kCastleKingSide) return "O-O";
  if (move.type == kCastleQueenSide) return "O-O-O";
  const int kind = std::abs(move.piece);
  const bool capture = move.captured != 0 || move.type == kEnPassant;
  std::string text;
  if (kind != kPawn) text = kPieceLetters[kind - 1] + Disambiguation(moves, count, move);
  // A capturing pawn gives its file even when no other pawn could capture there, as in "exd5".
  if (kind == kPawn && capture) text += SquareText(move.from).substr(0, 1);
  if (capture) text += 'x';
  text += SquareText(move.to);
  if (move.type >= kKnight && move.type <= kQueen) text += std::string("=") + kPieceLetters[move.type - 1];
  return text;
}

}  // namespace tolgar::tool
