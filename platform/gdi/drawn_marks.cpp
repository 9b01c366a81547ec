// A page's recorded marks played into a printer's surface; see drawn_marks.h.

#include "platform/gdi/drawn_marks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gdi/engine_objects.h"
#include "platform/gdi/engine_paths.h"
#include "platform/gdi/engine_text.h"

namespace ze::gdi {
namespace {

constexpr MIX kCopyPen = 0x0D0D;
constexpr MIX kMaskPen = 0x0909;  // the set-up the marks were recorded in

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

// 0x00BBGGRR to a DIB colour table's 0x00RRGGBB.
ULONG TableColour(DWORD c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// A mark's colour as the target holds it: the bytes of a 24-bpp GDI bitmap
// are B, G, R, so its pixel word is 0x00RRGGBB.
ULONG TargetColour(DWORD c, ULONG layout) { return layout == PAL_BGR ? TableColour(c) : c; }

FIX Fix(double v) { return static_cast<FIX>(std::lround(v * 16)); }

struct Owned {
  std::vector<BRUSHOBJ*> brushes;
  XLATEOBJ* xlate = nullptr;
  PATHOBJ* path = nullptr;
  FONTOBJ* font = nullptr;
  STROBJ* text = nullptr;
  HFONT hfont = nullptr;
  ~Owned() {
    if (text) DeleteTextObject(text);
    if (font) DeleteFontObject(font);
    if (hfont) DeleteObject(Obj(hfont));
    if (path) EngDeletePath(path);
    for (BRUSHOBJ* b : brushes) DeleteBrush(b);
    if (xlate) DeleteXlate(xlate);
  }
  BRUSHOBJ* Keep(BRUSHOBJ* b) {
    if (b) brushes.push_back(b);
    return b;
  }
};

// The text mark's brush: solid, or its 8 x 8 pattern with the 0 bits in
// the mark's colour and the 1 bits white (the low byte of each row).
BRUSHOBJ* TextBrush(const DrawnMark& m, ULONG layout, Owned& o) {
  const bool solid = std::all_of(std::begin(m.pattern), std::end(m.pattern), [](WORD w) { return w == 0; });
  if (m.kind != DrawnMark::kTextPath || solid) return o.Keep(MakeSolidBrush(TargetColour(m.colour, layout)));
  DWORD rows[8];
  for (int i = 0; i < 8; ++i) rows[i] = static_cast<DWORD>(m.pattern[i] & 0xFF);
  SURFOBJ pattern{};
  pattern.sizlBitmap = {8, 8};
  pattern.iBitmapFormat = BMF_1BPP;
  pattern.lDelta = 4;
  pattern.pvBits = pattern.pvScan0 = rows;
  pattern.cjBits = sizeof rows;
  pattern.fjBitmap = BMF_TOPDOWN;
  const ULONG colours[2] = {TableColour(m.colour), 0xFFFFFF};
  o.xlate = MakeXlate({PAL_INDEXED, colours, 2, {}}, layout);
  return o.xlate ? o.Keep(MakePatternBrush(&pattern, nullptr, o.xlate)) : nullptr;
}

// Text recorded by its bottom-left corner, turned by the font's
// escapement: placed on its baseline glyph by glyph, each by its own
// advance, as the rasterising DC lays it out.
BOOL Text(SURFOBJ* target, const DrawnMark& m, POINTL origin, ULONG layout) {
  if (m.glyphs.empty() || m.points.empty()) return TRUE;
  Owned o;
  const LOGFONTW& f = m.font;
  o.hfont = CreateFontW(f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic,
                        f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                        f.lfQuality, f.lfPitchAndFamily, f.lfFaceName);
  // Null only on a machine without any face.
  o.font = o.hfont ? MakeFontObject(o.hfont) : nullptr;
  if (!o.font) return TRUE;

  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, Obj(o.hfont));
  LONG ascent = 0, descent = 0;
  if (const UINT size = GetOutlineTextMetricsW(screen, 0, nullptr)) {
    std::vector<BYTE> buffer(size);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (GetOutlineTextMetricsW(screen, size, otm))
      ascent = otm->otmTextMetrics.tmAscent, descent = otm->otmTextMetrics.tmDescent;
  }
  static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  std::vector<LONG> advances;
  for (WORD g : m.glyphs) {
    GLYPHMETRICS gm{};
    advances.push_back(GetGlyphOutlineW(screen, g, GGO_METRICS | GGO_GLYPH_INDEX, &gm, 0, nullptr, &identity) ==
                               GDI_ERROR
                           ? 0
                           : gm.gmCellIncX);
  }
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);

  const double angle = f.lfEscapement / 10.0 * M_PI / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  if (f.lfEscapement % 3600 != 0) {
    XFORML scale{};
    XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(o.font), &scale);
    const FLOATL k = scale.eM11, fc = static_cast<FLOATL>(c), fs = static_cast<FLOATL>(s);
    SetFontTransform(o.font, {fc * k, -fs * k, fs * k, fc * k, 0, 0});
  }
  // Along the text (c, -s), towards its descent (s, c); y runs down.
  const double bx = m.points[0].x - origin.x - descent * s, by = m.points[0].y - origin.y - descent * c;
  std::vector<HGLYPH> glyphs(m.glyphs.begin(), m.glyphs.end());
  std::vector<POINTL> at;
  double pen = 0;
  for (LONG a : advances) {
    at.push_back({static_cast<LONG>(std::lround(bx + pen * c)), static_cast<LONG>(std::lround(by - pen * s))});
    pen += a;
  }
  // The cells' box, turned with the text.
  const double corners[4][2] = {{bx - ascent * s, by - ascent * c},
                                {bx - ascent * s + pen * c, by - ascent * c - pen * s},
                                {bx + descent * s + pen * c, by + descent * c - pen * s},
                                {bx + descent * s, by + descent * c}};
  double l = corners[0][0], t = corners[0][1], r = l, b = t;
  for (const auto& p : corners) l = std::min(l, p[0]), t = std::min(t, p[1]), r = std::max(r, p[0]), b = std::max(b, p[1]);
  const RECTL box{static_cast<LONG>(std::floor(l)), static_cast<LONG>(std::floor(t)), static_cast<LONG>(std::ceil(r)),
                  static_cast<LONG>(std::ceil(b))};
  // No call for text wholly off this surface, as GDI skips it.
  if (box.right <= 0 || box.bottom <= 0 || box.left >= target->sizlBitmap.cx || box.top >= target->sizlBitmap.cy)
    return TRUE;
  const std::u16string chars(m.glyphs.begin(), m.glyphs.end());
  o.text = MakeTextObjectAt(o.font, reinterpret_cast<const WCHAR*>(chars.data()), glyphs.data(), at.data(),
                            static_cast<ULONG>(glyphs.size()),
                            SO_GLYPHINDEX_TEXT | (f.lfEscapement == 0 ? SO_HORIZONTAL : 0), 0, box);
  BRUSHOBJ* ink = TextBrush(m, layout, o);
  if (!o.text || !ink) return FALSE;
  POINTL brushOrigin{-origin.x, -origin.y};
  return DrawTextOut(target, o.text, o.font, nullptr, nullptr, nullptr, ink, nullptr, &brushOrigin,
                     m.kind == DrawnMark::kTextPath ? kMaskPen : kCopyPen);
}

// Ellipses and polylines in a solid pen of the mark's width: one pixel
// cosmetic, wider ones geometric with round joins and ends.
BOOL Figure(SURFOBJ* target, const DrawnMark& m, POINTL origin, ULONG layout) {
  if (m.points.size() < 2) return TRUE;
  Owned o;
  o.path = CreatePath();
  if (!o.path) return FALSE;
  auto at = [&](const POINT& p) { return POINTFIX{Fix(p.x - origin.x), Fix(p.y - origin.y)}; };
  if (m.kind == DrawnMark::kEllipse) {
    const POINTFIX a = at(m.points[0]), b = at(m.points[1]);
    EllipsePath(o.path, RECTFX{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  } else {
    std::vector<POINTFIX> rest;
    for (size_t i = 1; i < m.points.size(); ++i) rest.push_back(at(m.points[i]));
    MovePath(o.path, at(m.points[0]));
    LinePath(o.path, rest.data(), static_cast<ULONG>(rest.size()));
  }
  LINEATTRS line{0, JOIN_ROUND, ENDCAP_ROUND, {.l = 1}, 10.0f, 0, nullptr, {.l = 0}};
  if (m.penWidth > 1) line.fl = LA_GEOMETRIC, line.elWidth.e = static_cast<FLOAT>(m.penWidth);
  BRUSHOBJ* pen = o.Keep(MakeSolidBrush(TargetColour(m.colour, layout)));
  if (!pen) return FALSE;
  POINTL brushOrigin{-origin.x, -origin.y};
  return DrawStrokePath(target, o.path, nullptr, nullptr, pen, &brushOrigin, &line, kMaskPen);
}

BOOL Fill(SURFOBJ* target, const DrawnMark& m, POINTL origin, ULONG layout) {
  if (m.points.size() < 2) return TRUE;
  RECTL r{m.points[0].x - origin.x, m.points[0].y - origin.y, m.points[1].x - origin.x, m.points[1].y - origin.y};
  // As GDI clips before it calls: nothing for a fill beside this surface.
  r = {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min(r.right, target->sizlBitmap.cx),
       std::min(r.bottom, target->sizlBitmap.cy)};
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  Owned o;
  BRUSHOBJ* brush = o.Keep(MakeSolidBrush(TargetColour(m.colour, layout)));
  POINTL brushOrigin{-origin.x, -origin.y};
  return brush && DrawBitBlt(target, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, brush, &brushOrigin,
                             0xF0F0);
}

// The picture from its own bitmap surface, its colours read as BGR (copied
// as they are into a GDI bitmap); the stretch keeps the mark's scale and the
// surface's bounds clip it.
BOOL Picture(SURFOBJ* target, const DrawnMark& m, POINTL origin, ULONG layout) {
  const SIZEL size{m.pictureSize.cx, m.pictureSize.cy};
  if (m.points.size() < 2 || size.cx <= 0 || size.cy <= 0) return TRUE;
  const LONG stride = static_cast<LONG>((static_cast<int64_t>(size.cx) * 3 + 3) / 4 * 4);
  if (m.pixels.size() < static_cast<size_t>(stride) * static_cast<size_t>(size.cy)) return FALSE;
  RECTL dest{m.points[0].x - origin.x, m.points[0].y - origin.y, m.points[1].x - origin.x, m.points[1].y - origin.y};
  RECTL from{0, 0, size.cx, size.cy};
  // As GDI: no call for a picture beside the surface, a clip only for one
  // that reaches past it.
  const RECTL bounds{0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy};
  const LONG l = std::min(dest.left, dest.right), r = std::max(dest.left, dest.right);
  const LONG t = std::min(dest.top, dest.bottom), b = std::max(dest.top, dest.bottom);
  if (r <= 0 || b <= 0 || l >= bounds.right || t >= bounds.bottom || l == r || t == b) return TRUE;
  const bool inside = l >= 0 && t >= 0 && r <= bounds.right && b <= bounds.bottom;
  HSURF source = EngCreateBitmap(size, stride, BMF_24BPP, BMF_TOPDOWN, const_cast<BYTE*>(m.pixels.data()));
  SURFOBJ* so = source ? EngLockSurface(source) : nullptr;
  XLATEOBJ* xlate = MakeXlate({PAL_BGR, nullptr, 0, {}}, layout);
  CLIPOBJ* clip = inside ? nullptr : MakeClipRegion(&bounds, 1);
  const BOOL ok = so && xlate && (inside || clip) &&
                  DrawStretchBlt(target, so, nullptr, clip, xlate, nullptr, nullptr, &dest, &from, nullptr, COLORONCOLOR);
  if (clip) EngDeleteClip(clip);
  if (xlate) DeleteXlate(xlate);
  if (so) EngUnlockSurface(so);
  if (source) EngDeleteSurface(source);
  return ok;
}

}  // namespace

BOOL DrawMarks(SURFOBJ* target, const std::vector<DrawnMark>& marks, POINTL origin, ULONG layout) {
  if (!target || (layout != PAL_RGB && layout != PAL_BGR)) return FALSE;
  for (const DrawnMark& m : marks) {
    const BOOL ok = m.kind == DrawnMark::kText || m.kind == DrawnMark::kTextPath ? Text(target, m, origin, layout)
                    : m.kind == DrawnMark::kFill                                 ? Fill(target, m, origin, layout)
                    : m.kind == DrawnMark::kPicture                              ? Picture(target, m, origin, layout)
                                                                                 : Figure(target, m, origin, layout);
    if (!ok) return FALSE;
  }
  return TRUE;
}

}  // namespace ze::gdi
