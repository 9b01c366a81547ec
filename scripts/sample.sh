#!/usr/bin/env bash
# Installs what is missing, builds, and renders the bundled sample document
# into a PCL job (out/sample.pcl) with the sample printer samples/printer-pcl.
# The Strata job (out/sample.str, samples/printer-strata) is rendered only
# when the Strata filter module has been built (build/bin/ZEXWFilterStrata.so).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
mkdir -p out
bin=build/bin
status=0
"$bin/xpsrip" --printer samples/printer-pcl --filter pcl samples/sample.xps -o out/sample.pcl || status=$?
if [ -f "$bin/ZEXWFilterStrata.so" ]; then
  "$bin/xpsrip" --printer samples/printer-strata --filter strata samples/sample.xps -o out/sample.str || status=$?
else
  echo "sample.sh: no Strata filter in $bin (ZEXWFilterStrata.so): Strata sample skipped"
fi
exit $status
