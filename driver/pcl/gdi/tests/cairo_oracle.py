#!/usr/bin/python3
"""Compares a vector job's first page with cairo's drawing of the gdijob
script that made it.

The job side: the page's HP-GL/2 is plotted with cairo by the published
instruction set (PE's base-64 numbers decoded here from the language's own
definition), user patterns from ESC*c#W. The script side: cairo draws the
script's shapes itself. Both pages are reduced to blocks of 16 x 16 pixels
(the period of every pattern the module sends at 600 dpi, so a pattern's
phase does not count) and placed on each other by their ink's bounds; a
block differs when a channel's mean differs by more than 48, or when it
holds dark ink that the other page has neither in it nor next to it.

usage: cairo_oracle.py JOB SCRIPT WIDTH HEIGHT TOLERANCE [PNG_DIR]
Prints "ok SHARE" or "differs SHARE" (SHARE: differing blocks per
inked block), or the first thing it cannot read.
"""
import math
import re
import sys

import cairo
import numpy

BLOCK = 16


def colour(hex_text):
    v = int(hex_text, 16)
    return ((v >> 16) & 255) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255


def hatch_rows(style):
    """The engine's 8 x 8 hatches, 1 where a line is."""
    rows = []
    for y in range(8):
        lines = 0
        if style in (0, 4):
            lines |= 0xFF if y == 3 else 0
        if style in (1, 4):
            lines |= 0x10
        if style in (2, 5):
            lines |= 0x80 >> y
        if style in (3, 5):
            lines |= 0x01 << y
        rows.append(lines)
    return rows


def tile(width, height, bit, ink, paper):
    """A cairo pattern of `width` x `height` cells, ink where bit(x, y)."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*paper)
    ctx.paint()
    ctx.set_source_rgb(*ink)
    for y in range(height):
        for x in range(width):
            if bit(x, y):
                ctx.rectangle(x, y, 1, 1)
    ctx.fill()
    pattern = cairo.SurfacePattern(surface)
    pattern.set_extend(cairo.EXTEND_REPEAT)
    pattern.set_filter(cairo.FILTER_NEAREST)
    return pattern


def trace_steps(ctx, steps):
    """The script's path steps: M x y, L x y ..., B (three points) ..., Z,
    E l t r b (an ellipse in its box)."""
    words, i = steps, 0
    op = None
    while i < len(words):
        w = words[i]
        if w in ("M", "L", "B", "Z", "E"):
            op = w
            i += 1
            if op == "Z":
                ctx.close_path()
            continue
        if op == "M":
            ctx.move_to(float(words[i]), float(words[i + 1]))
            i += 2
            op = "L"
        elif op == "L":
            ctx.line_to(float(words[i]), float(words[i + 1]))
            i += 2
        elif op == "B":
            v = [float(words[i + k]) for k in range(6)]
            ctx.curve_to(*v)
            i += 6
        elif op == "E":
            l, t, r, b = (float(words[i + k]) for k in range(4))
            ctx.save()
            ctx.translate((l + r) / 2, (t + b) / 2)
            ctx.scale((r - l) / 2, (b - t) / 2)
            ctx.new_sub_path()
            ctx.arc(0, 0, 1, 0, 6.283185307179586)
            ctx.close_path()
            ctx.restore()
            i += 4
        else:
            raise ValueError("path step " + w)


def draw_path_line(ctx, verb, args):
    colon = args.index(":")
    head, steps = args[:colon], args[colon + 1:]
    if verb == "stroke":
        pen, fill, width, options = colour(head[0]), None, float(head[1]), head[2:]
    elif verb == "fillpath":
        pen, fill, width, options = None, colour(head[0]), 0, head[1:]
    else:
        pen, fill, width, options = colour(head[0]), colour(head[1]), float(head[2]), head[3:]
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING if "winding" in options else cairo.FILL_RULE_EVEN_ODD)
    ctx.set_line_cap({"butt": cairo.LINE_CAP_BUTT, "square": cairo.LINE_CAP_SQUARE}.get(
        next((o for o in options if o in ("butt", "square", "round")), "round"), cairo.LINE_CAP_ROUND))
    ctx.set_line_join({"miterjoin": cairo.LINE_JOIN_MITER, "beveljoin": cairo.LINE_JOIN_BEVEL}.get(
        next((o for o in options if o.endswith("join")), "roundjoin"), cairo.LINE_JOIN_ROUND))
    ctx.set_line_width(max(1.0, width) if "geometric" in options else 1.0)
    trace_steps(ctx, steps)
    if fill:
        ctx.set_source_rgb(*fill)
        ctx.fill_preserve() if pen else ctx.fill()
    if pen:
        ctx.set_source_rgb(*pen)
        ctx.stroke()
    ctx.new_path()


def draw_script(path, width, height):
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    clip = []
    for line in open(path):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        verb, args = words[0], words[1:]
        if verb == "clip":
            n = [int(a) for a in args]
            clip = [n[i:i + 4] for i in range(0, len(n) - 3, 4)]
            continue
        if verb in ("stroke", "fillpath", "strokefill"):
            ctx.save()
            if clip:
                for c in clip:
                    ctx.rectangle(c[0], c[1], c[2] - c[0], c[3] - c[1])
                ctx.clip()
            draw_path_line(ctx, verb, args)
            ctx.restore()
            continue
        if verb not in ("rect", "hatch", "pattern", "fill"):
            continue
        l, t, r, b = (int(a) for a in args[:4])
        ctx.save()
        if clip:
            for c in clip:
                ctx.rectangle(c[0], c[1], c[2] - c[0], c[3] - c[1])
            ctx.clip()
        if verb in ("rect", "fill"):
            rop = int(args[5], 16) & 0xFF if verb == "rect" and len(args) > 5 else 0xF0
            if rop == 0xAA:  # the destination kept
                ctx.restore()
                continue
            ctx.set_source_rgb(*({0: (0, 0, 0), 0xFF: (1, 1, 1)}.get(rop, colour(args[4]))))
        elif verb == "hatch":
            rows = hatch_rows(int(args[4]))
            ctx.set_source(tile(8, 8, lambda x, y: rows[y] >> (7 - x) & 1, colour(args[5]), colour(args[6])))
        else:
            w, h = int(args[4]), int(args[5])
            bits = bytes.fromhex(args[6])
            stride = (w + 31) // 32 * 4
            # A 0 bit takes the first colour, as the hatch lines do.
            ctx.set_source(tile(w, h, lambda x, y: not bits[y * stride + x // 8] >> (7 - x % 8) & 1,
                                colour(args[7]), colour(args[8])))
        ctx.rectangle(l, t, r - l, b - t)
        ctx.fill()
        ctx.restore()
    return surface


def decode_pe(data):
    """PE data as (x, y, pen_up, absolute) pairs: base-64 digits, least
    significant first, 63..126 continuing and 191..254 ending a number
    (base 32: 63..94 and 95..126 after "7"); the value's low bit is the
    sign. Flags: ":" pen, "<" pen up, "=" absolute, ">" fraction bits."""
    numbers, flags, out = [], [], []
    base32, value, scale = False, 0, 1
    pending = {"up": False, "absolute": False}
    i = 0
    while i < len(data):
        c = data[i]
        i += 1
        if c == ord("7"):
            base32 = True
            continue
        if c in (ord(":"), ord(">")):
            # pen number or fraction bits: one number follows, read and dropped
            value, scale = 0, 1
            while i < len(data):
                d = data[i]
                i += 1
                end = (95 <= d <= 126) if base32 else (191 <= d <= 254)
                value += (d - (95 if base32 else 191) if end else d - 63) * scale
                scale *= 32 if base32 else 64
                if end:
                    break
            value, scale = 0, 1
            continue
        if c == ord("<"):
            pending["up"] = True
            continue
        if c == ord("="):
            pending["absolute"] = True
            continue
        if base32:
            end, digit = (95 <= c <= 126), (c - 95 if 95 <= c <= 126 else c - 63)
            radix = 32
        else:
            end, digit = (191 <= c <= 254), (c - 191 if 191 <= c <= 254 else c - 63)
            radix = 64
        if not (63 <= c <= 126 or (not base32 and 191 <= c <= 254)):
            raise ValueError("PE byte %d" % c)
        value += digit * scale
        scale *= radix
        if end:
            numbers.append(-(value >> 1) if value & 1 else value >> 1)
            value, scale = 0, 1
            if len(numbers) == 2:
                out.append((numbers[0], numbers[1], pending["up"], pending["absolute"]))
                numbers = []
                pending = {"up": False, "absolute": False}
    return out


def page_events(job):
    """The first page's HP-GL/2 blocks and user patterns, in order:
    ("hpgl", bytes) and ("pattern", id, (width, height, rows, bits))."""
    page = job.split(b"\x0c")[0]
    events, current = [], None
    for m in re.finditer(rb"\x1b%-?\d*B(.*?)(?=\x1b|$)|\x1b\*c(\d+)G|\x1b\*c(\d+)W", page, re.S):
        if m.group(1) is not None:
            events.append(("hpgl", m.group(1)))
        elif m.group(2) is not None:
            current = int(m.group(2))
        else:
            n = int(m.group(3))
            d = page[m.end():m.end() + n]
            h, w, bits = d[4] << 8 | d[5], d[6] << 8 | d[7], d[2] or 1
            # the header is what the rows leave: 8 bytes, or 12 with a resolution
            rows = (w * bits + 7) // 8 * h
            events.append(("pattern", current, (w, h, d[n - rows:], bits)))
    return events


def plot(events, width, height):
    """The HP-GL/2 on a page, in the plot's own origin (placed by its ink
    later). Positions are kept in device pixels (plotter units x 600 /
    1016); user units go through the IP and SC in force."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    hpgl = b";".join(e[1] for e in events if e[0] == "hpgl")
    patterns = {}
    # Plot y runs up from the page's foot: the page's input window says where.
    full = [int(float(h)) for h in re.findall(rb"IW0,0,[-0-9.]+,([-0-9.]+)", hpgl)]
    ymax = max(full) if full else height
    k = 600 / 1016
    st = {"p1": (0, 0), "p2": (1016, 1016), "sc": None}
    pens = {0: (1, 1, 1), 1: (0, 0, 0)}
    pen, fill, pattern_id, merge = 1, 1, None, 240
    cap, join = cairo.LINE_CAP_BUTT, cairo.LINE_JOIN_MITER
    x = y = 0.0
    window = None
    polygon, figure, polygon_mode = [], [], False
    pen_width = 0.35

    def unit():  # device pixels per user unit, x and y
        if not st["sc"]:
            return k, k
        (ax, ay), (bx, by), (x0, x1, y0, y1) = st["p1"], st["p2"], st["sc"]
        return (bx - ax) / (x1 - x0) * k, (by - ay) / (y1 - y0) * k

    def user(ux, uy):
        if not st["sc"]:
            return ux * k, uy * k
        (ax, ay), (x0, x1, y0, y1) = st["p1"], st["sc"]
        sx, sy = unit()
        return ax * k + (ux - x0) * sx, ay * k + (uy - y0) * sy

    def device(px, py):
        return px, ymax - py

    def source():
        if merge == 0:
            return ("rgb", (0, 0, 0))
        if merge == 255:
            return ("rgb", (1, 1, 1))
        if fill == 22 and pattern_id in patterns:
            w, h, rows, bits = patterns[pattern_id]
            stride = (w * bits + 7) // 8
            ink, paper = pens.get(pen, (0, 0, 0)), pens.get(0, (1, 1, 1))
            t = tile(w, h, lambda cx, cy: rows[cy * stride + cx // 8] >> (7 - cx % 8) & 1, ink, paper)
            t.set_matrix(cairo.Matrix(xx=0.5, yy=0.5))  # 300-dpi cells on the 600-dpi page
            return ("pattern", t)
        return ("rgb", pens.get(pen, (0, 0, 0)))

    def clipped():
        if window:
            (l, t), (r, b) = device(window[0], window[3]), device(window[2], window[1])
            ctx.rectangle(l, t, r - l, b - t)
            ctx.clip()

    def paint(path_fn, even_odd=True):
        kind, value = source()
        ctx.save()
        clipped()
        if kind == "rgb":
            ctx.set_source_rgb(*value)
        else:
            ctx.set_source(value)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD if even_odd else cairo.FILL_RULE_WINDING)
        path_fn()
        ctx.fill()
        ctx.restore()

    def stroke(points, closed=False):
        ctx.save()
        clipped()
        ctx.set_source_rgb(*pens.get(pen, (0, 0, 0)))
        ctx.set_line_width(max(1.0, pen_width / 25.4 * 600))
        ctx.set_line_cap(cap)
        ctx.set_line_join(join)
        ctx.move_to(*device(*points[0]))
        for q in points[1:]:
            ctx.line_to(*device(*q))
        if closed:
            ctx.close_path()
        ctx.stroke()
        ctx.restore()

    def bezier(p0, c1, c2, p3, steps=32):
        out = []
        for i in range(1, steps + 1):
            t = i / steps
            u = 1 - t
            out.append(tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
                             for a, b, c, d in zip(p0, c1, c2, p3)))
        return out

    def close_figure():
        nonlocal figure
        if len(figure) > 1:
            polygon.append(figure)
        figure = []

    for event in events:
        if event[0] == "pattern":
            patterns[event[1]] = event[2]
            continue
        hpgl, pos = event[1], 0
        while pos < len(hpgl):
            m = re.match(rb"[\s;]*([A-Z]{2})", hpgl[pos:])
            if not m:
                break
            op = m.group(1).decode()
            pos += m.end()
            if op == "LB":
                end = hpgl.find(b"\x03", pos)
                pos = len(hpgl) if end < 0 else end + 1
                continue
            if op == "PE":
                end = hpgl.find(b";", pos)
                data, pos = hpgl[pos:end], end + 1
                sx, sy = unit()
                line = [(x, y)]
                for dx, dy, up, absolute in decode_pe(data):
                    nx, ny = user(dx, dy) if absolute else (x + dx * sx, y + dy * sy)
                    if up:
                        if polygon_mode:
                            close_figure()
                            figure = [(nx, ny)]
                        elif len(line) > 1:
                            stroke(line)
                        line = [(nx, ny)]
                    elif polygon_mode:
                        if not figure:
                            figure = [(x, y)]
                        figure.append((nx, ny))
                    else:
                        line.append((nx, ny))
                    x, y = nx, ny
                if not polygon_mode and len(line) > 1:
                    stroke(line)
                continue
            end = re.match(rb"[-0-9.,\s]*", hpgl[pos:]).end()
            params = [float(v) for v in hpgl[pos:pos + end].replace(b" ", b",").split(b",") if v]
            pos += end
            if op == "PC" and len(params) == 4:
                pens[int(params[0])] = tuple(v / 255 for v in params[1:])
            elif op == "SP" and params:
                pen = int(params[0])
            elif op == "PW" and params:
                pen_width = params[0]
            elif op == "LA":
                for i in range(0, len(params) - 1, 2):
                    kind, v = int(params[i]), int(params[i + 1])
                    if kind == 1:
                        cap = {1: cairo.LINE_CAP_BUTT, 2: cairo.LINE_CAP_SQUARE, 3: cairo.LINE_CAP_SQUARE,
                               4: cairo.LINE_CAP_ROUND}.get(v, cairo.LINE_CAP_BUTT)
                    elif kind == 2:
                        join = {1: cairo.LINE_JOIN_MITER, 2: cairo.LINE_JOIN_MITER, 3: cairo.LINE_JOIN_MITER,
                                4: cairo.LINE_JOIN_ROUND, 5: cairo.LINE_JOIN_BEVEL}.get(v, cairo.LINE_JOIN_MITER)
            elif op == "MC":
                merge = int(params[1]) if len(params) > 1 else 252
            elif op == "FT":
                fill = int(params[0]) if params else 1
                pattern_id = int(params[1]) if len(params) > 1 else pattern_id
            elif op == "IP":
                if len(params) >= 4:
                    st["p1"], st["p2"] = (params[0], params[1]), (params[2], params[3])
            elif op == "SC":
                st["sc"] = tuple(params[:4]) if len(params) >= 4 else None
            elif op == "IW":
                if len(params) == 4:
                    (l, b), (r, t) = user(params[0], params[1]), user(params[2], params[3])
                    window = [l, b, r, t]
                else:
                    window = None
            elif op in ("PU", "PA", "PD"):
                line = [(x, y)]
                for i in range(0, len(params) - 1, 2):
                    x, y = user(params[i], params[i + 1])
                    line.append((x, y))
                    if polygon_mode:
                        if op == "PU":
                            close_figure()
                            figure = [(x, y)]
                        else:
                            figure.append((x, y))
                if op == "PD" and not polygon_mode and len(line) > 1:
                    stroke(line)
            elif op == "BZ":
                line = [(x, y)]
                for i in range(0, len(params) - 5, 6):
                    c1, c2, e = user(*params[i:i + 2]), user(*params[i + 2:i + 4]), user(*params[i + 4:i + 6])
                    line += bezier((x, y), c1, c2, e)
                    x, y = e
                if polygon_mode:
                    if not figure:
                        figure = [line[0]]
                    figure += line[1:]
                elif len(line) > 1:
                    stroke(line)
            elif op == "CI" and params:
                sx, sy = unit()
                circle = [(x + params[0] * sx * math.cos(a * math.pi / 64), y + params[0] * sy * math.sin(a * math.pi / 64))
                          for a in range(128)]
                if polygon_mode:
                    close_figure()
                    polygon.append(circle)
                else:
                    stroke(circle, closed=True)
            elif op in ("RR", "RA") and len(params) >= 2:
                sx, sy = unit()
                ex, ey = (x + params[0] * sx, y + params[1] * sy) if op == "RR" else user(params[0], params[1])
                (l, t), (r, b) = device(min(x, ex), max(y, ey)), device(max(x, ex), min(y, ey))
                paint(lambda: ctx.rectangle(l, t, r - l, b - t))
            elif op == "PM":
                mode = int(params[0]) if params else 0
                if mode == 0:
                    polygon_mode, polygon, figure = True, [], []
                elif mode == 1:
                    close_figure()
                else:
                    close_figure()
                    polygon_mode = False
            elif op in ("FP", "EP"):
                figures = list(polygon)

                def trace():
                    for f in figures:
                        ctx.move_to(*device(*f[0]))
                        for q in f[1:]:
                            ctx.line_to(*device(*q))
                        ctx.close_path()

                if op == "FP":
                    paint(trace, even_odd=not params or params[0] == 0)
                else:
                    for f in figures:
                        stroke(f, closed=True)
    return surface


def pixels(surface):
    w, h = surface.get_width(), surface.get_height()
    return numpy.ndarray((h, surface.get_stride() // 4, 4), numpy.uint8, surface.get_data())[:, :w, :3].astype(float)


def blocks(a):
    h, w = a.shape[0] - a.shape[0] % BLOCK, a.shape[1] - a.shape[1] % BLOCK
    return a[:h, :w].reshape(h // BLOCK, BLOCK, w // BLOCK, BLOCK, 3).mean(axis=(1, 3))


def presence(a):
    h, w = a.shape[0] - a.shape[0] % BLOCK, a.shape[1] - a.shape[1] % BLOCK
    dark = a[:h, :w].min(axis=2) < 160
    return dark.reshape(h // BLOCK, BLOCK, w // BLOCK, BLOCK).any(axis=(1, 3))


def dilate(p):
    out = p.copy()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            out |= numpy.roll(p, (dy, dx), axis=(0, 1))
    return out


def ink_corner(a):
    ys, xs = numpy.nonzero((a < 250).any(axis=2))
    return (ys.min(), xs.min()) if len(ys) else (0, 0)


def main():
    job, script = open(sys.argv[1], "rb").read(), sys.argv[2]
    width, height, tolerance = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
    events = page_events(job)
    if not any(e[0] == "hpgl" for e in events):
        return "no HP-GL/2"
    mine = plot(events, width, height)
    theirs = draw_script(script, width, height)
    if len(sys.argv) > 6:
        mine.write_to_png(sys.argv[6] + "/plotted.png")
        theirs.write_to_png(sys.argv[6] + "/cairo.png")
    a, b = pixels(mine), pixels(theirs)
    # The plot's page origin is the job's own; its ink is placed on the script's.
    (ay, ax), (by, bx) = ink_corner(a), ink_corner(b)
    a = numpy.roll(a, (by - ay, bx - ax), axis=(0, 1))
    # Thin lines barely move a block's mean: a block with ink (any dark
    # pixel) in one page and none in it or its neighbours in the other
    # differs too.
    pa, pb = presence(a), presence(b)
    missing = (pa & ~dilate(pb)) | (pb & ~dilate(pa))
    a, b = blocks(a), blocks(b)
    inked = ((a < 250).any(axis=2) | (b < 250).any(axis=2)).sum()
    differing = ((numpy.abs(a - b) > 48).any(axis=2) | missing).sum()
    share = differing / max(1, inked)
    return ("ok %.4f" if share <= tolerance else "differs %.4f") % share


if __name__ == "__main__":
    print(main())
