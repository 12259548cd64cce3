#!/usr/bin/env python3
"""Drives Tolgar through Debian's polyglot, as its EPD tester (`epd-test`).

polyglot sends "stop" and the next "position"/"go" without waiting for the
engine's "bestmove", and scores each position by the last pv line the engine
wrote. The run passes when polyglot finishes every position; for each one the
engine's last pv line starts with its "bestmove", and the move polyglot
reports is that move, with a verdict (solved or not) that agrees with it.
polyglot reports as soon as it sends "stop"; where a pv line was already on
its way then (a race on a loaded machine), polyglot never read it, and only
the engine's own lines are checked.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# id, position (four fields), best move as polyglot reads it (SAN), and as
# the engine writes it. The last two are not solved in the time given: the
# first needs a far deeper search, in the second the engine prefers another
# sound move (Nf6), so polyglot stops both at the time limit.
CASES = [
    ("back rank mate", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -", "Ra8#", "a1a8"),
    ("mate in two", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", "Qg6", "g3g6"),
    ("scholar's mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", "Qxf7#", "h5f7"),
    ("reti draw", "7K/8/k1P5/7p/8/8/8/8 w - -", "Kg7", "h8g7"),
    ("lasker reichhelm", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -", "Kb1", "a1b1"),
    ("black defends e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "Nc6", "b8c6"),
]

POLYGLOT_PATHS = ["/usr/games/polyglot", "/usr/bin/polyglot"]
# " 4: "reti draw"  OK  3 score= -7.90  pv [D=11, T= 0.25s, N= 505k] =Kg7 Kb6 ..."
RESULT = re.compile(r'^\s*(\d+): "(.*?)"\s+(OK|--)\s.*\] =(\S+)')
LOGGED = re.compile(r"(Engine->Adapter|Adapter->Engine): (.*)$")
SAN_TARGET = re.compile(r"([a-h][1-8])(=[QRBN])?[+#]?$")


def san_target(san, side):
    """The square a SAN move goes to; castling names the king's square."""
    rank = "1" if side == "w" else "8"
    if san.startswith("O-O-O"):
        return "c" + rank
    if san.startswith("O-O"):
        return "g" + rank
    found = SAN_TARGET.search(san)
    return found.group(1) if found else None


def read_searches(log):
    """Per "go", in order: the engine's bestmove, the first move of its last
    pv line before it, and whether a pv line came after polyglot's "stop"."""
    searches = []
    pending = []  # searches asked for, oldest first, not yet answered
    for line in log:
        found = LOGGED.search(line)
        if not found:
            continue
        sender, text = found.groups()
        if sender == "Adapter->Engine":
            if text.startswith("go"):
                pending.append({"pv": None, "stopped": False, "late": False})
            elif text == "stop" and pending:
                pending[0]["stopped"] = True
            continue
        if not pending:
            continue
        search = pending[0]
        if text.startswith("info") and " pv " in text:
            search["pv"] = text.split(" pv ")[1].split()[0]
            search["late"] |= search["stopped"]
        elif text.startswith("bestmove"):
            search["best"] = text.split()[1]
            searches.append(pending.pop(0))
    return searches


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--polyglot", default=shutil.which("polyglot")
                        or next((p for p in POLYGLOT_PATHS if os.path.exists(p)), None))
    parser.add_argument("--max-time", type=float, default=1.0)
    parser.add_argument("--option", action="append", default=[], metavar="NAME=VALUE",
                        help="an engine option polyglot sets, e.g. 'Search Style=Modern'")
    parser.add_argument("--epd", help="positions of a test suite (with bm) instead of the built-in ones")
    parser.add_argument("--require-solved", type=int, default=None,
                        help="with --epd: how many positions must be solved")
    args = parser.parse_args()
    if not args.polyglot:
        print("polyglot is not installed (bash scripts/tolgar.sh test installs it)")
        return 1

    with tempfile.TemporaryDirectory() as work:
        epd = os.path.join(work, "positions.epd")
        log = os.path.join(work, "polyglot.log")
        if args.epd:
            with open(args.epd) as suite:
                count = sum(1 for line in suite if line.strip())
            shutil.copy(args.epd, epd)
        else:
            count = len(CASES)
            with open(epd, "w") as out:
                for name, fen, san, _ in CASES:
                    out.write('%s bm %s; id "%s";\n' % (fen, san, name))
        uci = ["-uci", "OwnBook=false"]
        for option in args.option:
            uci += ["-uci", option]
        command = [args.polyglot, "-noini", "-log", "true", "-lf", log, "-ec", os.path.abspath(args.engine)] + uci + [
                   "epd-test", "-epd", epd, "-max-time", str(args.max_time),
                   "-min-time", "0.2", "-min-depth", "2", "-depth-delta", "2"]
        limit = count * (args.max_time + 10)
        try:
            run = subprocess.run(command, cwd=work, capture_output=True, text=True, timeout=limit)
            output = run.stdout
        except subprocess.TimeoutExpired as expired:
            output = expired.stdout.decode() if isinstance(expired.stdout, bytes) else (expired.stdout or "")
            print("polyglot did not finish within %d s" % limit)
        with open(log, errors="replace") as f:
            searches = read_searches(f)

    print(output)
    results = [RESULT.match(line) for line in output.splitlines()]
    results = [r for r in results if r]
    if args.epd:
        solved = sum(1 for r in results if r.group(3) == "OK")
        print("solved %d of %d" % (solved, count))
        wanted = args.require_solved if args.require_solved is not None else count
        return 0 if len(results) == count and solved >= wanted else 1
    failures = []
    if len(results) != len(CASES):
        failures.append("polyglot finished %d of %d positions" % (len(results), len(CASES)))
    if len(searches) != len(results):
        failures.append("%d bestmove lines for %d positions" % (len(searches), len(results)))
    for result, search, (name, fen, _, solution) in zip(results, searches, CASES):
        verdict, shown = result.group(3), result.group(4)
        side = fen.split()[1]
        best = search["best"]
        if search["pv"] != best:
            failures.append("%s: last pv line starts with %s, bestmove %s" % (name, search["pv"], best))
        if search["late"]:
            print("%s: a pv line came after polyglot's stop; its report is not compared" % name)
            continue
        if san_target(shown, side) != best[2:4]:
            failures.append("%s: polyglot shows %s, the engine played %s" % (name, shown, best))
        if (verdict == "OK") != (best == solution):
            failures.append("%s: polyglot says %s, the engine played %s (solution %s)" % (name, verdict, best, solution))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
