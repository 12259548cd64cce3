/*
 * Turns the castling letters of a position text into rights and rook homes, and writes them back.
 * ReadCastlingField feeds the letters to a FieldReader, which sets rights in the position at once
 * but collects king and rook squares in its own CastlingHomes until Finish installs them.
 * CastlingFieldText goes the other way, from the position's rights and the homes in the global
 * board. Both need the board set up for the position's size, and reading also needs the pieces
 * already placed.
 */
#include "engine/game/castling_text.h"

#include "engine/game/board.h"
#include "engine/game/notation.h"

namespace tolgar {

namespace {

constexpr int kKingSide = 0;
constexpr int kQueenSide = 1;
constexpr char kRightLetters[] = "KQkq";
constexpr char kSideNames[2][6] = {"white", "black"};
constexpr char kWingNames[2][11] = {"king-side", "queen-side"};

PieceCode Own(int side, PieceCode kind) { return static_cast<PieceCode>(side == 0 ? kind : -kind); }
int BackRank(int side) { return side == 0 ? 0 : board.lastRank; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsXFenLetter(char c) { return c == 'K' || c == 'Q' || c == 'k' || c == 'q'; }

// The file of the side's king on its back rank, or -1.
int KingFile(const Position& position, int side) {
  for (int file = 0; file < board.width; ++file) {
    if (position.board[SquareAt(file, BackRank(side))] == Own(side, kKing)) return file;
  }
  return -1;
}

// The outermost rook of the side on its back rank beyond the king's file
// on the wing, or -1.
int OutermostRook(const Position& position, int side, int wing, int kingFile) {
  // Walks from the outer edge towards the king, so the first rook met is the outermost: with the
  // king on file 4 and rooks on 5 and 7, the king-side walk returns 7. Without a rook the loop
  // stops only at kingFile, so callers must pass a real file, not -1.
  const int step = wing == kKingSide ? -1 : 1;
  for (int file = wing == kKingSide ? board.lastFile : 0; file != kingFile; file += step) {
    if (position.board[SquareAt(file, BackRank(side))] == Own(side, kRook)) return file;
  }
  return -1;
}

class FieldReader {
 public:
  explicit FieldReader(Position& position) : position_(position), homes_(CurrentCastlingHomes()) {
    for (int side = 0; side < 2; ++side) kingFile_[side] = KingFile(position, side);
  }

  void Read(char letter) {
    const int side = (letter >= 'a' && letter <= 'z') ? 1 : 0;
    // K and Q in either case are tested first, so they name a wing even on a board wide enough to
    // have files with those letters.
    if (IsXFenLetter(letter)) {
      ReadOutermost(letter, side, Upper(letter) == 'K' ? kKingSide : kQueenSide);
    } else {
      ReadFile(letter, side, Upper(letter) - 'A');
    }
  }

  // Belongs after the last letter: until then the board still holds the homes it had before.
  std::string Finish() {
    SetCastlingHomes(homes_);
    return notes_;
  }

 private:
  Position& position_;
  CastlingHomes homes_;
  int kingFile_[2] = {};
  int rookFile_[2][2] = {{-1, -1}, {-1, -1}};
  std::string notes_;

  // Appended piece by piece: a chain of + on short strings trips a false
  // -Wstringop-overflow in the MinGW g++ 12 link-time build.
  void Drop(char letter, const std::string& why) {
    notes_ += "Castling right ";
    notes_ += letter;
    notes_ += " dropped: ";
    notes_ += why;
    notes_ += '\n';
  }

  // Without a king on the back rank or a rook beyond it the right stays on
  // the standard homes, where the position's check drops it.
  void ReadOutermost(char letter, int side, int wing) {
    const int kingFile = kingFile_[side];
    const int rookFile = kingFile < 0 ? -1 : OutermostRook(position_, side, wing, kingFile);
    if (rookFile < 0) {
      if (rookFile_[side][wing] < 0) position_.st.castling[CastleIndex(side, wing == kQueenSide)] = true;
      return;
    }
    Tie(letter, side, wing, rookFile);
  }

  // Expects a letter that IsCastlingFieldLetter accepts, which keeps `file` within the board's
  // width. The king's file decides the wing: with the king on 4, H (7) is king-side and A (0) is
  // queen-side.
  void ReadFile(char letter, int side, int file) {
    const int kingFile = kingFile_[side];
    if (kingFile < 0) return Drop(letter, std::string("no ") + kSideNames[side] + " king on its back rank");
    if (file == kingFile) return Drop(letter, "the king stands on that file");
    if (position_.board[SquareAt(file, BackRank(side))] != Own(side, kRook))
      return Drop(letter,
                  "no " + std::string(kSideNames[side]) + " rook on " + SquareText(SquareAt(file, BackRank(side))));
    Tie(letter, side, file > kingFile ? kKingSide : kQueenSide, file);
  }

  // The first letter to tie a wing wins. With white rooks on files 6 and 7 beyond the king, "KH"
  // ties file 7 and passes the repeat silently, while "HG" keeps 7 and drops G with a note naming
  // (H), as 'A' + 7 is H.
  void Tie(char letter, int side, int wing, int rookFile) {
    int& held = rookFile_[side][wing];
    if (held == rookFile) return;  // the same right twice
    if (held >= 0) {
      return Drop(letter,
                  std::string(kSideNames[side]) + " already has a " + kWingNames[wing] + " right (" +
                      static_cast<char>((side == 0 ? 'A' : 'a') + held) + ")");
    }
    held = rookFile;
    homes_.king[side] = static_cast<uint8_t>(SquareAt(kingFile_[side], BackRank(side)));
    homes_.rook[side][wing] = static_cast<uint8_t>(SquareAt(rookFile, BackRank(side)));
    position_.st.castling[CastleIndex(side, wing == kQueenSide)] = true;
  }
};

}  // namespace

bool IsCastlingFieldLetter(char c) {
  if (IsXFenLetter(c)) return true;
  const char upper = Upper(c);
  return upper >= 'A' && upper < 'A' + board.width;
}

std::string ReadCastlingField(Position& position, std::string_view letters) {
  FieldReader reader(position);
  for (char c : letters) reader.Read(c);
  return reader.Finish();
}

std::string CastlingFieldText(const Position& position) {
  std::string text;
  for (int side = 0; side < 2; ++side) {
    for (int wing : {kKingSide, kQueenSide}) {
      // The same index picks the flag and the letter, so CastleIndex must number the rights in the
      // order of kRightLetters.
      const int index = CastleIndex(side, wing == kQueenSide);
      if (!position.st.castling[index]) continue;
      if (board.castlingPaths[side][wing].standard) {
        text += kRightLetters[index];
      } else {
        int file, rank;
        SquareCoords(board.rookHome[side][wing], file, rank);
        const char letter = static_cast<char>('A' + file);
        text += side == 0 ? letter : Lower(letter);
      }
    }
  }
  return text.empty() ? "-" : text;
}

}  // namespace tolgar
