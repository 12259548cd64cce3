#!/usr/bin/env python3
"""A bot's limited level through python-chess, as a bot bridge drives it.

The bot configures a Search Style (Modern unless --style says otherwise) with
UCI_LimitStrength and UCI_Elo and
plays a whole game against stockfish's own level, on a clock, with pondering
on or off. Every move the bot plays must be legal, and what python-chess hands
the bot as the engine's view of its move (PlayResult.info, taken from the last
line before "bestmove") must be the move played: its pv starts with it and it
has a score. A ponder hit may leave the info empty (the lines written while
pondering are dropped): counted and printed, not failed.

  limited_bot.py --engine build/tolgar --elo 1200 --time 10 --inc 0.1
  limited_bot.py --engine build/tolgar --elo 1500 --time 60 --inc 1 --ponder   # minutes: a manual check
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
for up in (os.path.dirname(REPO), os.path.dirname(os.path.dirname(REPO))):
    client = os.path.join(up, "shared", "clients", "python-chess")
    if os.path.isdir(client):
        sys.path.insert(0, client)
        break

import chess  # noqa: E402
import chess.engine  # noqa: E402

STOCKFISH = "/usr/games/stockfish"
MAX_PLIES = 300


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--elo", type=int, default=1200)
    parser.add_argument("--opponent-elo", type=int, default=0, help="stockfish's level; the bot's when 0")
    parser.add_argument("--time", type=float, default=10.0, help="seconds per side")
    parser.add_argument("--inc", type=float, default=0.1, help="seconds added per move")
    parser.add_argument("--ponder", action="store_true")
    parser.add_argument("--white", action="store_true", help="the bot plays white (else black)")
    parser.add_argument("--style", default="Modern", help="the bot's Search Style")
    args = parser.parse_args()

    bot = chess.engine.SimpleEngine.popen_uci(args.engine)
    opponent = chess.engine.SimpleEngine.popen_uci(STOCKFISH)
    failures = []
    unscored_ponder_hits = 0
    try:
        bot.configure({"Search Style": args.style, "UCI_LimitStrength": True, "UCI_Elo": args.elo,
                       "OwnBook": False, "Hash": 16})
        opponent.configure({"UCI_LimitStrength": True, "UCI_Elo": args.opponent_elo or max(1350, args.elo),
                            "Hash": 16, "Threads": 1})
        board = chess.Board()
        clocks = {chess.WHITE: args.time, chess.BLACK: args.time}
        bot_side = chess.WHITE if args.white else chess.BLACK
        expected_reply = None
        while not board.is_game_over(claim_draw=True) and board.ply() < MAX_PLIES:
            limit = chess.engine.Limit(white_clock=clocks[chess.WHITE], black_clock=clocks[chess.BLACK],
                                       white_inc=args.inc, black_inc=args.inc)
            side = board.turn
            engine = bot if side == bot_side else opponent
            pondering = engine is bot and args.ponder
            start = time.monotonic()
            result = engine.play(board, limit, info=chess.engine.INFO_ALL, ponder=pondering)
            clocks[side] += args.inc - (time.monotonic() - start)
            if clocks[side] <= 0:
                failures.append("ply %d: %s lost on time" % (board.ply(), "the bot" if engine is bot else "stockfish"))
                break
            move = result.move
            if move is None or move not in board.legal_moves:
                failures.append("ply %d: illegal move %s in %s" % (board.ply(), move, board.fen()))
                break
            if engine is bot:
                pv = result.info.get("pv", [])
                hit = expected_reply is not None and board.move_stack and board.move_stack[-1] == expected_reply
                if not pv and "score" not in result.info and hit:
                    unscored_ponder_hits += 1
                elif not pv or pv[0] != move:
                    failures.append("ply %d: played %s, the last line is %s" % (board.ply(), move, pv))
                elif "score" not in result.info:
                    failures.append("ply %d: played %s with no score" % (board.ply(), move))
                expected_reply = result.ponder
            board.push(move)
        print("%d plies, %s (%s); bot %s at UCI_Elo %d as %s, ponder %s; ponder hits without a score: %d"
              % (board.ply(), board.result(claim_draw=True), board.outcome(claim_draw=True), args.style,
                 args.elo, "white" if bot_side else "black", "on" if args.ponder else "off", unscored_ponder_hits))
    finally:
        # An engine that died must not keep the other one, and the script, alive.
        for engine in (bot, opponent):
            try:
                engine.quit()
            except chess.engine.EngineError:
                pass
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
