#!/usr/bin/env bash
# A printer installed by another build tree whose bin/ is gone prints from
# this tree: the spooler relinks the installed printer's modules to this
# build's and says which link was stale. The first tree is a copy of this
# build's bin/ (its own platform library loaded through LD_LIBRARY_PATH, so
# that it links the printer to its own modules), renamed away once it has
# printed.
set -euo pipefail
bin=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZE_MACHINE_ROOT=$work/machine
unset ZE_MODULE_PATH ZE_BUILD_BIN
first=$work/first/bin
mkdir -p "$first"
for f in "$bin"/*.so "$bin/gdijob" "$bin/drvui"; do
  ln "$f" "$first/" 2>/dev/null || cp -p "$f" "$first/"
done
script=$root/samples/gdi/sample-page.txt
for printer in printer-zebj-m3100 printer-zebj-c8850; do
  LD_LIBRARY_PATH=$first "$first/gdijob" --printer "$root/samples/$printer" "$script" -o "$work/$printer-first.pcl" \
    > "$work/first.log" 2>&1 || { cat "$work/first.log"; exit 1; }
  link=$(readlink "$ZE_MACHINE_ROOT/printers/$printer/driver/ZEBJ_UM.so")
  [ "$link" = "$first/ZEBJ_UM.so" ] || { echo "$printer: the first tree linked ZEBJ_UM.so to $link"; exit 1; }
done
mv "$first" "$work/first/bin.removed"

for printer in printer-zebj-m3100 printer-zebj-c8850; do
  "$bin/gdijob" --printer "$root/samples/$printer" "$script" -o "$work/$printer.pcl" > "$work/second.log" 2>&1 ||
    { cat "$work/second.log"; exit 1; }
  grep -q "^enddoc -> 1$" "$work/second.log" || { cat "$work/second.log"; exit 1; }
  # One line for the printer, naming a stale link and how many more there were.
  said=$(grep -c "another build" "$work/second.log" || true)
  grep -q "^printer $printer was installed from another build: reinstalled (.*/driver/[A-Za-z0-9_]*\.so linked to $first/[A-Za-z0-9_]*\.so; [0-9]* more modules relinked)$" \
    "$work/second.log" && [ "$said" = 1 ] || { echo "$printer: no word of the stale links"; cat "$work/second.log"; exit 1; }
  cmp -s "$work/$printer-first.pcl" "$work/$printer.pcl" || { echo "$printer: the jobs of the two trees differ"; exit 1; }
  [ "$(readlink -f "$ZE_MACHINE_ROOT/printers/$printer/driver/ZEBJ_UM.so")" = "$(readlink -f "$bin/ZEBJ_UM.so")" ]
  # Once relinked, the printer is quiet.
  "$bin/gdijob" --printer "$root/samples/$printer" "$script" -o "$work/$printer.pcl" > "$work/again.log" 2>&1
  if grep -q "another build" "$work/again.log"; then cat "$work/again.log"; exit 1; fi
done
# The installed printer answers by its name alone, from the second tree.
"$bin/drvui" defaults printer-zebj-c8850 -o "$work/dm.bin" > /dev/null
test -s "$work/dm.bin"
