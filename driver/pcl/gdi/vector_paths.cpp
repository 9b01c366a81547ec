/*
 * Draws GDI paths as HP-GL/2 vectors. The entry points set merge, window, palette and pens and
 * then send the points, either drawn directly with the pen or collected in the printer's polygon
 * buffer, which is filled or edged afterwards. The pathState bits carry the command stream between
 * helpers: a polygon request takes effect at the next figure's start, and other bits mark an open
 * PE or BZ command. Encoded points are relative, so cache.penX and penY must follow each move. A
 * requested polygon has to be ended by ClosePolygon before it is painted.
 */
#include "driver/pcl/gdi/vector_paths.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <vector>

#include "driver/common/gdi/clip_rects.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_fills.h"

namespace {

// Line points round up, curve points truncate (28.4 to pixels).
POINTL LinePixel(const POINTFIX& v) { return {(v.x + 15) >> 4, (v.y + 15) >> 4}; }
// At 28.4 a coordinate of 24 is one and a half pixels: as a line point it becomes 2, as a curve
// point 1. The shift rounds down for negative values as well, so -8 gives -1.
POINTL CurvePixel(const POINTFIX& v) { return {v.x >> 4, v.y >> 4}; }

bool MinimumWidth(const PclPdev* p) { return p->devmode.detailBits.get() & 0x08; }
bool BlackOverprint(const PclPdev* p) { return p->devmode.overprint.get() & 0x02; }

// Mix codes run from 1 to 16, so the mask sends 16 to index 0 of the table.
LONG MixRop(MIX mix) { return kRop3Table[mix & 0xF]; }

// The overprint of black: drawing with black only darkens.
LONG OverprintRop(const PclPdev* p, LONG rop3, ULONG colour) {
  // 0xA8 keeps a destination bit only where pattern or source has one too, so it can clear bits
  // but never set them.
  if (BlackOverprint(p) && (colour & 0xFFFFFF) == 0 && (rop3 == 0xB8 || rop3 == 0xF0 || rop3 == 0xFC)) return 0xA8;
  return rop3;
}

// A background of 0xAA leaves the destination alone. The three foregrounds are pattern AND
// destination, the pattern alone, and pattern OR destination.
bool Transparent(LONG fg, LONG bg) { return bg == 0xAA && (fg == 0xA0 || fg == 0xF0 || fg == 0xFA); }

// A transform that only moves reports another kind than GX_IDENTITY, yet its four coefficients are
// still 1, 0, 0, 1, so they are compared as well.
bool Identity(XFORMOBJ* xo) {
  if (!xo) return true;
  XFORML m{};
  const ULONG kind = XFORMOBJ_iGetXform(xo, &m);
  if (kind == GX_IDENTITY) return true;
  return kind != DDI_ERROR && m.eM11 == 1.0f && m.eM12 == 0.0f && m.eM21 == 0.0f && m.eM22 == 1.0f;
}

// A stroke the printer cannot draw as GDI asks: pattern pens, styled
// geometric lines, geometric lines under a complex clip, transformed wide
// lines.
bool StrokeRefused(BRUSHOBJ* brush, CLIPOBJ* clip, XFORMOBJ* xo, const LINEATTRS* la, bool complexAllowed) {
  // A colour of 0xFFFFFFFF marks a brush that is not solid.
  if (!brush || brush->iSolidColor == 0xFFFFFFFF) return true;
  const bool geometric = la && (la->fl & LA_GEOMETRIC);
  if (geometric && (la->cstyle || (la->fl & LA_STYLED))) return true;
  // complexAllowed is for PclStrokePath, which can repeat a thin line for each clip rectangle; the
  // combined stroke and fill edges its polygon once and passes false.
  if (clip && clip->iDComplexity == DC_COMPLEX && (geometric || !complexAllowed)) return true;
  // A line given without attributes, or a cosmetic one of width 1, is accepted under any
  // transform.
  return !Identity(xo) && (geometric || (la && la->elWidth.l != 1));
}

// Encoded points are bytes with a count, not a format string, so they go to the spool directly
// once HP-GL/2 is current.
BOOL Raw(PclPdev* p, const void* bytes, DWORD n) {
  SwitchPclHpgl(p, 1);
  return PclSpoolAppend(p, bytes, n);
}

// Can be called before each point: PE is written once, while its bit is clear. The Bezier bits are
// dropped because a new command ends the BZ list.
BOOL OpenEncoded(PclPdev* p) {
  if (p->pathState & kPathEncodedOpen) return TRUE;
  p->pathState = (p->pathState & ~(kPathBezierOpen | kPathBezierFirst)) | kPathEncodedOpen;
  return WriteHpgl(p, "PE");
}

// PE has to be ended by a semicolon; without it the printer would take the next command for
// coordinates.
BOOL EndEncoded(PclPdev* p) {
  if (!(p->pathState & kPathEncodedOpen)) return TRUE;
  p->pathState &= ~kPathEncodedOpen;
  return WriteHpgl(p, ";");
}

// The start of a figure: the pen-up move, polygon mode when asked for (a
// later figure of an open polygon is its next subpolygon).
BOOL BeginFigure(PclPdev* p, POINTL at, bool more) {
  if (more && (p->pathState & kPathPolygonOpen)) WriteHpgl(p, "PM1;");
  p->pathState &= ~(kPathBezierOpen | kPathBezierFirst | kPathEncodedOpen);
  MovePenUp(p, at.x, at.y);
  // The pen moves before polygon mode is entered, because the pen position at that moment becomes
  // the polygon's first point. Later figures find the polygon open and do not enter it again.
  if ((p->pathState & kPathPolygonRequested) && !(p->pathState & kPathPolygonOpen)) {
    p->pathState |= kPathPolygonOpen;
    return EnterPolygonMode(p);
  }
  return TRUE;
}

BOOL ClosePolygon(PclPdev* p) {
  // Read before the bits are cleared. The request is cleared too, so a path that sent no points
  // does not turn the next one into a polygon.
  const bool open = p->pathState & kPathPolygonOpen;
  p->pathState &= ~(kPathPolygonOpen | kPathPolygonRequested | kPathBezierOpen | kPathBezierFirst | kPathEncodedOpen);
  return open ? ExitPolygonMode(p) : TRUE;
}

// The four edges of a thin rectangle outline as fills one pixel wide.
bool ThinRectangle(PclPdev* p, PATHOBJ* path) {
  // The shortcut is for solid lines one pixel wide: a minimum-width setting, a wider or geometric
  // pen, or a dashed line type leaves the path to the pen. On false the caller starts the
  // enumeration again, so nothing is lost by looking.
  if (MinimumWidth(p)) return false;
  if (p->penWidthKind && !(p->penWidthKind == 2 && p->penWidth <= PenWidthToMm(p, 1, p->resolution))) return false;
  if (p->cache.lineType[0] != 0) return false;
  PATHOBJ_vEnumStart(path);
  PATHDATA pd{};
  const BOOL more = PATHOBJ_bEnum(path, &pd);
  const FLONG need = PD_BEGINSUBPATH | PD_CLOSEFIGURE;
  // All four corners must come in one batch that both begins and closes the figure, without
  // curves; more batches mean a longer path.
  if (more || pd.count != 4 || (pd.flags & need) != need || (pd.flags & PD_BEZIERS)) return false;
  POINTL v[4];
  for (int i = 0; i < 4; ++i) v[i] = LinePixel(pd.pptfx[i]);
  // The sides have to alternate between level and upright, starting with either; a slanted side
  // fails both tests.
  const bool across = v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y && v[3].x == v[0].x;
  const bool down = v[0].x == v[1].x && v[1].y == v[2].y && v[2].x == v[3].x && v[3].y == v[0].y;
  if (!across && !down) return false;
  const LONG l = std::min(v[0].x, v[2].x), r = std::max(v[0].x, v[2].x);
  const LONG t = std::min(v[0].y, v[2].y), b = std::max(v[0].y, v[2].y);
  // The rectangles are drawn with the plain fill type, and the one in force is put back afterwards
  // unless none had been sent.
  const LONG saved[3] = {p->cache.fillType[0], p->cache.fillType[1], p->cache.fillType[2]};
  SetFillType(p, 0, 0, 0);
  // Right and bottom are the pixels the line itself covers, hence the extra one: an outline from
  // 10 to 20 has its right edge from 20 to 21.
  const RECTL edges[4] = {{l, t, r + 1, t + 1}, {l, b, r + 1, b + 1}, {l, t, l + 1, b + 1}, {r, t, r + 1, b + 1}};
  for (const RECTL& e : edges) FillRectAt(p, e);
  if (saved[0] != kUnsent) SetFillType(p, saved[0], saved[1], saved[2]);
  return true;
}

// The scale and scaling points of the page (after a circle's own).
BOOL ResetScaling(PclPdev* p) {
  // An inch has 1016 plotter units, so mapping them onto as many user units as the resolution
  // makes one unit one device pixel again. The cached scale is set to match what is sent.
  SetScalingPoints(p, 0, 0, 1016, 1016);
  p->cache.scale[0] = p->cache.scale[1] = p->resolution;
  return WriteHpgl(p, "SC0,%d,0,%d;", p->resolution, p->resolution);
}

// Pens (and the screen of a grey pen) for a solid colour.
BOOL SelectPen(PclPdev* p, ULONG colour) {
  // A grey pen drawn through the matrix gets a screen with its luminance; any other pen sends
  // zeros, so that the screen of an earlier pen does not stay on.
  if (!SelectFillColor(p, colour, FALSE)) return FALSE;
  if (p->matrix && p->matrixWidth && GreyRoad(p, colour))
    return SetScreenedVectors(p, 22, static_cast<LONG>(Luminance(colour)));
  return SetScreenedVectors(p, 0, 0);
}

BOOL PathBody(PclPdev* p, PATHOBJ* path, BOOL stroke) {
  BOOL written = FALSE;
  if (path->fl & PO_ELLIPSE) return WriteEllipse(p, path);
  return WritePathHpgl(p, path, &written, nullptr, nullptr, stroke);
}

}  // namespace

// Writes base-64 digits, lowest first, with the sign in the lowest bit. Digits that others follow
// lie at 63 to 126 and the last one at 191 to 254, which tells the printer where the number ends.
// For -50 the value is 101: 37 + 63 = 100, then 1 + 191 = 192. At most six bytes are written.
int EncodePeValue(LONG value, BYTE out[8]) {
  // 2|v| + sign in 64 bits: the magnitude of the most negative LONG doubled
  // still fits.
  ULONGLONG u = 2 * static_cast<ULONGLONG>(value < 0 ? -static_cast<LONGLONG>(value) : value) + (value < 0 ? 1 : 0);
  int n = 0;
  for (; u >= 64; u >>= 6) out[n++] = static_cast<BYTE>(u % 64 + 63);
  out[n++] = static_cast<BYTE>(u + 191);
  return n;
}

BOOL WriteEncodedPoint(PclPdev* p, POINTL pt) {
  // The step is the difference of two converted points, not a converted difference, so rounding in
  // PlotterPoint cannot add up along a path.
  const POINTL a = PlotterPoint(p, p->cache.penX, p->cache.penY), b = PlotterPoint(p, pt.x, pt.y);
  BYTE bytes[16];
  int n = EncodePeValue(b.x - a.x, bytes);
  n += EncodePeValue(b.y - a.y, bytes + n);
  p->cache.penX = pt.x, p->cache.penY = pt.y;
  return Raw(p, bytes, static_cast<DWORD>(n));
}

// BZ takes absolute coordinates. The first three points follow the command directly and later ones
// need a leading comma, which kPathBezierFirst decides. The pen cache moves to the end point, from
// which a following PE counts.
BOOL WriteBezierPoints(PclPdev* p, const POINTL pts[3]) {
  POINTL q[3];
  for (int i = 0; i < 3; ++i) q[i] = PlotterPoint(p, pts[i].x, pts[i].y);
  const bool first = p->pathState & kPathBezierFirst;
  p->pathState &= ~kPathBezierFirst;
  p->cache.penX = pts[2].x, p->cache.penY = pts[2].y;
  return WriteHpgl(p, first ? "%d,%d,%d,%d,%d,%d" : ",%d,%d,%d,%d,%d,%d", q[0].x, q[0].y, q[1].x, q[1].y, q[2].x,
                   q[2].y);
}

// The result is in 1/256 millimetre: one pixel at 600 dpi is 25.4 / 600 * 256 = 10.8, cut to 10.
LONG PenWidthToMm(const PclPdev* p, double pixels, LONG resolution) {
  double mm = pixels * 25.4 / std::max<LONG>(resolution, 1);
  if (p->devmode.detailBits.get() & kDetailDriverScaling) mm = mm * p->scale / 1000;
  return static_cast<LONG>(std::clamp(mm * 256, 0.0, 1e9));
}

BOOL WritePathHpgl(PclPdev* p, PATHOBJ* path, BOOL* written, XFORMOBJ* xform, CLIPOBJ* clip, BOOL stroke) {
  (void)xform, (void)clip;
  *written = FALSE;
  // Tried for strokes only, before any point is written.
  if (stroke && ThinRectangle(p, path)) {
    *written = TRUE;
    return TRUE;
  }
  PATHOBJ_vEnumStart(path);
  PATHDATA pd{};
  POINTFIX first{};
  bool figures = false, more = true;
  // A figure may span several batches, so its first point and the pathState bits outlive one turn
  // of the loop; a batch without PD_BEGINSUBPATH goes on where the last one stopped.
  while (more) {
    more = PATHOBJ_bEnum(path, &pd);
    ULONG i = 0;
    if (pd.flags & PD_BEGINSUBPATH) {
      if (!pd.count) continue;
      first = pd.pptfx[0];
      BeginFigure(p, LinePixel(first), figures);
      figures = true;
      if (pd.flags & PD_BEZIERS) {
        p->pathState |= kPathBezierFirst | kPathBezierOpen;
        WriteHpgl(p, "PDBZ");
      } else {
        OpenEncoded(p);
      }
      // The first point has already gone out as the pen-up move.
      i = 1;
    }
    if (pd.flags & PD_BEZIERS) {
      // Each curve takes three points. A remainder cannot be drawn, and the polygon is closed
      // before giving up so that polygon mode does not stay on.
      if ((pd.count - i) % 3) {
        ClosePolygon(p);
        return FALSE;
      }
      for (; i < pd.count; i += 3) {
        // A figure that turns from lines to curves must end its PE first; the semicolon does that
        // in the same write as the new BZ.
        if (p->pathState & kPathEncodedOpen) {
          p->pathState &= ~kPathEncodedOpen;
          WriteHpgl(p, ";BZ");
          p->pathState |= kPathBezierFirst | kPathBezierOpen;
        } else if (!(p->pathState & kPathBezierOpen)) {
          WriteHpgl(p, "PDBZ");
          p->pathState |= kPathBezierFirst | kPathBezierOpen;
        }
        const POINTL c[3] = {CurvePixel(pd.pptfx[i]), CurvePixel(pd.pptfx[i + 1]), CurvePixel(pd.pptfx[i + 2])};
        WriteBezierPoints(p, c);
        *written = TRUE;
      }
    } else {
      for (; i < pd.count; ++i) {
        // Writes something only when the PE is not open yet, for instance after curves in the same
        // figure.
        OpenEncoded(p);
        WriteEncodedPoint(p, LinePixel(pd.pptfx[i]));
        *written = TRUE;
      }
    }
    if (pd.flags & PD_CLOSEFIGURE) {
      // The closing line is drawn explicitly, to the start rounded as it was for the pen-up move
      // so that both ends meet.
      OpenEncoded(p);
      WriteEncodedPoint(p, LinePixel(first));
      *written = TRUE;
    }
    // A figure that continues in the next batch keeps its PE open.
    if (pd.flags & (PD_ENDSUBPATH | PD_CLOSEFIGURE)) EndEncoded(p);
  }
  // Catches a path whose last batch had no end flag.
  EndEncoded(p);
  return !(p->status & kStatusWriteFailed);
}

// Sends each figure forward and then back over itself, A B C B A, so the polygon has no area and
// edging it draws the open line without an extra side from C to A. The points are gathered first,
// so a path with curves is refused before anything is written.
BOOL WritePathOutAndBack(PclPdev* p, PATHOBJ* path, BOOL* written) {
  *written = FALSE;
  std::vector<std::vector<POINTL>> figures;
  PATHOBJ_vEnumStart(path);
  PATHDATA pd{};
  for (bool more = true; more;) {
    more = PATHOBJ_bEnum(path, &pd);
    if (pd.flags & PD_BEZIERS) return FALSE;
    // A path whose first batch lacks the begin flag still needs a figure to collect into.
    if ((pd.flags & PD_BEGINSUBPATH) || figures.empty()) figures.emplace_back();
    for (ULONG i = 0; i < pd.count; ++i) figures.back().push_back(LinePixel(pd.pptfx[i]));
    // The closing line is edged too.
    if ((pd.flags & PD_CLOSEFIGURE) && !figures.back().empty()) figures.back().push_back(figures.back().front());
  }
  bool later = false;
  for (const std::vector<POINTL>& f : figures) {
    if (f.empty()) continue;
    BeginFigure(p, f.front(), later);
    later = true;
    OpenEncoded(p);
    for (size_t i = 1; i < f.size(); ++i) WriteEncodedPoint(p, f[i]);
    // The index drops before use, so the way back begins at the last but one point; a figure of a
    // single point skips the loop.
    for (size_t i = f.size() - 1; i-- > 0;) WriteEncodedPoint(p, f[i]);
    EndEncoded(p);
    *written = TRUE;
  }
  return !(p->status & kStatusWriteFailed);
}

BOOL WriteEllipse(PclPdev* p, PATHOBJ* path) {
  // The box starts inside out; a path without points leaves it so and is refused below. For an
  // ellipse the outermost curve points lie on its bounding box, so their extremes are enough.
  LONG l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  PATHOBJ_vEnumStart(path);
  PATHDATA pd{};
  for (bool more = true; more;) {
    more = PATHOBJ_bEnum(path, &pd);
    for (ULONG i = 0; i < pd.count; ++i) {
      const POINTL v = CurvePixel(pd.pptfx[i]);
      l = std::min(l, v.x), r = std::max(r, v.x), t = std::min(t, v.y), b = std::max(b, v.y);
    }
  }
  if (l > r) return FALSE;
  const POINTL a = PlotterPoint(p, l, b), c = PlotterPoint(p, r, t);
  const LONGLONG dpi = std::max<LONG>(p->resolution, 1);
  // Converts to 1016 units an inch: 300 at 600 dpi becomes 508.
  auto units = [&](LONG v) { return static_cast<LONG>(static_cast<LONGLONG>(v) * 1016 / dpi); };
  SetScalingPoints(p, units(std::min(a.x, c.x)), units(std::min(a.y, c.y)), units(std::max(a.x, c.x)),
                   units(std::max(a.y, c.y)));
  // The box is made to span 0 to 2 both ways, so a circle of radius 1 about (1, 1) fills it.
  // Unequal sides stretch that circle into the ellipse.
  WriteHpgl(p, "SC0,%d,0,%d;", 2, 2);
  // The page scale no longer holds, and callers must run ResetScaling before drawing in pixels
  // again.
  p->cache.scale[0] = p->cache.scale[1] = kUnsent;
  WriteHpgl(p, "PU%d,%d", 1, 1);
  p->cache.penX = p->cache.penY = 1;
  // Same order as in BeginFigure: pen to the centre first, then polygon mode.
  if ((p->pathState & kPathPolygonRequested) && !(p->pathState & kPathPolygonOpen)) {
    p->pathState |= kPathPolygonOpen;
    EnterPolygonMode(p);
  }
  return WriteHpgl(p, "CI%d", 1) && !(p->status & kStatusWriteFailed);
}

BOOL SetLineAttributes(PclPdev* p, LINEATTRS* la, XFORMOBJ* xform) {
  (void)xform;
  LONG* cache = p->vec.hpgl.lineCache;  // line ends, joins, miter limit (24.8)
  auto width = [&](LONG kind, double pixels) {
    LONG mm = PenWidthToMm(p, pixels, p->resolution);
    if (MinimumWidth(p)) mm = std::max<LONG>(mm, 13);
    // Kind and width must both match for the command to be skipped, and refresh forces it out
    // regardless.
    if (p->penWidthKind == kind && p->penWidth == mm && !p->refresh) return TRUE;
    p->penWidthKind = kind, p->penWidth = mm;
    return WriteHpgl(p, "PW%f", mm);
  };
  if (!la) {
    // Without attributes the defaults are sent, and the cache records the same ends, joins and
    // miter limit so that a later geometric line compares against what the printer has.
    WriteHpgl(p, "LA1,4,2,1,3,10PW0.262");
    cache[0] = 4, cache[1] = 1, cache[2] = 10 << 8;
    p->penWidthKind = 0;
    return SetLineType(p, 0, 0, 0);
  }
  if (la->fl & LA_GEOMETRIC) {
    if (la->elStyleState.l) return FALSE;
    // HP-GL/2 numbers: ends are 1 butt, 2 square and 4 round; joins are 1 mitred, 4 round and 5
    // bevelled.
    const LONG ends = la->iEndCap == ENDCAP_ROUND ? 4 : la->iEndCap == ENDCAP_SQUARE ? 2 : 1;
    const LONG joins = la->iJoin == JOIN_ROUND ? 4 : la->iJoin == JOIN_BEVEL ? 5 : 1;
    // Written as a negation so that a NaN becomes 1 as well. The caller's structure is changed.
    if (!(la->eMiterLimit >= 1.0f)) la->eMiterLimit = 1.0f;
    // The limit of 8.0e6 times 256 is 2.048e9, which still fits a LONG.
    const LONG miter = static_cast<LONG>(std::min(la->eMiterLimit, 8.0e6f) * 256);
    if (p->refresh || cache[0] != ends || cache[1] != joins || cache[2] != miter) {
      cache[0] = ends, cache[1] = joins, cache[2] = miter;
      WriteHpgl(p, "LA1,%d,2,%d,3,%f", ends, joins, miter);
    }
    // A width that is infinite, NaN, zero or negative is drawn as one pixel.
    const double w = std::isfinite(la->elWidth.e) && la->elWidth.e > 0 ? la->elWidth.e : 1.0;
    width(1, w);
    return SetLineType(p, 0, 0, 0);
  }
  width(2, la->elWidth.l > 0 ? la->elWidth.l : 1);
  if (la->fl & LA_ALTERNATE) {
    WriteHpgl(p, "UL1,1,1;");
    return SetLineType(p, 1, 1 << 8, 1);
  }
  if (la->cstyle && la->pstyle) {
    // A style unit is 1/25 inch in pixels: 24 at 600 dpi.
    const LONGLONG unit = p->resolution / 25;
    LONGLONG sum = 0;
    WriteHpgl(p, "UL1");
    for (ULONG i = 0; i < la->cstyle; ++i) {
      const LONGLONG v = std::clamp<LONGLONG>(unit * la->pstyle[i].l, 0, 0xFFFF);
      sum += v;
      WriteHpgl(p, ",%d", static_cast<LONG>(v));
    }
    WriteHpgl(p, ";");
    // Pattern length in whole millimetres: 48 pixels at 600 dpi give 48 * 2540 / 600 = 203, then
    // 2. The cap of 0x7FFFFF below keeps the shift to 24.8 inside a LONG.
    const LONGLONG mm = sum * 2540 / std::max<LONG>(p->resolution, 1) / 100;
    return SetLineType(p, 1, static_cast<LONG>(std::min<LONGLONG>(mm, 0x7FFFFF) << 8), 1);
  }
  return SetLineType(p, 0, 0, 0);
}

// Takes one of three ways once pen and merge are set: under a complex clip the path becomes a
// polygon edged for each rectangle, an ellipse becomes a circle command that is edged, and
// everything else is drawn directly with the pen.
BOOL PclStrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xo, BRUSHOBJ* brush, POINTL* brushOrigin,
                   LINEATTRS* la, MIX mix) {
  (void)brushOrigin;
  PclPdev* p = PdevOfSurface(so);
  if (!p || !path || (p->status & kStatusWriteFailed) || StrokeRefused(brush, clip, xo, la, true)) return FALSE;
  const bool complexClip = clip && clip->iDComplexity == DC_COMPLEX;
  const ULONG colour = brush->iSolidColor;
  SetMergeControl(p, OverprintRop(p, MixRop(mix), colour));
  // A complex clip sets no window yet; its rectangles each get one below.
  SetInputWindowClip(p, clip && clip->iDComplexity == DC_RECT ? &clip->rclBounds : nullptr);
  if (!GreyRoad(p, colour)) SelectPalette(p, 5);
  if (!SetLineAttributes(p, la, xo)) return FALSE;
  SelectPen(p, colour);
  BOOL written = FALSE;
  if (complexClip) {
    p->pathState |= kPathPolygonRequested;
    const BOOL ok = WritePathOutAndBack(p, path, &written);
    // Closed before the result is looked at, so a refused path does not leave polygon mode on.
    ClosePolygon(p);
    if (!ok) return FALSE;
    return ForEachClipRect(clip, [&](const RECTL& r) {
      // The polygon stays in the printer's buffer, so each rectangle costs a window and an EP
      // rather than the whole path.
      SetInputWindow(p, r);
      return WriteHpgl(p, "EP");
    }) && !(p->status & kStatusWriteFailed);
  }
  if (path->fl & PO_ELLIPSE) {
    p->pathState |= kPathPolygonRequested;
    const BOOL ok = WriteEllipse(p, path);
    ClosePolygon(p);
    ResetScaling(p);
    return ok && WriteHpgl(p, "EP") && !(p->status & kStatusWriteFailed);
  }
  return WritePathHpgl(p, path, &written, xo, clip, TRUE);
}

BOOL PclFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options) {
  (void)brushOrigin;
  PclPdev* p = PdevOfSurface(so);
  if (!p || !path || (p->status & kStatusWriteFailed)) return FALSE;
  PclRealizedBrush* pattern = PatternOf(brush);
  // A pattern pixel takes three bytes; 3ull makes the product 64-bit, so large sizes cannot wrap
  // below the limit.
  if (pattern && 3ull * pattern->width * pattern->height > kPatternBlock) return FALSE;
  if (brush && brush->iSolidColor == 0xFFFFFFFF && !pattern) return FALSE;
  const ULONG colour = brush ? brush->iSolidColor : 0;
  LONG fg = MixRop(mix), bg = kRop3Table[(mix >> 8) & 0xF];
  // Equal operations mean an opaque fill. A pattern is passed on as white, which keeps the black
  // overprint rule from touching it. Operations that differ are accepted only in the transparent
  // combinations.
  if (fg == bg) fg = bg = OverprintRop(p, fg, pattern ? 0xFFFFFF : colour);
  else if (!Transparent(fg, bg)) return FALSE;
  const bool complexClip = clip && clip->iDComplexity == DC_COMPLEX;
  if (!complexClip) SetInputWindowClip(p, clip && clip->iDComplexity == DC_RECT ? &clip->rclBounds : nullptr);
  if (pattern || !GreyRoad(p, colour)) SelectPalette(p, 5);
  // Must be set before the points are written, since the first figure or circle is what enters
  // polygon mode.
  p->pathState |= kPathPolygonRequested;
  const bool ellipse = path->fl & PO_ELLIPSE;
  const BOOL body = PathBody(p, path, FALSE);
  ClosePolygon(p);
  if (!body) return FALSE;
  if (ellipse) ResetScaling(p);
  // 1 fills by winding number, 0 by the even-odd rule.
  const LONG rule = (options & FP_WINDINGMODE) ? 1 : 0;
  // A transparent fill of a brush without mask is drawn transparent here;
  // a masked one gets its TR bracket from the fill set-up.
  const bool bracket = fg != bg && !(pattern && pattern->maskHeight);
  auto fillOnce = [&]() -> BOOL {
    // TR without a number turns transparency on; TR0 restores opaque drawing before anything else
    // is sent.
    if (bracket) WriteHpgl(p, "TR");
    FillPolygon(p, rule);
    return bracket ? WriteHpgl(p, "TR0") : TRUE;
  };
  return FillWithBrush(p, brush, fg, bg, [&]() -> BOOL {
    if (!complexClip) return fillOnce();
    // The same buffered polygon is filled again for each clip rectangle, with the window limiting
    // what shows.
    return ForEachClipRect(clip, [&](const RECTL& r) {
      SetInputWindow(p, RECTL{r.left, r.top, r.right + 1, r.bottom + 1});
      return fillOnce();
    });
  });
}

// The fill leaves the path in the polygon buffer, so the stroke is just an EP with its own merge,
// pen and width. The stroke is checked first, so a refused one prints no fill, and it is drawn
// last so that the line lies on top.
BOOL PclStrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xo, BRUSHOBJ* stroke, LINEATTRS* la,
                          BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
  PclPdev* p = PdevOfSurface(so);
  if (!p || (p->status & kStatusWriteFailed) || StrokeRefused(stroke, clip, xo, la, false)) return FALSE;
  if (!PclFillPath(so, path, clip, fill, brushOrigin, mix, options)) return FALSE;
  SetMergeControl(p, OverprintRop(p, MixRop(mix), stroke->iSolidColor));
  if (!SetLineAttributes(p, la, xo)) return FALSE;
  SelectPen(p, stroke->iSolidColor);
  return WriteHpgl(p, "EP") && !(p->status & kStatusWriteFailed);
}

namespace {

bool Inside(POINTL v, const RECTL& r) { return v.x >= r.left && v.x <= r.right && v.y >= r.top && v.y <= r.bottom; }

// Whether the segment meets one of the rectangle's edge lines or has an end
// inside: only then can it bound a part of the rectangle.
bool Reaches(POINTL a, POINTL b, const RECTL& r) {
  // Errs on the side of keeping segments, because the edge lines count at full length: for a
  // rectangle from 0 to 10, a segment from (-5, 50) to (5, 50) is kept though it passes far below.
  // Straight sides that surround the rectangle without touching it are kept for the same reason.
  if (Inside(a, r) || Inside(b, r)) return true;
  auto spans = [](LONG u, LONG v, LONG at) { return std::min(u, v) <= at && at <= std::max(u, v); };
  return spans(a.x, b.x, r.left) || spans(a.x, b.x, r.right) || spans(a.y, b.y, r.top) || spans(a.y, b.y, r.bottom);
}

}  // namespace

// Sends the clip path without the straight segments that cannot bound a part of the rectangle,
// which keeps the polygon short. The shape outside the rectangle may change, so the caller must
// limit the fill to it, as FillClipRegionPath does with its window.
BOOL WriteClipPathPolygon(PclPdev* p, SURFOBJ* so, PATHOBJ* path, BOOL* written, const RECTL* rect) {
  (void)so;
  *written = FALSE;
  const RECTL r{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
  PATHOBJ_vEnumStart(path);
  PATHDATA pd{};
  // penDown means the current figure has been started on the printer, any that some of it was
  // written, and pending that dropped holds a point not sent yet.
  bool figures = false, penDown = false, any = false, pending = false;
  POINTL first{}, previous{}, dropped{}, lastWritten{};
  // The first point put in a figure is its pen-up move and the later ones are encoded lines, so
  // callers need not know whether the figure has begun.
  auto put = [&](POINTL v) {
    if (!penDown) {
      BeginFigure(p, v, figures);
      figures = penDown = true;
    } else {
      OpenEncoded(p);
      WriteEncodedPoint(p, v);
    }
    lastWritten = v;
    any = true;
    *written = TRUE;
  };
  for (bool more = true; more;) {
    more = PATHOBJ_bEnum(path, &pd);
    ULONG i = 0;
    if (pd.flags & PD_BEGINSUBPATH) {
      penDown = any = false;
      if (!pd.count) continue;
      // The start is only remembered. If no segment of the figure reaches the rectangle, it is
      // never sent.
      first = previous = dropped = CurvePixel(pd.pptfx[0]);
      pending = true;
      i = 1;
      if (pd.flags & PD_BEZIERS) {
        // Curves are not thinned, so a figure beginning with them starts at once.
        put(first);
        pending = false;
        WriteHpgl(p, "PDBZ");
        p->pathState |= kPathBezierFirst | kPathBezierOpen;
      }
    }
    if (pd.flags & PD_BEZIERS) {
      if ((pd.count - i) % 3) {
        ClosePolygon(p);
        return FALSE;
      }
      if (!penDown) {
        // The figure has sent nothing so far, so the curve needs its starting point first.
        put(previous);
        pending = false;
      }
      if (p->pathState & kPathEncodedOpen) EndEncoded(p);
      if (!(p->pathState & kPathBezierOpen)) {
        WriteHpgl(p, "PDBZ");
        p->pathState |= kPathBezierFirst | kPathBezierOpen;
      }
      for (; i < pd.count; i += 3) {
        const POINTL c[3] = {CurvePixel(pd.pptfx[i]), CurvePixel(pd.pptfx[i + 1]), CurvePixel(pd.pptfx[i + 2])};
        WriteBezierPoints(p, c);
        previous = lastWritten = c[2];
      }
      // With the bits cleared, the next batch opens a command of its own instead of adding to this
      // list.
      p->pathState &= ~(kPathBezierOpen | kPathBezierFirst);
      continue;
    }
    for (; i < pd.count; ++i) {
      const POINTL v = CurvePixel(pd.pptfx[i]);
      if (!Reaches(previous, v, r)) {
        // Each skipped point replaces the one before, so of a long run outside only the last
        // survives.
        dropped = v;
        pending = true;
      } else {
        // The pending point is where this segment starts; without it the line would enter the
        // rectangle from wherever the pen was left.
        if (pending) put(dropped);
        pending = false;
        put(v);
      }
      previous = v;
    }
    if ((pd.flags & PD_CLOSEFIGURE) && any) {
      OpenEncoded(p);
      const POINTL end = lastWritten;
      // The path's last and first points may both have been skipped, so they are sent here to
      // bring the closing side back into the polygon.
      for (POINTL v : {previous, first, end}) WriteEncodedPoint(p, v);
    }
    if (pd.flags & (PD_ENDSUBPATH | PD_CLOSEFIGURE)) {
      EndEncoded(p);
      penDown = false;
      pending = false;
    }
  }
  EndEncoded(p);
  return !(p->status & kStatusWriteFailed);
}

BOOL FillClipRegionPath(SURFOBJ* target, const RECTL* dest, PATHOBJ* clipPath, CLIPOBJ* rectClip, BRUSHOBJ* brush,
                        POINTL* brushOrigin, const LONG rop[2]) {
  (void)rectClip, (void)brushOrigin;
  PclPdev* p = PdevOfSurface(target);
  if (!p || (p->status & kStatusWriteFailed) || !clipPath || !dest) return FALSE;
  if (PclRealizedBrush* b = PatternOf(brush); b && 3ull * b->width * b->height > kPatternBlock) return FALSE;
  // The operations index the table directly, without the mask MixRop applies, so callers have to
  // pass values within it.
  const LONG fg = kRop3Table[rop[0]], bg = kRop3Table[rop[1]];
  if (fg != bg && !Transparent(fg, bg)) return FALSE;
  // The window confines the fill to the destination and hides whatever the shortened polygon does
  // outside it.
  SetInputWindow(p, *dest);
  SelectPalette(p, 5);
  p->pathState |= kPathPolygonRequested;
  const bool ellipse = clipPath->fl & PO_ELLIPSE;
  BOOL written = FALSE;
  const BOOL body = ellipse ? WriteEllipse(p, clipPath) : WriteClipPathPolygon(p, target, clipPath, &written, dest);
  ClosePolygon(p);
  if (!body) return FALSE;
  if (ellipse) ResetScaling(p);
  // Rule 0: the clip path is filled even-odd.
  return FillWithBrush(p, brush, fg, bg, [&] { return FillPolygon(p, 0); });
}
