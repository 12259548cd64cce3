// These commands answer people, not clients: plain text in the forms that
// users of other engines know, written line by line through the console.
#include "engine/inspect.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/game/position_writer.h"
#include "engine/perft.h"
#include "engine/rules/explain_score.h"
#include "engine/rules/generator.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

constexpr int kCellWidth = 3;

std::string Number(uint64_t n) { return std::to_string(n); }

// The game position into the search position, its side to move's table too.
void LoadGamePosition(Worker& w) {
  LoadSearchPosition(w.pos, game.position);
  // Perft moves the list start as it descends, so it is put back on the root list before anything
  // generates from here.
  w.pos.listStart = w.pos.rootMoves;
}

// The leading blank lines the rule up with the rows of cells; eight files give 1 + 8 * 4 + 1 = 34
// characters.
std::string RankRule() {
  std::string rule = " ";
  for (int file = 0; file <= board.lastFile; ++file) rule += "+" + std::string(kCellWidth, '-');
  return rule + "+";
}

// A negative code is a Black piece and is shown in lower case, so a black pawn becomes " p ". A
// piece text of more than two characters is not cut and makes its cell wider.
std::string Cell(PieceCode code) {
  std::string letter = code == kEmpty ? std::string(" ") : PieceLetter(code);
  if (code < 0) {
    for (char& c : letter) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  letter.insert(0, " ");
  if (letter.size() < kCellWidth) letter.append(kCellWidth - letter.size(), ' ');
  return letter;
}

void WriteDiagram(const Position& position) {
  const std::string rule = RankRule();
  WriteLine(rule);
  for (int rank = board.lastRank; rank >= 0; --rank) {
    std::string line = " ";
    for (int file = 0; file <= board.lastFile; ++file) line += "|" + Cell(position.board[SquareAt(file, rank)]);
    WriteLine(line + "| " + std::to_string(rank + 1));
    WriteLine(rule);
  }
  std::string files;
  for (int file = 0; file <= board.lastFile; ++file) {
    // Three blanks and a letter repeat every four columns, the width of a cell with its bar, so
    // "a" falls in column 3 and "b" in column 7 (counted from 0), right under the pieces.
    files += "   ";
    files += static_cast<char>('a' + file);
  }
  WriteLine(files);
}

std::string Hex(uint32_t key) {
  // A 32-bit key has at most eight hexadecimal digits, so the text and its terminator fit.
  char text[12];
  std::snprintf(text, sizeof text, "%08" PRIX32, key);
  return text;
}

// The pieces that attack the king of the side to move: the other side's
// moves that would take it, found by letting that side move, which serves
// every game the generator knows.
std::string CheckersText(Worker& w) {
  LoadGamePosition(w);
  // Read before the switch, because it names the king that is looked for, not the side that
  // generates.
  const int side = w.pos.search.st.side;
  SwitchSide(w.pos);
  GenerateMoves(w.pos, w.gen, w.passes);
  std::vector<int> from;
  for (int32_t i = 0; i < w.gen.moveCount; ++i) {
    const Move& move = w.pos.listStart[i];
    const PieceCode taken = w.pos.search.board[move.to];
    // The king is looked up on the board at the target square, and its sign follows the side in
    // check. Castling is left out because it takes nothing, whatever its target square holds.
    if (taken != (side == 0 ? kKing : -kKing) || IsCastlingMove(move)) continue;
    // One piece can reach the king by several moves, such as a pawn that captures on the last rank
    // with a choice of promotions; its square is listed once.
    bool seen = false;
    for (int f : from) seen = seen || f == move.from;
    if (!seen) from.push_back(move.from);
  }
  // Undoes the switch of sides, so the worker is left with the game position as it stands.
  LoadGamePosition(w);
  std::string text;
  for (int f : from) {
    if (!text.empty()) text += ' ';
    text += SquareText(f);
  }
  return text.empty() ? std::string("-") : text;
}

// `right` puts the padding in front, which aligns numbers by their last digit. Text that is
// already too long is returned whole, so a large number shifts its row but loses no digits.
std::string Padded(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

std::string PartLine(const std::string& name, const std::string& white, const std::string& black,
                     const std::string& total) {
  constexpr size_t kNameWidth = 16;
  constexpr size_t kNumberWidth = 7;
  return Padded(name, kNameWidth, false) + Padded(white, kNumberWidth, true) + Padded(black, kNumberWidth, true) +
         Padded(total, kNumberWidth, true);
}

}  // namespace

// Each line goes out as soon as its subtree is counted. By then the root move has been taken back,
// so MoveText runs with the root position in place. A depth of 0 writes no move lines and a count
// of 1.
void WritePerft(Worker& w, int depth) {
  LoadGamePosition(w);
  const uint64_t nodes = PerftByRootMove(w, depth, [](const Move& move, uint64_t n) {
    WriteLine(MoveText(move) + ": " + Number(n));
  });
  WriteLine("");
  WriteLine("Nodes searched: " + Number(nodes));
  LoadGamePosition(w);
}

void WritePositionDisplay(Worker& w) {
  const Position& position = game.position;
  WriteLine("");
  WriteDiagram(position);
  WriteLine("");
  // The game position keeps the move number of the text it was read from, so the plies played
  // since are handed over for the writer to count in.
  WriteLine("Fen: " + PositionTextOf(position, game.pliesPlayed));
  WriteLine("Keys: " + Hex(position.st.indexKey) + " " + Hex(position.st.checkKey));
  WriteLine(std::string("Side to move: ") + (position.st.side == 0 ? "white" : "black"));
  WriteLine("Checkers: " + CheckersText(w));
}

void WriteScoreParts(Worker& w) {
  LoadGamePosition(w);
  GenerateMoves(w.pos, w.gen, w.passes);
  // The score is a by-product of generating moves, so the generation above has to come first.
  const int32_t staticScore = w.gen.staticScore;
  ScoreBreakdown parts;
  if (ExplainScore(w.pos.search, parts)) {
    WriteLine(PartLine("Part", "White", "Black", "Total"));
    int32_t total = 0;
    for (int p = 0; p < kScorePartCount; ++p) {
      const int32_t white = parts.part[0][p];
      const int32_t black = parts.part[1][p];
      // Black's share is subtracted, so parts of 30 and 45 add -15. The sum is from White's view
      // whoever is to move, unlike the static score written last.
      total += white - black;
      WriteLine(PartLine(ScorePartName(static_cast<ScorePart>(p)),
                         std::to_string(white),
                         std::to_string(black),
                         std::to_string(white - black)));
    }
    WriteLine("Total (White's view): " + std::to_string(total));
  } else {
    WriteLine("Parts: the score is taken apart in standard chess only");
  }
  WriteLine("Static score (side to move): " + std::to_string(staticScore));
}

}  // namespace tolgar
