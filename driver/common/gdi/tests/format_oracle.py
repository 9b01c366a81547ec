#!/usr/bin/env python3
"""Expected texts of the graphics modules' formatter, from exact fractions.

fixed: the 24.8 values -300..300 and 0..255 as text: sign, the integer part,
and the fraction in thousandths rounded half up, trailing zeros dropped.
ints: %d, %u, %x and %4d of a fixed list of values.
"""
import sys
from fractions import Fraction


def fixed(v):
    sign = "-" if v < 0 else ""
    m = abs(v)
    whole, q = m >> 8, m & 255
    if q == 0:
        return sign + str(whole)
    t = Fraction(q, 256) * 1000
    t = int(t + Fraction(1, 2))  # half up; q/256*1000 is never an exact half below .5 ambiguity
    return sign + str(whole) + "." + ("%03d" % t).rstrip("0")


VALUES = [0, 1, -1, 7, 9, 10, 99, 255, 256, 4095, 65535, 123456789, -123456789, 2147483647, -2147483648]

if sys.argv[1] == "fixed":
    for v in list(range(-300, 301)) + [2147483647, -2147483647, 16588, 4267]:
        print(v, fixed(v))
else:
    for v in VALUES:
        print(v, "%d" % v, "%u" % (v & 0xFFFFFFFF), "%02X" % (v & 0xFFFFFFFF), "%04d" % v if v >= 0 else "-%04d" % -v)
