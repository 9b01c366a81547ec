#!/usr/bin/env python3
"""Reads the device-font data module's resources with struct and checks them
against the fonts through fontTools.

font_data_oracle.py RESDIR FONTDIR: RESDIR holds TYPE_ID.bin, one file per
resource. Prints one line per finding ("BAD ..."), the counts, then "DONE".

Layouts: directory = u32 count, u32 bytes (size - 8), count 72-byte records,
names (UTF-16LE). Record: u64 name offset (from byte 8), u16 glyph set, u16
variant, u16 metrics id, u16 code page, u16 vertical, u16 0, u32 attributes,
3 x u64, u32 cell entries, u32 style, u32 vertical face, u32 typeface,
char[4] symbol set, u32 0. Metrics block = u32 0x10000, u32 size, u32 name
offset, u32 IFIMETRICS offset, u32 kerning pairs, u32 kerning offset,
56 bytes, 256 x u16 widths, 11340 x u16 Shift-JIS widths for proportional
double-byte faces. IFIMETRICS: u32 cjThis, u32 extra, i32 family, style,
face, unique name offsets; flInfo at 48, fwdUnitsPerEm at 56, fwdMaxCharInc
at 78.
"""
import os
import struct
import sys

from fontTools.ttLib import TTCollection, TTFont

LIB, DJV, WQY = "liberation2/", "dejavu/", "wqy/wqy-zenhei.ttc"
# Which font each face is measured from (file, face of a collection).
SOURCES = {
    "Courier": (LIB + "LiberationMono-Regular.ttf", 0), "Courier Italic": (LIB + "LiberationMono-Italic.ttf", 0),
    "Courier Bold": (LIB + "LiberationMono-Bold.ttf", 0), "Courier Bold Italic": (LIB + "LiberationMono-BoldItalic.ttf", 0),
    "CG Times": (LIB + "LiberationSerif-Regular.ttf", 0), "CG Times Italic": (LIB + "LiberationSerif-Italic.ttf", 0),
    "CG Times Bold": (LIB + "LiberationSerif-Bold.ttf", 0), "CG Times Bold Italic": (LIB + "LiberationSerif-BoldItalic.ttf", 0),
    "Helvetica": (LIB + "LiberationSans-Regular.ttf", 0), "Helvetica Oblique": (LIB + "LiberationSans-Italic.ttf", 0),
    "Helvetica Bold": (LIB + "LiberationSans-Bold.ttf", 0), "Helvetica Bold Oblique": (LIB + "LiberationSans-BoldItalic.ttf", 0),
    "Letter Gothic": (DJV + "DejaVuSansMono.ttf", 0), "Letter Gothic Italic": (DJV + "DejaVuSansMono-Oblique.ttf", 0),
    "Letter Gothic Bold": (DJV + "DejaVuSansMono-Bold.ttf", 0),
    "Letter Gothic Bold Italic": (DJV + "DejaVuSansMono-BoldOblique.ttf", 0),
    "Kaku Gothic": (WQY, 1), "@Kaku Gothic": (WQY, 1), "Kaku PGothic": (WQY, 0), "@Kaku PGothic": (WQY, 0),
    "Arial": (LIB + "LiberationSans-Regular.ttf", 0), "Times New Roman": (LIB + "LiberationSerif-Regular.ttf", 0),
    "Courier New": (LIB + "LiberationMono-Regular.ttf", 0),
}

bad = []


def read(resdir, rtype, rid):
    path = os.path.join(resdir, "%d_%d.bin" % (rtype, rid))
    return open(path, "rb").read() if os.path.exists(path) else None


def wstr(data, at):
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def directory(data):
    count, size = struct.unpack_from("<II", data, 0)
    if size + 8 != len(data):
        bad.append("directory size %d + 8 != %d" % (size, len(data)))
    recs = []
    for i in range(count):
        r = struct.unpack_from("<QHHHHHHIQQQIIII4sI", data, 8 + 72 * i)
        recs.append({"name": wstr(data, 8 + r[0]), "gs": r[1], "variant": r[2], "metrics": r[3], "cp": r[4],
                     "vertical": r[5], "attr": r[7], "style": r[12], "vface": r[13], "typeface": r[14],
                     "symbol": r[15].rstrip(b"\0").decode()})
    return recs


def scaled(v, em):
    return (v * 2000 + em) // (2 * em)


def single_char(cp932, code):
    if code < 0x20 or code == 0x7F:
        return None
    try:
        return bytes([code]).decode("cp932" if cp932 else "cp1252")
    except UnicodeDecodeError:
        return None


def width(font, ch):
    if ch is None:
        return 0
    g = font.getBestCmap().get(ord(ch))
    if g is None:
        return 0
    return scaled(font["hmtx"][g][0], font["head"].unitsPerEm)


def main():
    resdir, fontdir = sys.argv[1], sys.argv[2]
    recs = directory(read(resdir, 272, 1))
    second = directory(read(resdir, 373, 2))
    fonts = {}
    for r in recs:
        src = SOURCES.get(r["name"])
        if src is None:
            bad.append("unknown face " + r["name"])
            continue
        if src not in fonts:
            path = os.path.join(fontdir, src[0])
            fonts[src] = TTCollection(path).fonts[src[1]] if path.endswith(".ttc") else TTFont(path)
        font = fonts[src]
        m = read(resdir, 258, r["metrics"])
        if m is None:
            bad.append("no metrics %d for %s" % (r["metrics"], r["name"]))
            continue
        version, size, name_at, ifi_at, pairs, kern_at = struct.unpack_from("<6I", m, 0)
        if version != 0x10000 or size != len(m):
            bad.append("%s: header %x %d of %d" % (r["name"], version, size, len(m)))
        if m[name_at:m.index(b"\0", name_at)].decode() != r["name"]:
            bad.append("%s: printer name" % r["name"])
        cp932 = r["cp"] == 932
        widths = struct.unpack_from("<256H", m, 80)
        for code in range(256):
            want = width(font, single_char(cp932, code))
            if widths[code] != want:
                bad.append("%s: width of %02X is %d, font %d" % (r["name"], code, widths[code], want))
        cj_this, _, fam, sty, face, uniq = struct.unpack_from("<IIiiii", m, ifi_at)
        (fl_info,) = struct.unpack_from("<I", m, ifi_at + 48)
        (em,) = struct.unpack_from("<h", m, ifi_at + 56)
        (max_inc,) = struct.unpack_from("<h", m, ifi_at + 78)
        if em != 1000 or wstr(m, ifi_at + face) != r["name"] or ifi_at + cj_this > len(m):
            bad.append("%s: IFIMETRICS em %d face %r" % (r["name"], em, wstr(m, ifi_at + face)))
        if max_inc != scaled(font["hhea"].advanceWidthMax, font["head"].unitsPerEm):
            bad.append("%s: fwdMaxCharInc %d" % (r["name"], max_inc))
        fixed_dbcs = bool(fl_info & 0x00800000)
        if cp932 and not fixed_dbcs:
            dbcs = struct.unpack_from("<11340H", m, 592)
            for row in range(60):
                lead = 0x81 + row if row < 31 else 0xE0 + row - 31
                for trail in range(0x40, 0xFD):
                    try:
                        ch = bytes([lead, trail]).decode("cp932")
                    except UnicodeDecodeError:
                        ch = None
                    want = width(font, ch)
                    got = dbcs[(trail - 0x40) + 189 * row]
                    if got != want:
                        bad.append("%s: width of %02X%02X is %d, font %d" % (r["name"], lead, trail, got, want))
        if pairs:
            kern = {}
            for t in font["kern"].kernTables:
                kern.update(t.kernTable)
            cmap = font.getBestCmap()
            for i in range(pairs):
                a, b, k = struct.unpack_from("<HHh", m, kern_at + 6 * i)
                want = kern.get((cmap.get(a), cmap.get(b)))
                if want is None or scaled(want, font["head"].unitsPerEm) != k:
                    bad.append("%s: kerning %04X %04X %d" % (r["name"], a, b, k))
    for line in bad[:40]:
        print("BAD", line)
    print("records", len(recs), "japanese", sum(1 for r in recs if r["cp"] == 932),
          "substitute", sum(1 for r in recs if r["attr"] & 0x4000), "second", len(second),
          second[0]["name"] if second else "", second[0]["typeface"] if second else "", second[0]["symbol"] if second else "")
    print("DONE")


main()
