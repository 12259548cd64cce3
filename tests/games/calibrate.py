#!/usr/bin/env python3
"""Calibrates Tolgar's strength levels ("UCI_LimitStrength" with "UCI_Elo").

Each level at or above stockfish's lowest (1350 in Debian 12) plays stockfish set to the
same Elo at 10 s + 0.1 s; a calibrated level scores 35 to 65 %. The style's top (the
engine without a limit) plays stockfish at the top's Elo the same way. Below 1350 the
scale goes on by Tolgar's own levels: each lower level plays the level 200 points above
it and is expected to score 15 to 35 % (about 24 % is what a 200-point gap gives). Each
level should also score at least 50 % against the level 150 below it (--monotone).

The games run through the tournament runner fastchess (the default), or through
match.py and selfplay.py (--runner match, one game at a time, no top or monotone rows):

  calibrate.py --engine build/tolgar --style Modern --levels 1350,1500,1650,1800 \\
      --top 1900 --below 800,950,1150 --monotone 950,1100,1250,1400,1550,1700,1850,1900 \\
      --games 60 --monotone-games 40 --concurrency 8

  calibrate.py --engine build/tolgar --fast 800,1200,1600,1900    # 1 s + 0.01 s, Move Overhead 100

Prints a line a run and a table at the end, ready for the README: each score with its
error (1.96 standard errors of the mean game score), and the games any engine lost on
time or by an illegal move.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
STOCKFISH_LOWEST = 1350  # Debian 12's stockfish 15.1; later versions go down to 1320
GAP = 200
STEP = 150
FASTCHESS = "/root/.cache/fastchess/fastchess"
STOCKFISH = "/usr/games/stockfish"

def default_openings():
    """The runner's opening set beside the repository (a worktree lies one level deeper)."""
    for up in (os.path.dirname(REPO), os.path.dirname(os.path.dirname(REPO))):
        path = os.path.join(up, "shared", "tools", "fastchess", "openings.pgn")
        if os.path.exists(path):
            return path
    return os.path.join(os.path.dirname(REPO), "shared", "tools", "fastchess", "openings.pgn")


OPENINGS = default_openings()
# What a PGN's Termination tag says of a game lost by a fault rather than by play.
FAULTS = ("time forfeit", "illegal move", "stalled connection", "abandoned")


def level_options(elo):
    return "UCI_LimitStrength=true,UCI_Elo=%d" % elo


def run(command, cwd=None):
    """The command's output; its failures end the calibration."""
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, cwd=cwd)
    if done.returncode != 0:
        sys.stdout.write(done.stdout)
        raise SystemExit("failed: " + " ".join(command))
    return done.stdout


class Result:
    """Points of the first engine, its games and game scores, and the games lost by a fault."""

    def __init__(self, scores, faults):
        self.scores = scores
        self.faults = faults

    @property
    def games(self):
        return len(self.scores)

    @property
    def points(self):
        return sum(self.scores)

    def percent(self):
        return 100.0 * self.points / self.games if self.games else 0.0

    def error(self):
        """1.96 standard errors of the mean game score, in percent."""
        n = self.games
        if n < 2:
            return 100.0
        mean = self.points / n
        variance = sum((s - mean) ** 2 for s in self.scores) / (n - 1)
        return 196.0 * math.sqrt(variance / n)


def pgn_games(path, first):
    """(scores of `first`, faulted games) from a fastchess PGN."""
    scores, faults = [], []
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for game in re.split(r"\n(?=\[Event )", text):
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', game, re.M))
        if "Result" not in tags:
            continue
        white = tags.get("White") == first
        result = tags["Result"]
        if result == "1/2-1/2":
            scores.append(0.5)
        elif result in ("1-0", "0-1"):
            scores.append(1.0 if (result == "1-0") == white else 0.0)
        else:
            continue
        termination = tags.get("Termination", "")
        if any(fault in termination for fault in FAULTS):
            faults.append("%s vs %s: %s %s" % (tags.get("White"), tags.get("Black"), result, termination))
    return scores, faults


def engine_args(name, command, options):
    args = ["-engine", "cmd=" + command, "name=" + name]
    for option in options:
        args.append("option." + option)
    return args


def tolgar_options(args, elo, limited=True):
    options = ["Search Style=" + args.style, "Hash=16", "OwnBook=false"]
    if limited:
        options += ["UCI_LimitStrength=true", "UCI_Elo=%d" % elo]
    return options


def fastchess(args, engines, games, tc, extra=()):
    """Result of the first of `engines` (name, command, options) over `games` games."""
    with tempfile.TemporaryDirectory() as temp:
        pgn = os.path.join(temp, "games.pgn")
        command = [args.fastchess]
        for name, cmd, options in engines:
            command += engine_args(name, cmd, options)
        command += ["-each", "tc=" + tc, "-openings", "file=" + args.openings, "format=pgn", "order=random",
                    "-rounds", str(max(1, games // 2)), "-games", "2", "-repeat",
                    "-concurrency", str(args.concurrency), "-pgnout", "file=" + pgn] + list(extra)
        # fastchess leaves its config.json in the directory it runs in.
        out = run(command, cwd=temp)
        if args.log:
            with open(args.log, "a", encoding="utf-8") as log:
                log.write(out)
        scores, faults = pgn_games(pgn, engines[0][0])
    return Result(scores, faults)


def stockfish(elo):
    return ("stockfish%d" % elo, STOCKFISH,
            ["UCI_LimitStrength=true", "UCI_Elo=%d" % elo, "Hash=16", "Threads=1"])


def level(args, elo, limited=True):
    name = "tolgar%d" % elo if limited else "tolgar-top"
    return (name, args.engine, tolgar_options(args, elo, limited))


def by_match(args, elo):
    out = run([sys.executable, os.path.join(HERE, "match.py"), "--engine", args.engine, "--games", str(args.games),
               "--time", str(args.time), "--inc", str(args.inc), "--elo", str(elo),
               "--options", "Hash=16," + level_options(elo)])
    found = re.search(r"Tolgar: \+(\d+) =(\d+) -(\d+), failures: 0", out)
    if not found:
        raise SystemExit("no result from match.py:\n" + out)
    wins, draws, losses = (int(x) for x in found.groups())
    return Result([1.0] * wins + [0.5] * draws + [0.0] * losses, [])


def by_selfplay(args, elo):
    out = run([sys.executable, os.path.join(HERE, "selfplay.py"), "--engine", args.engine, "--games", str(args.games),
               "--time", str(args.time), "--inc", str(args.inc),
               "--first", "Hash=16," + level_options(elo), "--second", "Hash=16," + level_options(elo + GAP)])
    found = re.search(r"against second .*: ([\d.]+) / (\d+), failures 0", out)
    if not found:
        raise SystemExit("no result from selfplay.py:\n" + out)
    # selfplay.py gives points alone: a half point is taken as one draw.
    points, games = float(found.group(1)), int(found.group(2))
    wins = int(points)
    draws = int(round(2 * (points - wins)))
    return Result([1.0] * wins + [0.5] * draws + [0.0] * (games - wins - draws), [])


def clock(args):
    return "%g+%g" % (args.time / 1000.0, args.inc / 1000.0)


def ints(text):
    return [int(e) for e in text.split(",") if e]


def measure(args):
    """Rows of (level, opponent, result, expected)."""
    rows = []
    fast = args.runner == "fastchess"

    def report(row):
        elo, opponent, result, expected = row
        print("level %s against %s: %.1f / %d (%.1f %% +- %.1f)%s" %
              (elo, opponent, result.points, result.games, result.percent(), result.error(),
               "; faults: " + "; ".join(result.faults) if result.faults else ""), flush=True)
        rows.append(row)

    for elo in ints(args.levels):
        if elo < STOCKFISH_LOWEST:
            raise SystemExit("stockfish has no level %d" % elo)
        result = fastchess(args, [level(args, elo), stockfish(elo)], args.games, clock(args)) if fast \
            else by_match(args, elo)
        report((str(elo), "stockfish UCI_Elo %d" % elo, result, "35-65 %"))
    if args.top and fast:
        result = fastchess(args, [level(args, args.top, limited=False), stockfish(args.top)], args.games, clock(args))
        report(("%d (top)" % args.top, "stockfish UCI_Elo %d" % args.top, result, "35-65 %"))
    for elo in ints(args.below):
        result = fastchess(args, [level(args, elo), level(args, elo + GAP)], args.games, clock(args)) if fast \
            else by_selfplay(args, elo)
        report((str(elo), "Tolgar level %d" % (elo + GAP), result, "15-35 %"))
    if fast:
        for elo in ints(args.monotone):
            upper = level(args, elo, limited=not (args.top and elo >= args.top))
            result = fastchess(args, [upper, level(args, elo - STEP)], args.monotone_games, clock(args))
            report((str(elo), "Tolgar level %d" % (elo - STEP), result, "at least 50 %"))
    return rows


def fast_clock(args):
    """A round robin of levels at 1 s + 0.01 s with Move Overhead 100: no game may be lost by a fault."""
    engines = []
    for elo in ints(args.fast):
        name, cmd, options = level(args, elo)
        engines.append((name, cmd, options + ["Move Overhead=100"]))
    result = fastchess(args, engines, args.games, "1+0.01")
    print("%d games at 1 s + 0.01 s among levels %s; games lost on time or by an illegal move: %d" %
          (result.games, args.fast, len(result.faults)))
    for fault in result.faults:
        print("  " + fault)
    return 1 if result.faults else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--style", default="Classic", help="Search Style of every Tolgar")
    parser.add_argument("--runner", default="fastchess", choices=["fastchess", "match"])
    parser.add_argument("--fastchess", default=FASTCHESS)
    parser.add_argument("--openings", default=OPENINGS)
    parser.add_argument("--concurrency", type=int, default=2)
    parser.add_argument("--levels", default="1350,1400,1450", help="levels measured against stockfish")
    parser.add_argument("--top", type=int, default=0, help="the style's top: the unlimited engine against stockfish")
    parser.add_argument("--below", default="1150,950", help="levels below stockfish's range, each against +200")
    parser.add_argument("--monotone", default="", help="levels each played against the level 150 below")
    parser.add_argument("--fast", default="", help="levels of a round robin at 1 s + 0.01 s, instead of the rest")
    parser.add_argument("--games", type=int, default=60)
    parser.add_argument("--monotone-games", type=int, default=40)
    parser.add_argument("--time", type=int, default=10000, help="ms per side per game")
    parser.add_argument("--inc", type=int, default=100, help="ms added per move")
    parser.add_argument("--log", default="", help="file the runner's output is added to")
    args = parser.parse_args()
    # fastchess runs in a directory of its own.
    args.engine = os.path.abspath(args.engine)
    args.openings = os.path.abspath(args.openings)
    if args.fast:
        return fast_clock(args)
    rows = measure(args)
    print("\n| level | opponent | games | score | % (error) | expected |\n|---|---|---|---|---|---|")
    faults = 0
    for elo, opponent, result, expected in rows:
        faults += len(result.faults)
        print("| %s | %s | %d | %.1f | %.1f +- %.1f | %s |" %
              (elo, opponent, result.games, result.points, result.percent(), result.error(), expected))
    print("\ngames lost on time or by an illegal move: %d" % faults)
    return 0


if __name__ == "__main__":
    sys.exit(main())
