#!/usr/bin/env bash
# The profile that guides an optimised build, made the one way that
# scripts/tolgar.sh and scripts/bench-compare.sh both use:
#   bash scripts/train-profile.sh TRAIN_DIR DATA_DIR
# builds a counting tolgar-tool in TRAIN_DIR and runs both benches and a
# short perft, which leave their counts in DATA_DIR (made afresh, unless this
# same counting build made it). Build messages go to stdout; a failure exits
# non-zero.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
train=${1:?usage: $0 TRAIN_DIR DATA_DIR}
data=${2:?usage: $0 TRAIN_DIR DATA_DIR}

cmake -S "$root" -B "$train" -DCMAKE_BUILD_TYPE=Release -DTOLGAR_TESTS=OFF -DTOLGAR_PGO=generate \
  -DTOLGAR_PGO_DIR="$data"
cmake --build "$train" --target tolgar-tool -j"$(nproc)"
# The runs are deterministic: a profile that this very counting build made
# is made again only when the build has changed.
stamp="$data/made-by-the-counting-build"
if [ -f "$stamp" ] && [ "$stamp" -nt "$train/tolgar-tool" ]; then
  echo "the profile of this counting build is there already" >&2
  exit 0
fi
rm -rf "$data"
echo "profiling the bench for the optimised build" >&2
# The perft keeps the legality checks it walks from being laid out as cold code.
"$train/tolgar-tool" bench --hash 0 >/dev/null
"$train/tolgar-tool" bench >/dev/null
"$train/tolgar-tool" perft startpos 4 >/dev/null
mkdir -p "$data"
touch "$stamp"
