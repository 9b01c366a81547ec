#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the check that the
# sample build needs only the build packages, the normal build, the
# sanitizer build (ASan + UBSan), the thread tests under ThreadSanitizer and
# the replay of the fuzz targets' regression corpora. Deterministic: the
# same tree gives the same runs. At its end it checks that the run left the
# source tree as it found it (scripts/tree_state.sh) and fails naming what
# changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The Python scripts the tests run import their neighbours: no caches beside them.
export PYTHONDONTWRITEBYTECODE=1
tree_before=$(mktemp)
trap 'rm -f "$tree_before"' EXIT
bash scripts/tree_state.sh snapshot "$tree_before"
bash scripts/deps.sh --tests
jobs=$(nproc)

# scripts/sample.sh must work on a machine that has only the build packages:
# a throw-away tree configured as it configures its own, with every package
# outside the build packages' dependencies hidden from pkg-config and CMake.
view=$(mktemp -d)
trap 'rm -rf "$view" "$tree_before"' EXIT
python3 scripts/build_packages_view.py "$view" $(bash scripts/deps.sh --list build) >/dev/null
if PKG_CONFIG_LIBDIR="$view/pkgconfig" pkg-config --exists cairo; then
  echo "test.sh: the build-package view shows a test-only package (cairo)"; exit 1
fi
if ! PKG_CONFIG_LIBDIR="$view/pkgconfig" PKG_CONFIG_PATH="" bash scripts/sample.sh --configure "$view/build" \
     "-DCMAKE_FIND_ROOT_PATH=$view/root" -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
     -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
     -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER > "$view/configure.log" 2>&1; then
  echo "test.sh: the sample build does not configure with the build packages of scripts/deps.sh alone:"
  tail -30 "$view/configure.log"; exit 1
fi

# Line tables (-g1) are all that a sanitizer's report or a failing test's
# backtrace needs; full debug information costs a third of the build time.
rel=("-DCMAKE_BUILD_TYPE=RelWithDebInfo" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
     "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
# -O1 keeps assertions and the sanitizers' reports exact and runs the printed
# pages about five times faster than -O0.
dbg=("-DCMAKE_BUILD_TYPE=Debug" "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1")

bash scripts/build.sh build "${rel[@]}" -DZE_TESTS=ON -DZE_BENCH=ON
ctest --test-dir build --output-on-failure -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/build.sh build-asan "${dbg[@]}" -DZE_SANITIZE=ON \
     -DZE_TESTS=ON -DZE_BENCH=OFF
ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The thread tests once more under ThreadSanitizer: only their programs and
# the modules they load are built.
cmake -S "$root" -B build-tsan -G Ninja "${dbg[@]}" -DZE_TSAN=ON \
  -DZE_TESTS=ON -DZE_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target platform_thread_tests langmon_status_thread_tests langmon_jobheader_thread_tests \
  xps_thread_tests zehs_thread_tests
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R '_thread_tests$'

# The libFuzzer targets replay their committed regression corpora with a
# fixed seed and a fixed number of runs (random fuzzing: scripts/fuzz.sh SECONDS).
bash scripts/fuzz.sh --replay build-fuzz

# Nothing above may write into the source tree (samples/ is read only).
bash scripts/tree_state.sh check "$tree_before"
