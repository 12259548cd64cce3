#!/usr/bin/env python3
"""Chess960 perft against the published counts (chess960.perft beside this
script): every start position to one depth, and an even sample of them one
ply deeper. Each position is counted by `tolgar-tool perft`, which takes the
Shredder castling field as it stands."""
import argparse
import concurrent.futures
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_cases(path):
    cases = []
    with open(path) as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            fen, *counts = [part.strip() for part in line.split(';')]
            cases.append((fen, {int(c.split()[0][1:]): int(c.split()[1]) for c in counts}))
    return cases


def count(tool, fen, depth):
    out = subprocess.run([tool, 'perft', fen, str(depth)], capture_output=True, text=True, timeout=600)
    last = out.stdout.strip().splitlines()[-1].split() if out.stdout.strip() else []
    nodes = int(last[1]) if len(last) > 1 and last[0] == 'nodes' else -1
    return nodes, out.stderr.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--tool', required=True)
    parser.add_argument('--file', default=os.path.join(HERE, 'chess960.perft'))
    parser.add_argument('--depth', type=int, default=4, help='every position to this depth')
    parser.add_argument('--sample', type=int, default=50, help='positions counted one ply deeper')
    parser.add_argument('--jobs', type=int, default=2)
    args = parser.parse_args()
    cases = read_cases(args.file)
    work = [(fen, args.depth, counts[args.depth]) for fen, counts in cases]
    stride = max(1, len(cases) // args.sample) if args.sample > 0 else 0
    if stride:
        for fen, counts in cases[::stride][:args.sample]:
            work.append((fen, args.depth + 1, counts[args.depth + 1]))
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = pool.map(lambda job: (job, count(args.tool, job[0], job[1])), work)
        for (fen, depth, want), (got, notes) in results:
            if got != want or notes:
                failures += 1
                print(f'FAIL {fen} depth {depth}: expected {want}, counted {got} {notes}')
    print(f'{len(work)} counts, {failures} wrong')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
