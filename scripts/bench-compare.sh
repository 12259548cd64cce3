#!/usr/bin/env bash
# Speed of the work tree against another revision, measured side by side:
#   bash scripts/bench-compare.sh [--rounds N] [--hash MB] [--depth D] [--perft] [--pgo] REV
# Builds tolgar-tool of REV (a clean export, cached per commit) and of the work
# tree, then runs their `bench` alternately, N rounds each (default 5), and
# prints each side's median nodes per second, the ratio work/REV and the node
# totals. With --perft it does the same for `perft startpos 5`. With --pgo
# the work tree is built as scripts/tolgar.sh builds it, guided by a profile
# of its own bench; REV is built plainly.
# Rates are taken from CPU time (user + system) of each run, which a machine
# shared with other jobs disturbs far less than the wall clock.
# Exits 1 when the two sides' node totals differ: a speed change must not
# change a single node.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=5
bench_args=()
perft=0
pgo=0
rev=

usage() {
  echo "usage: $0 [--rounds N] [--hash MB] [--depth D] [--perft] [--pgo] REV" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=${2:?}; shift 2 ;;
    --hash) bench_args+=(--hash "${2:?}"); shift 2 ;;
    --depth) bench_args+=("${2:?}"); shift 2 ;;
    --perft) perft=1; shift ;;
    --pgo) pgo=1; shift ;;
    -*) usage ;;
    *) [ -z "$rev" ] || usage; rev=$1; shift ;;
  esac
done
[ -n "$rev" ] || usage

commit=$(git -C "$root" rev-parse --verify "$rev^{commit}")
cache=${TOLGAR_COMPARE_DIR:-${TMPDIR:-/tmp}/tolgar-compare}
base_src="$cache/${commit:0:12}/src"
base_build="$cache/${commit:0:12}/build"
work_build=${TOLGAR_BUILD_DIR:-$root/build-compare}

build_tool() {  # source dir, build dir, more CMake arguments
  local src=$1 dir=$2
  shift 2
  cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTOLGAR_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j2 --target tolgar-tool >/dev/null
}

# The work tree as scripts/tolgar.sh builds it: guided by the profile of a
# counting build.
build_guided() {
  local data="$work_build/pgo-data"
  bash "$root/scripts/train-profile.sh" "$work_build/pgo-train" "$data" >/dev/null
  build_tool "$root" "$work_build" -DTOLGAR_PGO=use -DTOLGAR_PGO_DIR="$data"
}

if [ ! -x "$base_build/tolgar-tool" ]; then
  echo "building ${commit:0:12} in $base_build" >&2
  rm -rf "$base_src" && mkdir -p "$base_src"
  git -C "$root" archive "$commit" | tar -x -C "$base_src"
  build_tool "$base_src" "$base_build"
fi
echo "building the work tree in $work_build" >&2
if [ "$pgo" = 1 ]; then
  build_guided
else
  build_tool "$root" "$work_build" -DTOLGAR_PGO=
fi

# Runs one command; sets run_nodes from its last line ("nodes N ...") and
# run_cpu to its CPU seconds.
run_once() {
  local TIMEFORMAT='%U %S' cpu
  cpu=$( { time "$@" >"$tmp/out" 2>"$tmp/err"; } 2>&1 ) || { echo "failed: $*" >&2; cat "$tmp/err" >&2; exit 1; }
  run_nodes=$(tail -n 1 "$tmp/out" | awk '{ for (i = 1; i < NF; ++i) if ($i == "nodes") print $(i + 1) }')
  run_cpu=$(echo "$cpu" | awk '{ printf "%.3f", $1 + $2 }')
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Alternates base and work tree; prints the comparison; returns 1 on differing totals.
compare() {
  local label=$1; shift
  local base_nodes= work_nodes= r side
  : >"$tmp/base.rates"; : >"$tmp/work.rates"
  for ((r = 1; r <= rounds; ++r)); do
    for side in base work; do
      local tool="$base_build/tolgar-tool"
      [ "$side" = work ] && tool="$work_build/tolgar-tool"
      run_once "$tool" "$@"
      awk -v n="$run_nodes" -v t="$run_cpu" 'BEGIN { printf "%.0f\n", (t > 0 ? n / t : 0) }' >>"$tmp/$side.rates"
      if [ "$side" = base ]; then base_nodes=$run_nodes; else work_nodes=$run_nodes; fi
    done
    echo "  round $r: base $(tail -n 1 "$tmp/base.rates") work $(tail -n 1 "$tmp/work.rates") nodes/s" >&2
  done
  local base_rate work_rate
  base_rate=$(median <"$tmp/base.rates")
  work_rate=$(median <"$tmp/work.rates")
  awk -v l="$label" -v b="$base_rate" -v w="$work_rate" -v bn="$base_nodes" -v wn="$work_nodes" -v rev="${commit:0:12}" \
    'BEGIN { printf "%s: %s %.0f nodes/s, work tree %.0f nodes/s, ratio %.2f; nodes %s / %s %s\n",
             l, rev, b, w, (b > 0 ? w / b : 0), bn, wn, (bn == wn ? "(same)" : "(DIFFERENT)") }'
  [ "$base_nodes" = "$work_nodes" ]
}

status=0
compare "bench ${bench_args[*]}" bench "${bench_args[@]}" || status=1
if [ "$perft" = 1 ]; then
  compare "perft startpos 5" perft startpos 5 || status=1
fi
exit $status
