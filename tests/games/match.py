#!/usr/bin/env python3
"""Plays Tolgar against Debian's stockfish under a real clock.

Every move Tolgar sends is checked against stockfish's own legal-move list
(`go perft 1`) for the same position, and Tolgar's clock is checked after each
of its moves. Any illegal move, time loss, crash, hang or "bestmove (none)" in a
position with legal moves fails the run (exit code 1), and so does a ponder
move that is not legal after the move it follows. With --ponder, Tolgar
ponders as a GUI lets it: "go ponder" after each of its moves, then
"ponderhit" or "stop".

With --chess960 each pair of games (one with each colour) starts from a
Chess960 array drawn at random (--seed), with UCI_Chess960 set in every
engine, the referee included; --elo gives stockfish UCI_LimitStrength with
each Elo of a list in turn, one per game.

With --moves N the control is N moves in --time ms (sent as movestogo),
repeated, instead of a base time with an increment. After each game the share
of the clock Tolgar used is reported: its thinking time over everything its
clock was given in that game (base, increments, later controls).
"""
import argparse
import os
import random
import select
import statistics
import subprocess
import sys
import time

STOCKFISH_PATHS = ["/usr/games/stockfish", "/usr/bin/stockfish"]

# The start of the game being played: None for the standard start, else its
# position text (a Chess960 array, or a position from --starts).
start_fen = None


def position_line(moves):
    """The "position" command for the game's start and the moves so far."""
    start = "position fen " + start_fen if start_fen else "position startpos"
    return start + (" moves " + " ".join(moves) if moves else "")


def chess960_array(n):
    """The back rank of Chess960 array n (0 to 959, 518 standard), white's
    pieces from file a to h, by the usual numbering."""
    rank = [None] * 8
    n, b = divmod(n, 4)
    rank[2 * b + 1] = "B"
    n, b = divmod(n, 4)
    rank[2 * b] = "B"
    n, q = divmod(n, 6)
    free = [i for i in range(8) if rank[i] is None]
    rank[free[q]] = "Q"
    knights = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)][n]
    free = [i for i in range(8) if rank[i] is None]
    for k in knights:
        rank[free[k]] = "N"
    free = [i for i in range(8) if rank[i] is None]
    for i, piece in zip(free, "RKR"):
        rank[i] = piece
    return "".join(rank)


def chess960_fen(n):
    white = chess960_array(n)
    rooks = [i for i, p in enumerate(white) if p == "R"]
    files = "".join("abcdefgh"[i] for i in reversed(rooks))
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s%s - 0 1" % (white.lower(), white, files.upper(), files)


class Engine:
    def __init__(self, path, name, launcher=None, cpu=None):
        self.name = name
        command = [launcher, path] if launcher else [path]
        if cpu is not None:
            command = ["taskset", "-c", str(cpu)] + command
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.pending = b""

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def read_until(self, prefix, timeout):
        """Lines up to the first that starts with prefix; None on timeout or exit."""
        deadline = time.monotonic() + timeout
        lines = []
        fd = self.proc.stdout.fileno()
        while True:
            while b"\n" in self.pending:
                raw, self.pending = self.pending.split(b"\n", 1)
                line = raw.decode("utf-8", "replace").rstrip("\r")
                lines.append(line)
                if line.startswith(prefix):
                    return lines
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                return None
            chunk = os.read(fd, 65536)
            if not chunk:
                return None
            self.pending += chunk

    def handshake(self, options):
        self.send("uci")
        if self.read_until("uciok", 10) is None:
            raise RuntimeError(self.name + " did not answer uci")
        for name, value in options:
            self.send("setoption name %s value %s" % (name, value))
        self.send("isready")
        if self.read_until("readyok", 30) is None:
            raise RuntimeError(self.name + " did not answer isready")

    def quit(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()
        return self.proc.returncode


class Referee:
    """Stockfish used only as an independent rules oracle."""

    def __init__(self, path):
        self.engine = Engine(path, "referee")
        self.engine.handshake([])

    def legal_moves(self, moves):
        self.engine.send(position_line(moves))
        self.engine.send("go perft 1")
        lines = self.engine.read_until("Nodes searched", 10)
        if lines is None:
            raise RuntimeError("referee did not answer perft")
        return {l.split(":")[0] for l in lines if ":" in l and not l.startswith("Nodes")}

    def fen(self, moves):
        self.engine.send(position_line(moves))
        self.engine.send("d")
        lines = self.engine.read_until("Checkers", 10)
        for l in lines or []:
            if l.startswith("Fen: "):
                return l[5:]
        raise RuntimeError("referee did not print the position")


class Ponderer:
    """A setting's pondering: the reply it expects, and its counts."""

    def __init__(self, enabled):
        self.enabled = enabled
        self.expected = None
        self.ponders = 0
        self.hits = 0

    def start(self, engine, moves, best, reply, go_text):
        """After the engine's move `best`: ponders on `reply`, if it named one,
        with `go_text` for the clock words of its next move."""
        self.expected = None
        if not self.enabled or not reply:
            return
        engine.send(position_line(moves + [best, reply]))
        engine.send(go_text.replace("go ", "go ponder ", 1))
        self.expected = reply
        self.ponders += 1

    def answer(self, engine, played):
        """The reply was played: True when the pondering search now answers
        (ponderhit); otherwise it is stopped and its answer read and dropped."""
        expected, self.expected = self.expected, None
        if expected is None:
            return False
        if played == expected:
            engine.send("ponderhit")
            self.hits += 1
            return True
        engine.send("stop")
        if engine.read_until("bestmove", 10) is None:
            raise RuntimeError(engine.name + " did not answer stop while pondering")
        return False

    def end_game(self, engine):
        if self.expected is not None:
            self.answer(engine, None)


class ClockUse:
    """What Tolgar's clock was given and what Tolgar used of it, in one game,
    and how many of its moves came with a mate claimed at depth 1 or 2."""

    def __init__(self, base):
        self.given = base
        self.used = 0
        self.early_mates = 0
        self.plies = 0

    def share(self):
        return self.used / self.given if self.given > 0 else 0.0


def claims_early_mate(lines):
    """The first of a move's info lines that announces a mate for the engine
    at depth 1 or 2, or None: in a game it does not win, such a claim was
    false."""
    for line in lines:
        words = line.split()
        if words[:1] != ["info"] or "depth" not in words or "mate" not in words:
            continue
        at = words.index("mate")
        if words[at - 1] == "score" and int(words[words.index("depth") + 1]) <= 2 and int(words[at + 1]) > 0:
            return line
    return None


def go_command(clock, moves_made, args):
    """The "go" line for the side to move, which has made moves_made moves."""
    text = "go wtime %d btime %d" % (clock[0], clock[1])
    if args.moves:
        return text + " movestogo %d" % (args.moves - moves_made % args.moves)
    return text + " winc %d binc %d" % (args.inc, args.inc)


def play_game(tolgar, opponent, referee, tolgar_white, args, log, ponderer, use):
    try:
        return play_moves(tolgar, opponent, referee, tolgar_white, args, log, ponderer, use)
    finally:
        ponderer.end_game(tolgar)


def play_moves(tolgar, opponent, referee, tolgar_white, args, log, ponderer, use):
    moves = []
    clock = [args.time, args.time]
    made = [0, 0]
    seen = {}
    for eng in (tolgar, opponent):
        eng.send("ucinewgame")
        eng.send("isready")
        if eng.read_until("readyok", 30) is None:
            return "fail", eng.name + " did not answer isready"
    while len(moves) < args.max_plies:
        legal = referee.legal_moves(moves)
        fen = referee.fen(moves)
        fields = fen.split()
        key = " ".join(fields[:4])
        seen[key] = seen.get(key, 0) + 1
        side = 0 if fields[1] == "w" else 1
        if not legal:
            checkers = "in check" if referee_in_check(referee) else "stalemate"
            if checkers == "stalemate":
                return "draw", "stalemate"
            tolgar_lost = (side == 0) == tolgar_white
            return ("loss" if tolgar_lost else "win"), "checkmate"
        if seen[key] >= 3:
            return "draw", "threefold repetition"
        if int(fields[4]) >= 100:
            return "draw", "fifty-move rule"
        mover = tolgar if (side == 0) == tolgar_white else opponent
        if mover is not tolgar or not ponderer.answer(tolgar, moves[-1] if moves else None):
            mover.send(position_line(moves))
            mover.send(go_command(clock, made[side], args))
        start = time.monotonic()
        lines = mover.read_until("bestmove", clock[side] / 1000.0 + args.grace)
        used = int((time.monotonic() - start) * 1000)
        if lines is None:
            if mover is tolgar:
                return "fail", "Tolgar hung or crashed after %s" % " ".join(moves)
            return "win", "opponent did not move"
        parts = lines[-1].split()
        move = parts[1] if len(parts) > 1 else ""
        clock[side] -= used
        if mover is tolgar:
            claim = claims_early_mate(lines)
            if claim:
                use.early_mates += 1
                log("  mate claimed after %s: %s" % (" ".join(moves), claim))
            if move not in legal:
                return "fail", "illegal move %r after %s (legal: %s)" % (move, " ".join(moves), sorted(legal))
            reply = parts[3] if len(parts) > 3 and parts[2] == "ponder" else None
            if len(parts) > 2 and (reply is None or len(parts) > 4 or reply not in referee.legal_moves(moves + [move])):
                return "fail", "Tolgar sent %r after %s" % (lines[-1], " ".join(moves))
            if clock[side] < 0:
                use.used += used
                return ("loss" if args.time_losses_count else "fail"), "Tolgar lost on time (%d ms over) after %s" % (-clock[side], " ".join(moves))
        elif move not in legal:
            return "win", "opponent sent %r" % move
        made[side] += 1
        added = (args.time if made[side] % args.moves == 0 else 0) if args.moves else args.inc
        clock[side] += added
        if mover is tolgar:
            use.used += used
            use.given += added
            ponderer.start(tolgar, moves, move, reply, go_command(clock, made[side], args))
        moves.append(move)
        use.plies = len(moves)
        log("  %s %s (%d ms, clock %d)" % ("T" if mover is tolgar else "S", move, used, clock[side]))
    return "draw", "ply limit"


def referee_in_check(referee):
    referee.engine.send("d")
    lines = referee.engine.read_until("Checkers", 10) or []
    for l in lines:
        if l.startswith("Checkers:"):
            return l.strip() != "Checkers:"
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--launcher", help="program that runs the engine, e.g. wine for a Windows build")
    parser.add_argument("--opponent", default=next((p for p in STOCKFISH_PATHS if os.path.exists(p)), None))
    parser.add_argument("--referee", default=next((p for p in STOCKFISH_PATHS if os.path.exists(p)), None),
                        help="stockfish, whose move lists and positions judge the game whoever the opponent is")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--time", type=int, default=10000, help="ms per side per game")
    parser.add_argument("--inc", type=int, default=100, help="ms added per move")
    parser.add_argument("--moves", type=int, default=0,
                        help="moves per control of --time ms (movestogo); 0 for base and increment")
    parser.add_argument("--max-plies", type=int, default=400)
    parser.add_argument("--skill", type=int, default=0)
    parser.add_argument("--time-losses-count", action="store_true",
                        help="score a loss on time as a lost game and play on, as when measuring the clock")
    parser.add_argument("--grace", type=float, default=2.0, help="seconds allowed past the clock before a hang")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--ponder", action="store_true",
                        help="Tolgar ponders: \"Ponder\" on, go ponder after its moves, ponderhit or stop")
    parser.add_argument("--starts", help="a file of FENs, one a line: game N starts from line N (wrapping "
                        "round) and Tolgar plays the side to move there, as in won endings to convert")
    parser.add_argument("--chess960", action="store_true", help="games from random Chess960 arrays")
    parser.add_argument("--seed", type=int, default=960, help="draws the Chess960 arrays")
    parser.add_argument("--elo", default="", help="stockfish's UCI_Elo, a list tried in turn (e.g. 1400,1800)")
    parser.add_argument("--options", default="",
                        help="Tolgar's options, NAME=VALUE,... (e.g. OwnBook=false,Hash=16)")
    args = parser.parse_args()
    if not args.opponent:
        print("stockfish not found", file=sys.stderr)
        return 1

    def log(text):
        if args.verbose:
            print(text, flush=True)

    tolgar = Engine(args.engine, "Tolgar", args.launcher)
    opponent = Engine(args.opponent, os.path.basename(args.opponent))
    referee = Referee(args.referee)
    variant = [("UCI_Chess960", "true")] if args.chess960 else []
    if variant:
        referee.engine.handshake(variant)
    options = [tuple(part.strip() for part in item.split("=", 1)) for item in filter(None, args.options.split(","))]
    tolgar.handshake(options + variant + ([("Ponder", "true")] if args.ponder else []))
    ponderer = Ponderer(args.ponder)
    opponent.handshake([("Skill Level", args.skill), ("Threads", 1), ("Hash", 16)] + variant)
    elos = [int(e) for e in args.elo.split(",") if e]
    arrays = random.Random(args.seed)
    score = {"win": 0, "draw": 0, "loss": 0}
    failures = []
    shares = []
    time_losses = 0
    early_mates = 0
    global start_fen
    starts = []
    if args.starts:
        with open(args.starts) as f:
            starts = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    converted = []
    for g in range(args.games):
        white = g % 2 == 0
        if args.chess960 and white:
            start_fen = chess960_fen(arrays.randrange(960))
        if starts:
            start_fen = starts[g % len(starts)]
            white = start_fen.split()[1] == "w"
        if elos:
            opponent.handshake([("UCI_LimitStrength", "true"), ("UCI_Elo", elos[g % len(elos)])])
        use = ClockUse(args.time)
        result, reason = play_game(tolgar, opponent, referee, white, args, log, ponderer, use)
        if starts and result == "win":
            converted.append((use.plies + 1) // 2)
        shares.append(use.share())
        time_losses += "lost on time" in reason
        if result != "win":
            early_mates += use.early_mates
        print("game %d: Tolgar %s, %s: %s in %d moves; clock used %d of %d ms (%.0f %%)%s" %
              (g + 1, "white" if white else "black", result, reason, (use.plies + 1) // 2, use.used, use.given,
               100 * use.share(), (" from " + start_fen if start_fen else "") + (" against Elo %d" % elos[g % len(elos)] if elos else "")),
              flush=True)
        if result == "fail":
            failures.append(reason)
            break
        score[result] += 1
    code = tolgar.quit()
    opponent.quit()
    referee.engine.quit()
    if code not in (0, None) and not failures:
        failures.append("Tolgar exited with code %s" % code)
    print("Tolgar: +%d =%d -%d, failures: %d" % (score["win"], score["draw"], score["loss"], len(failures)))
    if args.ponder:
        print("Tolgar pondered %d times, ponder hits %d" % (ponderer.ponders, ponderer.hits))
    if shares:
        print("clock used over whole games: median %.0f %%, lowest %.0f %%, highest %.0f %% (%d games), "
              "%d lost on time" % (100 * statistics.median(shares), 100 * min(shares), 100 * max(shares), len(shares),
                                   time_losses))
        print("moves with a mate claimed at depth 1 or 2 in games not won: %d" % early_mates)
    if starts:
        print("won from the starts: %d of %d, moves to the end: %s" % (len(converted), len(shares), converted))
        if converted:
            print("moves to win: mean %.1f, longest %d" % (statistics.mean(converted), max(converted)))
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
