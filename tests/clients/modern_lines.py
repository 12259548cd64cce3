#!/usr/bin/env python3
"""Every line the modern search shows is a line a client can play out.

Tolgar searches a few positions with Search Style Modern (one line and
several, standard chess and Chess960, an endgame analysed beyond depth 30);
stockfish, as an independent move generator (`go perft 1`), referees every
move of every pv line. A line is legal from its position, shows a seldepth
no lower than its depth, and a mate it claims is a mate where the line is
long enough to show it; "bestmove" and its ponder move are the first two
moves of the last line shown (of rank 1 with several lines).
"""
import argparse
import shutil
import subprocess
import sys

STOCKFISH_PATHS = ["/usr/games/stockfish", "/usr/bin/stockfish"]

# name, position command, go command, MultiPV, Chess960
CASES = [
    ("start", "position startpos", "go depth 13", 1, False),
    ("kiwipete three lines", "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     "go depth 11", 3, False),
    ("chess960", "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
     "go depth 12", 1, True),
    ("mate in three", "position fen 8/8/8/8/Q7/7K/5k2/8 w - - 0 1", "go depth 12", 1, False),
    ("game with repetitions", "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1",
     "go depth 12", 1, False),
    ("pawn ending beyond depth 30", "position fen 8/8/1k6/8/8/1K6/1P6/8 w - - 0 1", "go depth 34", 1, False),
]


class Process:
    def __init__(self, argv):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("the program ended before '%s'" % prefix)
            line = line.rstrip("\r\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def close(self):
        self.send("quit")
        self.p.wait(timeout=30)


class Referee:
    """stockfish's legal moves and checks of a position."""

    def __init__(self, path):
        self.sf = Process([path])
        self.sf.send("uci")
        self.sf.until("uciok")

    def moves(self, position, chess960):
        self.sf.send("setoption name UCI_Chess960 value %s" % ("true" if chess960 else "false"))
        self.sf.send(position)
        self.sf.send("go perft 1")
        lines = self.sf.until("Nodes searched")
        return {l.split(":")[0] for l in lines if ":" in l and not l.startswith("Nodes")}

    def in_check(self, position):
        self.sf.send(position)
        self.sf.send("d")
        lines = self.sf.until("Checkers")
        return lines[-1].strip() != "Checkers:"


def with_moves(position, moves):
    if not moves:
        return position
    joiner = " " if " moves " in position else " moves "
    return position + joiner + " ".join(moves)


def words_after(words, key):
    return words[words.index(key) + 1] if key in words else None


def check_line(referee, position, chess960, line, failures, name):
    words = line.split()
    depth = int(words_after(words, "depth"))
    seldepth = int(words_after(words, "seldepth"))
    if seldepth < depth:
        failures.append("%s: seldepth below depth: %s" % (name, line))
    pv = words[words.index("pv") + 1:]
    for k, move in enumerate(pv):
        legal = referee.moves(with_moves(position, pv[:k]), chess960)
        if move not in legal:
            failures.append("%s: move %d (%s) is not legal: %s" % (name, k + 1, move, line))
            return depth, pv
    kind = words_after(words, "score")
    if kind == "mate" and "bound" not in line:
        n = int(words_after(words, "mate"))
        plies = 2 * n - 1 if n > 0 else -2 * n
        if len(pv) > plies:
            failures.append("%s: a mate in %d with a longer line: %s" % (name, n, line))
        elif len(pv) == plies:
            end = with_moves(position, pv)
            if referee.moves(end, chess960) or not referee.in_check(end):
                failures.append("%s: the mate claimed is not there: %s" % (name, line))
    return depth, pv


def run_case(engine_path, referee, case, failures):
    name, position, go, lines_wanted, chess960 = case
    engine = Process([engine_path])
    for option in ("OwnBook value false", "Search Style value Modern", "Hash value 16",
                   "MultiPV value %d" % lines_wanted, "UCI_Chess960 value %s" % ("true" if chess960 else "false")):
        engine.send("setoption name " + option)
    engine.send(position)
    engine.send(go)
    output = engine.until("bestmove")
    engine.close()
    deepest = 0
    last_first = None
    for line in output:
        if not line.startswith("info ") or " pv " not in line:
            continue
        depth, pv = check_line(referee, position, chess960, line, failures, name)
        deepest = max(deepest, depth)
        if " multipv " not in line or " multipv 1 " in line:
            last_first = pv
    words = output[-1].split()
    if not last_first or words[1] != last_first[0]:
        failures.append("%s: %s is not the first move of the last line %s" % (name, output[-1], last_first))
    elif len(words) >= 4 and (len(last_first) < 2 or words[3] != last_first[1]):
        failures.append("%s: the ponder move of %s is not the line's second move" % (name, output[-1]))
    wanted = int(go.split()[-1])
    if deepest < wanted:
        failures.append("%s: reached depth %d of %d" % (name, deepest, wanted))
    print("%-28s depth %2d, %d lines checked" % (name, deepest, sum(1 for l in output if " pv " in l)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    args = parser.parse_args()
    sf = next((p for p in STOCKFISH_PATHS if shutil.which(p)), None)
    if sf is None:
        print("stockfish not found: it referees the lines")
        return 1
    referee = Referee(sf)
    failures = []
    for case in CASES:
        run_case(args.engine, referee, case, failures)
    referee.sf.close()
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
