#!/usr/bin/python3
"""Winding numbers at pixel centres for the region tests.

  region_oracle.py W H X,Y X,Y ...   prints the pixels (x y, one a line) of the
                                     W x H picture whose centre (x + 0.5,
                                     y + 0.5) has a nonzero winding number
                                     about the polygon
"""
import sys


def winding(px, py, pts):
    n = 0
    for (x1, y1), (x2, y2) in zip(pts, pts[1:] + pts[:1]):
        cross = (x2 - x1) * (py - y1) - (px - x1) * (y2 - y1)
        if y1 <= py < y2 and cross > 0:
            n += 1
        elif y2 <= py < y1 and cross < 0:
            n -= 1
    return n


w, h = int(sys.argv[1]), int(sys.argv[2])
pts = [tuple(int(v) for v in p.split(",")) for p in sys.argv[3:]]
for y in range(h):
    for x in range(w):
        if winding(x + 0.5, y + 0.5, pts):
            print(x, y)
