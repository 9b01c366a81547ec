#!/usr/bin/env bash
# gdijob on both sample printers with every escape: the job is kept, and a
# failing spool write leaves no job behind.
set -euo pipefail
gdijob=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZE_MACHINE_ROOT=$work/machine
for printer in printer-zebj-c8850 printer-zebj-m3100; do
  "$gdijob" --printer "$root/samples/$printer" "$root/tools/gdijob/tests/every_escape.txt" -o "$work/$printer.prn" \
    > "$work/$printer.log"
  # No document has started, so PASSTHROUGH has no spool buffer to go to.
  grep -q '^escape 19 -> 0$' "$work/$printer.log" || { cat "$work/$printer.log"; exit 1; }
  grep -q '^escape 17 -> 1$' "$work/$printer.log"
  grep -q '^escape 11045 -> ' "$work/$printer.log"
  grep -q '^drawescape 8 -> 1$' "$work/$printer.log"
  test -f "$work/$printer.prn"
  test ! -e "$work/$printer.prn.part"
done
grep -q '^pdev ' "$work/printer-zebj-m3100.log"
"$gdijob" --help | grep -q usage
if "$gdijob" --printer "$root/samples/printer-zebj-c8850" /nonexistent -o "$work/x.prn" 2>/dev/null; then exit 1; fi
test ! -e "$work/x.prn.part"
