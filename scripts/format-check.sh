#!/usr/bin/env bash
# The C++ sources in src/, tools/ and tests/ must read as clang-format 14
# lays them out with the project's .clang-format:
#   bash scripts/format-check.sh         fail, naming each file that differs
#   bash scripts/format-check.sh --fix   rewrite those files in place
# Another version of clang-format lays some constructs out differently, so
# the check wants 14, Debian 12's, and installs it (as root) when it is missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

find_formatter() {
  local name
  for name in clang-format-14 clang-format; do
    if command -v "$name" >/dev/null && "$name" --version | grep -q "version 14\."; then
      command -v "$name"
      return 0
    fi
  done
  return 1
}

formatter=$(find_formatter) || {
  if [ "$(id -u)" -ne 0 ]; then
    echo "clang-format 14 is missing (run as root to install it)" >&2
    exit 1
  fi
  echo "installing: clang-format" >&2
  DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-format >&2
  formatter=$(find_formatter) || { echo "no clang-format 14 after installing clang-format" >&2; exit 1; }
}

mapfile -t files < <(find src tools tests -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)

case "${1:-check}" in
  --fix)
    "$formatter" -i --style=file "${files[@]}"
    echo "formatted ${#files[@]} files"
    ;;
  check)
    # --dry-run names each place that would change as FILE:LINE:COLUMN.
    status=0
    report=$("$formatter" --style=file --dry-run --Werror "${files[@]}" 2>&1) || status=$?
    mapfile -t differing < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*-Wclang-format-violations.*/\1/p' <<< "$report" | uniq)
    if [ "$status" -ne 0 ] && [ ${#differing[@]} -eq 0 ]; then
      echo "$report" >&2
      echo "format check: clang-format failed" >&2
      exit 1
    fi
    if [ ${#differing[@]} -gt 0 ]; then
      for f in "${differing[@]}"; do
        echo "== $f"
        "$formatter" --style=file "$f" | diff -u "$f" - | tail -n +3 | head -n 40 || true
      done
      echo "format check: ${#differing[@]} of ${#files[@]} files differ from .clang-format;" \
        "bash scripts/format-check.sh --fix rewrites them" >&2
      exit 1
    fi
    echo "format check: ${#files[@]} files follow .clang-format"
    ;;
  *)
    echo "usage: $0 [--fix]" >&2
    exit 2
    ;;
esac
