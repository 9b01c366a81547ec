#!/usr/bin/env python3
"""glyph_set_oracle.py ID FILE: checks a serialized glyph set (u32 header
size, u32 flags, u32 glyphs, u32 runs, runs of u16 first, u16 count, u32,
then u32 handles) against Python's codecs: every character U+0020..U+FFFF
but C1 controls, surrogates and private use, that the code page encodes in one or two bytes and decodes back, the EUC
range alone for GB2312 and KS C 5601, the code as handle (lead byte high).
Prints the counts, each handle that does not decode to its character, then
DONE."""
import struct
import sys

CODECS = {6: ("cp932", False), 7: ("gbk", True), 9: ("cp950", False), 10: ("cp949", True)}


def expected(codec, euc):
    out = []
    for c in range(0x20, 0x10000):
        if 0xD800 <= c <= 0xDFFF or 0x7F <= c <= 0x9F or 0xE000 <= c <= 0xF8FF:
            continue
        ch = chr(c)
        try:
            b = ch.encode(codec)
            if b.decode(codec) != ch or len(b) > 2:
                continue
        except (UnicodeEncodeError, UnicodeDecodeError):
            continue
        if euc and (b[0] >= 0x80 if len(b) == 1 else not (0xA1 <= b[0] <= 0xFE and 0xA1 <= b[1] <= 0xFE)):
            continue
        out.append((c, b[0] << 8 | b[1] if len(b) == 2 else b[0]))
    return out


def main():
    gid, path = int(sys.argv[1]), sys.argv[2]
    data = open(path, "rb").read()
    head, _, glyphs, runs = struct.unpack_from("<4I", data, 0)
    got = []
    handles = struct.unpack_from("<%dI" % glyphs, data, head)
    k = 0
    for r in range(runs):
        first, count, _ = struct.unpack_from("<HHI", data, 16 + 8 * r)
        for i in range(count):
            got.append((first + i, handles[k]))
            k += 1
    codec, euc = CODECS[gid]
    # Every handle must decode to its character. (The set comes from the
    # system's converters; where Python's table gives a character a second
    # code, or knows a character the system's does not, that is counted apart.)
    wrong = 0
    for c, h in got:
        b = bytes([h >> 8, h & 0xFF]) if h > 0xFF else bytes([h])
        try:
            ok = b.decode(codec) == chr(c)
        except UnicodeDecodeError:
            ok = False
        if not ok:
            wrong += 1
            if wrong <= 5:
                print("WRONG U+%04X %X" % (c, h))
    chars = set(c for c, _ in got)
    want = set(c for c, _ in expected(codec, euc))
    print("glyphs", len(got), "runs", runs, "python", len(want), "python only", len(want - chars),
          "system only", len(chars - want))
    print("wrong", wrong)
    print("DONE")


main()
