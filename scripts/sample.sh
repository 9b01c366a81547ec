#!/usr/bin/env bash
# Installs what is missing, builds, and renders the bundled sample document
# into a PCL job (out/sample.pcl) with the sample printer samples/printer-pcl.
# The Strata job (out/sample.str, samples/printer-strata) is rendered only
# when the Strata filter module has been built (build/bin/ZEXWFilterStrata.so).
# The GDI sample script samples/gdi/sample-page.txt goes through the PCL
# graphics module as a raster job (out/sample-raster.pcl) and, with the
# user interface's default DEVMODE, as a vector job (out/sample-vector.pcl),
# and through an application DC four pages a side (out/sample-nup.pcl) and
# landscape (out/sample-landscape.pcl);
# the Strata GDI sample job goes through the Strata graphics module
# (out/sample-gdi.str, and 4-up and as a booklet: out/sample-gdi-4up.str,
# out/sample-gdi-booklet.str). The PostScript sample samples/sample.ps goes through
# the sample PostScript printer samples/printer-ps: the user-interface
# plug-in's sheet chooses a watermark, and the rendering plug-in makes the
# job from the DEVMODE it left (out/sample-ps.prn: PJL and PostScript).
#
# The build leaves out the tests and benchmarks, so it needs only the build
# packages of scripts/deps.sh. sample.sh --configure DIR [CMAKE_ARGS...]
# configures DIR exactly so and does nothing else (scripts/test.sh checks
# with it that the build packages alone suffice).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
options=(-DCMAKE_BUILD_TYPE=Release -DZE_TESTS=OFF -DZE_BENCH=OFF)
if [ "${1:-}" = "--configure" ]; then
  dir=${2:?sample.sh --configure DIR [CMAKE_ARGS...]}
  shift 2
  exec cmake -S "$root" -B "$dir" -G Ninja "${options[@]}" "$@"
fi
bash scripts/deps.sh
bash scripts/build.sh build "${options[@]}"
mkdir -p out
bin=build/bin
status=0
"$bin/xpsrip" --printer samples/printer-pcl --filter pcl samples/sample.xps -o out/sample.pcl || status=$?
if [ -f "$bin/ZEXWFilterStrata.so" ]; then
  "$bin/xpsrip" --printer samples/printer-strata --filter strata samples/sample.xps -o out/sample.str || status=$?
else
  echo "sample.sh: no Strata filter in $bin (ZEXWFilterStrata.so): Strata sample skipped"
fi
# The GDI sample through the PCL graphics module: a raster job (no DEVMODE,
# the model without resident fonts).
"$bin/gdijob" --printer samples/printer-zebj-m3100 samples/gdi/sample-page.txt -o out/sample-raster.pcl \
  > /dev/null || status=$?
# The same as a vector job: an instance created with the colour model's
# default DEVMODE.
devmode=$(mktemp)
"$bin/drvui" defaults samples/printer-zebj-c8850 -o "$devmode" > /dev/null &&
  "$bin/gdijob" --printer samples/printer-zebj-c8850 --devmode "$devmode" samples/gdi/sample-page.txt \
    -o out/sample-vector.pcl > /dev/null || status=$?
# Printed through an application DC on the colour model: four pages a side
# (out/sample-nup.pcl) and landscape (out/sample-landscape.pcl).
if [ -s "$devmode" ]; then
  "$bin/gdijob" --printer samples/printer-zebj-c8850 --ui ZEBJ_UI --devmode "$devmode" --nup 4 \
    samples/gdi/sample-page.txt -o out/sample-nup.pcl > /dev/null || status=$?
  "$bin/gdijob" --printer samples/printer-zebj-c8850 --ui ZEBJ_UI --devmode "$devmode" --landscape \
    samples/gdi/sample-page.txt -o out/sample-landscape.pcl > /dev/null || status=$?
fi
rm -f "$devmode"
# The Strata GDI sample job through the Strata graphics module, banded, in
# colour (out/sample-gdi.str).
"$bin/gdijob" --printer samples/printer-strata-gdi --module ZEHS_UM --model banding --colour \
  samples/printer-strata-gdi/sample-job.txt -o out/sample-gdi.str > /dev/null || status=$?
# The same job four pages a side (out/sample-gdi-4up.str) and as a booklet
# (out/sample-gdi-booklet.str).
"$bin/gdijob" --printer samples/printer-strata-gdi --module ZEHS_UM --model banding --colour --nup 4 \
  samples/printer-strata-gdi/sample-job.txt -o out/sample-gdi-4up.str > /dev/null || status=$?
"$bin/gdijob" --printer samples/printer-strata-gdi --module ZEHS_UM --model banding --colour --booklet \
  samples/printer-strata-gdi/sample-job.txt -o out/sample-gdi-booklet.str > /dev/null || status=$?
# The PostScript sample: what the sheet writes (its printer data) goes to
# the printer as installed in the machine root; the checkout stays as it is.
ps=$(mktemp -d)
"$bin/pshost" ui --printer samples/printer-ps --items samples/printer-ps/sample-items.txt \
  --script samples/printer-ps/sample-sheet.txt --devmode-out "$ps/sample.devmode" > /dev/null &&
  "$bin/pshost" render --printer samples/printer-ps --devmode "$ps/sample.devmode" samples/sample.ps \
    -o out/sample-ps.prn > /dev/null || status=$?
rm -rf "$ps"
exit $status
