// Paths and paints: the engine draws them on the band bitmap in the banding
// model (it cannot draw on the device surface itself); in the device-surface model every stroke is a cosmetic line walked
// segment by segment into the page planes, paints go through the module's
// own blit, and path fills are refused (the engine then fills through the
// module's blits).

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "driver/strata/gdi/blits.h"
#include "driver/strata/gdi/lines.h"
#include "driver/strata/gdi/placement.h"
#include "driver/strata/gdi/render.h"
#include "platform/gdi/engine_paths.h"

const BYTE kMixToRop3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                             0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

// The low byte of the mix gives the low ROP and the next byte the high one: 0x0D0D becomes 0xF0F0.
// R2_WHITE is 16, which the mask turns into index 0, so the table begins with 0xFF.
ULONG MixToRop4(MIX mix) { return static_cast<ULONG>(kMixToRop3[(mix >> 8) & 0xF]) << 8 | kMixToRop3[mix & 0xF]; }

namespace {

bool DeviceModel(const SURFOBJ* s, const StrataPdev* p) {
  return s && p && s->iType == STYPE_DEVICE && !UsesBandingModel(p);
}

bool Fine600Mode(const StrataPdev* p) { return p->resolution == 600 && (p->resolutionFlags & 0x1); }
bool Thickening(const StrataPdev* p) { return (DmGet16(p->devmode, dmo::pageFlags) & 0x8) != 0; }

// The clip rectangle, inclusive, cut to the planes.
RECTL OnPlanes(StrataPdev* p, RECTL r) {
  // A rectangle wholly off the planes comes back inverted, left past right or top past bottom, and
  // the caller has to test for that.
  const PagePlanes pp = PagePlanesOf(p);
  r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, pp.width - 1), r.bottom = std::min<LONG>(r.bottom, pp.lines - 1);
  return r;
}

// Finds the brush in three steps: the realization already attached, one the engine is asked for
// when the brush is a pattern, or the pdev's own brush, kept for the last solid colour. Null means
// realization failed.
StrataBrush* LineBrush(StrataPdev* p, SURFOBJ* s, BRUSHOBJ* bo) {
  auto* b = static_cast<StrataBrush*>(bo->pvRbrush);
  if (b) return b;
  if (bo->iSolidColor == 0xFFFFFFFF) return static_cast<StrataBrush*>(BRUSHOBJ_pvGetRbrush(bo));
  if (bo->iSolidColor != p->ownBrushColor || !p->ownBrush) {
    // The remembered colour is voided first, so a failed realization cannot leave the old colour
    // matching a brush that no longer fits it. No solid colour reaches this point as 0xFFFFFFFF.
    p->ownBrushColor = 0xFFFFFFFF;
    if (!RealizeStrataBrush(nullptr, s, nullptr, nullptr, nullptr, bo->iSolidColor | kDitherColour)) return nullptr;
    p->ownBrushColor = bo->iSolidColor;
  }
  return p->ownBrush;
}

// An extra line: the segment and the clip moved by (dx, dy); false when the
// moved clip leaves nothing.
bool Moved(const RECTL& clip, POINTL a, POINTL b, LONG dx, LONG dy, POINTL* ma, POINTL* mb) {
  RECTL r = clip;
  auto move = [](LONG& lo, LONG& hi, LONG d) {
    if (d > 0) lo += d, hi += d;
    else if (d < 0) {
      // An edge moves down only if it stays at 0 or above: with d = -1 a clip of 0 to 9 becomes 0
      // to 8, not -1 to 8.
      if (lo > -d - 1) lo += d;
      if (hi > -d - 1) hi += d;
    }
  };
  move(r.left, r.right, dx);
  move(r.top, r.bottom, dy);
  *ma = {a.x + dx, a.y + dy}, *mb = {b.x + dx, b.y + dy};
  return ClipSegment(r, ma, mb);
}

}  // namespace

// Cuts the segment to an inclusive rectangle, first in x, then in y, with 64-bit products so that
// far-off ends do not overflow. A segment wholly to one side collapses to a single point on that
// edge, and a single point returns FALSE. The ends are not written back on the earlier refusals.
BOOL ClipSegment(const RECTL& R, POINTL* p, POINTL* q) {
  int64_t px = p->x, py = p->y, qx = q->x, qy = q->y;
  if (px == qx) {
    if (px < R.left || px > R.right) return FALSE;
  } else {
    // y at x = X on the line through p and q.
    auto yAt = [&](int64_t X) { return (qy * px + (py - qy) * X - py * qx) / (px - qx); };
    for (int64_t* e : {&px, &qx}) {
      int64_t* ey = e == &px ? &py : &qy;
      if (*e < R.left) {
        // For (-10, 0) to (10, 20) and a left edge of 0 this gives y = 10. The lambda sees the
        // ends by reference, so the second end is cut on the line as already shortened.
        const int64_t y = yAt(R.left);
        *e = R.left, *ey = y;
      } else if (*e > R.right) {
        const int64_t y = yAt(R.right);
        *e = R.right, *ey = y;
      }
    }
  }
  // The segment is judged after the y clip: one that crosses the top or
  // bottom edge is kept for the part inside.
  if (py != qy) {
    // Copies, because both cuts in y must be computed from the same line while the loop overwrites
    // the ends.
    const int64_t opx = px, opy = py, oqx = qx, oqy = qy;
    auto xAt = [&](int64_t Y) { return (opy * oqx + (opx - oqx) * Y - oqy * opx) / (opy - oqy); };
    for (int k = 0; k < 2; ++k) {
      int64_t& ex = k ? qx : px;
      int64_t& ey = k ? qy : py;
      if (ey < R.top) ex = xAt(R.top), ey = R.top;
      else if (ey > R.bottom) ex = xAt(R.bottom), ey = R.bottom;
      if (ex < R.left || ex > R.right) return FALSE;
    }
  } else if (py < R.top || py > R.bottom) {
    return FALSE;
  }
  *p = {static_cast<LONG>(px), static_cast<LONG>(py)};
  *q = {static_cast<LONG>(qx), static_cast<LONG>(qy)};
  return px != qx || py != qy;
}

void MapPointToPlane(StrataPdev* p, POINTL* pt) {
  // The pixel's own one-pixel rectangle, mapped as rectangles are: its top
  // left corner is the point.
  auto corner = [p](int64_t x, int64_t y, bool* inside) {
    RECTL r{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + 1), static_cast<LONG>(y + 1)};
    PageRectToPlaneRect(p, &r);
    *inside = r.left < r.right && r.top < r.bottom;
    return POINTL{r.left, r.top};
  };
  bool inside;
  const POINTL direct = corner(pt->x, pt->y, &inside);
  // Points beyond a quarter of the 32-bit range keep the direct result; the extrapolation below is
  // only for nearer ones.
  if (inside || pt->x < INT32_MIN / 4 || pt->x > INT32_MAX / 4 || pt->y < INT32_MIN / 4 || pt->y > INT32_MAX / 4) {
    *pt = direct;
    return;
  }
  // A point off the page: rectangles are cut to the page, so the point is
  // carried by the map of three pixels inside it (the page turns, cells
  // and fine modes are all affine); a line running off the page keeps its
  // course.
  const int64_t cx = std::max<LONG>(p->surfaceWidth / 2, 0), cy = std::max<LONG>(p->surfaceHeight / 2, 0);
  bool a, b, c;
  const POINTL o = corner(cx, cy, &a), ux = corner(cx + 1, cy, &b), uy = corner(cx, cy + 1, &c);
  if (!a || !b || !c) {
    *pt = direct;
    return;
  }
  const int64_t dx = pt->x - cx, dy = pt->y - cy;
  // Each page step from the centre counts as many plane pixels as the neighbouring pixel lies
  // away. Where one step right moves two plane columns, a point 300 left of the centre lands 600
  // columns left.
  const int64_t x = o.x + dx * (ux.x - o.x) + dy * (uy.x - o.x), y = o.y + dx * (ux.y - o.y) + dy * (uy.y - o.y);
  *pt = {static_cast<LONG>(std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2)),
         static_cast<LONG>(std::clamp<int64_t>(y, INT32_MIN / 2, INT32_MAX / 2))};
}

// Draws one segment given in plane coordinates. The major axis is settled before clipping, so a
// clipped remainder is walked like the whole line. A line of no length or outside the clip counts
// as success; only a missing brush or the kernel can fail.
BOOL StrokeSegment(StrataPdev* p, SURFOBJ* s, BRUSHOBJ* bo, const RECTL& clipIn, POINTL a, POINTL b,
                   const LINEATTRS* la, LineStyleState* st, MIX mix) {
  if (a.x == b.x && a.y == b.y) return TRUE;
  const bool fine = Fine600Mode(p), styled = la && (la->fl & LA_STYLED);
  bool xMajor = false;
  if (a.x != b.x) {
    const int64_t slope = (int64_t{b.y} - a.y) / (int64_t{b.x} - a.x);
    // The truncated slope is 0 when |dy| < |dx|. Fine mode also takes 1 and -1, that is |dy| below
    // 2|dx|, matching the halved dy in the style length: dx 10, dy 19 is x-major there and y-major
    // elsewhere.
    xMajor = slope == 0 || (fine && slope >= -1 && slope <= 1);
  }
  bool reversed = false;
  // The kernel gets ends that ascend along the major axis; for a styled line it must also know
  // that the dashes run the other way.
  if ((xMajor ? b.x < a.x : b.y < a.y)) {
    std::swap(a, b);
    reversed = styled;
  }
  const RECTL clip = OnPlanes(p, clipIn);
  if (clip.left > clip.right || clip.top > clip.bottom || !ClipSegment(clip, &a, &b)) return TRUE;
  bool horizontal = a.y == b.y, vertical = a.x == b.x;
  StrataBrush* brush = LineBrush(p, s, bo);
  if (!brush) return FALSE;
  // The page's ink record is updated only here, after clipping, so lines that miss the planes add
  // no ink.
  p->pageInkMask |= brush->inkFlags;
  if (styled) {
    horizontal = vertical = false;
    const int64_t r = p->resolution == 300 && (p->resolutionFlags & 0x10) ? 600 : p->resolution;
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y, d = fine ? dy / 2 : dy;
    // L becomes the line's length rounded up, and the step is a 1/25 inch style unit measured
    // along the major axis. With dx 30, dy 40 at 600 dpi outside fine mode, L is 50 and the step
    // 40 * 600 / 1250 = 19.
    int64_t L = std::max(std::llabs(dx), std::llabs(d));
    while (L * L < dx * dx + d * d) ++L;
    st->stepPixels = L ? static_cast<DWORD>(std::llabs((xMajor ? dx : dy) * r / (L * 25))) : 0;
  }
  const LineStyleState saved = *st;
  BOOL result = DispatchLineKernel(p, a, b, brush, xMajor, vertical, horizontal, reversed, la, st, mix);
  POINTL ma, mb;
  // Repeats the line beside itself with the dashes starting where the first pass started. With
  // restore the caller's state is rewound and advanced again by this pass; otherwise a copy is
  // used up, so the style is not advanced twice for one segment.
  auto extra = [&](LONG dx, LONG dy, bool restore) {
    if (!Moved(clip, a, b, dx, dy, &ma, &mb)) return;
    LineStyleState copy = saved;
    LineStyleState* use = restore ? (*st = saved, st) : &copy;
    result = DispatchLineKernel(p, ma, mb, brush, xMajor, ma.x == mb.x && vertical, ma.y == mb.y && horizontal,
                                reversed, la, use, mix);
  };
  if (fine && xMajor) {
    // The companion row keeps the line one 600-dpi pixel thick.
    extra(0, horizontal && a.y == 0 ? 1 : -1, true);
    if (Thickening(p)) {
      extra(0, horizontal && a.y <= 1 ? 2 : -2, true);
      extra(0, horizontal && a.y <= 2 ? 3 : -3, false);
    }
  } else if (Thickening(p)) {
    // One more row or column is enough here, again turned inwards at the plane's first row or
    // column.
    if (horizontal && a.y == 0) extra(0, 1, false);
    else if (vertical && a.x == 0) extra(1, 0, false);
    else if (xMajor) extra(0, -1, false);
    else extra(-1, 0, false);
  }
  return result;
}

// Strokes the segment once for each clip rectangle it is given, 50 to a batch. The rectangles are
// in page coordinates and must be mapped, whereas a and b are already on the planes.
BOOL StrokeSegmentComplexClip(StrataPdev* p, SURFOBJ* s, CLIPOBJ* clip, BRUSHOBJ* bo, POINTL a, POINTL b,
                              const LINEATTRS* la, LineStyleState* st, MIX mix) {
  struct {
    ULONG c;
    RECTL r[50];
  } e;
  BOOL result = TRUE;
  const RECTL bounds = clip->rclBounds;
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 50);
  BOOL more;
  do {
    more = CLIPOBJ_bEnum(clip, sizeof e, reinterpret_cast<ULONG*>(&e));
    for (ULONG i = 0; i < e.c && i < 50; ++i) {
      RECTL r = e.r[i];
      if (bounds.right < r.left || bounds.bottom < r.top || r.right < bounds.left || r.bottom < bounds.top) continue;
      r = {std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
           std::min(r.bottom, bounds.bottom)};
      PageRectToPlaneRect(p, &r);
      result = StrokeSegment(p, s, bo, r, a, b, la, st, mix);
    }
  } while (more);
  return result;
}

BOOL DeviceStrokePath(SURFOBJ* s, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* bo, POINTL* brushOrigin,
                      LINEATTRS* la, MIX mix) {
  if (!bo) return FALSE;
  if ((mix & 0xFFFF) == 0x0B0B) return TRUE;  // R2_NOP
  const ULONG solid = bo->iSolidColor;
  if ((mix & 0xFFFF) == 0x0101) bo->iSolidColor = 0;
  // R2_WHITE (16) both ways.
  if ((mix & 0xFFFF) == 0x1010) bo->iSolidColor = 0xFFFFFF;
  // The colour forced for black and white belongs to the caller's brush, so the destructor puts
  // the old one back on every return path.
  struct Restore {
    BRUSHOBJ* bo;
    ULONG v;
    ~Restore() { bo->iSolidColor = v; }
  } restore{bo, solid};
  StrataPdev* p = KernelPdev(s);
  if (!s || s->iType != STYPE_DEVICE || !p) return EngStrokePath(s, path, clip, xform, bo, brushOrigin, la, mix);
  if (!path) return FALSE;
  // No clip (or a trivial one) is the whole surface.
  RECTL bounds{0, 0, s->sizlBitmap.cx, s->sizlBitmap.cy};
  if (clip && clip->iDComplexity != DC_TRIVIAL) bounds = clip->rclBounds;
  RECTL planeClip = bounds;
  PageRectToPlaneRect(p, &planeClip);
  const bool complex = clip && clip->iDComplexity == DC_COMPLEX;
  // One style state serves the whole path, so dashes carry on round corners. It starts from the
  // first style entry, or 0 for a solid line or an empty style array.
  LineStyleState st{0, la && (la->fl & LA_STYLED) ? static_cast<LONG>(la->pstyle && la->cstyle ? la->pstyle[0].l : 0) : 0,
                    0, 0};
  // Rounds 28.4 fixed point to the nearest pixel, halves upwards: 24 (1.5) gives 2, and 23 gives
  // 1.
  auto pixel = [](FIX v) { return ((v >> 3) + 1) >> 1; };
  BOOL result = TRUE;
  POINTL current{}, start{};
  bool open = false;  // a subpath continues from the previous batch
  PATHOBJ_vEnumStart(path);
  PATHDATA pd;
  BOOL more;
  auto segment = [&](POINTL a, POINTL b) {
    result = complex ? StrokeSegmentComplexClip(p, s, clip, bo, a, b, la, &st, mix)
                     : StrokeSegment(p, s, bo, planeClip, a, b, la, &st, mix);
  };
  do {
    pd = PATHDATA{};
    more = PATHOBJ_bEnum(path, &pd);
    // Inside do-while this still evaluates the loop condition, so an empty batch does not end the
    // path early.
    if (!pd.pptfx || !pd.count) continue;
    for (ULONG i = 0; i < pd.count; ++i) {
      POINTL pt{pixel(pd.pptfx[i].x), pixel(pd.pptfx[i].y)};
      MapPointToPlane(p, &pt);
      // The first point of a batch only sets the position, unless the previous batch left its
      // subpath open; then it is joined to that batch's last point by a segment.
      if (i == 0 && (!open || (pd.flags & PD_BEGINSUBPATH))) {
        current = start = pt;
        continue;
      }
      segment(current, pt);
      current = pt;
    }
    if (pd.flags & PD_CLOSEFIGURE) segment(start, current);
    open = !(pd.flags & PD_ENDSUBPATH);
  } while (more);
  return result;
}

BOOL DevicePaint(SURFOBJ* s, CLIPOBJ* clip, BRUSHOBJ* bo, POINTL* brushOrigin, MIX mix) {
  auto* p = s ? reinterpret_cast<StrataPdev*>(s->dhsurf) : nullptr;
  RECTL target{0, 0, s ? s->sizlBitmap.cx : 0, s ? s->sizlBitmap.cy : 0};
  if (clip && clip->rclBounds.top < clip->rclBounds.bottom && clip->rclBounds.left < clip->rclBounds.right)
    target = clip->rclBounds;
  // Empty bounds paint the whole surface: they cannot cut the blit too.
  else clip = nullptr;
  // While kPdevAppBracket is set the paint's own mix is ignored, and the ROP is the one MixToRop4
  // would give for 0x0909.
  const ULONG rop4 = ValidPdev(p) && (p->pdevFlags & kPdevAppBracket) ? 0xA0A0 : MixToRop4(mix);
  return StrataBitBlt(s, nullptr, nullptr, clip, nullptr, &target, nullptr, nullptr, bo, brushOrigin, rop4);
}

BOOL StrataStrokePath(SURFOBJ* s, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* bo, POINTL* brushOrigin,
                      LINEATTRS* la, MIX mix) {
  StrataPdev* p = PdevOf(s);
  // The clamp is made in the caller's CLIPOBJ, so the engine or the device code called next works
  // with the reduced bounds.
  if (p && clip) ClampClipToSurface(p, s->sizlBitmap, &clip->rclBounds);
  if (p && UsesBandingModel(p) && s->iType == STYPE_DEVICE) {
    Band band(p);
    // A band without a bitmap gives FALSE. The Band object must outlive the engine call, which
    // draws on its surface with the brush it supplies.
    return band.so && EngStrokePath(band.so, path, clip, xform, band.Ink(bo), brushOrigin, la, mix);
  }
  return DeviceStrokePath(s, path, clip, xform, bo, brushOrigin, la, mix);
}

BOOL StrataFillPath(SURFOBJ* s, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* bo, POINTL* brushOrigin, MIX mix,
                    FLONG options) {
  StrataPdev* p = PdevOf(s);
  if (p && clip) ClampClipToSurface(p, s->sizlBitmap, &clip->rclBounds);
  // Past this test a device surface can only be in the banding model, which the next branch relies
  // on.
  if (DeviceModel(s, p)) return FALSE;
  if (p && s->iType == STYPE_DEVICE) {
    Band band(p);
    return band.so && EngFillPath(band.so, path, clip, band.Ink(bo), brushOrigin, mix, options);
  }
  return EngFillPath(s, path, clip, bo, brushOrigin, mix, options);
}

BOOL StrataStrokeAndFillPath(SURFOBJ* s, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                             LINEATTRS* la, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mixFill, FLONG options) {
  StrataPdev* p = PdevOf(s);
  if (p && clip) ClampClipToSurface(p, s->sizlBitmap, &clip->rclBounds);
  if (DeviceModel(s, p)) return FALSE;
  if (p && s->iType == STYPE_DEVICE) {
    Band band(p);
    // Stroke and fill brushes both go through the same band, since the engine draws them in one
    // call on its bitmap.
    return band.so && EngStrokeAndFillPath(band.so, path, clip, xform, band.Ink(stroke), la, band.Ink(fill),
                                           brushOrigin, mixFill, options);
  }
  return EngStrokeAndFillPath(s, path, clip, xform, stroke, la, fill, brushOrigin, mixFill, options);
}

BOOL StrataPaint(SURFOBJ* s, CLIPOBJ* clip, BRUSHOBJ* bo, POINTL* brushOrigin, MIX mix) {
  StrataPdev* p = PdevOf(s);
  if (p && clip) ClampClipToSurface(p, s->sizlBitmap, &clip->rclBounds);
  // Unlike path fills, a paint is not refused in the device-surface model: it becomes a blit over
  // the clip bounds.
  if (DeviceModel(s, p)) return DevicePaint(s, clip, bo, brushOrigin, mix);
  if (p && s->iType == STYPE_DEVICE) {
    Band band(p);
    return band.so && EngPaint(band.so, clip, band.Ink(bo), brushOrigin, mix);
  }
  return EngPaint(s, clip, bo, brushOrigin, mix);
}
