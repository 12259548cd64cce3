#!/usr/bin/env bash
# The book builder on database-sized PGN, side by side with Debian's polyglot
# make-book (apt-get install polyglot): wall and user seconds, their ratio,
# and peak memory. Not a test: the machine's load decides the figures.
#
#   bash tests/bench/book_build.sh BUILD_DIR [GAMES]
#
# Three files of GAMES games each (default 30,000, about 60 MB) are generated
# in a temporary directory: 300 games repeated (shared openings, as in a
# database), all games different, and then, for the memory bound only, twice
# as many different games.
set -euo pipefail
build=${1:?usage: book_build.sh BUILD_DIR [GAMES]}
games=${2:-30000}
tool="$build/tolgar-tool"
make_games="$build/tests/tolgar_make_games"
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
memory_bound_kb=$((48 * 1024))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$make_games" "$games" 300 1 >"$work/repeated.pgn"
"$make_games" "$games" "$games" 2 >"$work/distinct.pgn"
"$make_games" $((games * 2)) $((games * 2)) 3 >"$work/large.pgn"

# Prints "wall user peak_kb" of one run.
measure() {
  /usr/bin/time -f "%e %U %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
  cat "$work/time.txt"
}

for name in repeated distinct; do
  file="$work/$name.pgn"
  size=$(du -m "$file" | cut -f1)
  for round in 1 2 3; do
    read -r pw pu pm < <(measure "$polyglot" make-book -pgn "$file" -bin "$work/p.bin" -max-ply 40)
    read -r tw tu tm < <(measure "$tool" book build -o "$work/t.dat" "$file")
    printf '%-9s %4s MB round %d: polyglot %6.2f s (user %5.2f, %6d KB)  tolgar %6.2f s (user %5.2f, %6d KB)  ratio %.2f (user %.2f)\n' \
      "$name" "$size" "$round" "$pw" "$pu" "$pm" "$tw" "$tu" "$tm" \
      "$(echo "$tw / $pw" | bc -l)" "$(echo "$tu / $pu" | bc -l)"
  done
done

read -r tw tu tm < <(measure "$tool" book build -o "$work/t.dat" "$work/large.pgn")
size=$(du -m "$work/large.pgn" | cut -f1)
printf 'large     %4s MB: tolgar %.2f s, peak %d KB (bound %d KB)\n' "$size" "$tw" "$tm" "$memory_bound_kb"
"$tool" book build -o "$work/t.dat" "$work/large.pgn" | sed 's/^/  /'
if [ "$tm" -gt "$memory_bound_kb" ]; then
  echo "peak memory over the bound" >&2
  exit 1
fi
