# Windows builds from Debian, sourced by scripts/tolgar.sh: cross-builds with
# MinGW-w64, checks them under Wine, and writes the release bundles.
# Expects $root and $build (a native Release build) and install_missing.

# TOLGAR_WINDOWS_TARGETS="x86_64" (or "i686") limits the work to one target.
read -r -a windows_targets <<< "${TOLGAR_WINDOWS_TARGETS:-x86_64 i686}"
# The targets whose engine the protocol tests drive. What they check (the
# commands, the options, the line ends) is the same code in both builds, so
# the 64-bit run stands for both; the 32-bit engine still plays its game and
# answers from its bundle through the same pipes.
# TOLGAR_WINDOWS_PROTOCOL_TARGETS="x86_64 i686" drives both.
read -r -a protocol_targets <<< "${TOLGAR_WINDOWS_PROTOCOL_TARGETS:-x86_64}"
windows_packages=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 libgtest-dev wine wine64 wine32:i386)

# Wine quietly, without the .NET and HTML engine installers, in a prefix of
# the project's own so that nothing depends on the user's.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$root/build-wine}

install_windows_tools() {
  # 32-bit Windows programs run on Wine's 32-bit half, which Debian ships
  # for the i386 architecture.
  if [ "$(id -u)" -eq 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  install_missing "${windows_packages[@]}"
}

windows_build_dir() { echo "$root/build-windows-$1"; }

# Each target runs on its own Wine loader. Debian's `wine` command starts
# through the 32-bit loader even for a 64-bit program, so a host whose kernel
# runs no 32-bit programs could run nothing through it; 64-bit programs go
# straight to the 64-bit loader instead.
wine_loader() {
  local name=wine
  [ "$1" = x86_64 ] && name=wine64
  if [ -x "/usr/lib/wine/$name" ]; then
    echo "/usr/lib/wine/$name"
  else
    command -v "$name" || echo "$name"
  fi
}

# Whether this host runs 32-bit programs, asked once by starting Wine's
# 32-bit loader. TOLGAR_NO_32BIT=1 answers no on any host, so that the path
# taken without them can be run and checked anywhere.
host_runs_32bit() {
  if [ -z "${host_32bit:-}" ]; then
    host_32bit=no
    if [ "${TOLGAR_NO_32BIT:-0}" != 1 ] && "$(wine_loader i686)" --version >/dev/null 2>&1; then
      host_32bit=yes
    fi
  fi
  [ "$host_32bit" = yes ]
}

# The targets this host can run: all that were built, less i686 where 32-bit
# programs cannot start.
runnable_windows_targets() {
  local arch
  for arch in "${windows_targets[@]}"; do
    if [ "$arch" = i686 ] && ! host_runs_32bit; then
      echo "this host cannot run 32-bit programs: i686 built, not run" >&2
      continue
    fi
    echo "$arch"
  done
}

build_windows() {
  local arch dir
  for arch in "${windows_targets[@]}"; do
    dir=$(windows_build_dir "$arch")
    cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows-$arch.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DTOLGAR_NATIVE_TOOL="$build/tolgar-tool" \
      -DTOLGAR_WINE_LOADER="$(wine_loader "$arch")" >&2
    cmake --build "$dir" -j"$(nproc)" >&2
  done
}

start_wine() {
  local wine
  wine=$(wine_loader "$1")
  # The first program makes the prefix; once its server has gone, one server
  # is started that stays up for every run below, as starting it per program
  # costs seconds. Wine's own background services start with the first
  # program and keep its output open, so that program writes nowhere: a test
  # whose output they held would never see its end.
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
  # A persistent server left by an interrupted run would never go by itself.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  wineserver -p
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wine() { wineserver -k >/dev/null 2>&1 || true; }

# The last line of bench is "nodes N time MS nps R"; only N is compared.
bench_nodes() { "$@" | awk '$1 == "nodes" { print $2 }'; }

# The Linux totals, measured once for both targets, by table size.
declare -A linux_bench=()

check_windows_bench() {
  local arch=$1 dir hash args windows wine
  dir=$(windows_build_dir "$arch")
  wine=$(wine_loader "$arch")
  for hash in 0 default; do
    args=(bench)
    [ "$hash" = default ] || args+=(--hash "$hash")
    [ -n "${linux_bench[$hash]:-}" ] || linux_bench[$hash]=$(bench_nodes "$build/tolgar-tool" "${args[@]}")
    windows=$(bench_nodes "$wine" "$dir/tolgar-tool.exe" "${args[@]}")
    echo "bench, hash $hash: Linux ${linux_bench[$hash]} nodes, Windows $arch $windows nodes"
    if [ -z "$windows" ] || [ "${linux_bench[$hash]}" != "$windows" ]; then
      echo "FAIL: Windows $arch bench differs from Linux" >&2
      return 1
    fi
  done
}

# protocol_tests_under_wine ARCH [TESTS]: every protocol test, or those the
# GoogleTest filter TESTS names.
protocol_tests_under_wine() {
  local arch=$1 only=${2:-} dir filter wine
  dir=$(windows_build_dir "$arch")
  wine=$(wine_loader "$arch")
  # A 32-bit process has no room for the 2.66 GB table that "Hash" 2048 asks
  # for; it gets the largest that fits, which those two tests do not expect.
  # It lists "Hash" up to 2048, which TOLGAR_TEST_ENGINE_BITS tells the tests.
  # Linux names (/tmp, a FIFO) are no Windows names: that test stays native.
  filter="-Book.FilesThatAreNoBookAreReported"
  [ "$arch" = i686 ] && filter+=":Shell.HashIsClampedToItsMaximum:BadOptionValue.HashPast32BitsIsClampedNotWrapped"
  [ -z "$only" ] || filter="$only"
  # The Windows builds have no endgame tables: the listing lacks their options.
  local engine_dir shards shard logs=() pids=() failed=0 bits=64
  [ "$arch" = i686 ] && bits=32
  engine_dir=$("$wine" winepath -w "$dir/tolgar.exe" 2>/dev/null | sed 's/[^\\]*$//')
  # One share of the tests (GoogleTest's shards) for each processor: the
  # harness runs its tests one after another.
  shards=$(nproc)
  [ -z "$only" ] || shards=1
  for ((shard = 0; shard < shards; ++shard)); do
    logs+=("$dir/protocol-tests-$shard.log")
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
      TOLGAR_TEST_LAUNCHER="$wine" TOLGAR_TEST_ENGINE="$dir/tolgar.exe" TOLGAR_TEST_LINE_END=crlf TOLGAR_TEST_SYZYGY=0 TOLGAR_TEST_ENGINE_BITS=$bits \
      TOLGAR_TEST_ENGINE_DIR="$engine_dir" \
      "$build/tests/tolgar_protocol_tests" --gtest_filter="$filter" >"${logs[shard]}" 2>&1 &
    pids+=("$!")
  done
  for ((shard = 0; shard < shards; ++shard)); do
    wait "${pids[shard]}" || failed=1
    cat "${logs[shard]}"
  done
  return "$failed"
}

test_windows() {
  local arch dir runnable
  mapfile -t runnable < <(runnable_windows_targets)
  [ ${#runnable[@]} -eq 0 ] || start_wine "${runnable[0]}"
  for arch in "${runnable[@]}"; do
    dir=$(windows_build_dir "$arch")
    echo "== Windows $arch: unit tests under Wine"
    (cd "$dir" && ctest --output-on-failure -j"$(nproc)")
    echo "== Windows $arch: bench"
    check_windows_bench "$arch"
    if [[ " ${protocol_targets[*]} " == *" $arch "* ]]; then
      echo "== Windows $arch: protocol tests driving wine tolgar.exe"
      protocol_tests_under_wine "$arch"
    else
      echo "== Windows $arch: protocol tests left to the other target (TOLGAR_WINDOWS_PROTOCOL_TARGETS), but for the listing"
      # The listing is where the two widths differ ("Hash" stops at 2048 MB
      # on 32 bits), so it is driven on every target.
      protocol_tests_under_wine "$arch" "Shell.UciListsIdentityAndOptionsInTableOrder:Shell.ListingShowsDefaultsNotCurrentValues"
    fi
    echo "== Windows $arch: a short game against stockfish"
    python3 "$root/tests/games/match.py" --launcher "$(wine_loader "$arch")" --engine "$dir/tolgar.exe" \
      --games 1 --time 10000 --inc 100 --max-plies 40
  done
  echo "== bundles"
  package_all
  test_bundles "${runnable[@]}"
  stop_wine
}

project_version() {
  sed -n 's/^project(Tolgar VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

# Copies what a user needs into a fresh folder: engine, tool, book, names,
# README, the project's licence files and those of the runtime linked in.
stage_bundle() {
  local from=$1 suffix=$2 into=$3 licences=("${@:4}") f
  rm -rf "$into"
  mkdir -p "$into/ECO"
  cp "$from/tolgar$suffix" "$from/tolgar-tool$suffix" "$from/ECO.dat" "$into/"
  cp "$from/ECO/ECONames.txt" "$into/ECO/"
  cp "$root/README.md" "$into/"
  for f in "$root"/LICENSE* "$root"/COPYING*; do
    [ -e "$f" ] && cp "$f" "$into/"
  done
  if [ ${#licences[@]} -gt 0 ]; then
    mkdir -p "$into/licences"
    for f in "${licences[@]}"; do cp "/usr/share/doc/$f/copyright" "$into/licences/$f.txt"; done
  fi
}

package_all() {
  local version dist stage arch name
  version=$(project_version)
  dist="$root/dist"
  stage="$dist/stage"
  mkdir -p "$dist"
  rm -rf "$stage"
  for arch in "${windows_targets[@]}"; do
    name="tolgar-$version-windows-$arch"
    # The .exe files link the MinGW-w64 C runtime, winpthreads and GCC's
    # runtime statically; their terms travel with them.
    stage_bundle "$(windows_build_dir "$arch")" .exe "$stage/$name" mingw-w64-common gcc-mingw-w64-base
    rm -f "$dist/$name.zip"
    (cd "$stage" && cmake -E tar cf "$dist/$name.zip" --format=zip "$name")
  done
  name="tolgar-$version-linux-x86_64"
  stage_bundle "$build" "" "$stage/$name"
  tar -C "$stage" -czf "$dist/$name.tar.gz" "$name"
  rm -rf "$stage"
  ls -l "$dist"
}

# Checks the Linux bundle and the Windows bundles of the targets given.
test_bundles() {
  local version arch
  version=$(project_version)
  for arch in "$@"; do
    python3 "$root/tests/bundle/bundle_test.py" --archive "$root/dist/tolgar-$version-windows-$arch.zip" \
      --engine tolgar.exe --launcher "$(wine_loader "$arch")" --probe-tool "$build/tolgar-tool" \
      --expect tolgar-tool.exe README.md licences/mingw-w64-common.txt
  done
  python3 "$root/tests/bundle/bundle_test.py" --archive "$root/dist/tolgar-$version-linux-x86_64.tar.gz" \
    --engine tolgar --probe-tool "$build/tolgar-tool" --expect tolgar-tool README.md
}
