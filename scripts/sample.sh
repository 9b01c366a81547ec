#!/usr/bin/env bash
# Installs what is missing, builds, and renders the bundled sample document
# into a PCL job and a Strata job under out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
mkdir -p out
bin=build/bin
status=0
for filter in pcl strata; do
  ext=$filter; [ $filter = strata ] && ext=str
  "$bin/xpsrip" --printer samples/printer-$filter --filter $filter \
      samples/sample.xps -o out/sample.$ext || status=$?
done
exit $status
