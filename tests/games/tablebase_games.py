#!/usr/bin/env python3
"""Plays Tolgar with Syzygy tables from endgame positions.

Against stockfish (without tables): from each won position Tolgar, playing
the side to move, must mate before the 50-move rule or a repetition draws
the game; from each drawn one it plays the side to move and must not lose.
With --second-tolgar, Tolgar with tables plays Tolgar without them from each
position with both colours, and the score, the wins converted and the
average moves to a mate are reported.

Every move is checked against stockfish's legal-move list (`go perft 1`),
and the game is adjudicated by the rules alone: mate, stalemate, the
50-move rule, threefold repetition, or bare kings. Exit code 1 when a won
position is not won or a drawn one is lost (against stockfish), or on any
illegal move or missing answer.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import Engine, STOCKFISH_PATHS  # noqa: E402

# name, FEN (the side to move is Tolgar's), what it must reach
AGAINST_STOCKFISH = [
    ("KQvKR", "8/8/3k4/8/8/2r5/8/4K2Q w - - 0 1", "win"),
    ("KBNvK", "8/8/8/4k3/8/8/8/2BNK3 w - - 0 1", "win"),
    ("KRvKB", "1k6/8/2K5/8/8/3b4/8/7R w - - 0 1", "win"),
    ("KBBvK", "8/8/8/3k4/8/8/8/KBB5 w - - 0 1", "win"),
    ("KRvKR", "8/8/3k4/3r4/8/3K4/3R4/8 w - - 0 1", "draw"),
    ("KBvKP", "8/8/8/8/8/k7/1p6/4K2B w - - 0 1", "draw"),
]

# Five pieces, beyond the 4-piece tables until a capture.
FIVE_PIECES = [
    ("KQPvKR", "8/8/3k4/8/3P4/2r5/8/4K2Q w - - 0 1"),
    ("KRPvKR", "8/8/8/3k4/3P4/8/2r5/4K2R w - - 0 1"),
    ("KRBvKR", "8/8/3k4/8/8/2r5/8/2B1K2R w - - 0 1"),
    ("KQvKBN", "8/8/3k4/3bn3/8/8/8/4K2Q w - - 0 1"),
]


class Referee:
    def __init__(self, path):
        self.engine = Engine(path, "referee")
        self.engine.handshake([])

    def _position(self, fen, moves):
        self.engine.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))

    def state(self, fen, moves):
        """(legal moves, FEN, in check) of the position after the moves."""
        self._position(fen, moves)
        self.engine.send("go perft 1")
        lines = self.engine.read_until("Nodes searched", 10)
        if lines is None:
            raise RuntimeError("referee did not answer perft")
        legal = {l.split(":")[0] for l in lines if ":" in l and not l.startswith("Nodes")}
        self._position(fen, moves)
        self.engine.send("d")
        lines = self.engine.read_until("Checkers", 10) or []
        now = next(l[5:] for l in lines if l.startswith("Fen: "))
        checkers = next(l for l in lines if l.startswith("Checkers"))
        return legal, now, checkers.strip() != "Checkers:"


def bare(fen):
    board = fen.split()[0]
    return all(c in "kK/12345678" for c in board)


def play(players, fen, referee, args):
    """players[0] moves first. Returns (result for players[0], plies, reason)."""
    moves, seen = [], {}
    while True:
        legal, now, check = referee.state(fen, moves)
        key = " ".join(now.split()[:4])
        seen[key] = seen.get(key, 0) + 1
        mover = len(moves) % 2
        if not legal:
            return (-1 if mover == 0 else 1, len(moves), "mate") if check else (0, len(moves), "stalemate")
        if int(now.split()[4]) >= 100:
            return 0, len(moves), "50-move rule"
        if seen[key] >= 3:
            return 0, len(moves), "repetition"
        if bare(now):
            return 0, len(moves), "bare kings"
        if len(moves) >= args.max_plies:
            return 0, len(moves), "ply limit"
        if args.verbose:
            print("   ", now, flush=True)
        engine = players[mover]
        engine.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))
        engine.send("go movetime %d" % args.movetime)
        lines = engine.read_until("bestmove", args.movetime / 1000 + 10)
        if lines is None:
            raise RuntimeError("%s did not answer" % engine.name)
        move = lines[-1].split()[1]
        if move not in legal:
            raise RuntimeError("%s played illegal %s in %s" % (engine.name, move, now))
        moves.append(move)


def tolgar(path, name, options):
    e = Engine(path, name)
    e.handshake([("OwnBook", "false")] + options)
    return e


def against_stockfish(args, referee):
    failed = False
    for name, fen, goal in AGAINST_STOCKFISH:
        if args.only and name != args.only:
            continue
        t = tolgar(args.engine, "tolgar", [("SyzygyPath", args.tables)])
        s = Engine(args.opponent, "stockfish")
        s.handshake([])
        result, plies, reason = play([t, s], fen, referee, args)
        t.quit()
        s.quit()
        ok = result == 1 if goal == "win" else result >= 0
        failed |= not ok
        print("%-6s %-4s %s in %d plies (%s)%s" % (name, goal, {1: "won", 0: "drawn", -1: "lost"}[result], plies,
                                                     reason, "" if ok else "  FAIL"), flush=True)
    return failed


def with_against_without(args, referee):
    score, converted, mates = 0.0, 0, []
    for name, fen in FIVE_PIECES:
        for with_first in (True, False):
            a = tolgar(args.engine, "with", [("SyzygyPath", args.tables)])
            b = tolgar(args.engine, "without", [])
            players = [a, b] if with_first else [b, a]
            result, plies, reason = play(players, fen, referee, args)
            a.quit()
            b.quit()
            mine = result if with_first else -result
            score += (mine + 1) / 2
            if result == 1:
                converted += with_first
                mates.append((plies + 1) // 2)
            print("%-7s %s to move: %s in %d plies (%s)" % (name, "with" if with_first else "without",
                                                           {1: "won", 0: "drawn", -1: "lost"}[result], plies, reason),
                  flush=True)
    games = 2 * len(FIVE_PIECES)
    print("with tables %.1f / %d; the side to move converted %d of %d with tables, %d of %d without; "
          "%.1f moves to mate on average" % (score, games, converted, len(FIVE_PIECES),
                                             len(mates) - converted, len(FIVE_PIECES),
                                             sum(mates) / len(mates) if mates else 0.0))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tables", required=True)
    parser.add_argument("--opponent", default=next((p for p in STOCKFISH_PATHS if os.path.exists(p)), None))
    parser.add_argument("--movetime", type=int, default=1000)
    parser.add_argument("--max-plies", type=int, default=300)
    parser.add_argument("--second-tolgar", action="store_true", help="tables against none from 5-piece positions")
    parser.add_argument("--only", help="play only the position of this name")
    parser.add_argument("--verbose", action="store_true", help="print every position")
    args = parser.parse_args()
    referee = Referee(args.opponent)
    if args.second_tolgar:
        with_against_without(args, referee)
        return 0
    return 1 if against_stockfish(args, referee) else 0


if __name__ == "__main__":
    sys.exit(main())
