// tolgar-tool eval POSITION: every output of one generation of the position,
// and its legal moves, as one line of JSON.
#include <cstdio>
#include <string>

#include "command.h"
#include "engine/game/board.h"
#include "engine/game/castling_text.h"
#include "engine/game/notation.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/worker.h"
#include "position_arg.h"

namespace tolgar::tool {

static constexpr char kUsage[] = "eval POSITION [--chess960]    w.gen outputs and legal moves as JSON";

static std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // The unsigned type matters: as a signed char, byte 0xC3 would be negative and print as ffffffc3
  // instead of 00c3.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// A quoted string, since JSON has no hexadecimal numbers. Eight digits, two quotes and the
// terminator take 11 of the 12 bytes.
static std::string Hex(uint32_t key) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "\"%08X\"", key);
  return buf;
}

static const char* Bool(bool value) { return value ? "true" : "false"; }

// The generated moves in generation order, before the filter reorders the list.
static std::string GeneratedMovesJson() {
  Worker& w = MainWorker();
  std::string out = "[";
  for (int32_t i = 0; i < w.gen.moveCount; ++i) {
    const Move& m = w.pos.listStart[i];
    if (i > 0) out += ", ";
    out += "{\"move\": " + JsonString(MoveText(m)) + ", \"key\": " + std::to_string(m.key) +
           ", \"type\": " + std::to_string(m.type) + "}";
  }
  return out + "]";
}

// Reads the same list and count as GeneratedMovesJson, so it gives the legal moves only once
// FilterLegalMoves has run.
static std::string LegalMovesJson() {
  Worker& w = MainWorker();
  std::string out = "[";
  for (int32_t i = 0; i < w.gen.moveCount; ++i) {
    if (i > 0) out += ", ";
    out += JsonString(MoveText(w.pos.listStart[i]));
  }
  return out + "]";
}

static int Run(int argc, char** argv) {
  Worker& w = MainWorker();
  argc = TakeChess960Flag(argc, argv);
  int index = 1;
  std::string diagnostics;
  // The position must use up the whole command line; a word left over is a usage error.
  if (!ReadPositionArgument(argc, argv, index, diagnostics) || index != argc) {
    std::fprintf(stderr, "usage: tolgar-tool %s\n", kUsage);
    return 2;
  }
  const PositionState& st = w.pos.search.st;
  // Set before generating, because both list printers read the moves from listStart.
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  const Generator g = w.gen;
  std::string line = "{\"side\": " + std::to_string(st.side) + ", \"keys\": [" + Hex(st.indexKey) + ", " +
                     Hex(st.checkKey) + "], \"static\": " + std::to_string(g.staticScore) + ", \"scores\": [" +
                     std::to_string(g.moverScore) + ", " + std::to_string(g.opponentScore) + "], \"in_check\": [" +
                     Bool(g.inCheck[0]) + ", " + Bool(g.inCheck[1]) +
                     "], \"capture\": " + std::to_string(g.moverCaptureState) +
                     ", \"best_key\": " + std::to_string(g.bestKey) + ", \"moves\": " + GeneratedMovesJson();
  // Runs only after the generated moves are already in the line, since it reorders the list they
  // were read from.
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  // Diagnostics travel inside the JSON here instead of going to stderr, so the one line carries
  // the whole answer.
  line += ", \"legal\": " + LegalMovesJson() + ", \"castling\": " + JsonString(CastlingFieldText(game.position)) +
          ", \"diagnostics\": " + JsonString(diagnostics) + "}";
  std::printf("%s\n", line.c_str());
  return 0;
}

static CommandRegistrar reg({"eval", kUsage, &Run});

}  // namespace tolgar::tool
