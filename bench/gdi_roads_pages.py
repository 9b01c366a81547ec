#!/usr/bin/env python3
"""gdi_roads_pages.py OUTDIR: one drawing description written twice, for the
GDI roads benchmark (bench/gdi_roads.cpp).

OUTDIR/gdi_roads.txt   a gdijob script (tools/gdijob): the pages' fills,
                       strokes, text and pictures in page pixels at 600 dpi
OUTDIR/gdi_roads.xps   the same pages as an XPS document (A4), the same
                       shapes at the same places in 1/96 inch
OUTDIR/photo.bmp, OUTDIR/photo.png   the picture of both

Eight A4 pages: colour blocks and bars, a photo-like picture stretched over
a third of the page, strokes (a frame, a polyline chart), and lines of text
in DejaVu Sans. The output is the same on every run.
"""
import math
import os
import struct
import sys
import zlib

from xps_package import write_package

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NS = "http://schemas.microsoft.com/xps/2005/06"
PAGES = 8
DPI = 600
PHOTO_W, PHOTO_H = 800, 600


def photo():
    """Rows of RGB bytes, top first: smooth hills of colour with some detail."""
    rows = []
    for y in range(PHOTO_H):
        row = bytearray()
        for x in range(PHOTO_W):
            u, v = x / PHOTO_W, y / PHOTO_H
            r = 128 + 100 * math.sin(6.0 * u + 2.0 * v)
            g = 128 + 100 * math.sin(4.0 * v - 3.0 * u + 1.0)
            b = 128 + 90 * math.cos(5.0 * (u + v)) + 20 * math.sin(40 * u) * math.sin(30 * v)
            row += bytes(max(0, min(255, int(c))) for c in (r, g, b))
        rows.append(bytes(row))
    return rows


def bmp(rows):
    stride = (PHOTO_W * 3 + 3) // 4 * 4
    body = bytearray()
    for r in reversed(rows):  # bottom-up, BGR
        line = bytearray()
        for x in range(PHOTO_W):
            line += bytes((r[3 * x + 2], r[3 * x + 1], r[3 * x]))
        body += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, PHOTO_W, PHOTO_H, 1, 24, 0, len(body), 3780, 3780, 0, 0)
    return header + info + bytes(body)


def png(rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", PHOTO_W, PHOTO_H, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


WORDS = ("every band of the page goes through the colour module into screened planes and the coder writes "
         "them in order while the next band is drawn on the same machine for both roads").split()


def page_shapes(n):
    """The drawing of page n: (kind, ...) in page pixels at 600 dpi."""
    shapes = []
    colours = ["E03020", "20A040", "2050D0", "F0C000", "A020C0", "00A0B0"]
    # Colour blocks across the top.
    for i in range(4):
        c = colours[(i + n) % len(colours)]
        shapes.append(("fill", 300 + 1050 * i, 300, 1250 + 1050 * i, 1100, c))
    # A picture over the middle third, stretched.
    shapes.append(("picture", 300, 1300, 4400, 3400))
    # A frame around it and a polyline chart.
    shapes.append(("stroke", "000000", 12, [(280, 1280), (4420, 1280), (4420, 3420), (280, 3420), (280, 1280)]))
    points = [(400 + 200 * k, 5200 - int(600 * (0.5 + 0.5 * math.sin(0.7 * k + n)))) for k in range(20)]
    shapes.append(("stroke", "C00000", 8, points))
    # Bars of a chart.
    for k in range(10):
        h = 200 + (k * 137 + n * 71) % 900
        shapes.append(("fill", 400 + 380 * k, 6300 - h, 640 + 380 * k, 6300, colours[k % len(colours)]))
    # Lines of text.
    for line in range(12):
        words = [WORDS[(line * 7 + k + n) % len(WORDS)] for k in range(9)]
        shapes.append(("text", 300, 3700 + 110 * line, 72, " ".join(words)))
    return shapes


def gdi_script(pages, font):
    out = ["# The GDI roads benchmark's pages (bench/gdi_roads_pages.py).", "startdoc GDI roads"]
    for n in range(pages):
        out.append("page")
        for s in page_shapes(n):
            if s[0] == "fill":
                out.append(f"fill {s[1]} {s[2]} {s[3]} {s[4]} {s[5]}")
            elif s[0] == "picture":
                out.append(f"picture photo.bmp {s[1]} {s[2]} {s[3]} {s[4]}")
            elif s[0] == "stroke":
                path = " ".join(("M" if i == 0 else "L") + f" {x} {y}" for i, (x, y) in enumerate(s[3]))
                out.append(f"stroke {s[1]} {s[2]} geometric round roundjoin : {path}")
            elif s[0] == "text":
                out.append(f"text {font} DejaVu_Sans {s[3]} 0 - {s[1]} {s[2]} 000000 {s[4]}")
        out.append("endpage")
    out.append("enddoc")
    return "\n".join(out) + "\n"


def px(v):
    return v * 96.0 / DPI


def xps_page(n):
    parts = [f'<FixedPage xmlns="{NS}" Width="793.76" Height="1122.56" xml:lang="en-US">']
    for s in page_shapes(n):
        if s[0] == "fill":
            x0, y0, x1, y1 = map(px, s[1:5])
            parts.append(f'<Path Fill="#FF{s[5]}" Data="M {x0:.3f},{y0:.3f} L {x1:.3f},{y0:.3f} L {x1:.3f},{y1:.3f} '
                         f'L {x0:.3f},{y1:.3f} Z"/>')
        elif s[0] == "picture":
            x0, y0, x1, y1 = map(px, s[1:5])
            parts.append(f'<Path Data="M {x0:.3f},{y0:.3f} L {x1:.3f},{y0:.3f} L {x1:.3f},{y1:.3f} L {x0:.3f},{y1:.3f} Z">'
                         f'<Path.Fill><ImageBrush ImageSource="/Resources/photo.png" Viewbox="0,0,{PHOTO_W},{PHOTO_H}" '
                         f'ViewboxUnits="Absolute" Viewport="{x0:.3f},{y0:.3f},{x1 - x0:.3f},{y1 - y0:.3f}" '
                         f'ViewportUnits="Absolute"/></Path.Fill></Path>')
        elif s[0] == "stroke":
            data = " ".join(("M" if i == 0 else "L") + f" {px(x):.3f},{px(y):.3f}" for i, (x, y) in enumerate(s[3]))
            parts.append(f'<Path Stroke="#FF{s[1]}" StrokeThickness="{px(s[2]):.3f}" StrokeLineJoin="Round" '
                         f'StrokeStartLineCap="Round" StrokeEndLineCap="Round" Data="{data}"/>')
        elif s[0] == "text":
            # gdijob places text by its cell's top; the baseline is about 0.93 em lower.
            parts.append(f'<Glyphs Fill="#FF000000" FontUri="/Resources/DejaVuSans.ttf" '
                         f'FontRenderingEmSize="{px(s[3]):.3f}" OriginX="{px(s[1]):.3f}" '
                         f'OriginY="{px(s[2] + 0.93 * s[3]):.3f}" UnicodeString="{s[4]}"/>')
    parts.append("</FixedPage>")
    return "".join(parts)


TYPES = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
         'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships'
         '+xml"/><Default Extension="fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>'
         '<Default Extension="fdoc" ContentType="application/vnd.ms-package.xps-fixeddocument+xml"/><Default '
         'Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/><Default Extension="ttf" '
         'ContentType="application/vnd.ms-opentype"/><Default Extension="png" ContentType="image/png"/></Types>')


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rows = photo()
    with open(os.path.join(out, "photo.bmp"), "wb") as f:
        f.write(bmp(rows))
    picture = png(rows)
    with open(os.path.join(out, "photo.png"), "wb") as f:
        f.write(picture)
    with open(os.path.join(out, "gdi_roads.txt"), "w") as f:
        f.write(gdi_script(PAGES, FONT))
    with open(FONT, "rb") as f:
        font = f.read()
    write_package(os.path.join(out, "gdi_roads.xps"), TYPES, [xps_page(n) for n in range(PAGES)],
                  {"photo.png": picture, "DejaVuSans.ttf": font})
    print(out)


if __name__ == "__main__":
    main()
