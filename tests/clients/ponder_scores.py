#!/usr/bin/env python3
"""Every move a bot plays with pondering on comes with the engine's score.

python-chess drives Tolgar as a bot bridge does: `play` with `ponder=True`
under a clock, against an opponent (stockfish by default, another Tolgar
otherwise). python-chess drops every line written while the engine ponders,
so a move answered at a "ponderhit" has a score only if a line comes after
the hit. On every move of the game `PlayResult.info` must hold a score and a
pv that starts with the move played. The clock only decides how the game
goes, never whether the check passes.

The full game, 60 s + 1 s a side, takes minutes:
    tests/clients/ponder_scores.py --engine build-dev/tolgar
CTest runs a shorter clock (tests/CMakeLists.txt).
"""
import argparse
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENTS = [os.environ.get("TOLGAR_PYTHON_CHESS", ""), os.path.join(HERE, "..", "..", "..", "shared", "clients",
                                                                     "python-chess"), "/work/shared/clients/python-chess"]
for path in CLIENTS:
    if path and os.path.isdir(os.path.join(path, "chess")):
        sys.path.insert(0, path)
        break

try:
    import chess
    import chess.engine
except ImportError:
    print("python-chess not found: skipped")
    sys.exit(0)

STOCKFISH_PATHS = ["/usr/games/stockfish", "/usr/bin/stockfish"]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True, help="the Tolgar program")
    parser.add_argument("--opponent", help="a UCI opponent (default: stockfish, else another Tolgar)")
    parser.add_argument("--time", type=float, default=60.0, help="seconds on each clock")
    parser.add_argument("--inc", type=float, default=1.0, help="increment in seconds")
    parser.add_argument("--max-plies", type=int, default=160, help="the game ends here if not before")
    parser.add_argument("--option", action="append", default=[], help="NAME=VALUE for Tolgar, repeatable")
    return parser.parse_args()


def opponent_program(args):
    if args.opponent:
        return args.opponent
    for path in STOCKFISH_PATHS:
        if shutil.which(path):
            return path
    return args.engine


def tolgar_options(args):
    options = {"OwnBook": False}
    for item in args.option:
        name, _, value = item.partition("=")
        options[name] = value
    return options


class Clock:
    def __init__(self, seconds, inc):
        self.left = [seconds, seconds]  # white, black
        self.inc = inc

    def limit(self):
        return chess.engine.Limit(white_clock=self.left[0], black_clock=self.left[1], white_inc=self.inc,
                                  black_inc=self.inc)

    def charge(self, side_white, seconds):
        k = 0 if side_white else 1
        # A move that overstepped still plays on: the check is of the lines, not the clock.
        self.left[k] = max(0.05, self.left[k] - seconds) + self.inc


def play_game(args):
    tolgar = chess.engine.SimpleEngine.popen_uci(args.engine)
    other = chess.engine.SimpleEngine.popen_uci(opponent_program(args))
    tolgar.configure(tolgar_options(args))
    board = chess.Board()
    clock = Clock(args.time, args.inc)
    tolgar_white = True
    moves = hits = 0
    faults = []
    expected = None  # the reply Tolgar named with its last move
    try:
        while not board.is_game_over(claim_draw=True) and board.ply() < args.max_plies:
            start = time.monotonic()
            ours = board.turn == (chess.WHITE if tolgar_white else chess.BLACK)
            if ours:
                hit = expected is not None and board.move_stack and board.peek() == expected
                result = tolgar.play(board, clock.limit(), ponder=True, info=chess.engine.INFO_ALL, game="ponder")
                moves += 1
                hits += 1 if hit else 0
                info = result.info
                pv = info.get("pv") or []
                kind = "ponder hit" if hit else "move"
                if "score" not in info:
                    faults.append("%s %d (%s): no score in %s" % (kind, board.fullmove_number, result.move, info))
                elif not pv or pv[0] != result.move:
                    faults.append("%s %d (%s): pv %s" % (kind, board.fullmove_number, result.move, pv))
                expected = result.ponder
            else:
                result = other.play(board, clock.limit())
            clock.charge(board.turn == chess.WHITE, time.monotonic() - start)
            if result.move is None:
                break
            board.push(result.move)
    finally:
        # An engine that died must not keep the other one, and the test, alive.
        for engine in (tolgar, other):
            try:
                engine.quit()
            except chess.engine.EngineError:
                pass
    return board, moves, hits, faults


def main():
    args = parse_args()
    board, moves, hits, faults = play_game(args)
    print("%d plies, result %s; Tolgar played %d moves, %d of them at a ponder hit" %
          (board.ply(), board.result(claim_draw=True), moves, hits))
    for fault in faults:
        print("FAULT:", fault)
    if hits == 0:
        print("FAULT: no ponder hit in the game: nothing was checked at a hit")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
