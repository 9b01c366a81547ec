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
# Whole documents: the raster sample (two pages), two documents in one run,
# a reset inside a document, and a lost write that leaves no job.
raster=$root/samples/printer-zebj-m3100
"$gdijob" --printer "$raster" "$root/samples/gdi/sample-page.txt" -o "$work/sample.pcl" > "$work/sample.log"
grep -q '^enddoc -> 1$' "$work/sample.log"
test "$(grep -c $'\f' "$work/sample.pcl")" -ge 2
cat > "$work/docs.txt" <<'SCRIPT'
startdoc first
page
fill 0 0 100 100 000000
endpage
enddoc
startdoc second
page
fill 0 0 100 100 FF0000
endpage
reset
page
fill 0 0 100 100 0000FF
endpage
enddoc
SCRIPT
"$gdijob" --printer "$raster" "$work/docs.txt" -o "$work/docs.pcl" > "$work/docs.log"
grep -q '^reset -> 1$' "$work/docs.log"
test "$(grep -c '^enddoc -> 1$' "$work/docs.log")" = 2
test "$(grep -ac '@PJL EOJ' "$work/docs.pcl")" = 2
test "$(grep -ac '@PJL JOB NAME' "$work/docs.pcl")" = 2
if "$gdijob" --printer "$raster" --fail-write 1 "$root/samples/gdi/sample-page.txt" -o "$work/lost.pcl" \
    > /dev/null 2>&1; then exit 1; fi
test ! -e "$work/lost.pcl" && test ! -e "$work/lost.pcl.part"
# Vector jobs: an instance created with the user interface's default
# DEVMODE prints the sample whole, two documents with a reset inside the
# second, a cancel (ESC E, then the job end) and a lost write (no job).
drvui=$(dirname "$gdijob")/drvui
vector=$root/samples/printer-zebj-c8850
"$drvui" defaults "$vector" -o "$work/vector.dm" > /dev/null
"$gdijob" --printer "$vector" --devmode "$work/vector.dm" "$root/samples/gdi/sample-page.txt" -o "$work/vector.pcl" \
  > "$work/vector.log"
grep -q '^enddoc -> 1$' "$work/vector.log"
test "$(tr -cd '\f' < "$work/vector.pcl" | wc -c)" = 2
test "$(grep -ac '@PJL ENTER LANGUAGE=PCL' "$work/vector.pcl")" = 1
"$gdijob" --printer "$vector" --devmode "$work/vector.dm" "$work/docs.txt" -o "$work/vdocs.pcl" > "$work/vdocs.log"
grep -q '^reset -> 1$' "$work/vdocs.log"
test "$(grep -c '^enddoc -> 1$' "$work/vdocs.log")" = 2
test "$(grep -ac '@PJL EOJ' "$work/vdocs.pcl")" = 2
"$gdijob" --printer "$vector" --devmode "$work/vector.dm" --abort-at 1 "$root/samples/gdi/sample-page.txt" \
  -o "$work/vcancel.pcl" > "$work/vcancel.log" 2>&1 || true
grep -q '^page -> 0$' "$work/vcancel.log"
if "$gdijob" --printer "$vector" --devmode "$work/vector.dm" --fail-write 1 "$root/samples/gdi/sample-page.txt" \
    -o "$work/vlost.pcl" > /dev/null 2>&1; then exit 1; fi
test ! -e "$work/vlost.pcl" && test ! -e "$work/vlost.pcl.part"
# Six damaged DEVMODE files, straight to the graphics module and through an
# application DC: each is refused with a message naming the file, and no
# job is left behind (the modules read as many bytes as a header claims).
python3 - "$work/vector.dm" "$work/damaged" <<'PY'
import struct, sys
good = open(sys.argv[1], "rb").read()
def with_header(size, extra, body=good):
    return body[:68] + struct.pack("<HH", size, extra) + body[72:]
cases = {
    "truncated": good[:1000],
    "header-only": good[:40],
    "extra-past-end": with_header(220, 0xFFFF),
    "size-past-end": with_header(0xFFFE, 4204),
    "zero-size": with_header(0, 4204),
    "odd-size": with_header(221, 4203),
}
for name, data in cases.items():
    open(sys.argv[2] + "-" + name + ".dm", "wb").write(data)
PY
for f in "$work"/damaged-*.dm; do
  for road in "" "--ui ZEBJ_UI"; do
    # shellcheck disable=SC2086
    if "$gdijob" --printer "$vector" $road --devmode "$f" "$root/samples/gdi/sample-page.txt" -o "$work/damaged.pcl" \
        > /dev/null 2> "$work/damaged.err"; then
      echo "accepted $f $road"; exit 1
    fi
    grep -q "not a DEVMODE: $f" "$work/damaged.err" || { cat "$work/damaged.err"; exit 1; }
    test ! -e "$work/damaged.pcl" && test ! -e "$work/damaged.pcl.part"
  done
done
# Damaged model data: no DC and no device, the file and the line on stderr
# (from the event log), no job.
damaged=$work/printer-damaged
mkdir -p "$damaged/driver"
cp "$root/samples/printer-zebj-m3100/printer.ini" "$root/samples/printer-zebj-m3100/data.ini" "$damaged/"
cp "$root/samples/zebj-driver/"* "$damaged/driver/"
sed -i 's/^AllPaper_port1=2360,/AllPaper_port1=99999,/' "$damaged/driver/ZEBJPAPR.DAT"
for road in "--ui ZEBJ_UI" ""; do
  # shellcheck disable=SC2086
  if ZE_MACHINE_ROOT=$work/damaged-root "$gdijob" --printer "$damaged" $road "$root/samples/gdi/sample-page.txt" \
      -o "$work/damaged.pcl" > /dev/null 2> "$work/damaged.err"; then
    echo "printed from damaged data $road"; exit 1
  fi
  test ! -e "$work/damaged.pcl" && test ! -e "$work/damaged.pcl.part"
done
ZE_MACHINE_ROOT=$work/damaged-root2 "$gdijob" --printer "$damaged" --ui ZEBJ_UI "$root/samples/gdi/sample-page.txt" \
  -o "$work/damaged.pcl" > /dev/null 2> "$work/damaged.err" || true
grep -q 'gdijob: event ZEBJ_UI: ZEBJPAPR.DAT line 11: AllPaper_port1: the printable area 99999 x 3388' \
  "$work/damaged.err" || { cat "$work/damaged.err"; exit 1; }
grep -q 'CreateDC failed (error 13)' "$work/damaged.err"  # ERROR_INVALID_DATA, the module's own
# Through an application DC: the document events run in ZEBJ_UI, their
# escapes reach ZEBJ_UM, and the user interface's DEVMODE (device drawing)
# prints the document through the vector road.
cat > "$work/ui.txt" <<'SCRIPT'
escape 11202 wtext:Quarterly
escape 11023 out:4
startdoc report
page
enddoc
SCRIPT
"$gdijob" --printer "$raster" --ui ZEBJ_UI "$work/ui.txt" -o "$work/ui.pcl" > "$work/ui.log" 2>&1 ||
  { cat "$work/ui.log"; exit 1; }
grep -q '^escape 11202 -> 1$' "$work/ui.log"
grep -q '^escape 11023 -> 1$' "$work/ui.log"
grep -q '^startdoc -> 1$' "$work/ui.log"
grep -q '^enddoc -> 1$' "$work/ui.log"
grep -aq '@PJL JOB NAME = "report"' "$work/ui.pcl"
test "$(grep -ac '@PJL ENTER LANGUAGE=PCL' "$work/ui.pcl")" = 1
test "$(tr -cd '\f' < "$work/ui.pcl" | wc -c)" = 1
test ! -e "$work/ui.pcl.part"
if "$gdijob" --printer "$raster" --ui ZEHS_UI "$work/ui.txt" -o "$work/ui.pcl" 2>/dev/null; then exit 1; fi
# A graphics module that refuses its PDEV or surface gives the application
# no DC: gdijob fails and no job is left (the platform tests' device).
refusing=$work/printer-refusing
cp -r "$raster" "$refusing"
sed -i 's/^DriverPath=.*/DriverPath=ZePfDevice.DLL/' "$refusing/printer.ini"
for part in pdev surface; do
  if ZE_PF_DEVICE_REFUSES=$part "$gdijob" --printer "$refusing" --ui ZEBJ_UI "$work/ui.txt" -o "$work/refused.pcl" \
      > "$work/refused.log" 2>&1; then cat "$work/refused.log"; exit 1; fi
  grep -q 'CreateDC failed (error [1-9]' "$work/refused.log" || { cat "$work/refused.log"; exit 1; }
  test ! -e "$work/refused.pcl" && test ! -e "$work/refused.pcl.part"
done
# The sample document through the application DC: its fills reach ZEBJ_UM
# as the DC's drawing (vector rectangles, each in its colour; the rule below
# the printable area is clipped away) and each page is also drawn as PNG.
"$gdijob" --printer "$raster" --ui ZEBJ_UI --png "$work/uipage" "$root/samples/gdi/sample-page.txt" \
  -o "$work/uisample.pcl" > "$work/uisample.log" 2>&1 || { cat "$work/uisample.log"; exit 1; }
test "$(grep -c '^page -> 1$' "$work/uisample.log")" = 2
test "$(tr -cd '\f' < "$work/uisample.pcl" | wc -c)" = 2
test "$(grep -ao 'RR[0-9]*,-[0-9]*' "$work/uisample.pcl" | wc -l)" = 12
grep -aq 'PC1,255,0,0FT1PU420,6060RR2000,-1000' "$work/uisample.pcl"
grep -aq 'PC1,0,255,255PU1120,3160RR2700,-2600' "$work/uisample.pcl"
for n in 1 2; do
  test "$(head -c 8 "$work/uipage-$n.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a
done
# A fill outside a page is refused and leaves no job.
printf 'startdoc x\nfill 0 0 10 10 000000\n' > "$work/ui-fill-outside.txt"
if "$gdijob" --printer "$raster" --ui ZEBJ_UI "$work/ui-fill-outside.txt" -o "$work/x.pcl" 2>/dev/null; then exit 1; fi
test ! -e "$work/x.pcl"
# So is a picture that is no 24-bit BMP.
printf 'startdoc x\npage\npicture ui.txt 0 0 10 10\n' > "$work/ui-not-bmp.txt"
if "$gdijob" --printer "$raster" --ui ZEBJ_UI "$work/ui-not-bmp.txt" -o "$work/x.pcl" 2> "$work/not-bmp.log"; then exit 1; fi
grep -q 'not a BMP' "$work/not-bmp.log"
test ! -e "$work/x.pcl"
# An XPS printer through the application DC: the core driver's module (the
# ConfigFile) hands each document event to the plug-in its ZEXWCORE.INI
# names. At the first document's start the plug-in stamps the job id into
# its part of the DC's DEVMODE and resets the DC with it, once: the second
# document on the same DC keeps the first id and raises no reset.
xps=$work/printer-xps-core
cp -r "$root/tools/gdijob/tests/printer-xps-core" "$xps"
cp -r "$root/xpsplugin/testdata/printer-xc9600/forms" "$root/xpsplugin/testdata/printer-xc9600/devcaps.ini" "$xps/"
cp "$root/xpsplugin/testdata/driver/"* "$xps/driver/"
printf 'startdoc report\npage\nfill 0 0 10 10 000000\nendpage\nenddoc\nstartdoc second\nenddoc\n' > "$work/xps.txt"
"$gdijob" --printer "$xps" --ui ZEXW_UI --dump "$work/xps.dm" "$work/xps.txt" -o "$work/xps.prn" > "$work/xps.log" 2>&1 ||
  { cat "$work/xps.log"; exit 1; }
test -f "$work/xps.prn"
test "$(grep -c '^startdoc -> ' "$work/xps.log")" = 2
first=$(sed -n 's/^startdoc -> //p' "$work/xps.log" | head -1)
second=$(sed -n 's/^startdoc -> //p' "$work/xps.log" | tail -1)
test "$first" -gt 0 && test "$second" -gt "$first"
# CREATEDC, then STARTDOC, STARTDOCPOST and the one reset (RESETDCPRE, RESETDCPOST) it asks for.
test "$(sed -n '1p' <(grep '^events' "$work/xps.log"))" = "events 1 2"
test "$(grep -c '^events 5 13 3 4$' "$work/xps.log")" = 1
test "$(grep -c '^events 5 13$' "$work/xps.log")" = 1
test "$(grep -c ' 3 4' "$work/xps.log")" = 1
# The DC's DEVMODE: the public part (220 bytes), the core's 16, the plug-in's
# part with the job id at 1440 of it.
test "$(od -An -tu4 -j 1676 -N4 "$work/xps.dm" | tr -d ' ')" = "$first"
test "$(od -An -c -j 220 -N11 "$work/xps.dm" | tr -d ' ')" = "ZEXPSCORE"
# The application's own DEVMODE of this printer (the id cleared) is stamped
# likewise; one of another printer (its device name changed) is not the
# plug-in's to stamp, and its DC is never reset.
python3 - "$work/xps.dm" "$work/own.dm" "$work/foreign.dm" <<'PY'
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
b[1676:1680] = bytes(4)
open(sys.argv[2], 'wb').write(b)
b[0:2] = 'Q'.encode('utf-16-le')
open(sys.argv[3], 'wb').write(b)
PY
for dm in own foreign; do
  "$gdijob" --printer "$xps" --ui ZEXW_UI --devmode "$work/$dm.dm" --dump "$work/$dm.out" "$work/xps.txt" \
    -o "$work/$dm.prn" > "$work/$dm.log" 2>&1 || { cat "$work/$dm.log"; exit 1; }
  id=$(sed -n 's/^startdoc -> //p' "$work/$dm.log" | head -1)
  stamped=$(od -An -tu4 -j 1676 -N4 "$work/$dm.out" | tr -d ' ')
  if [ "$dm" = own ]; then
    test "$stamped" = "$id" && test "$(grep -c ' 3 4' "$work/$dm.log")" = 1
  else
    test "$stamped" = 0 && test "$(grep -c ' 3 4' "$work/$dm.log")" = 0
  fi
done
# The printer's module is the core's, the plug-in is ZEXW_UI; a plug-in named
# by a path instead of a driver file is refused and the job is not run.
if "$gdijob" --printer "$xps" --ui ZEBJ_UI "$work/xps.txt" -o "$work/x.prn" 2>/dev/null; then exit 1; fi
"$gdijob" --printer "$xps" --ui ZEXWCORE "$work/xps.txt" -o "$work/x.prn" > /dev/null
printf '[OEMFiles]\nOEMConfigFile1=../ZEXW_UI.DLL\n' > "$xps/driver/ZEXWCORE.INI"
if "$gdijob" --printer "$xps" --ui ZEXW_UI "$work/xps.txt" -o "$work/x2.prn" 2>/dev/null; then exit 1; fi
test ! -e "$work/x2.prn"
# Nor does the core driver load it: without its plug-in no DC is created.
if "$gdijob" --printer "$xps" --ui ZEXWCORE "$work/xps.txt" -o "$work/x2.prn" 2>/dev/null; then exit 1; fi
test ! -e "$work/x2.prn"
# The Strata printer through its user interface alone, on a machine root of
# its own: the model caches the graphics module reads go to the printer's
# driver family, so the page prints.
printf 'startdoc fresh\npage\nfill 300 300 900 900 FF0000\nendpage\nenddoc\n' > "$work/fresh.txt"
ZE_MACHINE_ROOT=$work/fresh "$gdijob" --printer "$root/samples/printer-strata-gdi" --ui ZEHS_UI "$work/fresh.txt" \
  -o "$work/fresh.str" > /dev/null
test "$(grep -ac '@PJL ENTER LANGUAGE=STRATA' "$work/fresh.str")" = 1
test -f "$work/fresh/drives/c/ProgramData/Zepdata/Drv/ZEHS/ZEHS7200.cah"
