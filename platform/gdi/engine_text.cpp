// The engine's fonts and strings. A font object holds a GDI font selected
// into a DC of its own and renders each glyph once, through the same
// FreeType road as GetGlyphOutlineW and turned as the font's transform
// turns it, into GLYPHBITS (and, asked for, its outline as a path) kept
// until the font is deleted. A string keeps its positions and hands them
// out in batches.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/engine_internal.h"
#include "platform/gdi/engine_text_metrics.h"
#include "platform/gdi/gdi_state.h"

namespace {

using ze::gdi::detail::Empty;
using ze::gdi::detail::Intersect;

// Makes font and string objects for the engine, lays strings out as glyph positions and paints
// them when no driver does. GlyphOf is the one place where bits are rendered; layout, painting,
// outlines and glyph queries share its cached entries. DrawTextOut goes to the driver's hook or to
// EngTextOut, whose TextOutCore fills the background, measures the glyphs and lets PaintText merge
// them into a mask. Strings point into a font's glyphs without owning them, so the font has to
// outlive their use. One lock guards fonts, strings and glyphs, and the file's private helpers
// that touch them expect it held, except TextOutCore, which takes it.
struct Glyph {
  GLYPHDATA data{};
  // Strings keep pointers to this member, so a Glyph must not move or be freed while its font
  // lives.
  GLYPHDEF def{};
  std::vector<BYTE> bits;  // GLYPHBITS and its rows
  POINTL advance{};        // device pixels, y down
  PATHOBJ* path = nullptr;  // the outline, made when first asked
  GLYPHDATA pathData{};
  // A GLYPHDEF holds either bits or a path, so the outline has its own; writing the path into def
  // would spoil the strings that point there.
  GLYPHDEF pathDef{};
  ~Glyph() {
    if (path) EngDeletePath(path);
  }
};

// Owned by g_fonts under the address of its own obj, which is what callers hold. A null dc marks a
// device font: no bits or outlines can be rendered for it.
struct Font {
  FONTOBJ obj{};
  HDC dc = nullptr;
  LONG ascent = 0, descent = 0;
  std::shared_ptr<const ze::gdi::FontData> file;  // kept alive for FONTOBJ_pvTrueTypeFontFile
  ULONG glyphCount = 0;
  XFORMOBJ* xform = nullptr;
  double scale = 1;  // design units to pixels of the size the face was realised at
  // Glyph space (y up, pixels of that size) to the device, y up: the turn
  // and the stretch of the font's transform.
  MAT2 matrix = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  // Set for any baseline that doesn't run rightwards, half turns included. Layout then follows
  // advance vectors instead of a row of cells.
  bool turned = false;
  std::vector<BYTE> ifi;  // IFIMETRICS and its strings; empty for a device font
  std::map<HGLYPH, std::unique_ptr<Glyph>> glyphs;
  // Glyphs of an earlier transform: strings made before it still point at them.
  std::vector<std::unique_ptr<Glyph>> retired;
};

struct Text {
  STROBJ obj{};
  // Not owned; looked up in g_fonts again at drawing, so a string whose font is gone fails there
  // instead of following a dead pointer.
  FONTOBJ* font = nullptr;
  std::vector<GLYPHPOS> positions;
  std::vector<WCHAR> chars;
  // Glyphs per STROBJ_bEnum call; 0 hands out all that are left at once.
  ULONG batch = 0;
  size_t next = 0;
  DWORD codePage = 0;
};

// Not recursive: code that holds it must not call the public functions here that take it.
std::mutex g_lock;
std::map<const FONTOBJ*, std::unique_ptr<Font>> g_fonts;
std::map<const STROBJ*, std::unique_ptr<Text>> g_texts;
// Atomic because the font makers take a number before they take g_lock.
std::atomic<ULONG> g_fontUniq{0};

Font* FindFont(const FONTOBJ* f) {
  auto it = g_fonts.find(f);
  return it == g_fonts.end() ? nullptr : it->second.get();
}
Text* FindText(const STROBJ* t) {
  auto it = g_texts.find(t);
  return it == g_texts.end() ? nullptr : it->second.get();
}

FIXED ToFixed(double v) {
  // The fraction counts upwards from the whole part, also below zero: 1.5 gives value 1 and fract
  // 0x8000, -0.5 gives value -1 and fract 0x8000. The clamp keeps the product within a LONG.
  const LONG f = static_cast<LONG>(std::lround(std::clamp(v, -32767.0, 32767.0) * 65536));
  return {static_cast<WORD>(f & 0xFFFF), static_cast<SHORT>(f >> 16)};
}

// The font's transform as a glyph matrix: the baseline's turn, the length
// of each axis against the realised size. Mirroring and shear are the
// face's own business (simulated italic), not the transform's.
void SetGlyphMatrix(Font* f, const XFORML& m) {
  const double s = f->scale > 0 ? f->scale : 1;
  const double bx = m.eM11, by = m.eM12;
  const double base = std::hypot(bx, by), side = std::hypot(m.eM21, m.eM22);
  // Within float noise of the realised size is that size.
  auto ratio = [s](double v) { return std::fabs(v / s - 1) < 1e-4 ? 1.0 : v / s; };
  // A level baseline needs no rotation terms, and a zero one must not reach the divisions below.
  // With a scale of 0.02, an eM11 of 0.04 gives a stretch of 2.
  if (base == 0 || by == 0) {
    const double sx = base ? ratio(base) : 1, sy = side ? ratio(side) : 1;
    // The sign goes to both axes, so a leftward baseline is a half turn and not a mirror image.
    const double sign = bx < 0 ? -1 : 1;
    f->matrix = {ToFixed(sign * sx), {0, 0}, {0, 0}, ToFixed(sign * sy)};
  } else {
    // Device y runs down: the baseline (bx, by) turns by atan2(-by, bx).
    const double c = bx / base, n = -by / base, sx = ratio(base), sy = ratio(side ? side : base);
    // A baseline straight up the device, (0, -s) at scale s, gives c = 0 and n = 1, hence the
    // quarter turn {0, 1, -1, 0}.
    f->matrix = {ToFixed(c * sx), ToFixed(n * sx), ToFixed(-n * sy), ToFixed(c * sy)};
  }
  const MAT2& g = f->matrix;
  // A half turn has no cross terms and shows only as a negative eM11, whose whole part is then at
  // most -1.
  f->turned = g.eM12.value || g.eM12.fract || g.eM21.value || g.eM21.fract || g.eM11.value < 0;
}

// A glyph's bits, rendered on first use; null when the face cannot.
Glyph* GlyphOf(Font* f, HGLYPH hg) {
  // Needs g_lock held. Failures aren't cached, so a glyph that couldn't be rendered is tried again
  // at the next request.
  if (auto it = f->glyphs.find(hg); it != f->glyphs.end()) return it->second.get();
  GLYPHMETRICS gm{};
  const UINT format = GGO_BITMAP | GGO_GLYPH_INDEX;
  // Without a buffer the call returns the size needed. Zero is a valid answer, for a glyph without
  // ink such as a space, and differs from GDI_ERROR.
  const DWORD size = GetGlyphOutlineW(f->dc, hg, format, &gm, 0, nullptr, &f->matrix);
  if (size == GDI_ERROR) return nullptr;
  std::vector<BYTE> rows(size);
  if (size && GetGlyphOutlineW(f->dc, hg, format, &gm, size, rows.data(), &f->matrix) == GDI_ERROR) return nullptr;
  // An empty glyph is one blank pixel, as drivers expect some bitmap.
  const LONG w = size ? static_cast<LONG>(gm.gmBlackBoxX) : 1, h = size ? static_cast<LONG>(gm.gmBlackBoxY) : 1;
  // Ten pixels take 4 bytes in a GDI row but 2 in a GLYPHBITS row, so the rows can't be copied as
  // one block.
  const size_t from = (static_cast<size_t>(w) + 31) / 32 * 4, to = (static_cast<size_t>(w) + 7) / 8;
  auto g = std::make_unique<Glyph>();
  // Zero filled, which makes the blank pixel blank. The buffer must not be resized after this,
  // since def.pgb points into it.
  g->bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(4, to * h), 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(g->bits.data());
  // GDI measures the origin upwards and the engine downwards: a top row 12 above the baseline
  // becomes y = -12.
  gb->ptlOrigin = size ? POINTL{gm.gmptGlyphOrigin.x, -gm.gmptGlyphOrigin.y} : POINTL{0, 0};
  gb->sizlBitmap = {w, h};
  if (size)  // rows of 32 bits to rows of bytes
    for (LONG y = 0; y < h; ++y) std::memcpy(gb->aj + to * y, rows.data() + from * y, to);
  g->advance = {gm.gmCellIncX, -gm.gmCellIncY};
  g->def.pgb = gb;
  g->data.gdf = g->def;
  g->data.hg = hg;
  // The advance along the baseline in 28.4 units. A straight glyph 7 wide gives 112; a turned one
  // with the advance (3, 4) has length 5 and gives 80.
  g->data.fxD = f->turned ? static_cast<FIX>(std::lround(std::hypot(gm.gmCellIncX, gm.gmCellIncY) * 16))
                          : gm.gmCellIncX * 16;
  g->data.fxA = gm.gmptGlyphOrigin.x * 16;
  g->data.fxAB = (gm.gmptGlyphOrigin.x + w) * 16;
  // Ink heights count upwards from the baseline again. With origin y = -12 and 15 rows, the top is
  // 192 and the bottom -48.
  g->data.fxInkTop = -gb->ptlOrigin.y * 16;
  g->data.fxInkBottom = (-gb->ptlOrigin.y - h) * 16;
  g->data.rclInk = {gb->ptlOrigin.x, gb->ptlOrigin.y, gb->ptlOrigin.x + w, gb->ptlOrigin.y + h};
  // Whole pixels go in the upper 32 bits. Multiplying also handles negative advances, which occur
  // in turned text.
  g->data.ptqD = {static_cast<LONGLONG>(g->advance.x) * (1LL << 32), static_cast<LONGLONG>(g->advance.y) * (1LL << 32)};
  // The map takes over the pointer, not the Glyph, so addresses already given out survive later
  // insertions.
  return (f->glyphs[hg] = std::move(g)).get();
}

// 16.16 glyph space (y up) to 28.4 device points (y down) about the origin.
POINTFIX PathPoint(const POINTFX& p) {
  const int64_t x = static_cast<int64_t>(p.x.value) * 65536 + p.x.fract;
  const int64_t y = static_cast<int64_t>(p.y.value) * 65536 + p.y.fract;
  // Rounds to the nearest sixteenth, halves away from zero. 1.5 is 98304 in 16.16 and comes out as
  // 24.
  auto fix = [](int64_t v) { return static_cast<FIX>((v >= 0 ? v + 2048 : v - 2048) / 4096); };
  return {fix(x), -fix(y)};
}

// The glyph's outline as a path of lines and Beziers about its origin,
// made from the same transformed outline as its bits; false when the face
// gives none.
bool MakeGlyphPath(Font* f, HGLYPH hg, Glyph* g) {
  GLYPHMETRICS gm{};
  const UINT format = GGO_BEZIER | GGO_GLYPH_INDEX;
  // Uses the same DC and matrix as the bits, so both shapes agree. GGO_BEZIER asks for cubic
  // curves, which BezierPath can take as they are.
  const DWORD size = GetGlyphOutlineW(f->dc, hg, format, &gm, 0, nullptr, &f->matrix);
  if (size == GDI_ERROR) return false;
  std::vector<BYTE> buffer(size);
  if (size && GetGlyphOutlineW(f->dc, hg, format, &gm, size, buffer.data(), &f->matrix) == GDI_ERROR) return false;
  PATHOBJ* path = ze::gdi::CreatePath();
  if (!path) return false;
  bool ok = true;
  // The buffer is a run of contours, each a header whose cb counts itself and its curves. Stepping
  // by cb leads to the next contour.
  for (size_t at = 0; ok && at + sizeof(TTPOLYGONHEADER) <= buffer.size();) {
    TTPOLYGONHEADER header;
    // Copied out because an offset in a byte buffer isn't bound to suit the struct's alignment.
    std::memcpy(&header, buffer.data() + at, sizeof header);
    // A cb below the header's size could stall the walk, and one above the bytes left would read
    // past the buffer.
    if (header.cb < sizeof header || header.cb > buffer.size() - at) {
      ok = false;
      break;
    }
    ok = ze::gdi::MovePath(path, PathPoint(header.pfxStart));
    for (size_t c = at + sizeof header; ok && c + 4 <= at + header.cb;) {
      WORD type, count;
      std::memcpy(&type, buffer.data() + c, 2);
      std::memcpy(&count, buffer.data() + c + 2, 2);
      // A record is 4 bytes and 8 for each point, 28 for three points, and must end inside its
      // contour.
      if (c + 4 + count * sizeof(POINTFX) > at + header.cb) {
        ok = false;
        break;
      }
      std::vector<POINTFIX> points(count);
      for (WORD i = 0; i < count; ++i) {
        POINTFX p;
        std::memcpy(&p, buffer.data() + c + 4 + i * sizeof(POINTFX), sizeof p);
        points[i] = PathPoint(p);
      }
      ok = type == TT_PRIM_CSPLINE ? ze::gdi::BezierPath(path, points.data(), count)
                                   : ze::gdi::LinePath(path, points.data(), count);
      c += 4 + count * sizeof(POINTFX);
    }
    ok = ok && ze::gdi::ClosePathFigure(path);
    at += header.cb;
  }
  // A partly built path is dropped and the glyph left unchanged, so a later request starts afresh.
  if (!ok) {
    EngDeletePath(path);
    return false;
  }
  g->path = path;
  g->pathDef.ppo = path;
  // The outline reports the same metrics as the bits; only the definition differs. This is why
  // data has to be filled first.
  g->pathData = g->data;
  g->pathData.gdf = g->pathDef;
  return true;
}

// Composes the glyphs and extra rectangles into a mask over `box` (inside
// the target) and paints it through the clip.
void PaintText(const Text& t, Font* f, const RECTL* extra, const RECTL& box, CLIPOBJ* clip,
               ze::gdi::detail::SpanPainter& painter) {
  if (Empty(box)) return;
  const int64_t w = box.right - box.left, h = box.bottom - box.top;
  // One byte per pixel. Glyphs that overlap set the same byte, so their shared pixels are painted
  // as one; painted glyph by glyph, a mix such as XOR would undo itself there.
  std::vector<BYTE> mask(static_cast<size_t>(w * h), 0);
  for (const GLYPHPOS& p : t.positions) {
    Glyph* g = GlyphOf(f, p.hg);
    if (!g) continue;
    const GLYPHBITS* gb = g->def.pgb;
    const int64_t stride = (gb->sizlBitmap.cx + 7) / 8;
    // In 64 bits, because a position near the LONG limits plus the glyph's origin could overflow.
    const int64_t x0 = static_cast<int64_t>(p.ptl.x) + gb->ptlOrigin.x, y0 = static_cast<int64_t>(p.ptl.y) + gb->ptlOrigin.y;
    for (int64_t y = std::max<int64_t>(y0, box.top); y < std::min<int64_t>(y0 + gb->sizlBitmap.cy, box.bottom); ++y) {
      const BYTE* row = gb->aj + stride * (y - y0);
      BYTE* out = mask.data() + (y - box.top) * w;
      // The leftmost pixel is the top bit of its byte: column 10 is bit 5 of byte 1.
      for (int64_t x = std::max<int64_t>(x0, box.left); x < std::min<int64_t>(x0 + gb->sizlBitmap.cx, box.right); ++x)
        if ((row[(x - x0) >> 3] >> (7 - ((x - x0) & 7))) & 1) out[x - box.left] = 1;
    }
  }
  // The extra rectangles are an array ended by an empty one; null means there are none.
  for (const RECTL* r = extra; r && !Empty(*r); ++r) {
    const RECTL v = Intersect(*r, box);
    for (LONG y = v.top; y < v.bottom; ++y)
      std::memset(mask.data() + (y - box.top) * w + (v.left - box.left), 1, std::max<LONG>(0, v.right - v.left));
  }
  for (const RECTL& v : ze::gdi::detail::VisibleRects(clip, box))
    for (LONG y = v.top; y < v.bottom; ++y) {
      // Shifted so that row[x] takes target coordinates. That holds only for x inside box, which
      // the visible rectangles have to respect.
      const BYTE* row = mask.data() + (y - box.top) * w - box.left;
      for (LONG x = v.left; x < v.right;) {
        if (!row[x]) {
          ++x;
          continue;
        }
        // Runs of set pixels become single spans with an exclusive end: pixels 6, 7 and 8 give
        // Span(y, 6, 9).
        const LONG start = x;
        while (x < v.right && row[x]) ++x;
        painter.Span(y, start, x);
      }
    }
}

BOOL TextOutCore(SURFOBJ* target, STROBJ* text, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
                 BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix) {
  ze::gdi::detail::SpanPainter painter, background;
  // Both painters are set up before any span is painted and before g_lock is taken, so a failure
  // here leaves no half-drawn text.
  if (!text || !painter.Begin(target, fore, brushOrigin, ze::gdi::detail::MixRop3(mix))) return FALSE;
  if (opaque && !background.Begin(target, opaqueBrush, brushOrigin, 0xF0)) return FALSE;
  std::lock_guard<std::mutex> hold(g_lock);
  Text* t = FindText(text);
  // The font comes from the string itself; the one passed to EngTextOut isn't used.
  Font* f = t ? FindFont(t->font) : nullptr;
  if (!f) return FALSE;
  RECTL limit{0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy};
  if (clip && clip->iDComplexity != DC_TRIVIAL) limit = Intersect(limit, clip->rclBounds);
  // The background goes first, so that the glyphs land on top of it.
  if (opaque)
    for (const RECTL& v : ze::gdi::detail::VisibleRects(clip, Intersect(*opaque, limit)))
      for (LONG y = v.top; y < v.bottom; ++y) background.Span(y, v.left, v.right);
  // What the glyphs and the extra rectangles reach.
  RECTL box{limit.right, limit.bottom, limit.left, limit.top};
  // box starts inside out, so the first extent sets all sides: with a limit 100 wide, left starts
  // at 100 and right at 0, and a glyph over 10 to 18 makes them 10 and 18. Sums arrive in 64 bits
  // and are clamped to fit a RECTL.
  auto take = [&box](int64_t l, int64_t tp, int64_t r, int64_t b) {
    box.left = static_cast<LONG>(std::clamp<int64_t>(std::min<int64_t>(box.left, l), INT32_MIN, INT32_MAX));
    box.top = static_cast<LONG>(std::clamp<int64_t>(std::min<int64_t>(box.top, tp), INT32_MIN, INT32_MAX));
    box.right = static_cast<LONG>(std::clamp<int64_t>(std::max<int64_t>(box.right, r), INT32_MIN, INT32_MAX));
    box.bottom = static_cast<LONG>(std::clamp<int64_t>(std::max<int64_t>(box.bottom, b), INT32_MIN, INT32_MAX));
  };
  for (const GLYPHPOS& p : t->positions) {
    // Looked up by handle and not through the string's stored pointer, so a string made before a
    // transform change is painted with the current glyphs.
    Glyph* g = GlyphOf(f, p.hg);
    if (!g) continue;
    const GLYPHBITS* gb = g->def.pgb;
    const int64_t x = static_cast<int64_t>(p.ptl.x) + gb->ptlOrigin.x, y = static_cast<int64_t>(p.ptl.y) + gb->ptlOrigin.y;
    take(x, y, x + gb->sizlBitmap.cx, y + gb->sizlBitmap.cy);
  }
  for (const RECTL* r = extra; r && !Empty(*r); ++r) take(r->left, r->top, r->right, r->bottom);
  // Cutting box to limit bounds the mask's size by the target, however far the text reaches.
  PaintText(*t, f, extra, Intersect(box, limit), clip, painter);
  return TRUE;
}

}  // namespace

VOID STROBJ_vEnumStart(STROBJ* text) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Text* t = FindText(text)) t->next = 0;
}

DWORD STROBJ_dwGetCodePage(STROBJ* text) {
  std::lock_guard<std::mutex> hold(g_lock);
  Text* t = FindText(text);
  return t ? t->codePage : 0;
}

BOOL STROBJ_bEnum(STROBJ* text, ULONG* count, GLYPHPOS** positions) {
  // Cleared before any check, so a failed call leaves no stale batch behind.
  if (count) *count = 0;
  if (positions) *positions = nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  Text* t = FindText(text);
  if (!t || !count || !positions) return static_cast<BOOL>(DDI_ERROR);
  const size_t left = t->positions.size() - std::min(t->next, t->positions.size());
  // Ten glyphs in batches of 4 come as 4, 4 and 2, with TRUE, TRUE and FALSE. The call that
  // returns FALSE can still carry glyphs, so callers must use the count before they stop.
  const size_t n = t->batch ? std::min<size_t>(t->batch, left) : left;
  *count = static_cast<ULONG>(n);
  *positions = n ? t->positions.data() + t->next : nullptr;
  t->next += n;
  return t->next < t->positions.size() ? TRUE : FALSE;
}

ULONG FONTOBJ_cGetGlyphs(FONTOBJ* font, ULONG mode, ULONG count, HGLYPH* glyphs, PVOID* data) {
  // One glyph per call. The pointer handed back leads into the font's cache and stays good until
  // the font is deleted, even across a change of transform.
  if ((mode != FO_GLYPHBITS && mode != FO_PATHOBJ) || count != 1 || !glyphs || !data) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  Font* f = FindFont(font);
  Glyph* g = f && f->dc ? GlyphOf(f, *glyphs) : nullptr;
  if (!g) return 0;
  if (mode == FO_PATHOBJ) {
    if (!g->path && !MakeGlyphPath(f, *glyphs, g)) return 0;
    *data = &g->pathData;
    return 1;
  }
  *data = &g->data;
  return 1;
}

PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* font, ULONG* bytes) {
  if (bytes) *bytes = 0;
  std::lock_guard<std::mutex> hold(g_lock);
  const Font* f = FindFont(font);
  if (!f || !f->file || f->file->bytes.empty()) return nullptr;
  if (bytes) *bytes = static_cast<ULONG>(f->file->bytes.size());
  // Points into the shared file data, which the font keeps alive; callers must not write through
  // it.
  return const_cast<BYTE*>(f->file->bytes.data());
}

ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* font, HGLYPH* glyphs) {
  std::lock_guard<std::mutex> hold(g_lock);
  const Font* f = FindFont(font);
  if (!f) return 0;
  // With a null buffer only the count is returned; otherwise the buffer must have room for that
  // many. Handles are the glyph indices from 0 up.
  if (glyphs)
    for (ULONG i = 0; i < f->glyphCount; ++i) glyphs[i] = i;
  return f->glyphCount;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* font) {
  std::lock_guard<std::mutex> hold(g_lock);
  const Font* f = FindFont(font);
  return f ? f->xform : nullptr;
}

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* font) {
  std::lock_guard<std::mutex> hold(g_lock);
  Font* f = FindFont(font);
  return f && !f->ifi.empty() ? reinterpret_cast<IFIMETRICS*>(f->ifi.data()) : nullptr;
}

BOOL EngTextOut(SURFOBJ* target, STROBJ* text, FONTOBJ*, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
                BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix) {
  const BOOL r = TextOutCore(target, text, clip, extra, opaque, fore, opaqueBrush, brushOrigin, mix);
  // Recorded after drawing, when g_lock has been released again. The factor repeats a one-byte rop
  // in the next byte, as 0xCC becomes 0xCCCC.
  ze::gdi::detail::RecordCall(INDEX_DrvTextOut, ze::gdi::detail::MixRop3(mix) * 0x101u,
                              text ? &text->rclBkGround : nullptr, r);
  return r;
}

namespace ze::gdi {

FONTOBJ* MakeFontObject(HFONT font) {
  HDC dc = GetDC(nullptr);
  if (!dc) return nullptr;
  OUTLINETEXTMETRICW otm{};
  // A font without outline metrics is refused here, and the DC goes back before the return.
  if (!SelectObject(dc, reinterpret_cast<HGDIOBJ>(font)) || !GetOutlineTextMetricsW(dc, sizeof otm, &otm)) {
    ReleaseDC(nullptr, dc);
    return nullptr;
  }
  auto f = std::make_unique<Font>();
  // The DC stays with the font for glyphs rendered later; DeleteFontObject releases it.
  f->dc = dc;
  FLONG simulations = 0;
  double scale = 1;
  {
    // Held only while the realised font is read, and let go before g_lock is taken below. Without
    // a face, the scale stays 1 and there are no metrics, file or glyph count.
    std::lock_guard<std::mutex> gdi(GdiLock());
    if (const RealizedFont* realized = SelectedFont(dc); realized && realized->face) {
      f->file = realized->data;
      f->glyphCount = static_cast<ULONG>(std::max<FT_Long>(0, realized->face->num_glyphs));
      simulations = (realized->embolden ? FO_SIM_BOLD : 0u) | (realized->shear ? FO_SIM_ITALIC : 0u);
      // Thirty-two pixels per em over 2048 design units give 0.015625.
      if (realized->face->units_per_EM) scale = static_cast<double>(realized->ppem) / realized->face->units_per_EM;
      f->ifi = ze::gdi::detail::FaceMetrics(realized->face, simulations, realized->shown);
    }
  }
  f->scale = scale;
  // The y scale is negative because design units run up and device rows run down. The glyph matrix
  // stays the identity, as the face is already realised at this size.
  f->xform = MakeXform({static_cast<FLOATL>(scale), 0, 0, static_cast<FLOATL>(-scale), 0, 0});
  f->ascent = otm.otmTextMetrics.tmAscent;
  f->descent = otm.otmTextMetrics.tmDescent;
  FONTOBJ& o = f->obj;
  o.iUniq = ++g_fontUniq;
  o.iFace = 1;
  o.cxMax = static_cast<ULONG>(std::max<LONG>(0, otm.otmTextMetrics.tmMaxCharWidth));
  o.flFontType = FO_TYPE_TRUETYPE | simulations;
  o.iTTUniq = o.iUniq;
  // Taken before the move; the Font stays where it is, so this is both the map key and the
  // caller's handle.
  FONTOBJ* obj = &f->obj;
  std::lock_guard<std::mutex> hold(g_lock);
  g_fonts[obj] = std::move(f);
  return obj;
}

FONTOBJ* MakeDeviceFontObject(ULONG face, const XFORML& xform) {
  auto f = std::make_unique<Font>();
  f->xform = MakeXform(xform);
  FONTOBJ& o = f->obj;
  o.iUniq = ++g_fontUniq;
  o.iFace = face;
  o.flFontType = FO_TYPE_DEVICE;
  FONTOBJ* obj = &f->obj;
  std::lock_guard<std::mutex> hold(g_lock);
  g_fonts[obj] = std::move(f);
  return obj;
}

bool SetFontTransform(FONTOBJ* font, const XFORML& xform) {
  std::lock_guard<std::mutex> hold(g_lock);
  Font* f = FindFont(font);
  if (!f) return false;
  // Pointers from an earlier FONTOBJ_pxoGetXform end here.
  DeleteXform(f->xform);
  f->xform = MakeXform(xform);
  if (f->dc) {
    SetGlyphMatrix(f, xform);
    // Moved aside, not freed, since strings point at their def members. They pile up with each
    // change until the font is deleted.
    for (auto& [hg, g] : f->glyphs) f->retired.push_back(std::move(g));
    f->glyphs.clear();
  }
  return true;
}

STROBJ* MakeTextObjectAt(FONTOBJ* font, const WCHAR* text, const HGLYPH* glyphs, const POINTL* positions, ULONG count,
                         FLONG flags, ULONG fixedAdvance, const RECTL& background) {
  if (count && (!text || !glyphs || !positions)) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  Font* f = FindFont(font);
  if (!f) return nullptr;
  auto t = std::make_unique<Text>();
  t->font = font;
  t->chars.assign(text, text + count);
  t->chars.push_back(0);
  for (ULONG i = 0; i < count; ++i) {
    Glyph* g = f->dc ? GlyphOf(f, glyphs[i]) : nullptr;
    // A glyph that can't be rendered, or one of a device font, gets a null definition and the
    // string is still made; MakeTextObject gives up instead.
    t->positions.push_back({glyphs[i], g ? &g->def : nullptr, positions[i]});
  }
  STROBJ& o = t->obj;
  o.cGlyphs = count;
  o.flAccel = flags;
  o.ulCharInc = fixedAdvance;
  o.rclBkGround = background;
  // Points into the vector's storage, so positions must not grow after this.
  o.pgp = t->positions.data();
  o.pwszOrg = t->chars.data();
  STROBJ* obj = &t->obj;
  g_texts[obj] = std::move(t);
  return obj;
}

void DeleteFontObject(FONTOBJ* font) {
  // Outlives the locked block, so the DC, the transform and the glyphs' paths are released without
  // g_lock held. Strings of this font keep pointers into its glyphs and must not be handed to a
  // driver afterwards.
  std::unique_ptr<Font> gone;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_fonts.find(font);
    if (it == g_fonts.end()) return;
    gone = std::move(it->second);
    g_fonts.erase(it);
  }
  if (gone->dc) ReleaseDC(nullptr, gone->dc);
  DeleteXform(gone->xform);
}

STROBJ* MakeTextObject(FONTOBJ* font, const WCHAR* text, ULONG count, POINTL origin, FLONG flags,
                       ULONG fixedAdvance) {
  if (!text && count) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  Font* f = FindFont(font);
  if (!f) return nullptr;
  auto t = std::make_unique<Text>();
  t->font = font;
  t->chars.assign(text, text + count);
  t->chars.push_back(0);
  std::vector<WORD> indices(count);
  // With this flag the text already is glyph indices; otherwise the font maps the characters.
  if (flags & SO_GLYPHINDEX_TEXT)
    std::copy(text, text + count, indices.begin());
  else if (count && GetGlyphIndicesW(f->dc, text, static_cast<int>(count), indices.data(), 0) == GDI_ERROR)
    return nullptr;
  const bool reversed = flags & SO_REVERSED;
  // A turned font lays its glyphs along its baseline, by each glyph's own
  // advance vector (a fixed advance along the baseline's direction).
  const double length = std::hypot(f->matrix.eM11.value + f->matrix.eM11.fract / 65536.0,
                                   f->matrix.eM12.value + f->matrix.eM12.fract / 65536.0);
  // The baseline's direction as a unit vector with y down: a matrix row of (0, 1) gives (0, -1),
  // straight up the device.
  const double ux = length ? (f->matrix.eM11.value + f->matrix.eM11.fract / 65536.0) / length : 1;
  const double uy = length ? -(f->matrix.eM12.value + f->matrix.eM12.fract / 65536.0) / length : 0;
  int64_t x = origin.x;
  // Kept as fractions, with only each placed point rounded, so that fixed steps along a slant
  // don't add up rounding errors.
  double tx = origin.x, ty = origin.y;
  RECTL bk{};
  for (ULONG i = 0; i < count; ++i) {
    Glyph* g = GlyphOf(f, indices[i]);
    if (!g) return nullptr;
    if (f->turned) {
      const double dx = fixedAdvance ? fixedAdvance * ux : g->advance.x, dy = fixedAdvance ? fixedAdvance * uy : g->advance.y;
      // Reversed text steps back by the glyph's own advance before placing it. From 100 with
      // advances 10 and 6, the glyphs land at 100 and 94; forwards, at 100 and 110.
      if (reversed && i) tx -= dx, ty -= dy;
      const POINTL at{static_cast<LONG>(std::lround(tx)), static_cast<LONG>(std::lround(ty))};
      const GLYPHBITS* gb = g->def.pgb;
      const RECTL ink = {at.x + gb->ptlOrigin.x, at.y + gb->ptlOrigin.y, at.x + gb->ptlOrigin.x + gb->sizlBitmap.cx,
                         at.y + gb->ptlOrigin.y + gb->sizlBitmap.cy};
      // The first glyph starts the rectangle; merging with the zero one would stretch the
      // background to the target's corner.
      bk = i ? RECTL{std::min(bk.left, ink.left), std::min(bk.top, ink.top), std::max(bk.right, ink.right),
                     std::max(bk.bottom, ink.bottom)}
             : ink;
      t->positions.push_back({indices[i], &g->def, at});
      if (!reversed) tx += dx, ty += dy;
      continue;
    }
    const int64_t advance = fixedAdvance ? fixedAdvance : g->data.fxD / 16;
    if (reversed && i) x -= advance;
    // A level line uses full cells from ascent to descent, so top and bottom agree for all glyphs
    // and only the sides grow. An empty string keeps a zero background.
    const RECTL cell = {static_cast<LONG>(x), origin.y - f->ascent, static_cast<LONG>(x + advance),
                        origin.y + f->descent};
    bk = i ? RECTL{std::min(bk.left, cell.left), bk.top, std::max(bk.right, cell.right), bk.bottom} : cell;
    t->positions.push_back({indices[i], &g->def, {static_cast<LONG>(x), origin.y}});
    if (!reversed) x += advance;
  }
  STROBJ& o = t->obj;
  o.cGlyphs = count;
  // Of the caller's flags only these two pass through; the others are worked out from the font and
  // the advance.
  o.flAccel = (f->turned ? 0u : SO_HORIZONTAL) | (flags & (SO_REVERSED | SO_GLYPHINDEX_TEXT)) |
              (fixedAdvance ? 0u : SO_FLAG_DEFAULT_PLACEMENT);
  o.ulCharInc = fixedAdvance;
  o.rclBkGround = bk;
  o.pgp = t->positions.data();
  o.pwszOrg = t->chars.data();
  STROBJ* obj = &t->obj;
  g_texts[obj] = std::move(t);
  return obj;
}

void DeleteTextObject(STROBJ* text) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_texts.erase(text);
}

void SetTextBatch(STROBJ* text, ULONG glyphs) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Text* t = FindText(text)) {
    t->batch = glyphs;
    // A null pgp tells the driver to fetch the glyphs through STROBJ_bEnum. It is set only when
    // the string doesn't fit in one batch: 4 of 10 does so, 10 of 10 doesn't.
    t->obj.pgp = glyphs && glyphs < t->positions.size() ? nullptr : t->positions.data();
    t->next = 0;
  }
}

void SetTextCodePage(STROBJ* text, DWORD codePage) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Text* t = FindText(text)) t->codePage = codePage;
}

BOOL DrawTextOut(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                 BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix) {
  SetBrushTarget(fore, target);
  SetBrushTarget(opaqueBrush, target);
  // g_lock isn't held here, so a driver's hook can call back into the font and string functions
  // above.
  if (auto f = detail::EntryAs<PFN_DrvTextOut>(detail::HookedEntry(target, HOOK_TEXTOUT, INDEX_DrvTextOut)))
    return f(target, text, font, clip, extra, opaque, fore, opaqueBrush, brushOrigin, mix);
  return EngTextOut(target, text, font, clip, extra, opaque, fore, opaqueBrush, brushOrigin, mix);
}

ULONG LiveTextObjects() {
  std::lock_guard<std::mutex> hold(g_lock);
  return static_cast<ULONG>(g_fonts.size() + g_texts.size());
}

}  // namespace ze::gdi
