#!/usr/bin/python3
"""Independent readings of what the rasterising DC draws, by Pillow.

  pixels PNG OUT      the PNG decoded by Pillow: "W H MODE" then raw RGB
                      (or L) bytes written to OUT
  inkbox FONT PPEM ANGLE TEXT ALIGN W H X,Y [X,Y ...]
                      the ink box (left top right bottom, right and bottom
                      exclusive) of TEXT drawn by Pillow at PPEM pixels per
                      em from each point, turned ANGLE degrees
                      counter-clockwise about it; ALIGN "baseline" puts the
                      point on the baseline, "bottom" at the bottom of the
                      text's cell; with W and H not 0 only the ink on the
                      W x H page counts
  inkboxes JOBS       inkbox for each line of the file JOBS: FONT, PPEM,
                      ANGLE, TEXT, ALIGN, W, H and the points (X,Y
                      separated by spaces) separated by tabs; a box a line
  winding W H X,Y X,Y ...
                      for each pixel centre of a W x H grid, 1 when the
                      polygon winds around it (nonzero), else 0; rows
                      separated by newlines
"""
import math
import sys

from PIL import Image, ImageDraw, ImageFont


def pixels(path, out):
    img = Image.open(path)
    img.load()
    mode = "L" if img.mode in ("1", "L") else "RGB"
    img = img.convert(mode)
    with open(out, "wb") as f:
        f.write(("%d %d %s\n" % (img.width, img.height, mode)).encode())
        f.write(img.tobytes())


_fonts = {}


def inkbox(font_path, ppem, angle, text, align, width, height, origins):
    import numpy
    key = (font_path, ppem)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(font_path, ppem, layout_engine=ImageFont.Layout.BASIC)
    font = _fonts[key]
    ascent, descent = font.getmetrics()
    advances = [round(font.getlength(c)) for c in text]
    pad = ppem
    img = Image.new("L", (sum(advances) + 2 * pad, ascent + descent + 2 * pad), 0)
    draw = ImageDraw.Draw(img)
    bx, by = pad, pad + ascent
    pen = 0
    for c, a in zip(text, advances):
        draw.text((bx + pen, by), c, font=font, fill=255, anchor="ls")
        pen += a
    ys, xs = numpy.nonzero(numpy.asarray(img) >= 128)
    if len(xs) == 0:
        print("0 0 0 0")
        return
    # Every ink pixel's four corners, from the baseline's start.
    px = numpy.concatenate([xs, xs + 1, xs, xs + 1]).astype(float) - bx
    py = numpy.concatenate([ys, ys, ys + 1, ys + 1]).astype(float) - by
    t = math.radians(angle)
    cs, sn = math.cos(t), math.sin(t)
    # Turned counter-clockwise on a y-down page; a reference at the bottom
    # of the text's cell lies the descent below the baseline.
    down = descent if align == "bottom" else 0
    rx = px * cs + (py - down) * sn
    ry = -px * sn + (py - down) * cs
    box = None
    for ox, oy in origins:
        x, y = rx + ox, ry + oy
        if width and height:
            keep = (x >= 0) & (x <= width) & (y >= 0) & (y <= height)
            x, y = x[keep], y[keep]
        if len(x) == 0:
            continue
        b = (math.floor(x.min()), math.floor(y.min()), math.ceil(x.max()), math.ceil(y.max()))
        box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]), max(box[3], b[3]))
    print("%d %d %d %d" % (box if box else (0, 0, 0, 0)))


def winding(w, h, points):
    rows = []
    for y in range(h):
        yc = y + 0.5
        row = []
        for x in range(w):
            xc = x + 0.5
            wn = 0
            for i in range(len(points)):
                (x0, y0), (x1, y1) = points[i], points[(i + 1) % len(points)]
                if y0 <= yc < y1 or y1 <= yc < y0:
                    xi = x0 + (yc - y0) * (x1 - x0) / (y1 - y0)
                    if xi <= xc:  # a centre on a left edge is inside, on a right edge outside
                        wn += 1 if y1 > y0 else -1
            row.append("1" if wn else "0")
        rows.append("".join(row))
    print("\n".join(rows))


def main(argv):
    if argv[0] == "pixels":
        pixels(argv[1], argv[2])
    elif argv[0] == "inkbox":
        origins = [tuple(float(v) for v in p.split(",")) for p in argv[8:]]
        inkbox(argv[1], int(argv[2]), float(argv[3]), argv[4], argv[5], int(argv[6]), int(argv[7]), origins)
    elif argv[0] == "inkboxes":
        # One inkbox job a line (its arguments after the command), one box a line.
        with open(argv[1]) as jobs:
            for line in jobs:
                a = line.split("\t")
                if len(a) < 8:
                    continue
                origins = [tuple(float(v) for v in p.split(",")) for p in a[7].split()]
                inkbox(a[0], int(a[1]), float(a[2]), a[3], a[4], int(a[5]), int(a[6]), origins)
    elif argv[0] == "winding":
        pts = [tuple(float(v) for v in p.split(",")) for p in argv[3:]]
        winding(int(argv[1]), int(argv[2]), pts)


if __name__ == "__main__":
    main(sys.argv[1:])
