#!/usr/bin/env bash
# One entry point for people and CI:
#   bash scripts/tolgar.sh          install what is missing, build, start the engine
#   bash scripts/tolgar.sh test     install what is missing, build, run every test
#   bash scripts/tolgar.sh games N  play N games of 10 s + 0.1 s against stockfish
# Build output goes to stderr so that the engine's own output stays clean.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOLGAR_BUILD_DIR:-$root/build}
build_type=${TOLGAR_BUILD_TYPE:-Release}
sanitize=${TOLGAR_SANITIZE:-OFF}

install_missing() {
  local wanted=(g++ cmake make libgtest-dev libgmock-dev python3 stockfish polyglot)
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

build_all() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$build_type" -DTOLGAR_SANITIZE="$sanitize" >&2
  cmake --build "$build" -j"$(nproc)" >&2
}

install_missing
build_all

case "${1:-run}" in
  run)
    exec "$build/tolgar"
    ;;
  test)
    cd "$build"
    ctest --output-on-failure -j"$(nproc)"
    ;;
  games)
    exec python3 "$root/tests/games/match.py" --engine "$build/tolgar" --games "${2:-20}" \
      --time 10000 --inc 100
    ;;
  *)
    echo "usage: $0 [run|test|games N]" >&2
    exit 2
    ;;
esac
