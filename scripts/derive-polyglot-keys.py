#!/usr/bin/env python3
"""Derives the 781 random numbers of the Polyglot book key from books that
Debian's polyglot writes, and writes them as src/book/polyglot_randoms.cpp.

    python3 scripts/derive-polyglot-keys.py BUILD_DIR [--games N] [--plies N]
        [--seed N] [--polyglot PATH] [--output FILE]

A Polyglot key is the XOR of one number per feature of the position: a piece
on a square (768), a castling right (4), the file of an en-passant square a
pawn of the side to move stands beside (8), White to move (1). The engine's
tests/keys helper (BUILD_DIR/tests/tolgar_random_positions) plays games of
random legal moves and prints every position it passes; each game goes to
`polyglot make-book` alone, and each book entry is matched to the position
the game played its move from (a move played from two different positions of
one game is left out). Every matched entry is one equation over GF(2): the
XOR of the unknown numbers of the position's features is the entry's key.
Gaussian elimination solves them; every equation is then checked against the
solution.

No legal position has a pawn on the first or the last rank: those 32 numbers
cannot be derived and are written as zero. Every legal position has one king
of each colour, so one value XORed into all 128 king numbers leaves every key
as it is: the keys fix the king numbers only up to that value, and the Black
king on a1 is taken as zero. The keys the table gives are the same.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

PIECE_KINDS = "pnbrqk"  # the order of the key's piece blocks, Black before White
CASTLING_BASE = 768
EN_PASSANT_BASE = 772
TURN = 780
NUMBERS = 781


def piece_index(letter, file, rank):
    kind = PIECE_KINDS.index(letter.lower())
    white = 1 if letter.isupper() else 0
    return 64 * (2 * kind + white) + 8 * rank + file


def features(placement, side, castling, ep):
    """The bit set of the numbers a position's key is made of."""
    bits = 0
    for i, letter in enumerate(placement):
        if letter != ".":
            rank = 7 - i // 8
            file = i % 8
            bits |= 1 << piece_index(letter, file, rank)
    for i, right in enumerate(castling):
        if right == "1":
            bits |= 1 << (CASTLING_BASE + i)
    if ep != "-":
        bits |= 1 << (EN_PASSANT_BASE + ord(ep) - ord("a"))
    if side == "w":
        bits |= 1 << TURN
    return bits


def book_move_text(move, san):
    """The move as the book writes it: castling as the king taking its rook."""
    if san.startswith("O-O-O"):
        return move[:2] + "a" + move[1]
    if san.startswith("O-O"):
        return move[:2] + "h" + move[1]
    return move[:4] + move[4:].lower()


def decode_move(code):
    to_file, to_rank = code & 7, (code >> 3) & 7
    from_file, from_rank = (code >> 6) & 7, (code >> 9) & 7
    promotion = (code >> 12) & 7
    text = "%c%d%c%d" % (97 + from_file, from_rank + 1, 97 + to_file, to_rank + 1)
    return text + ("", "n", "b", "r", "q", "?", "?", "?")[promotion]


def read_book(path):
    with open(path, "rb") as f:
        data = f.read()
    for offset in range(0, len(data) - len(data) % 16, 16):
        key, move, _weight, _learn = struct.unpack(">QHHI", data[offset:offset + 16])
        yield key, decode_move(move)


def read_games(text):
    games, plies = [], None
    for line in text.splitlines():
        words = line.split()
        if not words:
            continue
        if words[0] == "game":
            plies = []
        elif words[0] == "end":
            games.append(plies)
        elif words[0] == "ply":
            placement, side, castling, ep, move, san = words[1:7]
            plies.append((features(placement, side, castling, ep), book_move_text(move, san), san))
    return games


def pgn_of(plies):
    words = []
    for i, (_bits, _move, san) in enumerate(plies):
        if i % 2 == 0:
            words.append("%d." % (i // 2 + 1))
        words.append(san)
    return '[Event "random"]\n[Result "1/2-1/2"]\n\n' + " ".join(words) + " 1/2-1/2\n\n"


def equations_of_game(plies, polyglot, work):
    pgn = os.path.join(work, "game.pgn")
    bin_path = os.path.join(work, "game.bin")
    with open(pgn, "w") as f:
        f.write(pgn_of(plies))
    if os.path.exists(bin_path):
        os.remove(bin_path)
    subprocess.run([polyglot, "make-book", "-pgn", pgn, "-bin", bin_path, "-min-game", "1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    by_move = {}
    for bits, move, _san in plies:
        by_move.setdefault(move, set()).add(bits)
    entries = {}
    for key, move in read_book(bin_path):
        entries.setdefault(move, []).append(key)
    found = []
    for move, keys in entries.items():
        positions = by_move.get(move, set())
        if len(positions) == 1 and len(keys) == 1:
            found.append((next(iter(positions)), keys[0]))
    return found


def solve(equations):
    """Gaussian elimination over GF(2) with 64-bit right-hand sides."""
    pivots = {}  # pivot bit -> (row bits, value)
    for bits, value in equations:
        while bits:
            top = bits.bit_length() - 1
            if top not in pivots:
                pivots[top] = (bits, value)
                break
            row, row_value = pivots[top]
            bits ^= row
            value ^= row_value
        else:
            if value != 0:
                sys.exit("inconsistent equations: the feature model is wrong")
    numbers = [0] * NUMBERS
    for top in sorted(pivots):
        row, value = pivots[top]
        rest = row & ~(1 << top)
        while rest:
            low = rest & -rest
            value ^= numbers[low.bit_length() - 1]
            rest ^= low
        numbers[top] = value
    return numbers, set(pivots)


def underivable():
    """Pawns on the first or the last rank."""
    out = set()
    for letter in "pP":
        for file in range(8):
            for rank in (0, 7):
                out.add(piece_index(letter, file, rank))
    return out


def king_shift_free():
    """The one number left free by the kings: the Black king on a1."""
    return piece_index("k", 0, 0)


def key_of(bits, numbers):
    key = 0
    while bits:
        low = bits & -bits
        key ^= numbers[low.bit_length() - 1]
        bits ^= low
    return key


def write_table(path, numbers, games, equations):
    lines = [
        "// The 781 random numbers of the Polyglot book key, in the order the key",
        "// adds them: 768 for a piece on a square (block 2 * kind + colour, kind",
        "// pawn .. king, Black 0, White 1; then 8 * rank + file), 4 for the",
        "// castling rights (White king side, White queen side, Black king side,",
        "// Black queen side), 8 for the file of an en-passant square, 1 for White",
        "// to move.",
        "//",
        "// Generated by scripts/derive-polyglot-keys.py; do not edit. The numbers",
        "// were derived, not copied: %d games of random legal moves, each made into"
        % games,
        "// a book by Debian's `polyglot make-book`, gave %d book keys of known" % equations,
        "// positions, and Gaussian elimination over GF(2) solved them for the",
        "// numbers. No legal position has a pawn on the first or the last rank, so",
        "// those 32 numbers cannot be derived and stay zero; no key uses them.",
        "// Every legal position has one king of each colour, so the keys fix the",
        "// 128 king numbers only up to one value XORed into all of them: the Black",
        "// king on a1 is taken as zero, which changes no key of a legal position.",
        '#include "book/polyglot_key.h"',
        "",
        "namespace tolgar {",
        "",
        "const uint64_t kPolyglotRandoms[kPolyglotRandomCount] = {",
    ]
    per_line = 5  # as clang-format lays the list out
    for i in range(0, NUMBERS, per_line):
        row = ", ".join("0x%016xull" % n for n in numbers[i:i + per_line])
        lines.append("    " + row + ",")
    lines += ["};", "", "}  // namespace tolgar", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--games", type=int, default=2000)
    parser.add_argument("--plies", type=int, default=400)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--polyglot", default="/usr/games/polyglot")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--output", default=os.path.join(root, "src", "book", "polyglot_randoms.cpp"))
    args = parser.parse_args()

    helper = os.path.join(args.build, "tests", "tolgar_random_positions")
    text = subprocess.run([helper, str(args.games), str(args.plies), str(args.seed)],
                          check=True, capture_output=True, text=True).stdout
    games = read_games(text)
    equations = []
    with tempfile.TemporaryDirectory() as work:
        for plies in games:
            equations += equations_of_game(plies, args.polyglot, work)
    numbers, solved = solve(equations)
    missing = set(range(NUMBERS)) - solved - underivable() - {king_shift_free()}
    if king_shift_free() in solved:
        sys.exit("the king numbers came out fixed: the feature model is wrong")
    if missing:
        sys.exit("not enough positions: %d numbers undetermined (%s); play more games"
                 % (len(missing), sorted(missing)[:10]))
    for bits, key in equations:
        if key_of(bits, numbers) != key:
            sys.exit("an equation does not hold: the feature model is wrong")
    write_table(args.output, numbers, len(games), len(equations))
    print("%d games, %d equations, %d numbers solved; wrote %s"
          % (len(games), len(equations), len(solved), args.output))


if __name__ == "__main__":
    main()
