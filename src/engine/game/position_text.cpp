/*
 * Parses a position text into game.parsed in one forward pass, moving a cursor shared with the
 * caller. The board field goes into a flat BoardField first, because the board's size is known
 * only once its rows have ended; FinishBoard then sizes the global board and copies the cells, and
 * the remaining fields are read on top of that. An absent field keeps the value copied from the
 * start position. Castling rights and the en-passant square are checked against the placement near
 * the end, and the keys are computed last so that they follow those corrections.
 */
#include "engine/game/position_text.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/game/board.h"
#include "engine/game/castling_text.h"
#include "engine/game/catalogue.h"
#include "engine/game/notation.h"
#include "engine/game/position_check.h"
#include "lib/strings.h"

namespace tolgar {

namespace {

constexpr int kMaxRowIndex = 23;  // also the width assumed until the first row ends
constexpr int kCellCapacity = 256;
constexpr int kMinRowSquares = 2;

constexpr char kRowPrefix[] = "Row ";
constexpr char kTooShort[] = "too short";
constexpr char kTooLong[] = "too long";
constexpr char kSizeMishmash[] = "size mishmash";
constexpr char kColumnOverflow[] = "Column overflow";
constexpr char kUnknownFigure[] = "Unknown figure ";
constexpr char kUnexpectedBefore[] = "Figure, integer or '/' expected but ";
constexpr char kUnexpectedAfter[] = " found";
constexpr char kLessThanTwoRows[] = "Less that 2 rows";
constexpr char kDashExpected[] = "- expected";
constexpr char kEpExpected[] = "ep square expected";
constexpr char kOffsetOutOfRange[] = "Game offset out of range";
constexpr char kHalfmoveClamped[] = "Halfmove clock clamped to ";
constexpr char kMoveNumberClamped[] = "Move number clamped to ";
constexpr char kMovesWord[] = "moves";

// Far beyond any game, yet every later increment during a game and a search
// stays far from the 32-bit edge.
constexpr uint64_t kMaxHalfmoveClock = 1000000;
constexpr uint64_t kMaxMoveNumber = 1000000;
// A run of digits in the board field only ever skips past the row.
constexpr uint64_t kMaxSkip = 1u << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Cells lie row after row, `width` apart, with the text's first row at index 0. Row 0 starts at
// cell 0 whatever the width, so the width can change when that row ends without moving the cells
// already stored.
struct BoardField {
  int64_t column = 0;  // a digit run may push it far past the row
  int32_t row = 0;
  int32_t width = kMaxRowIndex;
  int32_t rowLimit = kMaxRowIndex;
  PieceCode cells[kBoardCells] = {};
};

class Parser {
 public:
  Parser(std::string_view text, int32_t& pos) : text_(text), pos_(pos) {}

  std::string Run() {
    ReadBoardField();
    FinishBoard();
    ReadRemainingFields();
    diagnostics_ += FitCastlingAndEnPassant(game.parsed, castlingRead_);
    ComputeKeys(game.parsed);
    return diagnostics_;
  }

 private:
  std::string_view text_;
  int32_t& pos_;
  std::string diagnostics_;
  BoardField f_;
  bool castlingRead_ = false;

  void Report(const std::string& message) { diagnostics_ += message + "\n"; }
  bool AtEnd() const { return pos_ > static_cast<int32_t>(text_.size()); }
  char Current() const { return CharAt(text_, pos_); }

  // The word "moves" starts the command's move list: a text with fields
  // missing ends before it.
  bool AtMovesWord() const {
    const std::string_view word(kMovesWord);
    const size_t at = static_cast<size_t>(pos_ - 1);
    // AtEnd comes before substr, which throws when its start lies beyond the text.
    if (AtEnd() || text_.substr(at, word.size()) != word) return false;
    return !IsLetter(CharAt(text_, pos_ + static_cast<int32_t>(word.size())));
  }

  void ReadBoardField() {
    if (AtMovesWord()) return;
    while (!AtEnd()) {
      const char c = Current();
      if (IsBlank(c)) break;
      if (IsDigit(c)) {
        f_.column += static_cast<int64_t>(ScanNumberSaturated(text_, pos_, kMaxSkip));
      } else if (c == '/') {
        EndRow();
      } else if (c == '_') {
        if (f_.column < f_.width) f_.cells[f_.row * f_.width + f_.column] = kWall;
        ++f_.column;
        ++pos_;
      } else if (IsLetter(c)) {
        ReadPiece(c);
      } else {
        Report(kUnexpectedBefore + std::string(1, c) + kUnexpectedAfter);
        ++pos_;
      }
    }
  }

  void ReadPiece(char c) {
    const int64_t cell = f_.row * f_.width + f_.column;
    const PieceCode code = ParsePiece(text_, pos_);
    // ParsePiece moves the cursor only on a match, so an unknown letter is stepped over here; it
    // still takes up one column.
    if (code == kEmpty) {
      Report(kUnknownFigure + std::string(1, c));
      ++pos_;
    } else if (f_.column < f_.width) {
      f_.cells[cell] = code;
    }
    ++f_.column;
  }

  void ReportRow(const char* message) { Report(kRowPrefix + std::to_string(f_.row + 1) + " " + message); }

  void EndRow() {
    if (f_.column < kMinRowSquares) {
      f_.column = kMinRowSquares;
      ReportRow(kTooShort);
    } else if (f_.column > f_.width) {
      f_.column = f_.width;
      ReportRow(kTooLong);
    } else if (f_.column != f_.width && f_.row != 0) {
      ReportRow(kSizeMishmash);
    }
    // The first row sets the width for the others. With 8 columns rowLimit drops from 23 to 21,
    // since 10 * 26 = 260 exceeds 256 and 10 * 25 = 250 does not; the board can then have 22 rows.
    if (f_.row == 0) {
      f_.width = static_cast<int32_t>(f_.column);
      // Keeps every square number of the board below 256.
      while ((f_.width + 2) * (f_.rowLimit + 4) > kCellCapacity && f_.rowLimit > 1) --f_.rowLimit;
    }
    if (f_.row < f_.rowLimit) {
      ++f_.row;
    } else {
      Report(kColumnOverflow);
    }
    f_.column = 0;
    ++pos_;
  }

  void FinishBoard() {
    // Without a '/' no row has set the width, which stays at 23; the second row added here is
    // empty.
    if (f_.row == 0) {
      f_.row = 1;
      Report(kLessThanTwoRows);
    }
    // The size goes into the options before the board is set up for it, and the start position is
    // copied before the cells, which it would otherwise overwrite.
    game.opt.width = f_.width;
    game.opt.height = f_.row + 1;
    SetUpBoard();
    CopyPosition(board.start, game.parsed);
    // The first row of the text is the last rank.
    for (int k = 0; k < board.squareCount; ++k) {
      const int square = board.squareList[k];
      int file, rank;
      SquareCoords(square, file, rank);
      // With 8 rows of 8, f_.row is 7, so e1 (rank 0, file 4) comes from cell 7 * 8 + 4 = 60.
      game.parsed.board[square] = f_.cells[(f_.row - rank) * f_.width + file];
    }
  }

  // False once the text has ended: the remaining fields are absent.
  bool NextField() {
    SkipBlanks(text_, pos_);
    return !AtEnd() && !AtMovesWord();
  }

  void ReadRemainingFields() {
    if (!NextField()) return;
    ReadSide();
    if (!NextField()) return;
    ReadCastling();
    if (!NextField()) return;
    if (!ReadEnPassant()) return;
    if (!NextField()) return;
    ReadHalfmoveClock();
    if (!NextField()) return;
    ReadFullMoveNumber();
  }

  void ReadSide() {
    PositionState& st = game.parsed.st;
    // Only an exact side letter is consumed. With anything else side 0 is to move and the same
    // character is left for the castling field.
    st.side = 0;
    const char c = Current();
    for (int side = 0; side < 2; ++side) {
      if (std::string(1, c) == SideLetter(side)) {
        st.side = side;
        ++pos_;
        break;
      }
    }
    st.plyNumber = st.side;
  }

  void ReadCastling() {
    bool* rights = game.parsed.st.castling;
    // Clears the rights copied from the start position, since ReadCastlingField sets rights but
    // clears none.
    std::fill(rights, rights + 4, false);
    castlingRead_ = true;
    const char c = Current();
    if (c == '-') {
      ++pos_;
    } else if (IsCastlingFieldLetter(c)) {
      std::string letters;
      for (char d = c; IsCastlingFieldLetter(d); d = Current()) {
        letters += d;
        ++pos_;
      }
      diagnostics_ += ReadCastlingField(game.parsed, letters);
    } else {
      Report(kDashExpected);
    }
  }

  // False when a letter is the text's last character: parsing stops there.
  bool ReadEnPassant() {
    const char c = Current();
    if (IsLetter(c)) {
      if (pos_ == static_cast<int32_t>(text_.size())) return false;
      // ParseSquare returns 0 for text that names no square, and 0 here means no en-passant
      // square.
      game.parsed.st.epSquare = static_cast<uint8_t>(ParseSquare(text_.substr(static_cast<size_t>(pos_ - 1), 2)));
      ++pos_;
    } else if (c != '-') {
      Report(kEpExpected);
    }
    ++pos_;
    return true;
  }

  // Reads a counter; a value past `limit` becomes `limit`, with a note.
  uint64_t ReadCounter(uint64_t limit, const char* clampedNote) {
    // Saturating at the 64-bit maximum keeps a very long run of digits above the limit instead of
    // letting it wrap to a small number.
    const uint64_t n = ScanNumberSaturated(text_, pos_, UINT64_MAX);
    if (n <= limit) return n;
    Report(clampedNote + std::to_string(limit));
    return limit;
  }

  void ReadHalfmoveClock() {
    if (!IsDigit(Current())) return;
    game.parsed.st.halfmoveClock = static_cast<int32_t>(ReadCounter(kMaxHalfmoveClock, kHalfmoveClamped));
    ++pos_;
  }

  void ReadFullMoveNumber() {
    if (!IsDigit(Current())) return;
    const uint64_t n = ReadCounter(kMaxMoveNumber, kMoveNumberClamped);
    if (n < 1) {
      Report(kOffsetOutOfRange);
    } else {
      // plyNumber already holds the side, 0 or 1: move 3 with side 1 to move gives 1 + 2 * 2 = 5.
      // Zero is turned away first because n - 1 is unsigned and would wrap.
      game.parsed.st.plyNumber += static_cast<int32_t>(2 * (n - 1));
    }
  }
};

}  // namespace

std::string ParsePositionText(std::string_view text, int32_t& pos) {
  Parser parser(text, pos);
  return parser.Run();
}

}  // namespace tolgar
