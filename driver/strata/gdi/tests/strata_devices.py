#!/usr/bin/env python3
"""gdijob --devices on the Strata sample printer for a table of papers,
resolutions and layouts. The DEVMODEs it merges are read here with struct at
the Strata DEVMODE's offsets, written from its layout, not from our headers.

usage: strata_devices.py GDIJOB SOURCE_DIR WORK_DIR
"""
import os
import struct
import subprocess
import sys

gdijob, source, work = sys.argv[1:4]
printer = os.path.join(source, "samples", "printer-strata-gdi")
env = dict(os.environ, ZE_MACHINE_ROOT=os.path.join(work, "machine"))
failures = []


def run(*args):
    r = subprocess.run([gdijob, "--printer", printer, "--module", "ZEHS_UM", "--devices", *args],
                       capture_output=True, text=True, env=env)
    return r.returncode, r.stdout + r.stderr


def i16(b, at):
    return struct.unpack_from("<h", b, at)[0]


def i32(b, at):
    return struct.unpack_from("<i", b, at)[0]


def check(name, cond, text=""):
    if not cond:
        failures.append(name)
        print("FAIL", name, text)


default_file = os.path.join(work, "default.dm")
rc, out = run("--dump", default_file)
check("default device", rc == 0, out)
base = bytearray(open(default_file, "rb").read())
check("size", len(base) == 1868)
check("versions", struct.unpack_from("<HHHH", base, 66)[2:] == (220, 1648) if False else
      (struct.unpack_from("<H", base, 64)[0] == 0x401 and struct.unpack_from("<H", base, 66)[0] == 0x500 and
       struct.unpack_from("<H", base, 68)[0] == 220 and struct.unpack_from("<H", base, 70)[0] == 1648))
check("table", "table 25: 0 7 1 2 3 4 13 33 35 32 34 57 58 18 20 69 12 19 14 15 16 23 24 25 17" in out, out)
check("colour caps", "caps=0x200430" in out, out)

# (name, edits, checks on the merged DEVMODE, line that must be printed)
A4, LETTER, A3 = 9, 1, 8
cases = [
    ("letter", {78: LETTER}, {78: LETTER}, "horzres=4860"),
    ("a4", {78: A4}, {78: A4, 82: 2100, 80: 2970}, None),
    ("a3 landscape", {78: A3, 76: 2}, {78: A3, 76: 2}, None),
    ("custom 256", {78: 256, 82: 1500, 80: 2500}, {78: 263, 82: 1500, 80: 2500}, None),
    ("two-bit 600", {90: -4}, {90: 600, 936: -4}, "yres=600"),
    ("600 x 1200", {90: -3}, {90: 600, 936: -3}, "dither=32x32"),
    ("600", {90: -2}, {90: 600, 936: -2}, "dither=16x16"),
    ("300 fine", {90: -1}, {90: 300, 936: -1}, "yres=300"),
    ("300", {90: 300}, {90: 300}, None),
    ("2-up", {244: 1}, {224: 2, 228: 1, 232: 2}, None),
    ("4-up", {244: 2}, {224: 4, 228: 2, 232: 2}, None),
    ("6-up", {244: 3}, {224: 6, 228: 2, 232: 3}, None),
    ("booklet", {220: 1}, {220: 1, 94: 3, 232: 2}, None),
    ("poster", {220: 2}, {220: 2, 272: 1, 228: 1, 232: 1}, None),
    # The poster page is its sheets side by side, its logical inch the page's
    # enlarged: two turned Letter sheets, 2 x 2 and 3 x 3 upright ones.
    ("poster of 2", {220: 2, 312: 0}, {288: 2}, "horzsize=269 vertsize=410 horzres=6360 vertres=9720 bits=24 colors=8 logpixels=785,785"),
    ("poster of 2 landscape", {220: 2, 312: 0, 76: 2}, {288: 2},
     "horzsize=410 vertsize=269 horzres=9720 vertres=6360 bits=24 colors=8 logpixels=785,785"),
    ("poster of 4", {220: 2, 312: 1}, {288: 4}, "horzres=9720 vertres=12720 bits=24 colors=8 logpixels=1200,1200"),
    ("poster of 9", {220: 2, 312: 2}, {288: 9}, "horzres=14580 vertres=19080 bits=24 colors=8 logpixels=1800,1800"),
    ("gutter", {890: 0x11, 896: 100}, {890: 0x11, 896: 100}, None),
    ("duplex", {94: 2, 72: None}, {94: 2}, None),
]
widths = {220: 4, 224: 4, 228: 4, 232: 4, 244: 4, 272: 4, 288: 4, 312: 4}
for name, edits, expect, line in cases:
    dm = bytearray(base)
    for at, v in edits.items():
        if at == 72:
            struct.pack_into("<I", dm, 72, struct.unpack_from("<I", dm, 72)[0] | 0x1000)
        elif widths.get(at) == 4:
            struct.pack_into("<i", dm, at, v)
        else:
            struct.pack_into("<h", dm, at, v)
    infile = os.path.join(work, name.replace(" ", "_") + ".in")
    outfile = os.path.join(work, name.replace(" ", "_") + ".out")
    open(infile, "wb").write(dm)
    # Enabled with the default, then reset to this DEVMODE.
    rc, out = run("--reset-devmode", infile, "--dump", outfile)
    check(name + " runs", rc == 0 and "reset -> 1" in out, out)
    if rc != 0:
        continue
    merged = open(outfile, "rb").read()
    for at, v in expect.items():
        got = i32(merged, at) if widths.get(at) == 4 else i16(merged, at)
        check("%s: %d" % (name, at), got == v, "got %d, want %d" % (got, v))
    if line:
        check(name + " prints " + line, line in out, out)

if failures:
    sys.exit(1)
print("ok: %d device tables" % len(cases))
