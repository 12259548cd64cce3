#!/usr/bin/env python3
"""Writes tests/book/polyglot/openings.bin, the Polyglot book the tests read,
from the project's opening lines (data/openings/e.tsv) with Debian's
`polyglot make-book`: every line is one drawn game, so a move's weight is
the number of lines that play it.

    python3 tests/book/polyglot/make_openings_book.py [--polyglot PATH] [--check]

With --check nothing is written: the book is made again in a temporary
directory and compared with the one checked in (exit status 1 if they
differ).
"""

import argparse
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
TABLE = os.path.join(ROOT, "data", "openings", "e.tsv")
OUTPUT = os.path.join(HERE, "openings.bin")


def pgn_of_table(path):
    games = []
    with open(path) as f:
        next(f)  # the header
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3:
                games.append('[Event "%s"]\n[Result "1/2-1/2"]\n\n%s 1/2-1/2\n\n' % (fields[0], fields[2]))
    return "".join(games)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--polyglot", default="/usr/games/polyglot")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        pgn = os.path.join(work, "openings.pgn")
        output = os.path.join(work, "openings.bin") if args.check else OUTPUT
        with open(pgn, "w") as f:
            f.write(pgn_of_table(TABLE))
        subprocess.run([args.polyglot, "make-book", "-pgn", pgn, "-bin", output, "-min-game", "1"],
                       check=True, stdout=subprocess.DEVNULL)
        if args.check:
            same = filecmp.cmp(output, OUTPUT, shallow=False)
            print("%s %s what polyglot makes of %s" % (OUTPUT, "is" if same else "is NOT", TABLE))
            sys.exit(0 if same else 1)
    print("wrote %s: %d entries" % (OUTPUT, os.path.getsize(OUTPUT) // 16))


if __name__ == "__main__":
    main()
