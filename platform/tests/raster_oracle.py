#!/usr/bin/python3
"""Independent readings of what the rasterising DC draws, by Pillow.

  pixels PNG OUT      the PNG decoded by Pillow: "W H MODE" then raw RGB
                      (or L) bytes written to OUT
  inkbox FONT PPEM ANGLE TEXT X Y
                      the ink box (left top right bottom, right and bottom
                      exclusive) of TEXT drawn by Pillow at PPEM pixels per
                      em, its baseline starting at (X, Y), turned ANGLE
                      degrees counter-clockwise about that point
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


def inkbox(font_path, ppem, angle, text, ox, oy):
    font = ImageFont.truetype(font_path, ppem, layout_engine=ImageFont.Layout.BASIC)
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
    t = math.radians(angle)
    cs, sn = math.cos(t), math.sin(t)
    xs, ys = [], []
    data = img.load()
    for y in range(img.height):
        for x in range(img.width):
            if data[x, y] < 128:
                continue
            for cx, cy in ((x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1)):
                px, py = cx - bx, cy - by
                xs.append(px * cs + py * sn)
                ys.append(-px * sn + py * cs)
    if not xs:
        print("0 0 0 0")
        return
    print("%d %d %d %d" % (math.floor(min(xs) + ox), math.floor(min(ys) + oy),
                           math.ceil(max(xs) + ox), math.ceil(max(ys) + oy)))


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
        inkbox(argv[1], int(argv[2]), float(argv[3]), argv[4], float(argv[5]), float(argv[6]))
    elif argv[0] == "winding":
        pts = [tuple(float(v) for v in p.split(",")) for p in argv[3:]]
        winding(int(argv[1]), int(argv[2]), pts)


if __name__ == "__main__":
    main(sys.argv[1:])
