#!/usr/bin/env python3
"""Calibrates Tolgar's strength levels ("UCI_LimitStrength" with "UCI_Elo").

Each level at or above stockfish's lowest (1350 in Debian 12) plays stockfish set to the
same Elo, through match.py, at 10 s + 0.1 s; a calibrated level scores 35 to
65 %. Below that the scale goes on by Tolgar's own levels: each lower level
plays the level 200 points above it, through selfplay.py, and is expected
to score about 24 % (the share a 200-point gap gives).

  calibrate.py --engine build/tolgar --levels 1350,1400,1450 --below 1150,950 --games 40

Prints a line a level and a table at the end, ready for the README.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
STOCKFISH_LOWEST = 1350  # Debian 12's stockfish 15.1; later versions go down to 1320
GAP = 200


def level_options(elo):
    return "UCI_LimitStrength=true,UCI_Elo=%d" % elo


def run(command):
    """The script's output; its failures end the calibration."""
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        sys.stdout.write(done.stdout)
        raise SystemExit("failed: " + " ".join(command))
    return done.stdout


def against_stockfish(args, elo):
    """(points, games) of Tolgar at `elo` against stockfish at `elo`."""
    out = run([sys.executable, os.path.join(HERE, "match.py"), "--engine", args.engine, "--games", str(args.games),
               "--time", str(args.time), "--inc", str(args.inc), "--elo", str(elo),
               "--options", "Hash=16," + level_options(elo)])
    found = re.search(r"Tolgar: \+(\d+) =(\d+) -(\d+), failures: 0", out)
    if not found:
        raise SystemExit("no result from match.py:\n" + out)
    wins, draws, losses = (int(x) for x in found.groups())
    return wins + draws / 2, wins + draws + losses


def against_level_above(args, elo):
    """(points, games) of Tolgar at `elo` against Tolgar at `elo` + GAP."""
    out = run([sys.executable, os.path.join(HERE, "selfplay.py"), "--engine", args.engine, "--games", str(args.games),
               "--time", str(args.time), "--inc", str(args.inc),
               "--first", "Hash=16," + level_options(elo), "--second", "Hash=16," + level_options(elo + GAP)])
    found = re.search(r"against second .*: ([\d.]+) / (\d+), failures 0", out)
    if not found:
        raise SystemExit("no result from selfplay.py:\n" + out)
    return float(found.group(1)), int(found.group(2))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--levels", default="1350,1400,1450", help="levels measured against stockfish")
    parser.add_argument("--below", default="1150,950", help="levels below stockfish's range, each against +200")
    parser.add_argument("--games", type=int, default=40)
    parser.add_argument("--time", type=int, default=10000, help="ms per side per game")
    parser.add_argument("--inc", type=int, default=100, help="ms added per move")
    args = parser.parse_args()
    rows = []
    for elo in [int(e) for e in args.levels.split(",") if e]:
        if elo < STOCKFISH_LOWEST:
            raise SystemExit("stockfish has no level %d" % elo)
        points, games = against_stockfish(args, elo)
        rows.append((elo, "stockfish UCI_Elo %d" % elo, points, games, "35-65 %"))
        print("level %d against stockfish %d: %.1f / %d" % (elo, elo, points, games), flush=True)
    for elo in [int(e) for e in args.below.split(",") if e]:
        points, games = against_level_above(args, elo)
        rows.append((elo, "Tolgar level %d" % (elo + GAP), points, games, "about 24 %"))
        print("level %d against level %d: %.1f / %d" % (elo, elo + GAP, points, games), flush=True)
    print("\n| level | opponent | score | games | expected |\n|---|---|---|---|---|")
    for elo, opponent, points, games, expected in rows:
        print("| %d | %s | %.1f (%.0f %%) | %d | %s |" % (elo, opponent, points, 100.0 * points / games, games, expected))
    return 0


if __name__ == "__main__":
    sys.exit(main())
