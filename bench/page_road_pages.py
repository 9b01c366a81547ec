#!/usr/bin/env python3
"""page_road_pages.py OUTDIR: writes the page-road benchmark's documents.

office.xps   three A4 pages: a letterhead strip, headings and body text, a
             table, a bar chart, a logo; the same strip and logo on each page.
slides.xps   three landscape slides: a background strip stretched over the
             slide, photos (JPEG) placed, cropped and repeated, translucent
             captions.
brushes.xps  two A4 pages: a rotated, tiled photo; tiled, flipped and skewed
             image brushes; gradients, visual brushes, dashes, opacity masks.
linear/      the office document's first page alone and its pages twice over
             (one and six pages), for the time of an extra page; the same for
             a slide deck whose master repeats a background strip, a logo and
             a photo thumbnail at one place on every slide (deck_1, deck_6).

Everything is made here (the photos are drawn and coded as baseline JPEG by
this script); the font is DejaVu Sans. The output is the same on every run.
"""
import math
import os
import struct
import sys
import zlib

from xps_package import write_package

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# The whole face (fonts-dejavu-core, a test package); the sample's copy holds
# only the letters of its own page.
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NS = "http://schemas.microsoft.com/xps/2005/06"


# ---- images -----------------------------------------------------------------

def png(width, height, rows, colour_type):
    """rows: a list of bytes per row (RGB, RGBA or grey as colour_type says)."""
    raw = b"".join(b"\x00" + r for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def strip_png(length, horizontal, stops):
    """A 1-pixel strip of `length` pixels through the RGB stops."""
    px = bytearray()
    for i in range(length):
        t = i / max(1, length - 1) * (len(stops) - 1)
        k = min(int(t), len(stops) - 2)
        f = t - k
        a, b = stops[k], stops[k + 1]
        px += bytes(int(a[c] + (b[c] - a[c]) * f + 0.5) for c in range(3))
    if horizontal:
        return png(length, 1, [bytes(px)], 2)
    return png(1, length, [bytes(px[3 * i:3 * i + 3]) for i in range(length)], 2)


def logo_png(size):
    """An RGBA logo: a ring and a square with soft edges on transparency."""
    rows = []
    c = size / 2
    for y in range(size):
        row = bytearray()
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c)
            ring = max(0.0, 1.0 - abs(d - size * 0.36) / (size * 0.07))
            square = 1.0 if abs(x - c) < size * 0.16 and abs(y - c) < size * 0.16 else 0.0
            a = min(1.0, ring + square)
            row += bytes((int(20 + 200 * ring), int(60 + 120 * square), 160, int(255 * a)))
        rows.append(bytes(row))
    return png(size, size, rows, 6)


def photo_pixels(width, height, seed):
    """A photo-like RGB picture: sky, hills, a sun, textured ground, noise."""
    s = seed * 2654435761 & 0xFFFFFFFF
    out = bytearray(width * height * 3)
    sun_x, sun_y = width * (0.2 + 0.6 * ((seed * 37) % 10) / 10), height * 0.25
    sun_r = height * 0.08
    hills = [0.55 + 0.08 * math.sin(x / width * 7 + seed) + 0.05 * math.sin(x / width * 17 + 2 * seed)
             for x in range(width)]
    clamp = bytes(min(255, max(0, v - 64)) for v in range(384))  # index v + 64
    for y in range(height):
        v = y / height
        sky = (90 + 100 * v, 140 + 80 * v, 230 - 40 * v)
        dy2 = (y - sun_y) ** 2
        row = bytearray(3 * width)
        for x in range(width):
            hill = hills[x]
            if v < hill:
                r, g, b = sky
                d2 = (x - sun_x) ** 2 + dy2
                if d2 < 2.25 * sun_r * sun_r:
                    k = 1 - math.sqrt(d2) / (1.5 * sun_r)
                    r, g, b = r + (255 - r) * k, g + (230 - g) * k, b + (120 - b) * k
            else:
                t = (v - hill) / (1 - hill)
                stripe = 15 + 15 * math.sin(x * 0.05 + y * 0.11 + seed)
                r, g, b = 60 + 70 * t + 2 * stripe, 110 + 40 * t + stripe, 40 + 20 * t
            s = (s * 1103515245 + 12345) & 0x7FFFFFFF
            n = (s >> 16) % 17 + 56
            row[3 * x] = clamp[int(r) + n]
            row[3 * x + 1] = clamp[int(g) + n]
            row[3 * x + 2] = clamp[int(b) + n]
        out[3 * width * y:3 * width * (y + 1)] = row
    return out


ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14,
          21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60,
          61, 54, 47, 55, 62, 63]
LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29,
          51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103, 121,
          120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_Q = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99,
            99, 99, 99, 99, 99] + [99] * 32
# The standard Huffman tables: code lengths 1..16, then the values.
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738"
    "393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a92939495969798999aa2a3a4a5"
    "a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa"))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a353637"
    "38393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495969798999aa2a3"
    "a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa"))


def huffman_codes(table):
    lengths, values = table
    codes, code, k = {}, 0, 0
    for n in range(16):
        for _ in range(lengths[n]):
            codes[values[k]] = (code, n + 1)
            code += 1
            k += 1
        code <<= 1
    return codes


def scaled_quant(q, quality):
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [max(1, min(255, (v * scale + 50) // 100)) for v in q]


AAN = [1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379]


def fdct8(d0, d1, d2, d3, d4, d5, d6, d7):
    """The scaled 8-point DCT of Arai, Agui and Nakajima (outputs times AAN[k] * sqrt(8))."""
    t0, t7, t1, t6 = d0 + d7, d0 - d7, d1 + d6, d1 - d6
    t2, t5, t3, t4 = d2 + d5, d2 - d5, d3 + d4, d3 - d4
    t10, t13, t11, t12 = t0 + t3, t0 - t3, t1 + t2, t1 - t2
    z1 = (t12 + t13) * 0.707106781
    t10b, t11b, t12b = t4 + t5, t5 + t6, t6 + t7
    z5 = (t10b - t12b) * 0.382683433
    z2 = 0.541196100 * t10b + z5
    z4 = 1.306562965 * t12b + z5
    z3 = t11b * 0.707106781
    z11, z13 = t7 + z3, t7 - z3
    return (t10 + t11, z11 + z4, t13 + z1, z13 - z2, t10 - t11, z13 + z2, t13 - z1, z11 - z4)


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, code, length):
        self.acc = (self.acc << length) | code
        self.n += length
        while self.n >= 8:
            self.n -= 8
            b = (self.acc >> self.n) & 0xFF
            self.out.append(b)
            if b == 0xFF:
                self.out.append(0)
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)


def jpeg(width, height, rgb, quality=85):
    """Baseline JPEG, YCbCr 4:2:0, standard Huffman tables."""
    qy, qc = scaled_quant(LUMA_Q, quality), scaled_quant(CHROMA_Q, quality)
    # Reciprocals of the quantisers with the DCT's scale, in natural order.
    ry = [1.0 / (qy[k] * AAN[k >> 3] * AAN[k & 7] * 8) for k in range(64)]
    rc = [1.0 / (qc[k] * AAN[k >> 3] * AAN[k & 7] * 8) for k in range(64)]
    codes = [(huffman_codes(DC_LUMA), huffman_codes(AC_LUMA)), (huffman_codes(DC_CHROMA), huffman_codes(AC_CHROMA))]
    # Planes at full size (Y) and half size (Cb, Cr), edges repeated.
    pw, ph = (width + 15) // 16 * 16, (height + 15) // 16 * 16
    Y = [0.0] * (pw * ph)
    Cb = [0.0] * (pw * ph // 4)
    Cr = [0.0] * (pw * ph // 4)
    for y in range(ph):
        sy = min(y, height - 1)
        for x in range(pw):
            i = 3 * (sy * width + min(x, width - 1))
            r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
            Y[y * pw + x] = 0.299 * r + 0.587 * g + 0.114 * b - 128
    cw = pw // 2
    for y in range(ph // 2):
        for x in range(cw):
            cb = cr = 0.0
            for dy in (0, 1):
                sy = min(2 * y + dy, height - 1)
                for dx in (0, 1):
                    i = 3 * (sy * width + min(2 * x + dx, width - 1))
                    r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
                    cb += -0.168736 * r - 0.331264 * g + 0.5 * b
                    cr += 0.5 * r - 0.418688 * g - 0.081312 * b
            Cb[y * cw + x] = cb / 4
            Cr[y * cw + x] = cr / 4
    bits = BitWriter()
    previous = [0, 0, 0]

    def block(plane, stride, bx, by, q, component):
        rows = [fdct8(*plane[(by + j) * stride + bx:(by + j) * stride + bx + 8]) for j in range(8)]
        cols = [fdct8(*[r[v] for r in rows]) for v in range(8)]  # cols[v][u]
        zz = [int(round(cols[k & 7][k >> 3] * q[k])) for k in ZIGZAG]
        dc_codes, ac_codes = codes[0 if component == 0 else 1]
        diff = zz[0] - previous[component]
        previous[component] = zz[0]
        size = abs(diff).bit_length()
        bits.put(*dc_codes[size])
        if size:
            bits.put(diff if diff > 0 else diff + (1 << size) - 1, size)
        run = 0
        for k in range(1, 64):
            a = zz[k]
            if a == 0:
                run += 1
                continue
            while run > 15:
                bits.put(*ac_codes[0xF0])
                run -= 16
            size = abs(a).bit_length()
            bits.put(*ac_codes[(run << 4) | size])
            bits.put(a if a > 0 else a + (1 << size) - 1, size)
            run = 0
        if run:
            bits.put(*ac_codes[0])

    for my in range(0, ph, 16):
        for mx in range(0, pw, 16):
            for by in (0, 8):
                for bx in (0, 8):
                    block(Y, pw, mx + bx, my + by, ry, 0)
            block(Cb, cw, mx // 2, my // 2, rc, 1)
            block(Cr, cw, mx // 2, my // 2, rc, 2)
    bits.flush()

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data

    out = b"\xff\xd8" + segment(0xE0, b"JFIF\x00\x01\x01\x01\x00\x60\x00\x60\x00\x00")
    out += segment(0xDB, b"\x00" + bytes(qy[ZIGZAG[k]] for k in range(64)) +
                   b"\x01" + bytes(qc[ZIGZAG[k]] for k in range(64)))
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x22\x00\x02\x11\x01\x03\x11\x01")
    for tc_th, table in ((0x00, DC_LUMA), (0x10, AC_LUMA), (0x01, DC_CHROMA), (0x11, AC_CHROMA)):
        out += segment(0xC4, bytes([tc_th]) + bytes(table[0]) + bytes(table[1]))
    out += segment(0xDA, b"\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00")
    return out + bytes(bits.out) + b"\xff\xd9"


# ---- markup -------------------------------------------------------------------

def text_run(x, y, size, text, fill="#FF000000"):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")
    return (f'<Glyphs Fill="{fill}" FontUri="/Resources/Fonts/DejaVuSans.ttf" FontRenderingEmSize="{size}" '
            f'OriginX="{x:.2f}" OriginY="{y:.2f}" UnicodeString="{text}"/>')


def rect(x, y, w, h):
    return f"M {x:.2f},{y:.2f} L {x + w:.2f},{y:.2f} L {x + w:.2f},{y + h:.2f} L {x:.2f},{y + h:.2f} Z"


def image_fill(uri, vb, vp, extra=""):
    return (f'<ImageBrush ImageSource="{uri}" Viewbox="{vb}" ViewboxUnits="Absolute" Viewport="{vp}" '
            f'ViewportUnits="Absolute" {extra}/>')


def image_path(data, brush):
    return f'<Path Data="{data}"><Path.Fill>{brush}</Path.Fill></Path>'


WORDS = ("the print road turns each page into ink planes band by band while later bands render and every "
         "printed byte stays the same for the sample and the test pages so measured figures compare runs of "
         "one machine in alternating order with medians of five").split()


def paragraph(x, y, width, lines, size, seed):
    out = []
    k = seed
    for line in range(lines):
        words, n = [], 0
        while n < width / (size * 0.55):
            w = WORDS[k % len(WORDS)]
            k += 7
            words.append(w)
            n += len(w) + 1
        out.append(text_run(x, y + line * size * 1.4, size, " ".join(words)))
    return "".join(out)


def office_page(number):
    p = [f'<FixedPage xmlns="{NS}" Width="793.76" Height="1122.56" xml:lang="en-US">']
    # Letterhead: a 1-pixel-high strip stretched over the page width, and the logo.
    p.append(image_path(rect(0, 0, 793.76, 60), image_fill("/Resources/strip_h.png", "0,0,6004,1",
                                                         "0,0,793.76,60")))
    p.append(image_path(rect(690, 8, 44, 44), image_fill("/Resources/logo.png", "0,0,256,256", "690,8,44,44")))
    p.append(text_run(60, 40, 22, f"Quarterly report, part {number}", "#FFFFFFFF"))
    y = 110
    for section in range(3):
        p.append(text_run(60, y, 16, f"{number}.{section + 1} Results of the period", "#FF1F3F7F"))
        p.append(paragraph(60, y + 26, 660, 9, 10.5, number * 31 + section * 13))
        y += 26 + 9 * 14.7 + 24
    # A table: header row, zebra rows, rules.
    top = y
    p.append(f'<Path Data="{rect(60, top, 670, 24)}" Fill="#FF1F3F7F"/>')
    for c, name in enumerate(("Region", "Units", "Revenue", "Change")):
        p.append(text_run(68 + c * 168, top + 17, 11, name, "#FFFFFFFF"))
    for r in range(10):
        ry = top + 24 + r * 20
        if r % 2:
            p.append(f'<Path Data="{rect(60, ry, 670, 20)}" Fill="#FFE8EEF8"/>')
        for c in range(4):
            p.append(text_run(68 + c * 168, ry + 14, 10, f"{(r * 37 + c * 101 + number * 7) % 997:>5}"))
        p.append(f'<Path Data="M 60,{ry + 20:.2f} L 730,{ry + 20:.2f}" Stroke="#FF9FAFC8" StrokeThickness="0.75"/>')
    # A bar chart with translucent bars over a grid.
    cy = top + 24 + 200 + 40
    for g in range(6):
        p.append(f'<Path Data="M 80,{cy + g * 30:.2f} L 720,{cy + g * 30:.2f}" Stroke="#FFC0C0C0" '
                 f'StrokeThickness="0.5" StrokeDashArray="4 2"/>')
    for b in range(12):
        h = 20 + ((b * 53 + number * 17) % 130)
        colour = ("#CC2F6FBF", "#CCBF4F2F", "#CC3F9F4F")[b % 3]
        p.append(f'<Path Data="{rect(90 + b * 52, cy + 150 - h, 34, h)}" Fill="{colour}" Stroke="#FF203040" '
                 f'StrokeThickness="0.5"/>')
    p.append(text_run(60, 1100, 9, f"Page {number} of 3", "#FF606060"))
    p.append("</FixedPage>")
    return "".join(p)


def slide_page(number):
    w, h = 1280.0, 720.0
    p = [f'<FixedPage xmlns="{NS}" Width="{w}" Height="{h}" xml:lang="en-US">']
    # The background: a 1-pixel-wide vertical strip stretched over the slide.
    p.append(image_path(rect(0, 0, w, h), image_fill("/Resources/strip_v.png", "0,0,1,3854", f"0,0,{w},{h}")))
    p.append(text_run(60, 80, 40, f"Field trip, day {number}", "#FF102040"))
    p.append(f'<Path Data="M 60,100 L 700,100" Stroke="#FFE08020" StrokeThickness="4"/>')
    photos = ["/Resources/photo1.jpg", "/Resources/photo2.jpg", "/Resources/photo3.jpg"]
    first = photos[number % 3]
    second = photos[(number + 1) % 3]
    # A large photo, then the same photo again as a thumbnail and a second photo
    # cropped into a rounded frame.
    p.append(image_path(rect(60, 130, 640, 480), image_fill(first, "0,0,1024,768", "60,130,640,480")))
    p.append(image_path(rect(740, 130, 200, 150), image_fill(first, "0,0,1024,768", "740,130,200,150")))
    frame = ("M 760,310 L 1180,310 A 20,20 0 0 1 1200,330 L 1200,590 A 20,20 0 0 1 1180,610 L 760,610 "
             "A 20,20 0 0 1 740,590 L 740,330 A 20,20 0 0 1 760,310 Z")
    p.append(image_path(frame, image_fill(second, "200,100,600,450", "740,310,460,300")))
    p.append(f'<Path Data="{rect(60, 540, 640, 70)}" Fill="#99000000"/>')
    p.append(text_run(80, 585, 24, "A caption over the photo", "#FFFFFFFF"))
    p.append(paragraph(960, 160, 280, 6, 12, number * 11))
    p.append(text_run(1180, 700, 12, f"{number}", "#FF404040"))
    p.append("</FixedPage>")
    return "".join(p)


def deck_page(number):
    w, h = 1280.0, 720.0
    p = [f'<FixedPage xmlns="{NS}" Width="{w}" Height="{h}" xml:lang="en-US">']
    # The master: the same strip, logo and photo thumbnail on every slide.
    p.append(image_path(rect(0, 0, w, h), image_fill("/Resources/strip_v.png", "0,0,1,3854", f"0,0,{w},{h}")))
    p.append(image_path(rect(680, 20, 90, 90), image_fill("/Resources/logo.png", "0,0,256,256", "680,20,90,90")))
    p.append(image_path(rect(630, 570, 160, 120), image_fill("/Resources/photo1.jpg", "0,0,1024,768",
                                                           "630,570,160,120")))
    p.append(text_run(60, 80, 40, f"Field trip, day {number}", "#FF102040"))
    # The slide's own photo.
    photo = ("/Resources/photo2.jpg", "/Resources/photo3.jpg")[number % 2]
    p.append(image_path(rect(60, 130, 560, 420), image_fill(photo, "0,0,1024,768", "60,130,560,420")))
    p.append(paragraph(640, 160, 140, 8, 10, number * 7))
    p.append("</FixedPage>")
    return "".join(p)


def brushes_page(number):
    p = [f'<FixedPage xmlns="{NS}" Width="793.76" Height="1122.56" xml:lang="en-US">']
    if number == 1:
        # A photo rotated by 30 degrees and tiled over a large area.
        p.append('<Path Data="M 40,40 L 754,40 L 754,560 L 40,560 Z"><Path.Fill>'
                 '<ImageBrush ImageSource="/Resources/photo_big.jpg" Viewbox="0,0,1600,1200" '
                 'ViewboxUnits="Absolute" Viewport="0,0,240,180" ViewportUnits="Absolute" TileMode="Tile" '
                 'Transform="0.866,0.5,-0.5,0.866,300,100"/></Path.Fill></Path>')
        # Tiles flipped both ways, and a skewed placement.
        p.append(image_path(rect(40, 600, 340, 240), image_fill("/Resources/photo2.jpg", "0,0,1024,768",
                                                              "40,600,96,72", 'TileMode="FlipXY"')))
        p.append(image_path(rect(420, 600, 334, 240),
                            image_fill("/Resources/photo3.jpg", "0,0,1024,768", "0,0,200,150",
                                       'Transform="1,0,0.4,1,420,620"')))
        p.append(image_path(rect(40, 880, 714, 200), image_fill("/Resources/logo.png", "0,0,256,256",
                                                              "40,880,50,50", 'TileMode="Tile"')))
    else:
        grads = ('<LinearGradientBrush MappingMode="Absolute" StartPoint="40,40" EndPoint="754,300">'
                 '<LinearGradientBrush.GradientStops><GradientStop Color="#FF2040A0" Offset="0"/>'
                 '<GradientStop Color="#FFF0E0A0" Offset="0.5"/><GradientStop Color="#FFA02040" Offset="1"/>'
                 '</LinearGradientBrush.GradientStops></LinearGradientBrush>')
        p.append(f'<Path Data="{rect(40, 40, 714, 260)}"><Path.Fill>{grads}</Path.Fill></Path>')
        p.append('<Path Data="M 400,330 A 180,120 0 1 1 399.9,330 Z"><Path.Fill>'
                 '<RadialGradientBrush MappingMode="Absolute" Center="400,450" GradientOrigin="340,400" RadiusX="180" '
                 'RadiusY="120"><RadialGradientBrush.GradientStops><GradientStop Color="#FFFFFFFF" Offset="0"/>'
                 '<GradientStop Color="#FF208040" Offset="1"/></RadialGradientBrush.GradientStops>'
                 '</RadialGradientBrush></Path.Fill></Path>')
        checker = ('<VisualBrush Viewbox="0,0,20,20" Viewport="0,0,20,20" ViewboxUnits="Absolute" '
                   'ViewportUnits="Absolute" TileMode="Tile"><VisualBrush.Visual><Canvas>'
                   '<Path Data="M 0,0 L 10,0 L 10,10 L 0,10 Z M 10,10 L 20,10 L 20,20 L 10,20 Z" Fill="#FF303030"/>'
                   '</Canvas></VisualBrush.Visual></VisualBrush>')
        p.append(f'<Path Data="{rect(40, 600, 340, 240)}"><Path.Fill>{checker}</Path.Fill></Path>')
        p.append('<Canvas RenderTransform="0.94,0.34,-0.34,0.94,560,640">')
        for k in range(8):
            p.append(f'<Path Data="{rect(-100 + k * 6, -60 + k * 14, 200, 10)}" Fill="#B0{(k * 29) % 256:02X}40C0"/>')
        p.append('</Canvas>')
        p.append('<Path Data="M 60,900 C 200,860 300,1060 460,940 S 700,880 740,1000" Stroke="#FF0060A0" '
                 'StrokeThickness="6" StrokeDashArray="3 1.5" StrokeDashCap="Round" StrokeStartLineCap="Round" '
                 'StrokeEndLineCap="Triangle"/>')
        p.append(f'<Path Data="{rect(420, 860, 320, 200)}" Fill="#FFE04020"><Path.OpacityMask>'
                 '<LinearGradientBrush MappingMode="Absolute" StartPoint="420,0" EndPoint="740,0">'
                 '<LinearGradientBrush.GradientStops><GradientStop Color="#00000000" Offset="0"/>'
                 '<GradientStop Color="#FF000000" Offset="1"/></LinearGradientBrush.GradientStops>'
                 '</LinearGradientBrush></Path.OpacityMask></Path>')
    p.append("</FixedPage>")
    return "".join(p)


# ---- packages -----------------------------------------------------------------

TYPES = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>'
         '<Default Extension="fdoc" ContentType="application/vnd.ms-package.xps-fixeddocument+xml"/>'
         '<Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>'
         '<Default Extension="ttf" ContentType="application/vnd.ms-opentype"/>'
         '<Default Extension="png" ContentType="image/png"/>'
         '<Default Extension="jpg" ContentType="image/jpeg"/></Types>')


def package(path, pages, resources, font):
    write_package(path, TYPES, pages, dict({"Fonts/DejaVuSans.ttf": font}, **resources))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # The photos take a while to code: they are kept beside the documents and
    # made again only when this script or its package writer changes.
    stamp = os.path.join(out, ".made-by")
    me = 0
    for source in (os.path.abspath(__file__), os.path.join(HERE, "xps_package.py")):
        with open(source, "rb") as f:
            me = zlib.crc32(f.read(), me)
    me = str(me)
    if os.path.exists(stamp) and open(stamp).read() == me and all(
            os.path.exists(os.path.join(out, n)) for n in ("office.xps", "slides.xps", "brushes.xps",
                                                           "linear/office_1.xps", "linear/office_6.xps",
                                                           "linear/deck_1.xps", "linear/deck_6.xps")):
        print(out)
        return
    with open(FONT, "rb") as f:
        font = f.read()
    strip_h = strip_png(6004, True, [(20, 50, 120), (60, 120, 200), (20, 50, 120)])
    strip_v = strip_png(3854, False, [(250, 250, 255), (200, 215, 240), (150, 170, 210)])
    logo = logo_png(256)
    photos = {f"photo{k}.jpg": jpeg(1024, 768, photo_pixels(1024, 768, k)) for k in (1, 2, 3)}
    big = jpeg(1600, 1200, photo_pixels(1600, 1200, 4))
    package(os.path.join(out, "office.xps"), [office_page(n) for n in (1, 2, 3)],
            {"strip_h.png": strip_h, "logo.png": logo}, font)
    package(os.path.join(out, "slides.xps"), [slide_page(n) for n in (1, 2, 3)],
            dict(photos, **{"strip_v.png": strip_v}), font)
    package(os.path.join(out, "brushes.xps"), [brushes_page(n) for n in (1, 2)],
            dict(photos, **{"photo_big.jpg": big, "logo.png": logo}), font)
    os.makedirs(os.path.join(out, "linear"), exist_ok=True)
    package(os.path.join(out, "linear", "office_1.xps"), [office_page(1)],
            {"strip_h.png": strip_h, "logo.png": logo}, font)
    package(os.path.join(out, "linear", "office_6.xps"), [office_page(n) for n in (1, 2, 3, 1, 2, 3)],
            {"strip_h.png": strip_h, "logo.png": logo}, font)
    deck = dict(photos, **{"strip_v.png": strip_v, "logo.png": logo})
    package(os.path.join(out, "linear", "deck_1.xps"), [deck_page(1)], deck, font)
    package(os.path.join(out, "linear", "deck_6.xps"), [deck_page(n) for n in range(1, 7)], deck, font)
    with open(stamp, "w") as f:
        f.write(me)
    print(out)


if __name__ == "__main__":
    main()
