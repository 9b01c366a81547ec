#!/usr/bin/env python3
"""Generates the constant tables of the colour table module ZEHSCMDT.

The printer's measured tables are not ours, so this script computes every
table from one simple model of a four-toner electrophotographic printer and
writes them, little-endian and in their stored layouts, as one C++ source.
The build runs it (see CMakeLists.txt); nothing it writes is checked in.

    python3 make_colour_tables.py OUTPUT.cpp

The printer model
- Toner channels c = 0..3 are cyan, magenta, yellow and black, the plane order
  of the engine. Paper density 0.08; solid densities 1.40, 1.35, 0.95, 1.55.
- Tone response: the area a toner covers at input x (0..1) grows by dot gain,
  a(x) = x + 2 g x (1 - x), and the density follows Murray-Davies:
  D(x) = Dp - log10(1 - a(x) (1 - 10^-(Ds - Dp))). The dot gain g is the
  printer condition's: the finer the screen, the larger the gain.
- Colour: a Yule-Nielsen modified Neugebauer model over the eight CMY
  primaries (CIELAB values of typical toner on plain paper, n = 1.8, Demichel
  weights of the dot-gained coverages); black multiplies the reflectance of
  whatever lies under it by the black toner's reflectance.
- Lab grids invert that model node by node (damped Gauss-Newton, clamped to
  the device cube, so colours outside the gamut land on its surface). Grids
  with a black channel then replace the grey component of C, M, Y by K.

Every table is a smooth, monotone function of these few constants; nothing
is random.
"""
import math
import struct
import sys

# --- printer conditions ------------------------------------------------------
# The tables that differ by condition: 0 = resolution class 0, depth 0;
# 1 = resolution class 1, depth 0; 2 = resolution class 1, depth 2 (two-bit
# screens); 3 = every other combination.
CONDITION_GAIN = [0.22, 0.18, 0.12, 0.16]

PAPER = 0.08
SOLID = [1.40, 1.35, 0.95, 1.55]

# Knot levels of the response and target curves of the calibration.
RESPONSE_KNOTS = [0, 13, 26, 38, 51, 77, 102, 128, 153, 178, 191, 204, 217, 229, 242, 255]
TARGET_KNOTS = [17 * k for k in range(16)]
PATCH_LEVELS = [0, 38, 77, 128, 178, 217, 255]


def coverage(x, gain):
    return min(1.0, x + 2.0 * gain * x * (1.0 - x))


def density(c, x, gain, solid=None):
    ds = SOLID[c] if solid is None else solid
    a = coverage(x, gain)
    return PAPER - math.log10(1.0 - a * (1.0 - 10.0 ** -(ds - PAPER)))


# --- colour maths ------------------------------------------------------------
D50 = (0.9642, 1.0, 0.8249)


def lab_to_xyz(L, a, b):
    fy = (L + 16.0) / 116.0
    fx = fy + a / 500.0
    fz = fy - b / 200.0

    def finv(t):
        return t ** 3 if t > 6.0 / 29.0 else 3.0 * (6.0 / 29.0) ** 2 * (t - 4.0 / 29.0)
    return (D50[0] * finv(fx), D50[1] * finv(fy), D50[2] * finv(fz))


def xyz_to_lab(X, Y, Z):
    def f(t):
        return t ** (1.0 / 3.0) if t > (6.0 / 29.0) ** 3 else t / (3.0 * (6.0 / 29.0) ** 2) + 4.0 / 29.0
    fx, fy, fz = f(X / D50[0]), f(Y / D50[1]), f(Z / D50[2])
    return (116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz))


# Neugebauer primaries (CIELAB, D50) indexed by bit 0 cyan, bit 1 magenta,
# bit 2 yellow.
PRIMARIES_LAB = [
    (95.0, 0.0, -2.0),    # paper
    (56.0, -36.0, -48.0),  # C
    (49.0, 73.0, -5.0),   # M
    (25.0, 24.0, -48.0),  # C+M
    (89.0, -5.0, 92.0),   # Y
    (50.0, -64.0, 25.0),  # C+Y
    (48.0, 67.0, 46.0),   # M+Y
    (20.0, 1.0, -1.0),    # C+M+Y
]
BLACK_LAB = (17.0, 0.5, 0.5)
YULE_NIELSEN = 1.8

PRIMARIES_YN = [tuple(v ** (1.0 / YULE_NIELSEN) for v in lab_to_xyz(*p)) for p in PRIMARIES_LAB]
PAPER_XYZ = lab_to_xyz(*PRIMARIES_LAB[0])
BLACK_RATIO = tuple(k / w for k, w in zip(lab_to_xyz(*BLACK_LAB), PAPER_XYZ))


def forward_xyz(c, m, y, k, gain):
    """Device amounts 0..1 -> XYZ of the print."""
    ac, am, ay = coverage(c, gain), coverage(m, gain), coverage(y, gain)
    acc = [0.0, 0.0, 0.0]
    for p in range(8):
        w = ((ac if p & 1 else 1.0 - ac) * (am if p & 2 else 1.0 - am) * (ay if p & 4 else 1.0 - ay))
        prim = PRIMARIES_YN[p]
        acc[0] += w * prim[0]
        acc[1] += w * prim[1]
        acc[2] += w * prim[2]
    xyz = [v ** YULE_NIELSEN for v in acc]
    if k > 0.0:
        ak = coverage(k, gain)
        xyz = [v * (1.0 - ak + ak * r) for v, r in zip(xyz, BLACK_RATIO)]
    return tuple(xyz)


def forward_lab(c, m, y, gain):
    return xyz_to_lab(*forward_xyz(c, m, y, 0.0, gain))


def solve3(A, r):
    det = (A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
           A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]))
    if abs(det) < 1e-18:
        return (0.0, 0.0, 0.0)
    out = []
    for col in range(3):
        M = [list(row) for row in A]
        for i in range(3):
            M[i][col] = r[i]
        out.append((M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                    M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0])) / det)
    return tuple(out)


def invert(target, start, gain, iterations=8):
    """CMY (0..1) whose print comes nearest to the CIELAB target."""
    x = list(start)
    mu = 1e-3
    cur = forward_lab(x[0], x[1], x[2], gain)
    err = sum((t - v) ** 2 for t, v in zip(target, cur))
    for _ in range(iterations):
        if err < 1e-4:
            break
        h = 1e-4
        J = []
        for i in range(3):
            xp = list(x)
            xp[i] = xp[i] + h if xp[i] + h <= 1.0 else xp[i] - h
            step = xp[i] - x[i]
            lp = forward_lab(xp[0], xp[1], xp[2], gain)
            J.append([(lp[j] - cur[j]) / step for j in range(3)])  # J[i][j] = dLab_j / dx_i
        r = [target[j] - cur[j] for j in range(3)]
        JtJ = [[sum(J[i][j] * J[l][j] for j in range(3)) + (mu if i == l else 0.0) for l in range(3)] for i in range(3)]
        Jtr = [sum(J[i][j] * r[j] for j in range(3)) for i in range(3)]
        d = solve3(JtJ, Jtr)
        nx = [min(1.0, max(0.0, x[i] + d[i])) for i in range(3)]
        nl = forward_lab(nx[0], nx[1], nx[2], gain)
        nerr = sum((t - v) ** 2 for t, v in zip(target, nl))
        if nerr < err:
            x, cur, err = nx, nl, nerr
            mu = max(mu * 0.3, 1e-6)
        else:
            mu *= 10.0
            if mu > 1e6:
                break
    return x


# --- little-endian writers ---------------------------------------------------
def f32(*v):
    return struct.pack('<%df' % len(v), *v)


def f64(*v):
    return struct.pack('<%dd' % len(v), *v)


def u32(*v):
    return struct.pack('<%dI' % len(v), *v)


def i32(*v):
    return struct.pack('<%di' % len(v), *v)


def u16(*v):
    return struct.pack('<%dH' % len(v), *v)


def byte(v):
    return max(0, min(255, int(math.floor(v + 0.5))))


class Table:
    def __init__(self, size):
        self.data = bytearray(size)

    def put(self, offset, raw):
        assert offset + len(raw) <= len(self.data)
        self.data[offset:offset + len(raw)] = raw


# --- CMS_CCMAdjustRecord -----------------------------------------------------
RECORD_MARK = 0x11DE784A


def adjust_record(gamma):
    t = Table(228)
    t.put(4, f32(0.0))
    t.put(8, f32(gamma, 1.0, gamma, 1.0, gamma, 1.0))
    # sRGB primaries and the D65 white.
    t.put(32, f32(0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290))
    t.put(64, u32(RECORD_MARK))
    # Anchor lightness of the primaries: the lightness of the printer's own.
    lights = [forward_lab(*p, CONDITION_GAIN[3])[0] for p in
              [(0, 1, 1), (0, 0, 1), (1, 0, 1), (1, 0, 0), (1, 1, 0), (0, 1, 0)]]
    t.put(124, bytes(byte(v) for v in lights))
    t.put(130, bytes([50] * 6))
    t.put(136, bytes([64, 192, 64, 192]))
    t.put(140, bytes([64] * 6 + [192] * 6 + [64] * 6 + [192] * 6))
    t.put(164, bytes([10] * 12))
    t.put(176, bytes([20, 10]))
    t.put(192, f32(0.3457, 0.3585))
    return t.data


def ccmparam(gamma):
    t = Table(240)
    t.put(0, adjust_record(gamma))
    return bytes(t.data)


# --- OTHERTBL ----------------------------------------------------------------
BRADFORD = [0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296]


def inverse3(m):
    a, b, c, d, e, f, g, h, i = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
            (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
            (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]


# Limit settings L of black table t, column 0..3: 0 keeps the table's own
# per-level limits, a positive value replaces them, a negative one lowers them.
LIMIT_SETTINGS = [[0, 900, -60, 680], [0, 880, -80, 660], [0, 860, -60, 640], [0, 840, -80, 620]]


def othertbl():
    t = Table(392252)
    t.put(256, f32(*PAPER_XYZ))
    t.put(55664, f32(*BRADFORD))
    t.put(55700, f32(*inverse3(BRADFORD)))
    for tb in range(4):
        for col in range(4):
            t.put(4 * (14505 + 4 * tb + col), i32(LIMIT_SETTINGS[tb][col]))
    return bytes(t.data)


# --- BKTBL -------------------------------------------------------------------
def bktbl(t):
    """Every table makes the post-process generate black from C, M, Y (three
    channels): the printer grids of black mode 3 (tables 0 and 1) have no
    black, and the image conversion (tables 2 and 3) hands the post-process
    inverted R, G, B. The odd member of each pair starts black earlier and
    goes deeper."""
    start, depth = [(112, 0.55), (80, 0.75), (96, 0.62), (64, 0.82)][t]
    out = Table(1040)
    black = []
    for i in range(256):
        u = 0.0 if i <= start else (i - start) / (255.0 - start)
        black.append(int(round(65535 * depth * u ** 1.5)))
    limit = [int(round(760 - 120 * (i / 255.0) ** 2)) for i in range(256)]
    out.put(0, u16(*black))
    out.put(512, u16(*limit))
    # bit 0 re-scale under colour removal, bit 1 black generation (three
    # channels in), bit 2 pure-black shortcut.
    out.put(1024, u32(1 | 2 | 4))
    return bytes(out.data)


# --- GAMMATBL ----------------------------------------------------------------
def gammatbl(cond):
    """The mono curve: the input level whose black density on this condition
    comes nearest to the density of an ideal (gain-free) dot."""
    g = CONDITION_GAIN[cond]
    response = [density(3, i / 255.0, g) for i in range(256)]
    out = Table(1024)
    curve = []
    for i in range(256):
        aim = density(3, i / 255.0, 0.0)
        best = min(range(256), key=lambda o: (abs(response[o] - aim), -o))
        curve.append(best)
    for i in range(1, 256):
        curve[i] = max(curve[i], curve[i - 1])
    out.put(0, bytes(curve))
    return bytes(out.data)


# --- density calibration tables ----------------------------------------------
def gradatdensity(cond):
    g = CONDITION_GAIN[cond]
    return bytes(byte(100 * density(c, lv / 255.0, g)) for c in range(4) for lv in RESPONSE_KNOTS)


def targetdensity(cond):
    out = bytearray()
    for c in range(4):
        aim_solid = SOLID[c] * 0.97
        out += bytes(byte(100 * density(c, lv / 255.0, 0.0, aim_solid)) for lv in TARGET_KNOTS)
        if cond == 3:
            out += bytes([0, 0, 255, 0])  # mode 0: the target scaled onto the response's range
        else:
            out += bytes([1, 51, 255, 1 if c == 3 else 0])
    return bytes(out)


BASIS_SETS = 25


def basis_gain(s):
    return 0.06 + 0.01 * s


def datarf_c(cond):
    t = Table(77888)
    g = CONDITION_GAIN[cond]
    for c in range(4):
        for s in range(BASIS_SETS):
            gs = basis_gain(s)
            nominal = [density(c, lv / 255.0, gs) for lv in RESPONSE_KNOTS]
            more_gain = [density(c, lv / 255.0, gs + 0.05) - d for lv, d in zip(RESPONSE_KNOTS, nominal)]
            more_solid = [density(c, lv / 255.0, gs, SOLID[c] * 1.05) - d for lv, d in zip(RESPONSE_KNOTS, nominal)]
            # Set 1 (light half): shape, dot-gain change, paper offset.
            t.put(c * 9600 + s * 384, f64(*nominal, *more_gain, *([1.0] * 16)))
            # Set 2 (dark half): shape, solid-density change, paper offset.
            t.put(38400 + c * 9600 + s * 384, f64(*nominal, *more_solid, *([1.0] * 16)))
        ref = [density(c, lv / 255.0, g) for lv in RESPONSE_KNOTS]
        weights = [1.0] * 16
        t.put(76800 + c * 272, f64(*ref, *weights, 25.0, 0.12))
    return bytes(t.data)


def sensor_correction(d):
    """The density sensor reads high densities low; density x 100 in and out."""
    return byte(d + 0.04 * d * (d / 100.0 - 1.0))


def convert(cond):
    t = Table(14512)
    for c in range(4):
        for k in range(7):
            t.put(c * 1792 + k * 256, bytes(range(256)))
            t.put(7168 + c * 1792 + k * 256, bytes(sensor_correction(d) for d in range(256)))
            t.put(14336 + (7 * c + k) * 4, f32(0.5))
        t.put(14448 + 16 * c, f32(1.0, 5.0, 0.5, 0.08))
    return bytes(t.data)


def filterconf():
    t = Table(800)
    g = CONDITION_GAIN[3]
    t.put(115 * 4, f32(*[density(c, lv / 255.0, g) for c in range(4) for lv in PATCH_LEVELS]))
    return bytes(t.data)


# --- CCMLUT ------------------------------------------------------------------
GRID = 24


def breakpoints():
    L = [100.0 * (i / 23.0) ** 1.15 for i in range(GRID)]
    ab = []
    for i in range(GRID):
        u = -1.0 + 2.0 * i / 23.0
        ab.append(math.copysign(128.0 * abs(u) ** 1.6, u) - (0.5 if u > 0 else 0.0))
    return L, ab, list(ab)


def gcr(cmy):
    """Replaces the grey component by black: K starts at 40 % grey and takes
    over smoothly; C, M, Y lose what K now prints."""
    u = min(cmy)
    k = 0.0 if u <= 0.4 else 0.9 * ((u - 0.4) / 0.6) ** 1.3
    if k <= 0.0:
        return list(cmy) + [0.0]
    return [max(0.0, (v - k) / (1.0 - k)) if k < 1.0 else 0.0 for v in cmy] + [k]


def invert_grid(gain, compress):
    L, A, B = breakpoints()
    nodes = [None] * (GRID * GRID * GRID)
    seed = [0.0, 0.0, 0.0]
    for i in range(GRID):
        row_seed = list(seed)
        for j in range(GRID):
            guess = list(row_seed)
            for k in range(GRID):
                target = (L[i], A[j] * compress, B[k] * compress)
                guess = invert(target, guess, gain)
                nodes[(i * GRID + j) * GRID + k] = guess
                if k == 0:
                    row_seed = guess
        seed = nodes[i * GRID * GRID]
    return nodes


def gamut_samples(gain, with_black):
    """XYZ of the grey axis (6, white to black) and of 150 surface points in
    rings from light to dark, each walking red, yellow, green, cyan, blue,
    magenta."""
    def xyz(cmy):
        dev = gcr(cmy) if with_black else list(cmy) + [0.0]
        return forward_xyz(dev[0], dev[1], dev[2], dev[3], gain)
    out = []
    for s in range(6):
        v = s / 5.0
        out.append(xyz((v, v, v)))
    hexagon = [(0, 1, 1), (0, 0, 1), (1, 0, 1), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    for ring, m in enumerate([1, 2, 3, 4, 5, 4, 3, 2, 1]):
        for e in range(6):
            p0, p1 = hexagon[e], hexagon[(e + 1) % 6]
            for step in range(m):
                f = step / m
                edge = [a + (b - a) * f for a, b in zip(p0, p1)]
                if ring < 5:
                    s = m / 5.0
                    cmy = [v * s for v in edge]
                else:
                    d = (5 - m) / 5.0
                    cmy = [v + d * (1.0 - v) for v in edge]
                out.append(xyz(cmy))
    assert len(out) == 156
    return out


def ccmlut(gain, compress, with_black, inverted):
    t = Table(57728)
    t.put(64, u32(RECORD_MARK))  # a delta record of zeros: no deltas
    L, A, B = breakpoints()
    t.put(232, f32(*L))
    t.put(328, f32(*A))
    t.put(424, f32(*B))
    nodes = bytearray(GRID * GRID * GRID * 4)
    for n, cmy in enumerate(inverted):
        dev = gcr(cmy) if with_black else list(cmy) + [0.0]
        nodes[4 * n:4 * n + 4] = bytes(byte(255 * v) for v in dev)
    t.put(520, bytes(nodes))
    white = gcr([0.0, 0.0, 0.0]) if with_black else [0.0, 0.0, 0.0]
    black = gcr([1.0, 1.0, 1.0]) if with_black else [1.0, 1.0, 1.0]
    t.put(55817, bytes(byte(255 * v) for v in white[:3]))
    t.put(55821, bytes(byte(255 * v) for v in black[:3]))
    t.put(55828, f32(L[-1], A[-1], B[-1], L[0], A[0], B[0]))
    t.put(55852, f32(*[v for p in gamut_samples(gain, with_black) for v in p]))
    return bytes(t.data)


# --- output ------------------------------------------------------------------
def c_array(name, data):
    lines = ['alignas(8) const unsigned char %s[%d] =' % (name, len(data) + 1)]
    for off in range(0, len(data), 64):
        lines.append('    "' + ''.join('\\%03o' % b for b in data[off:off + 64]) + '"')
    lines[-1] += ';'
    return '\n'.join(lines) + '\n'


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_colour_tables.py OUTPUT.cpp')
    tables = []
    tables.append(('kCmdtOtherTbl', othertbl()))
    for i, gamma in enumerate([2.2, 1.8]):
        tables.append(('kCmdtCcmParam%d' % i, ccmparam(gamma)))
    for t in range(4):
        tables.append(('kCmdtBkTbl%d' % t, bktbl(t)))
    for cond in range(4):
        tables.append(('kCmdtGammaTbl%d' % cond, gammatbl(cond)))
        tables.append(('kCmdtConvert%d' % cond, convert(cond)))
        tables.append(('kCmdtGradatDensity%d' % cond, gradatdensity(cond)))
        tables.append(('kCmdtTargetDensity%d' % cond, targetdensity(cond)))
    # DATARF_C: 0 serves every combination but the two of resolution class 1.
    for i, cond in enumerate([3, 1, 2]):
        tables.append(('kCmdtDatarfC%d' % i, datarf_c(cond)))
    tables.append(('kCmdtFilterConf', filterconf()))
    # Lab grids: pairs (colorimetric, compressed) for the conditions of the
    # common grid, resolution class 1 depth 0 and depth 2.
    grids = {}
    for cond in [3, 1, 2]:
        for member, compress in enumerate([1.0, 0.9]):
            grids[(cond, member)] = invert_grid(CONDITION_GAIN[cond], compress)
    for n, (cond, member) in enumerate([(3, 0), (3, 1), (1, 0), (1, 1), (2, 0), (2, 1)]):
        tables.append(('kCmdtCcmLutA%d' % n, ccmlut(CONDITION_GAIN[cond], [1.0, 0.9][member], True,
                                                     grids[(cond, member)])))
    for member in range(2):
        tables.append(('kCmdtCcmLutB%d' % member, ccmlut(CONDITION_GAIN[3], [1.0, 0.9][member], False,
                                                         grids[(3, member)])))
    with open(sys.argv[1], 'w') as f:
        f.write('// Generated by colour/tables/make_colour_tables.py; do not edit.\n')
        f.write('#include "colour/tables/cmdt_table_data.h"\n\n')
        for name, data in tables:
            f.write(c_array(name, data))
            f.write('\n')


if __name__ == '__main__':
    main()
