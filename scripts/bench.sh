#!/usr/bin/env bash
# Builds a release tree and runs every benchmark; each prints our figure, its
# peer's or the machine's bound measured in the same run, and the ratio.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh --tests
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release
export ZE_BUILD_BIN="$root/build-release/bin" ZE_SOURCE_DIR="$root"
status=0
for b in build-release/bin/bench_*; do
  echo "== $(basename "$b")"
  "$b" || status=$?
done
exit $status
