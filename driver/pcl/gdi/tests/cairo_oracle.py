#!/usr/bin/python3
"""Compares each page of a vector job with cairo's drawing of the gdijob
script that made it.

The job side: each page's HP-GL/2 is plotted with cairo by the published
instruction set (PE's base-64 numbers decoded here from the language's own
definition, line types from UL and LT), user patterns from ESC*c#W, and
its PCL raster images (adaptive compression, palettes, destination sizes
in decipoints, the logical operation in force) are placed at the PCL
cursor, measured from the picture frame's anchor. The script side: cairo
draws the script's shapes itself, its pictures (BMP files) copied,
stretched or combined by their ROP. Both pages are reduced to blocks of
16 x 16 pixels (the period of every pattern the module sends at 600 dpi,
so a pattern's phase does not count) and placed on each other by their
ink's bounds; a block differs when a channel's mean differs by more than
48, or when it holds dark ink that the other page has neither in it nor
next to it.

usage: cairo_oracle.py JOB SCRIPT WIDTH HEIGHT TOLERANCE [PNG_DIR]
Prints "ok SHARE" or "differs SHARE" (SHARE: the largest share of
differing blocks per inked block over the pages, and the page it was
on), or the first thing it cannot read.
"""
import math
import os
import re
import struct
import sys

import cairo
import numpy

BLOCK = 16
MARGIN = 256  # room on the plot for the job's own page offsets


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


STYLE_UNIT = 600 / 25  # pixels a style step of a cosmetic line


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
    style = next((o[6:] for o in options if o.startswith("style:")), None)
    if style and "geometric" not in options:
        ctx.set_dash([int(v) * STYLE_UNIT for v in style.split(",")])
    trace_steps(ctx, steps)
    if fill:
        ctx.set_source_rgb(*fill)
        ctx.fill_preserve() if pen else ctx.fill()
    if pen:
        ctx.set_source_rgb(*pen)
        ctx.stroke()
    ctx.new_path()


def read_bmp(path):
    """A BMP file's pixels as rows of (R, G, B), top row first: 1, 4, 8
    bits with their colour table, 16 bits 5-5-5 (or its masks), 24 and 32
    bits."""
    b = open(path, "rb").read()
    if b[:2] != b"BM":
        raise ValueError(path + ": not a BMP")
    at, size, w, h, _, bits, compression = struct.unpack_from("<IIiiHHI", b, 10)
    used = struct.unpack_from("<I", b, 46)[0]
    stride = (w * bits + 31) // 32 * 4
    table = [(b[14 + size + 4 * i + 2], b[14 + size + 4 * i + 1], b[14 + size + 4 * i])
             for i in range(used or (1 << bits if bits <= 8 else 0))]
    masks = struct.unpack_from("<III", b, 14 + size) if compression == 3 else (0x7C00, 0x3E0, 0x1F)
    out = numpy.zeros((abs(h), w, 3))
    for y in range(abs(h)):
        row = b[at + (abs(h) - 1 - y if h > 0 else y) * stride:][:stride]
        for x in range(w):
            if bits <= 8:
                v = row[x * bits // 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1)
                out[y, x] = table[v]
            elif bits == 16:
                v = row[2 * x] | row[2 * x + 1] << 8
                out[y, x] = [((v & m) >> (m & -m).bit_length() - 1) * 255 // (m >> (m & -m).bit_length() - 1)
                             for m in masks]
            else:
                n = bits // 8
                out[y, x] = (row[n * x + 2], row[n * x + 1], row[n * x])
    return out


def rop3(rop, p, s, d):
    """A ROP3 over 8-bit channels: bit (P << 2 | S << 1 | D) of the code."""
    p, s, d = (numpy.asarray(v).astype(numpy.uint8) for v in (p, s, d))
    out = numpy.zeros(numpy.broadcast(p, s, d).shape, numpy.uint8)
    for k in range(8):
        if rop >> k & 1:
            out |= (p if k & 4 else ~p) & (s if k & 2 else ~s) & (d if k & 1 else ~d)
    return out


def view(surface):
    """The surface's pixels as (B, G, R, x) bytes, written through."""
    surface.flush()
    return numpy.ndarray((surface.get_height(), surface.get_stride() // 4, 4), numpy.uint8, surface.get_data())


def place_image(surface, rgb, left, top, width, height, rop, pattern=(0, 0, 0), keep=None):
    """`rgb` scaled (nearest pixel) into the box, combined by the ROP3 with
    the page; `keep` (a mask of the page) limits it."""
    if width <= 0 or height <= 0:
        return
    ys = (numpy.arange(height) * rgb.shape[0] // height)
    xs = (numpy.arange(width) * rgb.shape[1] // width)
    src = rgb[ys][:, xs]
    page = view(surface)
    h, w = surface.get_height(), surface.get_width()
    t0, l0 = max(0, top), max(0, left)
    t1, l1 = min(h, top + height), min(w, left + width)
    if t0 >= t1 or l0 >= l1:
        return
    s = src[t0 - top:t1 - top, l0 - left:l1 - left]
    region = page[t0:t1, l0:l1]
    d = region[:, :, 2::-1][:, :, :3]  # as R, G, B
    new = rop3(rop, numpy.array(pattern, numpy.uint8), s.astype(numpy.uint8), d)
    if keep is not None:
        k = keep[t0:t1, l0:l1]
        new = numpy.where(k[:, :, None], new, d)
    region[:, :, 0], region[:, :, 1], region[:, :, 2] = new[:, :, 2], new[:, :, 1], new[:, :, 0]
    surface.mark_dirty()


def script_pages(path):
    """Each page's lines of a script (between "page" and "endpage")."""
    pages, current = [], None
    for line in open(path):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "page":
            current = []
        elif words[0] == "endpage":
            pages.append(current)
            current = None
        elif current is not None:
            current.append(words)
    return pages


def clip_mask(clip, width, height):
    if not clip:
        return None
    keep = numpy.zeros((height, width), bool)
    for c in clip:
        keep[max(0, c[1]):max(0, c[3]), max(0, c[0]):max(0, c[2])] = True
    return keep


def draw_script(lines, width, height, folder):
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    clip = []
    for words in lines:
        verb, args = words[0], words[1:]
        if verb == "clip":
            n = [int(a) for a in args]
            clip = [n[i:i + 4] for i in range(0, len(n) - 3, 4)]
            continue
        if verb == "picture":
            rgb = read_bmp(os.path.join(folder, args[0]))
            rest = args[1:]
            l, t = int(rest[0]), int(rest[1])
            r, b = (int(rest[2]), int(rest[3])) if len(rest) >= 4 else (l + rgb.shape[1], t + rgb.shape[0])
            rop = int(rest[-1], 16) & 0xFF if len(rest) in (3, 5) else 0xCC
            place_image(surface, rgb, l, t, r - l, b - t, rop, keep=clip_mask(clip, width, height))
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


ESCAPE = re.compile(rb"\x1b([!-/])([`-~]?)((?:[-+]?[0-9.]*[`-~])*[-+]?[0-9.]*[@-^])")
PARAMETER = re.compile(rb"([-+]?[0-9.]*)([`-~@-^])")


def packbits(data, size):
    out, i = bytearray(), 0
    while i < len(data):
        n = data[i] - 256 if data[i] > 127 else data[i]
        i += 1
        if n >= 0:
            out += data[i:i + n + 1]
            i += n + 1
        elif n != -128:
            out += bytes([data[i]]) * (1 - n)
            i += 1
    return bytes(out[:size].ljust(size, b"\0"))


def delta_row(data, seed):
    row, at, i = bytearray(seed), 0, 0
    while i < len(data):
        command = data[i]
        i += 1
        count, offset = (command >> 5) + 1, command & 31
        if offset == 31:
            while True:
                offset += data[i]
                i += 1
                if data[i - 1] != 255:
                    break
        at += offset
        for k in range(count):
            if at < len(row):
                row[at] = data[i + k]
            at += 1
        i += count
    return bytes(row)


def adaptive_rows(block, size):
    """The rows of one adaptive-compression transfer (row commands 0, 1,
    2, 3, 4 and 5; the seed row starts blank)."""
    rows, seed, i = [], bytes(size), 0
    while i + 3 <= len(block):
        command, count = block[i], block[i + 1] << 8 | block[i + 2]
        i += 3
        if command == 5:
            rows += [seed] * count
            continue
        if command == 4:
            rows += [bytes(size)] * count
            seed = bytes(size)
            continue
        data = block[i:i + count]
        i += count
        if command == 0:
            seed = bytes(data[:size]).ljust(size, b"\0")
        elif command == 1:
            seed = b"".join(bytes([data[k + 1]]) * (data[k] + 1) for k in range(0, len(data) - 1, 2))[:size].ljust(size, b"\0")
        elif command == 2:
            seed = packbits(data, size)
        elif command == 3:
            seed = delta_row(data, seed)
        else:
            raise ValueError("row command %d" % command)
        rows.append(seed)
    return rows


class Palette:
    def __init__(self, cid=b"\0\1\1\8\8\8"):
        self.cid = bytes(cid)
        self.entries = {0: (255, 255, 255), 1: (0, 0, 0)}


def scan(job):
    """Each page's events in order: ("hpgl", bytes), ("pattern", id,
    (width, height, rows, bits)), ("merge", rop3) for the PCL logical
    operation and ("image", raster, destination size in pixels), the
    raster's place measured from the picture frame's anchor (the cursor of
    the last ESC*c0T); with each page the frame's height in pixels, or
    None."""
    pages, events = [], []
    hpgl, i = False, 0
    cursor, anchor, frame = [0, 0], (0, 0), None
    pattern_id, destination, raster = None, [0, 0], None
    palettes, control, raster_width = {}, 0, 0
    active = Palette()
    component = [0, 0, 0]
    while i < len(job):
        c = job[i]
        if c != 0x1b:
            if hpgl:
                j = job.find(b"\x1b", i)
                j = len(job) if j < 0 else j
                events.append(("hpgl", job[i:j]))
                i = j
                continue
            if c == 0x0c:
                pages.append((events, frame))
                events = []
            i += 1
            continue
        if i + 1 < len(job) and 0x30 <= job[i + 1] <= 0x7e:  # ESC E and its kin
            i += 2
            continue
        m = ESCAPE.match(job, i)
        if not m:
            raise ValueError("a bad escape at %d" % i)
        i = m.end()
        group = (m.group(1) + m.group(2)).decode("latin1")
        for value, letter in PARAMETER.findall(m.group(3)):
            key = group + letter.decode("latin1").upper()
            number = float(value) if value not in (b"", b"+", b"-", b".") else 0.0
            data = b""
            if key[-1] == "W" or key == "&pX":
                data = job[i:i + int(number)]
                i += int(number)
            if key == "%B":
                hpgl = True
            elif key == "%A":
                hpgl = False
            elif key == "*pX":
                cursor[0] = int(number)
            elif key == "*pY":
                cursor[1] = int(number)
            elif key == "*cT" and number == 0:
                anchor = tuple(cursor)
            elif key == "*cY":
                frame = number * 600 / 720
            elif key == "*cG":
                pattern_id = int(number)
            elif key == "*cW":
                n = len(data)
                h, w, bits = data[4] << 8 | data[5], data[6] << 8 | data[7], data[2] or 1
                rows = (w * bits + 7) // 8 * h  # the header is what the rows leave
                events.append(("pattern", pattern_id, (w, h, data[n - rows:], bits)))
            elif key == "*lO":
                events.append(("merge", int(number)))
            elif key == "&pI":
                control = int(number)
            elif key == "&pC":
                if number == 6:
                    copy = Palette(active.cid)
                    copy.entries = dict(active.entries)
                    palettes[control] = copy
                elif number == 0:
                    palettes = {}
            elif key == "&pS":
                active = palettes.setdefault(int(number), Palette())
            elif key == "*vW":
                active.cid = bytes(data[:6])
                active.entries = {0: (255, 255, 255), 1: (0, 0, 0)} if data[1] != 3 else {}
            elif key in ("*vA", "*vB", "*vC"):
                component["ABC".index(key[-1])] = int(number)
            elif key == "*vI":
                active.entries[int(number)] = tuple(component)
            elif key == "*tH":
                destination[0] = number * 600 / 720
            elif key == "*tV":
                destination[1] = number * 600 / 720
            elif key == "*rS":
                raster_width = int(number)
            elif key == "*rA":
                shot = Palette(active.cid)  # later entries belong to later images
                shot.entries = dict(active.entries)
                raster = {"at": (cursor[0] - anchor[0], cursor[1] - anchor[1]), "scaled": int(number) & 2,
                          "width": raster_width, "rows": [], "palette": shot}
            elif key == "*bW" and raster is not None:
                encoding, index_bits = raster["palette"].cid[1], raster["palette"].cid[2]
                size = 3 * raster["width"] if encoding == 3 else (raster["width"] * index_bits + 7) // 8
                raster["rows"] += adaptive_rows(data, size)
            elif key in ("*rC", "*rB") and raster is not None:
                events.append(("image", raster, tuple(destination)))
                raster = None
    pages.append((events, frame))
    return pages


def image_pixels(raster):
    """The decoded rows as (R, G, B), by the palette's encoding."""
    palette, w = raster["palette"], raster["width"]
    rows = raster["rows"]
    out = numpy.zeros((len(rows), w, 3))
    encoding, bits = palette.cid[1], palette.cid[2]
    for y, row in enumerate(rows):
        if encoding == 3:
            out[y] = numpy.frombuffer(row[:3 * w], numpy.uint8).reshape(w, 3)
            continue
        for x in range(w):
            v = row[x * bits // 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1)
            out[y, x] = palette.entries.get(v, (0, 0, 0))
    return out


def plot(events, frame, width, height, carry):
    """One page's HP-GL/2 and images in the picture frame's pixels (placed
    by its ink later). Positions are kept in device pixels (plotter units x
    600 / 1016); user units go through the IP and SC in force. `carry`
    holds the state a page leaves to the next (the module sends nothing
    that is unchanged)."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    hpgl = b";".join(e[1] for e in events if e[0] == "hpgl")
    patterns = carry.setdefault("patterns", {})
    # Plot y runs up from the page's foot: the page's input window says where.
    full = [int(float(h)) for h in re.findall(rb"IW0,0,[-0-9.]+,([-0-9.]+)", hpgl)]
    ymax = frame if frame else max(full) if full else height
    k = 600 / 1016
    st = carry.setdefault("st", {"p1": (0, 0), "p2": (1016, 1016), "sc": None})
    pens = carry.setdefault("pens", {0: (1, 1, 1), 1: (0, 0, 0)})
    pen, fill, pattern_id, merge = carry.get("drawing", (1, 1, None, 240))
    cap, join = carry.get("line", (cairo.LINE_CAP_BUTT, cairo.LINE_JOIN_MITER))
    x = y = 0.0
    window = None
    polygon, figure, polygon_mode = [], [], False
    pen_width = carry.get("width", 0.35)
    user_types, dashes = carry.setdefault("types", {}), carry.get("dashes")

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
            # 300-dpi cells on the 600-dpi page, tiled from the anchor corner
            ax, ay = device(*carry.get("anchor", (0, 0)))
            t.set_matrix(cairo.Matrix(xx=0.5, yy=0.5, x0=-0.5 * ax, y0=-0.5 * ay))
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
        if dashes:
            ctx.set_dash(dashes)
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
        if event[0] == "merge":  # the PCL logical operation is HP-GL/2's merge control
            merge = event[1]
            continue
        if event[0] == "image":
            raster, (dw, dh) = event[1], event[2]
            rgb = image_pixels(raster)
            w, h = (round(dw), round(dh)) if raster["scaled"] and dw and dh else (rgb.shape[1], rgb.shape[0])
            place_image(surface, rgb, raster["at"][0], raster["at"][1], w, h, merge)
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
            elif op == "AC":
                carry["anchor"] = user(*params[:2]) if len(params) >= 2 else (0, 0)
            elif op == "UL" and params:
                user_types[int(params[0])] = params[1:]
            elif op == "LT":
                dashes = None
                if params and int(params[0]) > 0 and user_types.get(int(params[0])):
                    gaps = user_types[int(params[0])]
                    length = params[1] if len(params) > 1 else 4
                    if len(params) > 2 and params[2] == 1:  # millimetres
                        length_px = length / 25.4 * 600
                    else:  # per cent of the P1-P2 diagonal
                        length_px = length / 100 * math.hypot(*(b - a for a, b in zip(st["p1"], st["p2"]))) * k
                    dashes = [g / sum(gaps) * length_px for g in gaps]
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
    carry.update(drawing=(pen, fill, pattern_id, merge), line=(cap, join), width=pen_width, dashes=dashes)
    return surface


def pixels(surface):
    w, h = surface.get_width(), surface.get_height()
    # Bytes, not floats: a 600-dpi page is 95 MB as bytes and eight times that as floats.
    return numpy.ndarray((h, surface.get_stride() // 4, 4), numpy.uint8, surface.get_data())[:, :w, :3].copy()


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


def shifted(a, dy, dx, shape):
    """Page `a` moved so that its pixel (y + dy, x + dx) lands on (y, x) of a
    page of `shape`; paper (255) where `a` has no pixel."""
    out = numpy.full(shape, 255, numpy.uint8)
    y0, x0 = max(0, -dy), max(0, -dx)
    y1, x1 = min(shape[0], a.shape[0] - dy), min(shape[1], a.shape[1] - dx)
    if y0 < y1 and x0 < x1:
        out[y0:y1, x0:x1] = a[y0 + dy:y1 + dy, x0 + dx:x1 + dx]
    return out


def compare(a, b):
    """The share of differing blocks per inked block of two pages."""
    # The plot's page origin is the job's own; its ink is placed on the script's.
    (ay, ax), (by, bx) = ink_corner(a), ink_corner(b)
    a = shifted(a, ay - by, ax - bx, b.shape)
    # Thin lines barely move a block's mean: a block with ink (any dark
    # pixel) in one page and none in it or its neighbours in the other
    # differs too.
    pa, pb = presence(a), presence(b)
    missing = (pa & ~dilate(pb)) | (pb & ~dilate(pa))
    a, b = blocks(a), blocks(b)
    inked = ((a < 250).any(axis=2) | (b < 250).any(axis=2)).sum()
    differing = ((numpy.abs(a - b) > 48).any(axis=2) | missing).sum()
    return differing / max(1, inked)


def main():
    job, script = open(sys.argv[1], "rb").read(), sys.argv[2]
    width, height, tolerance = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
    drawn = [p for p in scan(job) if any(e[0] != "hpgl" or e[1].strip(b"; ") for e in p[0])]
    wanted = script_pages(script)
    if not drawn:
        return "no page"
    # The job's end may hold state but nothing drawn.
    drawn = [p for p in drawn if any(e[0] in ("image", "pattern") or re.search(rb"RR|FP|EP|PD|PE|CI|LB", e[1])
                                     for e in p[0] if e[0] != "merge")]
    if len(drawn) != len(wanted):
        return "%d pages drawn, %d in the script" % (len(drawn), len(wanted))
    worst, where, carry = 0.0, 0, {}
    for n, ((events, frame), lines) in enumerate(zip(drawn, wanted)):
        mine = plot(events, frame, width + MARGIN, height + MARGIN, carry)
        # Nothing below the picture frame prints.
        theirs = draw_script(lines, width, min(height, round(frame)) if frame else height,
                             os.path.dirname(os.path.abspath(script)))
        if len(sys.argv) > 6:
            mine.write_to_png("%s/plotted-%d.png" % (sys.argv[6], n + 1))
            theirs.write_to_png("%s/cairo-%d.png" % (sys.argv[6], n + 1))
        share = compare(pixels(mine), pixels(theirs))
        if share >= worst:
            worst, where = share, n + 1
    return ("ok %.4f page %d" if worst <= tolerance else "differs %.4f page %d") % (worst, where)


if __name__ == "__main__":
    print(main())
