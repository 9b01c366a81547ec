#!/usr/bin/env bash
# gdi_job_hashes.sh BIN OUT: the sha256 of every job that the built gdijob in
# BIN writes for the GDI scripts of the tree (the samples, gdijob's test
# scripts, the gdi_roads pages) through the Strata graphics module in its
# models and layouts and through both PCL sample printers, one line each
# ("printer script options rc=STATUS hash"), into OUT. Each job prints into a
# machine root of its own (a layout setting left by one job changes no
# other), with BIN's modules (a copy of a build kept for comparison prints
# with its own modules). Two trees print the same bytes when their files are
# equal.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?gdi_job_hashes.sh BIN OUT}" && pwd)
out=$(realpath -m "${2:?gdi_job_hashes.sh BIN OUT}")
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/gdi_roads_pages.py "$work/pages" > /dev/null || exit 2
scripts=(samples/printer-strata-gdi/sample-job.txt samples/gdi/sample-page.txt "$work/pages/gdi_roads.txt"
         tools/gdijob/tests/every_escape.txt tools/gdijob/tests/vector_shapes.txt tools/gdijob/tests/vector_text.txt
         tools/gdijob/tests/vector_paths.txt)
strata=("--model banding --colour" "--model banding --mono" "--model banding --colour --quality -4"
        "--model device --colour" "--model device --mono" "--model device --colour --quality -4"
        "--model banding --colour --nup 4" "--model banding --colour --booklet" "--model banding --colour --landscape"
        "--model banding --mono --poster 2" "--model device --colour --nup 2 --duplex 2")
: > "$out"
job() {  # job LABEL ARGS...: one job in a fresh machine root
  local label=$1 status hash=
  shift
  rm -rf "$work/root" "$work/data" "$work/job"
  mkdir -p "$work/root" "$work/data"
  ZE_MACHINE_ROOT=$work/root XDG_DATA_HOME=$work/data LD_LIBRARY_PATH=$bin ZE_MODULE_PATH=$bin \
    "$bin/gdijob" "$@" -o "$work/job" > /dev/null 2>&1
  status=$?
  [ -f "$work/job" ] && hash=$(sha256sum < "$work/job" | cut -c1-64)
  echo "$label rc=$status $hash" >> "$out"
}
for s in "${scripts[@]}"; do
  name=$(basename "$s")
  for m in "${strata[@]}"; do
    # shellcheck disable=SC2086  # the options are words
    job "strata $name $m" --printer samples/printer-strata-gdi --module ZEHS_UM $m "$s"
  done
  for p in printer-zebj-m3100 printer-zebj-c8850; do job "pcl $p $name" --printer "samples/$p" "$s"; done
done
echo "gdi_job_hashes: $(grep -c ' rc=0 ' "$out") jobs printed, $(grep -vc ' rc=0 ' "$out") refused, in $out"
