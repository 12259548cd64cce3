#!/usr/bin/env python3
"""Plays one Tolgar setting against another under a real clock.

Each opening (the first plies of a line from data/openings/*.tsv) is played
twice, once with each colour, with the book off, so the two settings meet in
the same positions. Stockfish serves only as the rules oracle, as in
match.py. Example: Hash 16 against no table, 40 games at 5 s + 0.05 s:

  selfplay.py --engine build/tolgar --games 40 --time 5000 --inc 50 \
      --first "Hash=16" --second "Hash=0"

With --ponder, a setting ponders as GUIs make it: "Ponder" is set, after each
of its moves it searches the position after the reply it named with
"go ponder", and it gets "ponderhit" when that reply is played (its clock then
starts) or "stop" when another is (its answer is thrown away). --cpus pins
each setting to a processor of its own, so that pondering takes no time from
the opponent.
"""
import argparse
import glob
import os
import re
import sys
import time

from match import STOCKFISH_PATHS, Engine, Ponderer, Referee, referee_in_check

HERE = os.path.dirname(os.path.abspath(__file__))
OPENINGS = os.path.join(HERE, "..", "..", "data", "openings", "*.tsv")


def board_of(fen):
    """Square name -> piece letter of a FEN's placement field."""
    squares = {}
    for rank_index, row in enumerate(fen.split()[0].split("/")):
        file_index = 0
        for ch in row:
            if ch.isdigit():
                file_index += int(ch)
                continue
            squares["abcdefgh"[file_index] + str(8 - rank_index)] = ch
            file_index += 1
    return squares


def san_to_uci(san, fen, legal):
    """The legal move (coordinate text) a SAN move names, or None."""
    san = re.sub(r"[+#!?]", "", san)
    white = fen.split()[1] == "w"
    if san in ("O-O", "0-0"):
        move = "e1g1" if white else "e8g8"
        return move if move in legal else None
    if san in ("O-O-O", "0-0-0"):
        move = "e1c1" if white else "e8c8"
        return move if move in legal else None
    promotion = ""
    if "=" in san:
        san, promotion = san.split("=")
        promotion = promotion.lower()
    piece = san[0] if san[0] in "KQRBN" else "P"
    body = san[1:] if piece != "P" else san
    body = body.replace("x", "")
    target, hint = body[-2:], body[:-2]
    squares = board_of(fen)
    found = []
    for move in legal:
        if move[2:4] != target or move[4:] != promotion:
            continue
        on = squares.get(move[:2], "")
        if on.upper() != piece or on.isupper() != white:
            continue
        if any(h not in move[:2] for h in hint):
            continue
        found.append(move)
    return found[0] if len(found) == 1 else None


def read_openings(count, plies, referee):
    """count opening lines of at least `plies` plies, spread over the files."""
    lines = []
    for path in sorted(glob.glob(OPENINGS)):
        with open(path, encoding="utf-8") as f:
            for row in f.read().splitlines()[1:]:
                fields = row.split("\t")
                if len(fields) < 3:
                    continue
                sans = [t for t in fields[2].split() if not t[0].isdigit()]
                if len(sans) >= plies:
                    lines.append(sans[:plies])
    if not lines:
        raise RuntimeError("no opening lines found")
    step = max(1, len(lines) // count)
    chosen = []
    for sans in lines[::step]:
        moves = []
        for san in sans:
            move = san_to_uci(san, referee.fen(moves), referee.legal_moves(moves))
            if move is None:
                break
            moves.append(move)
        if len(moves) == plies and moves not in chosen:
            chosen.append(moves)
        if len(chosen) == count:
            break
    return chosen


def early_mate_claim(lines, max_depth=2):
    """Whether a search claimed to mate at depth max_depth or less."""
    for line in lines:
        words = line.split()
        if words[:1] != ["info"] or "depth" not in words or "mate" not in words:
            continue
        depth = int(words[words.index("depth") + 1])
        mate = int(words[words.index("mate") + 1])
        if depth <= max_depth and mate > 0:
            return True
    return False


class Tally:
    """One setting's clock use and early mate claims in one game."""

    def __init__(self, base):
        self.given = base
        self.used = 0
        self.claims = 0


def play(white, black, referee, opening, args, ponderers, tallies):
    """Result for white: 1, 0.5 or 0, with the reason; None on a failure."""
    try:
        return play_moves(white, black, referee, opening, args, ponderers, tallies)
    finally:
        for eng, ponderer in zip((white, black), ponderers):
            ponderer.end_game(eng)


def play_moves(white, black, referee, opening, args, ponderers, tallies):
    engines = (white, black)
    for eng in engines:
        eng.send("ucinewgame")
        eng.send("isready")
        if eng.read_until("readyok", 30) is None:
            return None, eng.name + " did not answer isready"
    moves = list(opening)
    clock = [args.time, args.time]
    seen = {}
    while len(moves) < args.max_plies:
        legal = referee.legal_moves(moves)
        fields = referee.fen(moves).split()
        key = " ".join(fields[:4])
        seen[key] = seen.get(key, 0) + 1
        side = 0 if fields[1] == "w" else 1
        if not legal:
            if not referee_in_check(referee):
                return 0.5, "stalemate"
            return (0 if side == 0 else 1), "checkmate"
        if seen[key] >= 3:
            return 0.5, "threefold repetition"
        if int(fields[4]) >= 100:
            return 0.5, "fifty-move rule"
        mover = engines[side]
        if not ponderers[side].answer(mover, moves[-1] if moves else None):
            mover.send("position startpos moves " + " ".join(moves))
            mover.send("go wtime %d btime %d winc %d binc %d" % (clock[0], clock[1], args.inc, args.inc))
        start = time.monotonic()
        lines = mover.read_until("bestmove", clock[side] / 1000.0 + args.grace)
        used = int((time.monotonic() - start) * 1000)
        if lines is None:
            return None, "%s hung or crashed after %s" % (mover.name, " ".join(moves))
        parts = lines[-1].split()
        move = parts[1] if len(parts) > 1 else ""
        if move not in legal:
            return None, "%s played %r after %s" % (mover.name, move, " ".join(moves))
        reply = parts[3] if len(parts) > 3 and parts[2] == "ponder" else None
        if len(parts) > 2 and (reply is None or len(parts) > 4 or reply not in referee.legal_moves(moves + [move])):
            return None, "%s sent %r after %s" % (mover.name, lines[-1], " ".join(moves))
        clock[side] -= used
        tallies[side].used += used
        tallies[side].claims += early_mate_claim(lines)
        if clock[side] < -args.time_margin:
            return (0 if side == 0 else 1), "%s lost on time" % mover.name
        clock[side] += args.inc
        tallies[side].given += args.inc
        ponderers[side].start(mover, moves, move, reply,
                              "go wtime %d btime %d winc %d binc %d" % (clock[0], clock[1], args.inc, args.inc))
        moves.append(move)
    return 0.5, "ply limit"


def options_of(text):
    pairs = [("OwnBook", "false")]
    for item in filter(None, text.split(",")):
        name, value = item.split("=", 1)
        pairs.append((name.strip(), value.strip()))
    return pairs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--second-engine", help="binary of the second setting (default: --engine)")
    parser.add_argument("--first", default="Hash=16", help="options of the first setting, NAME=VALUE,...")
    parser.add_argument("--second", default="Hash=0", help="options of the second setting")
    parser.add_argument("--referee", default=next((p for p in STOCKFISH_PATHS if os.path.exists(p)), None))
    parser.add_argument("--games", type=int, default=40)
    parser.add_argument("--opening-plies", type=int, default=6)
    parser.add_argument("--time", type=int, default=5000, help="ms per side per game")
    parser.add_argument("--inc", type=int, default=50, help="ms added per move")
    parser.add_argument("--max-plies", type=int, default=300)
    parser.add_argument("--grace", type=float, default=2.0)
    parser.add_argument("--time-margin", type=int, default=0,
                        help="ms a clock may run below zero before the game is lost (a loaded machine)")
    parser.add_argument("--ponder", choices=["first", "second", "both"],
                        help="the settings that ponder (\"Ponder\" on, go ponder, ponderhit)")
    parser.add_argument("--cpus", help="processors for the first and second setting, e.g. 0,1")
    args = parser.parse_args()
    if not args.referee:
        print("stockfish not found", file=sys.stderr)
        return 1
    referee = Referee(args.referee)
    cpus = args.cpus.split(",") if args.cpus else [None, None]
    first = Engine(args.engine, "first", cpu=cpus[0])
    second = Engine(args.second_engine or args.engine, "second", cpu=cpus[1])
    pondering = {"first": (True, False), "second": (False, True), "both": (True, True)}.get(args.ponder,
                                                                                        (False, False))
    first.handshake(options_of(args.first) + ([("Ponder", "true")] if pondering[0] else []))
    second.handshake(options_of(args.second) + ([("Ponder", "true")] if pondering[1] else []))
    ponderers = {first: Ponderer(pondering[0]), second: Ponderer(pondering[1])}
    openings = read_openings((args.games + 1) // 2, args.opening_plies, referee)
    points = 0.0
    played = 0
    # Per setting: clock used, clock given, mate claims at depth 2 or less in
    # games it did not win (a claim in a won game may be true).
    totals = {first: [0, 0, 0], second: [0, 0, 0]}
    failures = 0
    for g in range(args.games):
        opening = openings[(g // 2) % len(openings)]
        first_white = g % 2 == 0
        white, black = (first, second) if first_white else (second, first)
        tallies = (Tally(args.time), Tally(args.time))
        result, reason = play(white, black, referee, opening, args, (ponderers[white], ponderers[black]), tallies)
        if result is None:
            failures += 1
            print("game %d: FAIL %s" % (g + 1, reason), flush=True)
            continue
        score = result if first_white else 1 - result
        for eng, tally, won in ((white, tallies[0], result == 1), (black, tallies[1], result == 0)):
            totals[eng][0] += tally.used
            totals[eng][1] += tally.given
            totals[eng][2] += 0 if won else tally.claims
            if tally.claims and not won:
                print("game %d: %s claimed a mate at depth <= 2 %d times and did not win" % (g + 1, eng.name, tally.claims))
        points += score
        played += 1
        print("game %d: first %s, %s (%s) after %s; first %.1f / %d" %
              (g + 1, "white" if first_white else "black", {1: "wins", 0: "loses", 0.5: "draws"}[score],
               reason, " ".join(opening), points, played), flush=True)
    for eng in (first, second):
        eng.quit()
    referee.engine.quit()
    print("first (%s) against second (%s): %.1f / %d, failures %d" %
          (args.first, args.second, points, played, failures))
    for eng in (first, second):
        used, given, claims = totals[eng]
        print("%s used %.1f%% of its clock; mate claims at depth <= 2 in games not won: %d" %
              (eng.name, 100.0 * used / max(1, given), claims))
    for eng in (first, second):
        p = ponderers[eng]
        if p.enabled:
            print("%s pondered %d times, ponder hits %d (%.1f%%)" %
                  (eng.name, p.ponders, p.hits, 100.0 * p.hits / max(1, p.ponders)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
