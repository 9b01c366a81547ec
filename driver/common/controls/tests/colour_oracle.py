#!/usr/bin/python3
"""Python's colorsys for the colour-adjustment tests.

  hsv R,G,B ...      one line per colour: hue (degrees), saturation (percent)
                     and value (0-255) as floats
  rgb H,S,V ...      one line per triple (degrees, percent, 0-255): red,
                     green and blue (0-255) as floats
"""
import colorsys
import sys

if sys.argv[1] == "hsv":
    for c in sys.argv[2:]:
        r, g, b = (int(v) / 255.0 for v in c.split(","))
        h, s, v = colorsys.rgb_to_hsv(r, g, b)
        print("%f %f %f" % (h * 360, s * 100, v * 255))
else:
    for c in sys.argv[2:]:
        h, s, v = (float(x) for x in c.split(","))
        r, g, b = colorsys.hsv_to_rgb(h / 360.0, s / 100.0, v / 255.0)
        print("%f %f %f" % (r * 255, g * 255, b * 255))
