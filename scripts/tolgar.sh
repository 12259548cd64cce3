#!/usr/bin/env bash
# One entry point for people and CI:
#   bash scripts/tolgar.sh          install what is missing, build, start the engine
#   bash scripts/tolgar.sh test     install what is missing, build, run every test
#   bash scripts/tolgar.sh games N  play N games of 10 s + 0.1 s against stockfish
#   bash scripts/tolgar.sh fuzz [S]  build the libFuzzer targets with clang, run each S seconds (60)
#   bash scripts/tolgar.sh tsan     build with ThreadSanitizer in build-tsan/ and run the
#                                   tests that search with several threads (Threads 2 and 4)
#   bash scripts/tolgar.sh windows  also cross-build for 64- and 32-bit Windows and
#                                   run the tests, bench, a game and the bundles under Wine
#   bash scripts/tolgar.sh package  write the release bundles into dist/
# Build output goes to stderr so that the engine's own output stays clean.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOLGAR_BUILD_DIR:-$root/build}
build_type=${TOLGAR_BUILD_TYPE:-Release}
sanitize=${TOLGAR_SANITIZE:-OFF}
tsan=OFF
if [ "${1:-run}" = tsan ]; then
  build=${TOLGAR_BUILD_DIR:-$root/build-tsan}
  build_type=${TOLGAR_BUILD_TYPE:-RelWithDebInfo}
  tsan=ON
fi

install_missing() {
  local wanted=("$@")
  local missing=()
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "missing packages: ${missing[*]} (run as root to install them)" >&2
      return 0
    fi
    echo "installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
  fi
}

# An optimised build is guided by a profile of the bench (train-profile.sh):
# a counting build of tolgar-tool runs it first (a few seconds), then the
# build proper compiles with the counts. TOLGAR_PGO=OFF skips this; if the
# counting build or its run fails, the build goes on without a profile.
profile_bench() {
  local data="$build/pgo-data"
  if bash "$root/scripts/train-profile.sh" "$build/pgo-train" "$data" >&2; then
    pgo_args=(-DTOLGAR_PGO=use -DTOLGAR_PGO_DIR="$data")
  else
    echo "the profile could not be made: building without it" >&2
  fi
}

build_all() {
  pgo_args=(-DTOLGAR_PGO=)
  if [ "$build_type" = Release ] && [ "$sanitize" = OFF ] && [ "$tsan" = OFF ] && [ "${TOLGAR_PGO:-ON}" != OFF ] &&
    [ "$(uname -s)" = Linux ]; then
    profile_bench
  fi
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$build_type" -DTOLGAR_SANITIZE="$sanitize" \
    -DTOLGAR_TSAN="$tsan" "${pgo_args[@]}" >&2
  cmake --build "$build" -j"$(nproc)" >&2
}

# Each target runs from its seed corpus in the repository; what it finds goes
# to a scratch corpus, and a crashing input to build-fuzz/artifacts/. The
# targets run side by side, one to a processor: each still gets its seconds
# of a whole processor.
fuzz_target() {
  local fuzz_build=$1 target=$2 seconds=$3 scratch status=0
  scratch=$(mktemp -d)
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$fuzz_build/tests/fuzz/$target" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$fuzz_build/artifacts/$target-" "$scratch" "$root/tests/fuzz/corpus/$target" \
    2>"$fuzz_build/$target.log" || status=$?
  rm -rf "$scratch"
  return "$status"
}

run_fuzz() {
  local seconds=$1 fuzz_build=${TOLGAR_FUZZ_BUILD_DIR:-$root/build-fuzz}
  install_missing clang libfuzzer-14-dev cmake make
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOLGAR_FUZZ=ON -DTOLGAR_TESTS=OFF >&2
  cmake --build "$fuzz_build" --target fuzz_targets -j"$(nproc)" >&2
  mkdir -p "$fuzz_build/artifacts"
  local targets=(fuzz_position_text fuzz_interpreter fuzz_book fuzz_book_readers)
  # `running` holds a process id and its target for each target running.
  local target slots running=() failed=()
  slots=$(nproc)
  for target in "${targets[@]}"; do
    # A free processor first: the oldest of those running is waited for.
    if [ ${#running[@]} -ge $((2 * slots)) ]; then
      wait "${running[0]}" || failed+=("${running[1]}")
      running=("${running[@]:2}")
    fi
    echo "== $target, $seconds s" >&2
    fuzz_target "$fuzz_build" "$target" "$seconds" &
    running+=("$!" "$target")
  done
  while [ ${#running[@]} -gt 0 ]; do
    wait "${running[0]}" || failed+=("${running[1]}")
    running=("${running[@]:2}")
  done
  for target in "${targets[@]}"; do
    grep -E "^Done [0-9]+ runs" "$fuzz_build/$target.log" | sed "s/^/$target: /" || true
  done
  for target in "${failed[@]}"; do
    echo "== $target failed:" >&2
    tail -n 60 "$fuzz_build/$target.log" >&2
  done
  [ ${#failed[@]} -eq 0 ]
}

if [ "${1:-run}" = fuzz ]; then
  run_fuzz "${2:-60}"
  exit
fi

install_missing g++ cmake make libgtest-dev libgmock-dev python3 stockfish polyglot libfathom-dev fathom

# shellcheck source=scripts/windows.sh
source "$root/scripts/windows.sh"
case "${1:-run}" in
  windows|package) install_windows_tools ;;
esac
build_all

case "${1:-run}" in
  run)
    exec "$build/tolgar"
    ;;
  test)
    cd "$build"
    # TOLGAR_TEST_EXCLUDE (a CTest regular expression) leaves tests out, as
    # CI's sanitizer run leaves out the longest searches the Release run holds.
    ctest --output-on-failure -j"$(nproc)" ${TOLGAR_TEST_EXCLUDE:+-E "$TOLGAR_TEST_EXCLUDE"}
    ;;
  tsan)
    # Any report fails the run: the engine under test stops at the first.
    cd "$build"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -j"$(nproc)" -R Threads
    ;;
  games)
    exec python3 "$root/tests/games/match.py" --engine "$build/tolgar" --games "${2:-20}" \
      --time 10000 --inc 100
    ;;
  windows)
    trap stop_wine EXIT
    build_windows
    test_windows
    ;;
  package)
    build_windows
    package_all
    ;;
  *)
    echo "usage: $0 [run|test|tsan|games N|fuzz [SECONDS]|windows|package]" >&2
    exit 2
    ;;
esac
