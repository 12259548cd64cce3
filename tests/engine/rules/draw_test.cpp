/*
 * Checks how low material is recognized as a number: 2, 1 or 0 for a position read from text plus
 * two side scores. The scores are handed in by each case rather than computed from the pieces, so
 * a limit can be tried on either side of its edge. The recognizer depends on piece signatures,
 * which are checked first against the key tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/game/position_text.h"
#include "engine/game_setup.h"
#include "engine/options/options.h"
#include "engine/rules/draw.h"
#include "engine/standard_game.h"

namespace tolgar {
namespace {

class DrawTest : public StandardGameTest {
 protected:
  // Reading the text fills game.parsed, so it must come before the recognizer looks there.
  static int Recognize(const std::string& text, uint16_t a, uint16_t b) {
    int32_t pos = 1;
    ReadPositionText(MainWorker(), text, pos);
    return RecognizeLowMaterial(game.parsed, a, b);
  }
};

TEST_F(DrawTest, PieceSignaturesComeFromTheKeyTables) {
  const int square = board.squareList[1];
  for (int code = -kChessKinds; code <= kChessKinds; ++code) {
    // Codes run from -kChessKinds up, so the offset puts the lowest at index 0.
    const uint32_t n = drawSignatures.pieceSignature[code + kChessKinds];
    if (code == 0) continue;
    // The mask keeps the low 31 bits of the key's check half.
    EXPECT_EQ(n, board.PieceKey(code, square).check & 0x7FFFFFFFu) << code;
    EXPECT_NE(n, 0u) << code;
  }
}

// With bare kings, 749 on both sides still gives 2, while 750 on one side gives 1.
TEST_F(DrawTest, LowMaterialTable) {
  struct Case {
    const char* text;
    uint16_t mover, other;
    int result;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 2},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 749, 749, 2},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 750, 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 65531, 1},  // a negative side score, taken as unsigned
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 600, 350, 2},
      {"4k3/8/8/8/8/8/8/2b1K3 w - - 0 1", 350, 600, 2},
      {"4k3/8/8/8/8/8/8/1N2K3 b - - 0 1", 350, 600, 2},
      {"1n2k3/8/8/8/8/8/8/4K3 w - - 0 1", 350, 600, 2},
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 824, 350, 1},
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 700, 350, 2},
      {"1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1", 350, 800, 1},
      {"1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1", 350, 700, 2},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 0, 0, 0},
      {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0},
      {"4k3/8/8/8/8/8/8/1NN1K1N1 w - - 0 1", 0, 0, 0},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0, 0},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0, 0, 0},
      {"4k3/8/8/8/8/8/8/1N2KB2 w - - 0 1", 0, 0, 0},
      {"1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0, 0, 0},
      {"4k3/8/8/8/8/8/8/4K2L w - - 0 1", 0, 0, 0},  // a shogi piece on the board
  };
  for (const Case& c : cases) EXPECT_EQ(Recognize(c.text, c.mover, c.other), c.result) << c.text;
}

// On ten files a lone bishop must still give 2 and a rook 0.
TEST_F(DrawTest, SignaturesFollowABoardSizeChange) {
  EXPECT_EQ(Recognize("4k5/10/10/10/10/10/10/2B1K5 w - - 0 1", 0, 0), 2);
  EXPECT_EQ(Recognize("4k5/10/10/10/10/10/10/R3K5 w - - 0 1", 0, 0), 0);
}

}  // namespace
}  // namespace tolgar
