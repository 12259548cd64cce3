#!/usr/bin/env python3
"""Checks a release bundle the way a user meets it.

The archive is unpacked into a fresh folder, the engine is started from
another working directory (as a GUI does), and it must answer the start
position from the book that ships beside it: a move that the native
`tolgar-tool book probe` marks as a choice, with no search.
"""
import argparse
import os
import select
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

ANSWER_SECONDS = 60


def unpack(archive, into):
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as z:
            z.extractall(into)
    else:
        with tarfile.open(archive) as t:
            t.extractall(into)
    tops = os.listdir(into)
    if len(tops) != 1:
        raise RuntimeError("the archive should hold one folder, not %s" % tops)
    return os.path.join(into, tops[0])


def marked_moves(tool, book):
    out = subprocess.run([tool, "book", "probe", book, "startpos"], capture_output=True, text=True,
                         check=True).stdout
    return {line.split()[0] for line in out.splitlines() if "*" in line}


def engine_lines(command, cwd, commands):
    proc = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    proc.stdin.write("".join(c + "\n" for c in commands).encode())
    proc.stdin.flush()
    data = b""
    deadline = time.monotonic() + ANSWER_SECONDS
    try:
        while b"bestmove" not in data or not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
                raise RuntimeError("no bestmove within %d s; got %r" % (ANSWER_SECONDS, data))
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the engine ended before its bestmove; got %r" % data)
            data += chunk
        proc.stdin.write(b"quit\n")
        proc.stdin.flush()
        proc.wait(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
    return data.decode("latin-1").replace("\r\n", "\n").splitlines()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--archive", required=True)
    parser.add_argument("--engine", required=True, help="the engine's file name inside the bundle")
    parser.add_argument("--launcher", help="program that runs the engine, e.g. wine")
    parser.add_argument("--probe-tool", required=True, help="a native tolgar-tool")
    parser.add_argument("--expect", nargs="+", default=[], help="further files the bundle must hold")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="tolgar_bundle_") as work:
        folder = unpack(args.archive, os.path.join(work, "unpacked"))
        missing = [f for f in [args.engine, "ECO.dat", "ECO/ECONames.txt"] + args.expect
                   if not os.path.isfile(os.path.join(folder, f))]
        if missing:
            print("FAIL: the bundle lacks %s" % missing)
            return 1
        elsewhere = os.path.join(work, "elsewhere")
        os.mkdir(elsewhere)
        engine = os.path.join(folder, args.engine)
        command = [args.launcher, engine] if args.launcher else [engine]
        lines = engine_lines(command, elsewhere,
                             ["debug on", "position startpos", "go wtime 60000 btime 60000"])
        choices = marked_moves(args.probe_tool, os.path.join(folder, "ECO.dat"))

    failures = []
    if not any(l.startswith("info string Book contains ") for l in lines):
        failures.append("the book beside the engine was not loaded")
    # A book move is shown by a depth 0 line with no score; a search shows
    # depths from 1 on.
    if any(l.startswith("info depth") and not l.startswith("info depth 0 ") or " score " in l for l in lines):
        failures.append("the engine searched instead of playing from the book")
    best = lines[-1].split()[1] if lines and len(lines[-1].split()) > 1 else ""
    if best not in choices:
        failures.append("bestmove %r is not one of the book's choices %s" % (best, sorted(choices)))
    for f in failures:
        print("FAIL: " + f)
    print("%s: %s %s" % (os.path.basename(args.archive), "FAILED" if failures else "ok, played", best))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
