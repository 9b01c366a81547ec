#!/usr/bin/python3
"""Paints one gradient with cairo and writes its pixels to stdout.

Arguments: kind (linear | radial), extend (pad | reflect | repeat), width,
height, the six pattern matrix numbers (xx yx xy yy x0 y0: user space to
pattern space), the geometry (linear: x0 y0 x1 y1; radial: fx fy cx cy r of
the circles (f, 0) and (c, r)), then the stops as offset r g b (bytes).

Output: height rows of width pixels, 4 bytes each: R, G, B, A (alpha 0 where
cairo paints nothing).
"""
import sys

import cairo
import numpy


def main(argv):
    kind, extend = argv[0], argv[1]
    width, height = int(argv[2]), int(argv[3])
    m = [float(v) for v in argv[4:10]]
    rest = [float(v) for v in argv[10:]]
    if kind == "linear":
        geometry, rest = rest[:4], rest[4:]
        pattern = cairo.LinearGradient(*geometry)
    else:
        fx, fy, cx, cy, r = rest[:5]
        rest = rest[5:]
        pattern = cairo.RadialGradient(fx, fy, 0.0, cx, cy, r)
    for i in range(0, len(rest), 4):
        offset, red, green, blue = rest[i:i + 4]
        pattern.add_color_stop_rgb(offset, red / 255.0, green / 255.0, blue / 255.0)
    pattern.set_extend({"pad": cairo.EXTEND_PAD, "reflect": cairo.EXTEND_REFLECT,
                        "repeat": cairo.EXTEND_REPEAT}[extend])
    pattern.set_filter(cairo.FILTER_NEAREST)
    pattern.set_matrix(cairo.Matrix(m[0], m[1], m[2], m[3], m[4], m[5]))
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    context = cairo.Context(surface)
    context.set_source(pattern)
    context.paint()
    surface.flush()
    stride = surface.get_stride()
    data = numpy.frombuffer(surface.get_data(), dtype=numpy.uint8).reshape(height, stride)
    # ARGB32 is one native-endian word per pixel: B, G, R, A in memory here.
    pixels = data[:, :4 * width].reshape(height, width, 4)
    out = numpy.empty_like(pixels)
    out[..., 0], out[..., 1], out[..., 2], out[..., 3] = pixels[..., 2], pixels[..., 1], pixels[..., 0], pixels[..., 3]
    sys.stdout.buffer.write(out.tobytes())


if __name__ == "__main__":
    main(sys.argv[1:])
