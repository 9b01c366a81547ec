#!/usr/bin/python3
"""Checks a downloaded outline soft font against its source face with
fontTools: the "GT" segment must load as a TrueType file ("gdir" first,
the search fields right, the kept tables byte for byte the source's), and
each downloaded glyph must equal the source glyph point for point
(components for composites).

usage: soft_font_oracle.py GT_FILE CHARS_FILE SOURCE_FONT FACE_INDEX
CHARS_FILE: records of a 16-bit big-endian glyph id, a 32-bit big-endian
length and the glyph's bytes. Prints "ok" or the first difference.
"""
import io
import struct
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph


def main():
    gt = open(sys.argv[1], "rb").read()
    chars = open(sys.argv[2], "rb").read()
    src = TTFont(sys.argv[3], fontNumber=int(sys.argv[4]))
    count, search, selector, shift = struct.unpack(">HHHH", gt[4:12])
    tags = [gt[12 + 16 * i:16 + 16 * i].decode("latin-1") for i in range(count)]
    if tags[0] != "gdir":
        return "first table " + tags[0]
    power, log = 1, 0
    while power * 2 <= count:
        power, log = power * 2, log + 1
    if (search, selector, shift) != (16 * power, log, 16 * count - 16 * power):
        return "search fields %d %d %d" % (search, selector, shift)
    kept = [t for t in src.reader.keys() if t in ("cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep")]
    source_order = sorted(src.reader.tables)  # directories run in tag order
    if tags[1:] != [t for t in source_order if t in kept]:
        return "tables %s against %s" % (tags[1:], kept)
    font = TTFont(io.BytesIO(gt))
    for tag in tags[1:]:
        if font.reader[tag] != src.reader[tag]:
            return "table %s differs" % tag
    glyf = src["glyf"]
    order = src.getGlyphOrder()
    at, seen = 0, 0
    while at < len(chars):
        gid, length = struct.unpack(">HI", chars[at:at + 6])
        data = chars[at + 6:at + 6 + length]
        at += 6 + length
        mine = Glyph(data)
        mine.expand(glyf)
        theirs = glyf[order[gid]]
        if mine.isComposite() != theirs.isComposite():
            return "glyph %d composite differs" % gid
        if mine.isComposite():
            a = [(c.glyphName, c.x, c.y, c.flags) for c in mine.components]
            b = [(c.glyphName, c.x, c.y, c.flags) for c in theirs.components]
        else:
            a = (list(mine.coordinates), list(mine.endPtsOfContours), list(mine.flags))
            b = (list(theirs.coordinates), list(theirs.endPtsOfContours), list(theirs.flags))
        if a != b:
            return "glyph %d differs" % gid
        seen += 1
    return "ok" if seen else "no glyphs"


if __name__ == "__main__":
    print(main())
