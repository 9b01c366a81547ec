"""The pieces the page generator writes: PNG, baseline JPEG and LZW TIFF
images, font subsets and glyph outlines, colour conversions of context
colours, and the XPS package around one fixed page. Standard library only,
but for fontTools (fonts) and Little CMS through ctypes (context colours)."""

import ctypes
import ctypes.util
import math
import struct
import zipfile
import zlib

# ---------------------------------------------------------------- images


def png(width, height, pixels, channels):
    """A PNG of 8-bit samples; `pixels` holds rows of width * channels bytes."""
    colour_type = {1: 0, 2: 4, 3: 2, 4: 6}[channels]
    raw = bytearray()
    row = width * channels
    for y in range(height):
        raw.append(0)
        raw += pixels[y * row:(y + 1) * row]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


_ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7,
           14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46,
           53, 60, 61, 54, 47, 55, 62, 63]
_LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22,
           29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103,
           121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
_CHROMA_Q = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66,
             99, 99, 99, 99, 99, 99] + [99] * 32
# The standard Huffman tables: code lengths 1..16 and the values.
_DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
_DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
_AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14,
    0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09,
    0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A,
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65,
    0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,
    0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA,
    0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA,
    0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA])
_AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], [
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32,
    0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16,
    0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39,
    0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86,
    0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8,
    0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9,
    0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA])
_COS = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1.0) / 2 for x in range(8)]
        for u in range(8)]


def _huffman_codes(table):
    lengths, values = table
    codes, code, k = {}, 0, 0
    for bits in range(1, 17):
        for _ in range(lengths[bits - 1]):
            codes[values[k]] = (code, bits)
            code += 1
            k += 1
        code <<= 1
    return codes


class _BitWriter:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, bits):
        for i in range(bits - 1, -1, -1):
            self.acc = self.acc << 1 | (value >> i) & 1
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc, self.n = 0, 0

    def flush(self):
        while self.n:
            self.put(1, 1)


def _magnitude(v):
    n = abs(v).bit_length()
    return n, (v if v >= 0 else v + (1 << n) - 1)


def jpeg(width, height, rgb, quality=85):
    """A baseline JPEG (YCbCr 4:4:4, the standard Huffman tables) of R, G, B rows."""
    scale = 5000 / quality if quality < 50 else 200 - 2 * quality
    tables = [[max(1, min(255, int((q * scale + 50) / 100))) for q in t] for t in (_LUMA_Q, _CHROMA_Q)]
    planes = [[0.0] * (width * height) for _ in range(3)]
    for i in range(width * height):
        r, g, b = rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]
        planes[0][i] = 0.299 * r + 0.587 * g + 0.114 * b - 128
        planes[1][i] = -0.168736 * r - 0.331264 * g + 0.5 * b
        planes[2][i] = 0.5 * r - 0.418688 * g - 0.081312 * b
    huff = [(_huffman_codes(_DC_LUMA), _huffman_codes(_AC_LUMA)),
            (_huffman_codes(_DC_CHROMA), _huffman_codes(_AC_CHROMA))]
    w = _BitWriter()
    previous = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for c in range(3):
                block = [planes[c][min(by + y, height - 1) * width + min(bx + x, width - 1)]
                         for y in range(8) for x in range(8)]
                rows = [[sum(_COS[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)] for y in range(8)]
                coeffs = [sum(_COS[v][y] * rows[y][u] for y in range(8)) for v in range(8) for u in range(8)]
                q = tables[0 if c == 0 else 1]
                zz = [int(round(coeffs[_ZIGZAG[k]] / q[_ZIGZAG[k]])) for k in range(64)]
                dc_codes, ac_codes = huff[0 if c == 0 else 1]
                n, bits = _magnitude(zz[0] - previous[c])
                previous[c] = zz[0]
                w.put(*dc_codes[n])
                w.put(bits, n)
                run = 0
                for k in range(1, 64):
                    if zz[k] == 0:
                        run += 1
                        continue
                    while run > 15:
                        w.put(*ac_codes[0xF0])
                        run -= 16
                    n, bits = _magnitude(zz[k])
                    w.put(*ac_codes[run << 4 | n])
                    w.put(bits, n)
                    run = 0
                if run:
                    w.put(*ac_codes[0])
    w.flush()

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data

    out = b"\xff\xd8" + segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    for i, t in enumerate(tables):
        out += segment(0xDB, bytes([i]) + bytes(t[_ZIGZAG[k]] for k in range(64)))
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    for cls, ident, table in ((0, 0, _DC_LUMA), (1, 0, _AC_LUMA), (0, 1, _DC_CHROMA), (1, 1, _AC_CHROMA)):
        out += segment(0xC4, bytes([cls << 4 | ident]) + bytes(table[0]) + bytes(table[1]))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    return out + bytes(w.out) + b"\xff\xd9"


def _lzw(data):
    """TIFF LZW: MSB-first codes; the width grows once the table holds as
    many codes as the width can write, and the table clears at 4094."""
    out, acc, nbits = bytearray(), 0, 0

    def put(code, width):
        nonlocal acc, nbits
        acc = acc << width | code
        nbits += width
        while nbits >= 8:
            nbits -= 8
            out.append(acc >> nbits & 0xFF)
        acc &= (1 << nbits) - 1

    table = {bytes([i]): i for i in range(256)}
    next_code, width = 258, 9

    def grown():
        nonlocal table, next_code, width
        if next_code == 4094:
            put(256, width)
            table = {bytes([i]): i for i in range(256)}
            next_code, width = 258, 9
        elif next_code > (1 << width) - 1:
            width += 1

    put(256, width)
    s = b""
    for b in data:
        t = s + bytes([b])
        if t in table:
            s = t
            continue
        put(table[s], width)
        table[t] = next_code
        next_code += 1
        grown()
        s = bytes([b])
    if s:
        put(table[s], width)
        next_code += 1
        grown()
    put(257, width)
    if nbits:
        out.append(acc << (8 - nbits) & 0xFF)
    return bytes(out)


def tiff(width, height, rgb):
    """A little-endian RGB TIFF in one LZW strip with horizontal prediction off."""
    strip = _lzw(rgb)
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, None), (259, 3, 1, 5), (262, 3, 1, 2),
               (273, 4, 1, None), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(strip)), (284, 3, 1, 1)]
    ifd_at = 8
    extra_at = ifd_at + 2 + 12 * len(entries) + 4
    strip_at = extra_at + 6
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = extra_at
            ifd += struct.pack("<HHII", tag, kind, count, value)
        elif tag == 273:
            ifd += struct.pack("<HHII", tag, kind, count, strip_at)
        elif kind == 3:
            ifd += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, kind, count, value)
    ifd += struct.pack("<I", 0)
    return b"II*\x00" + struct.pack("<I", ifd_at) + ifd + struct.pack("<HHH", 8, 8, 8) + strip


def photo(width, height, seed):
    """R, G, B rows of a photograph-like picture: sky, hills and a sun, with
    a little grain."""
    out = bytearray(width * height * 3)
    state = seed & 0xFFFFFFFF
    for y in range(height):
        for x in range(width):
            state = (1103515245 * state + 12345) & 0x7FFFFFFF
            grain = (state >> 16) % 9 - 4
            u, v = x / width, y / height
            hill = 0.62 + 0.08 * math.sin(u * 7.0 + seed) + 0.05 * math.sin(u * 17.0)
            sun = math.hypot(u - 0.72, v - 0.25)
            if v > hill:
                d = v - hill
                r, g, b = 40 + 90 * d, 110 + 120 * (1 - d) * (0.6 + 0.4 * math.sin(u * 40)), 40
            elif sun < 0.09:
                r, g, b = 255, 230, 120
            else:
                r, g, b = 90 + 120 * v, 150 + 80 * v, 235 - 30 * v
            i = 3 * (y * width + x)
            out[i:i + 3] = bytes(max(0, min(255, int(c + grain))) for c in (r, g, b))
    return bytes(out)


# ---------------------------------------------------------------- fonts


class Font:
    """A TrueType font of the system: advances for layout, outlines as path
    data, and a subset of the characters a page uses."""

    def __init__(self, path):
        from fontTools.ttLib import TTFont
        self.path = path
        self.font = TTFont(path)
        self.cmap = self.font.getBestCmap()
        self.em = self.font["head"].unitsPerEm
        self.used = set()

    def advance(self, ch, size):
        glyph = self.cmap.get(ord(ch))
        return 0 if glyph is None else self.font["hmtx"][glyph][0] * size / self.em

    def width(self, text, size):
        return sum(self.advance(ch, size) for ch in text)

    def subset(self):
        from fontTools import subset
        from fontTools.ttLib import TTFont
        import io
        font = TTFont(self.path)
        options = subset.Options()
        options.layout_features = []
        options.name_IDs = ["*"]
        options.hinting = False
        options.notdef_outline = True
        # Glyphs elements place every glyph themselves: no layout tables.
        options.drop_tables += ["GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "FFTM", "kern"]
        s = subset.Subsetter(options)
        s.populate(unicodes=sorted(ord(c) for c in self.used | {" "}))
        s.subset(font)
        out = io.BytesIO()
        font.save(out)
        return out.getvalue()

    def outline(self, text, size, x, y):
        """Path data of the glyph outlines of `text` at (x, y) on the baseline."""
        from fontTools.pens.basePen import BasePen
        glyphs = self.font.getGlyphSet()
        s = size / self.em
        parts = []

        class Pen(BasePen):
            def __init__(self, ox):
                super().__init__(glyphs)
                self.ox = ox

            def p(self, pt):
                return "%.2f,%.2f" % (self.ox + pt[0] * s, y - pt[1] * s)

            def _moveTo(self, pt):
                parts.append("M " + self.p(pt))

            def _lineTo(self, pt):
                parts.append("L " + self.p(pt))

            def _qCurveToOne(self, a, b):
                parts.append("Q " + self.p(a) + " " + self.p(b))

            def _curveToOne(self, a, b, c):
                parts.append("C " + self.p(a) + " " + self.p(b) + " " + self.p(c))

            def _closePath(self):
                parts.append("Z")

        for ch in text:
            name = self.cmap.get(ord(ch))
            if name is not None:
                glyphs[name].draw(Pen(x))
            x += self.advance(ch, size)
        return "F 1 " + " ".join(parts)


# ---------------------------------------------------------------- colour


class Lcms:
    """Little CMS through ctypes: profile colours to sRGB bytes, for the
    pictures the references are drawn from."""
    TYPE_RGB_8 = 0x40019
    TYPE_CMYK_8 = 0x60021
    RELATIVE = 1
    HIGHRES = 0x0400

    def __init__(self):
        name = ctypes.util.find_library("lcms2")
        if not name:
            raise RuntimeError("Little CMS (liblcms2) is not installed")
        self.lib = ctypes.CDLL(name)
        self.lib.cmsOpenProfileFromMem.restype = ctypes.c_void_p
        self.lib.cmsOpenProfileFromMem.argtypes = [ctypes.c_char_p, ctypes.c_uint32]
        self.lib.cmsCreate_sRGBProfile.restype = ctypes.c_void_p
        self.lib.cmsCreateTransform.restype = ctypes.c_void_p
        self.lib.cmsCreateTransform.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_uint32,
                                                ctypes.c_uint32, ctypes.c_uint32]
        self.lib.cmsDoTransform.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_uint32]
        self.lib.cmsDeleteTransform.argtypes = [ctypes.c_void_p]
        self.lib.cmsCloseProfile.argtypes = [ctypes.c_void_p]

    def to_srgb(self, profile, values):
        """The sRGB bytes of one colour of 3 or 4 channel values in 0..1."""
        source = self.lib.cmsOpenProfileFromMem(profile, len(profile))
        srgb = self.lib.cmsCreate_sRGBProfile()
        kind = self.TYPE_CMYK_8 if len(values) == 4 else self.TYPE_RGB_8
        t = self.lib.cmsCreateTransform(source, kind, srgb, self.TYPE_RGB_8, self.RELATIVE, self.HIGHRES)
        if not t:
            raise RuntimeError("no transform")
        # The filter reads the values as bytes, truncated.
        data = bytes(max(0, min(255, int(v * 255))) for v in values)
        out = ctypes.create_string_buffer(3)
        self.lib.cmsDoTransform(t, data, out, 1)
        self.lib.cmsDeleteTransform(t)
        self.lib.cmsCloseProfile(source)
        self.lib.cmsCloseProfile(srgb)
        return out.raw


# ---------------------------------------------------------------- package

_CONTENT_TYPES = {
    "rels": "application/vnd.openxmlformats-package.relationships+xml",
    "fdseq": "application/vnd.ms-package.xps-fixeddocumentsequence+xml",
    "fdoc": "application/vnd.ms-package.xps-fixeddocument+xml",
    "fpage": "application/vnd.ms-package.xps-fixedpage+xml",
    "xml": "application/vnd.ms-printing.printticket+xml",
    "ttf": "application/vnd.ms-opentype",
    "png": "image/png",
    "jpg": "image/jpeg",
    "tif": "image/tiff",
    "icc": "application/vnd.ms-color.iccprofile",
}
_NS = "http://schemas.microsoft.com/xps/2005/06"
_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"


def package(path, page_markup, resources, job_ticket):
    """One document of one page; `resources` maps part names (without the
    leading slash) to their bytes, each a required resource of the page."""
    def entry(z, name, data):
        info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, data)

    types = "".join('<Default Extension="%s" ContentType="%s"/>' % kv for kv in _CONTENT_TYPES.items())
    with zipfile.ZipFile(path, "w") as z:
        entry(z, "[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns='
              '"http://schemas.openxmlformats.org/package/2006/content-types">' + types + "</Types>")
        entry(z, "_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="R0" Type="%s/fixedrepresentation" '
              'Target="/FixedDocSeq.fdseq"/></Relationships>' % (_RELS, _NS))
        entry(z, "FixedDocSeq.fdseq", '<FixedDocumentSequence xmlns="%s"><DocumentReference '
              'Source="/Documents/1/FixedDoc.fdoc"/></FixedDocumentSequence>' % _NS)
        entry(z, "_rels/FixedDocSeq.fdseq.rels", '<Relationships xmlns="%s"><Relationship Id="T0" '
              'Type="%s/printticket" Target="/Metadata/Job_PT.xml"/></Relationships>' % (_RELS, _NS))
        entry(z, "Metadata/Job_PT.xml", job_ticket)
        entry(z, "Documents/1/FixedDoc.fdoc", '<FixedDocument xmlns="%s"><PageContent Source="Pages/1.fpage"/>'
              '</FixedDocument>' % _NS)
        entry(z, "Documents/1/Pages/1.fpage", page_markup)
        rels = "".join('<Relationship Id="P%d" Type="%s/required-resource" Target="/%s"/>' % (i, _NS, name)
                       for i, name in enumerate(sorted(resources)))
        entry(z, "Documents/1/Pages/_rels/1.fpage.rels", '<Relationships xmlns="%s">%s</Relationships>' % (_RELS, rels))
        for name in sorted(resources):
            entry(z, name, resources[name])
