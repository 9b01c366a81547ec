#!/usr/bin/python3
# Independent reading of a font file with fontTools, in lines the font tests
# parse: gdi_font_oracle.py FONT FACE [CODES] [GLYPHS]
# CODES and GLYPHS are comma-separated (codes in hex).
import sys
from fontTools.ttLib import TTFont, TTCollection


def make_cff(path, family="Test CFF"):
    """A two-glyph OpenType font with CFF outlines: "A" is one cubic arch."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.t2CharStringPen import T2CharStringPen
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({0x41: "A"})
    notdef = T2CharStringPen(500, None)
    notdef.moveTo((50, 0)); notdef.lineTo((450, 0)); notdef.lineTo((450, 700)); notdef.lineTo((50, 700))
    notdef.closePath()
    arch = T2CharStringPen(600, None)
    arch.moveTo((100, 0)); arch.curveTo((100, 300), (500, 300), (500, 0)); arch.closePath()
    fb.setupCFF("TestCFF-Bold", {"FullName": "Test CFF Bold"},
                {".notdef": notdef.getCharString(), "A": arch.getCharString()}, {})
    fb.setupHorizontalMetrics({".notdef": (500, 50), "A": (600, 100)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Bold", "fullName": family + " Bold",
                       "psName": family.replace(" ", "") + "-Bold"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                fsSelection=0x20, usWeightClass=700)
    fb.setupPost()
    fb.save(path)


if sys.argv[1] == "--make-cff":
    make_cff(*sys.argv[2:4])
    sys.exit(0)

path, face = sys.argv[1], int(sys.argv[2])
codes = [int(c, 16) for c in sys.argv[3].split(",") if c] if len(sys.argv) > 3 else []
glyphs = [int(g) for g in sys.argv[4].split(",") if g] if len(sys.argv) > 4 else []

with open(path, "rb") as f:
    is_collection = f.read(4) == b"ttcf"
if is_collection:
    collection = TTCollection(path)
    print("numfaces", len(collection.fonts))
    font = collection.fonts[face]
else:
    print("numfaces", 1)
    font = TTFont(path)

order = font.getGlyphOrder()
print("upem", font["head"].unitsPerEm)
print("numglyphs", font["maxp"].numGlyphs)
best = font.getBestCmap() or {}
for c in codes:
    name = best.get(c)
    print("cmap", c, font.getGlyphID(name) if name else -1)
hmtx = font["hmtx"]
for g in glyphs:
    print("adv", g, hmtx[order[g]][0])
if "glyf" in font:
    glyf = font["glyf"]
    for g in glyphs:
        gl = glyf[order[g]]
        if gl.isComposite():
            coords, ends, flags = gl.getCoordinates(glyf)
        elif gl.numberOfContours > 0:
            coords, ends, flags = gl.getCoordinates(glyf)
        else:
            coords, ends, flags = [], [], []
        gl.recalcBounds(glyf)
        xmin = getattr(gl, "xMin", 0)
        ymin = getattr(gl, "yMin", 0)
        xmax = getattr(gl, "xMax", 0)
        ymax = getattr(gl, "yMax", 0)
        print("glyph", g, xmin, ymin, xmax, ymax, len(ends))
        contour = 0
        for i, (x, y) in enumerate(coords):
            print("pt", g, contour, x, y, flags[i] & 1)
            if contour < len(ends) and i == ends[contour]:
                contour += 1
for rec in font["name"].names:
    if rec.platformID == 3 and rec.nameID in (1, 2, 3, 4, 6):
        raw = rec.string if isinstance(rec.string, bytes) else rec.string.encode("utf-16-be")
        print("name", rec.nameID, rec.platEncID, rec.langID, raw.hex() or "-")
os2 = font["OS/2"]
print("typo", os2.sTypoAscender, os2.sTypoDescender)
print("win", os2.usWinAscent, os2.usWinDescent)
print("weight", os2.usWeightClass)
print("fsselection", os2.fsSelection)
print("hmetrics", font["hhea"].numberOfHMetrics)
print("locformat", font["head"].indexToLocFormat)
print("tables", " ".join(sorted(font.keys())))
