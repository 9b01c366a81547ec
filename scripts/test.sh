#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build and
# the sanitizer build (ASan + UBSan).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh --tests
jobs=$(nproc)

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# -O1 keeps assertions and the sanitizers' reports exact and runs the printed
# pages about five times faster than -O0.
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DZE_SANITIZE=ON -DZE_BENCH=OFF
ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The thread tests once more under ThreadSanitizer: only their programs and
# the modules they load are built.
cmake -S "$root" -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DZE_TSAN=ON \
  -DZE_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target platform_thread_tests langmon_status_thread_tests
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan.supp" ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R '_thread_tests$'

# The libFuzzer targets of the page markup readers, 20 s each.
bash scripts/fuzz.sh 20 build-fuzz
