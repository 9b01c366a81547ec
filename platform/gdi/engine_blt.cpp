// The engine's own drawing: what a module refuses, or never hooked, lands
// here on 24-bpp engine bitmaps. Every call works a row at a time: the
// source row as device colours, the pattern row, then the ROP3 over the
// bytes of the rows (it is bitwise), and with a mask a choice per pixel.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/gdi/engine_internal.h"
#include "platform/gdi/rop3.h"

namespace {

using namespace ze::gdi::detail;

constexpr bool UsesSource(BYTE rop) { return ((rop >> 2) ^ rop) & 0x33; }
constexpr bool UsesPattern(BYTE rop) { return ((rop >> 4) ^ rop) & 0x0F; }
constexpr bool UsesDest(BYTE rop) { return ((rop >> 1) ^ rop) & 0x55; }

// The ROP3 truth table over whole words: bit i of the code is the result
// for P = bit 2 of i, S = bit 1, D = bit 0.
template <typename T>
T Rop3(BYTE rop, T p, T s, T d) {
  T r = 0;
  for (int i = 0; i < 8; ++i)
    if ((rop >> i) & 1) r |= static_cast<T>(((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d));
  return r;
}

// out = rop(p, s, d) over `bytes`, eight at a time; out may be d.
void RopRow(BYTE rop, const BYTE* p, const BYTE* s, const BYTE* d, BYTE* out, size_t bytes) {
  switch (rop) {
    case 0xCC:
      std::memmove(out, s, bytes);
      return;
    case 0xF0:
      std::memmove(out, p, bytes);
      return;
    case 0xAA:
      if (out != d) std::memmove(out, d, bytes);
      return;
    case 0x00:
    case 0xFF:
      std::memset(out, rop, bytes);
      return;
  }
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t wp, ws, wd;
    std::memcpy(&wp, p + i, 8), std::memcpy(&ws, s + i, 8), std::memcpy(&wd, d + i, 8);
    const uint64_t r = Rop3<uint64_t>(rop, wp, ws, wd);
    std::memcpy(out + i, &r, 8);
  }
  for (; i < bytes; ++i) out[i] = Rop3<BYTE>(rop, p[i], s[i], d[i]);
}

ULONG BitsOf(ULONG format) {
  static const ULONG bits[] = {0, 1, 4, 8, 16, 24, 32};
  return format >= 1 && format <= 6 ? bits[format] : 0;
}

bool Readable(const SURFOBJ* s) {
  if (!s || s->iType != STYPE_BITMAP || !s->pvScan0 || s->sizlBitmap.cx <= 0 || s->sizlBitmap.cy <= 0) return false;
  const ULONG bpp = BitsOf(s->iBitmapFormat);
  return bpp && std::llabs(s->lDelta) >= (static_cast<int64_t>(s->sizlBitmap.cx) * bpp + 7) / 8;
}

bool Drawable(const SURFOBJ* s) { return Readable(s) && s->iBitmapFormat == BMF_24BPP; }

BYTE* Row(const SURFOBJ* s, int64_t y) { return static_cast<BYTE*>(s->pvScan0) + y * s->lDelta; }

// The raw value of a pixel: an index for 1, 4 and 8 bpp (first pixel in the
// high bits), the little-endian word for 16, 24 and 32 bpp.
ULONG Pixel(const SURFOBJ* s, int64_t x, int64_t y) {
  const BYTE* r = Row(s, y);
  switch (s->iBitmapFormat) {
    case BMF_1BPP:
      return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case BMF_4BPP:
      return (x & 1) ? r[x >> 1] & 0x0F : r[x >> 1] >> 4;
    case BMF_8BPP:
      return r[x];
    case BMF_16BPP:
      return r[2 * x] | (r[2 * x + 1] << 8);
    case BMF_24BPP:
      return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
    default:
      return r[4 * x] | (r[4 * x + 1] << 8) | (r[4 * x + 2] << 16) | (static_cast<ULONG>(r[4 * x + 3]) << 24);
  }
}

bool Inside(const SURFOBJ* s, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < s->sizlBitmap.cx && y < s->sizlBitmap.cy;
}

void Put(BYTE* p, ULONG c) { p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF; }

// The brush as device colours at target pixels.
struct Fill {
  ULONG solid = 0;
  const SURFOBJ* pattern = nullptr;
  Translator xlate{nullptr};
  POINTL origin{0, 0};

  ULONG At(int64_t x, int64_t y) const {
    if (!pattern) return solid;
    const int64_t w = pattern->sizlBitmap.cx, h = pattern->sizlBitmap.cy;
    int64_t px = (x - origin.x) % w, py = (y - origin.y) % h;
    if (px < 0) px += w;
    if (py < 0) py += h;
    return xlate(Pixel(pattern, px, py)) & 0xFFFFFF;
  }
};

bool MakeFill(BRUSHOBJ* brush, const POINTL* origin, Fill* f) {
  if (!brush) return false;
  if (origin) f->origin = *origin;
  if (brush->iSolidColor != 0xFFFFFFFFu) {
    f->solid = brush->iSolidColor & 0xFFFFFF;
    return true;
  }
  BrushPattern p{};
  if (!PatternOf(brush, &p)) return false;
  f->pattern = p.pattern;
  f->xlate = Translator(p.xlate);
  return true;
}

// What one call draws with, once checked.
struct Blt {
  SURFOBJ* target;
  SURFOBJ* source;
  SURFOBJ* mask;
  Translator xlate{nullptr};
  Fill fill;
  BYTE fg, bg;  // where the mask is 1, where it is 0
  bool masked, needSource;
};

// Checks a call's objects against its ROP4. A ROP4 whose halves differ needs
// a mask; without one its foreground alone applies.
bool Prepare(Blt* b, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, BRUSHOBJ* brush,
             const POINTL* brushOrigin, ROP4 rop4) {
  if (!Drawable(target)) return false;
  b->target = target, b->source = source, b->mask = mask;
  b->fg = rop4 & 0xFF, b->bg = (rop4 >> 8) & 0xFF;
  b->masked = mask && b->fg != b->bg;
  if (!b->masked) b->bg = b->fg;
  if (b->masked && (!Readable(mask) || mask->iBitmapFormat != BMF_1BPP)) return false;
  b->needSource = UsesSource(b->fg) || UsesSource(b->bg);
  if (b->needSource && !Readable(source)) return false;
  if ((UsesPattern(b->fg) || UsesPattern(b->bg)) && !MakeFill(brush, brushOrigin, &b->fill)) return false;
  b->xlate = Translator(xlate);
  return true;
}

// The row buffers of a call, three bytes a pixel: source, pattern and the
// two halves of a ROP4.
struct Rows {
  explicit Rows(int64_t width) : source(3 * width), pattern(3 * width), fg(3 * width), bg(3 * width) {}
  std::vector<BYTE> source, pattern, fg, bg;
};

// Source pixels `sx`.. of row `sy` as device colours.
void SourceRow(const Blt& b, int64_t sx, int64_t sy, int64_t n, BYTE* out) {
  const SURFOBJ* s = b.source;
  const BYTE* row = Row(s, sy);
  if (s->iBitmapFormat == BMF_24BPP && b.xlate.Identity()) {
    std::memcpy(out, row + 3 * sx, 3 * static_cast<size_t>(n));
    return;
  }
  if (s->iBitmapFormat == BMF_24BPP && b.xlate.ReversesBytes()) {
    for (const BYTE* in = row + 3 * sx; n--; in += 3, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
    return;
  }
  ULONG entries = 0;
  if (const ULONG* table = b.xlate.Table(&entries); table && s->iBitmapFormat == BMF_8BPP) {
    for (const BYTE* in = row + sx; n--; ++in, out += 3) Put(out, *in < entries ? table[*in] : 0xFFFFFFFFu);
    return;
  }
  for (int64_t i = 0; i < n; ++i, out += 3) Put(out, b.xlate(Pixel(s, sx + i, sy)));
}

// The same where the source columns come pixel by pixel (a stretch).
void SampledRow(const Blt& b, const int64_t* xs, int64_t sy, int64_t n, BYTE* out) {
  const SURFOBJ* s = b.source;
  if (s->iBitmapFormat == BMF_24BPP && (b.xlate.Identity() || b.xlate.ReversesBytes())) {
    const BYTE* row = Row(s, sy);
    const bool reverse = !b.xlate.Identity();
    for (int64_t i = 0; i < n; ++i, out += 3) {
      const BYTE* in = row + 3 * xs[i];
      if (reverse) out[0] = in[2], out[1] = in[1], out[2] = in[0];
      else out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
    return;
  }
  for (int64_t i = 0; i < n; ++i, out += 3) Put(out, b.xlate(Pixel(s, xs[i], sy)));
}

void PatternRow(const Fill& f, int64_t x0, int64_t y, int64_t n, BYTE* out) {
  for (int64_t i = 0; i < n; ++i, out += 3) Put(out, f.At(x0 + i, y));
}

bool MaskBit(const SURFOBJ* mask, int64_t x, int64_t y) { return Inside(mask, x, y) && Pixel(mask, x, y); }

// Draws `n` pixels at `out` from the rows made: without a mask the
// foreground ROP3 in place; with one both halves, then per pixel the one its
// mask bit (`bit(i)`) chooses.
template <typename Bit>
void Combine(const Blt& b, Rows& r, BYTE* out, int64_t n, Bit bit) {
  const size_t bytes = 3 * static_cast<size_t>(n);
  if (!b.masked) {
    RopRow(b.fg, r.pattern.data(), r.source.data(), out, out, bytes);
    return;
  }
  RopRow(b.fg, r.pattern.data(), r.source.data(), out, r.fg.data(), bytes);
  RopRow(b.bg, r.pattern.data(), r.source.data(), out, r.bg.data(), bytes);
  for (int64_t i = 0; i < n; ++i) std::memcpy(out + 3 * i, (bit(i) ? r.fg : r.bg).data() + 3 * i, 3);
}

BOOL BitBltCore(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL* dest,
                const POINTL* sourcePoint, const POINTL* maskPoint, BRUSHOBJ* brush, const POINTL* brushOrigin,
                ROP4 rop4) {
  Blt b;
  if (!dest || !Prepare(&b, target, source, mask, xlate, brush, brushOrigin, rop4)) return FALSE;
  if (!b.masked && b.fg == 0xAA) return TRUE;
  const POINTL sp = sourcePoint ? *sourcePoint : POINTL{0, 0}, mp = maskPoint ? *maskPoint : POINTL{0, 0};
  const RECTL area = Intersect(*dest, {0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy});
  if (Empty(area)) return TRUE;
  Rows rows(area.right - area.left);
  const bool needPattern = UsesPattern(b.fg) || UsesPattern(b.bg);
  if (needPattern && !b.fill.pattern) PatternRow(b.fill, 0, 0, area.right - area.left, rows.pattern.data());
  // A copy within one bitmap walks away from the part it still has to read.
  const bool sameBits = b.needSource && source->pvScan0 == target->pvScan0;
  const bool upwards = sameBits && sp.y < dest->top;
  const bool plainCopy = !b.masked && b.fg == 0xCC && !sameBits;
  for (const RECTL& v : VisibleRects(clip, area)) {
    for (LONG i = 0; i < v.bottom - v.top; ++i) {
      const int64_t y = upwards ? v.bottom - 1 - i : v.top + i;
      const int64_t sy = sp.y + (y - dest->top), my = mp.y + (y - dest->top);
      if (b.needSource && (sy < 0 || sy >= source->sizlBitmap.cy)) continue;
      int64_t x0 = v.left, x1 = v.right;
      if (b.needSource) {  // only where the source has pixels
        x0 = std::max<int64_t>(x0, dest->left - static_cast<int64_t>(sp.x));
        x1 = std::min<int64_t>(x1, dest->left - static_cast<int64_t>(sp.x) + source->sizlBitmap.cx);
      }
      if (x0 >= x1) continue;
      const int64_t n = x1 - x0, dx = x0 - dest->left;
      BYTE* out = Row(target, y) + 3 * x0;
      if (plainCopy) {  // straight into the target: the same bytes as the ROP
        SourceRow(b, sp.x + dx, sy, n, out);
        continue;
      }
      if (b.needSource) SourceRow(b, sp.x + dx, sy, n, rows.source.data());
      if (needPattern && b.fill.pattern) PatternRow(b.fill, x0, y, n, rows.pattern.data());
      Combine(b, rows, out, n, [&](int64_t k) { return MaskBit(mask, mp.x + dx + k, my); });
    }
  }
  return TRUE;
}

// Source position of target pixel `p` along one axis: the centre of the
// target pixel carried into the source, either rectangle possibly reversed.
int64_t Sample(int64_t p, int64_t d0, int64_t dw, int64_t s0, int64_t sw) {
  const int64_t i = dw > 0 ? p - d0 : d0 - 1 - p;
  const unsigned __int128 j =
      (static_cast<unsigned __int128>(2 * i + 1) * static_cast<uint64_t>(std::llabs(sw))) / (2 * std::llabs(dw));
  return sw > 0 ? s0 + static_cast<int64_t>(j) : s0 - 1 - static_cast<int64_t>(j);
}

BOOL StretchCore(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL* dest,
                 const RECTL* sourceRect, const POINTL* maskPoint, BRUSHOBJ* brush, const POINTL* brushOrigin,
                 ROP4 rop4) {
  Blt b;
  if (!dest || !sourceRect || !Readable(source)) return FALSE;
  if (!Prepare(&b, target, source, mask, xlate, brush, brushOrigin, rop4)) return FALSE;
  const int64_t dw = static_cast<int64_t>(dest->right) - dest->left, dh = static_cast<int64_t>(dest->bottom) - dest->top;
  const int64_t sw = static_cast<int64_t>(sourceRect->right) - sourceRect->left;
  const int64_t sh = static_cast<int64_t>(sourceRect->bottom) - sourceRect->top;
  if (!dw || !dh || !sw || !sh || (!b.masked && b.fg == 0xAA)) return TRUE;
  const RECTL normal = {std::min(dest->left, dest->right), std::min(dest->top, dest->bottom),
                        std::max(dest->left, dest->right), std::max(dest->top, dest->bottom)};
  const RECTL area = Intersect(normal, {0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy});
  if (Empty(area)) return TRUE;
  std::vector<int64_t> xs(area.right - area.left), ys(area.bottom - area.top);
  for (LONG x = area.left; x < area.right; ++x) xs[x - area.left] = Sample(x, dest->left, dw, sourceRect->left, sw);
  for (LONG y = area.top; y < area.bottom; ++y) ys[y - area.top] = Sample(y, dest->top, dh, sourceRect->top, sh);
  // The mask lies over the source, its point at the source's top-left.
  const POINTL mp = maskPoint ? *maskPoint : POINTL{0, 0};
  const int64_t sl = std::min(sourceRect->left, sourceRect->right), st = std::min(sourceRect->top, sourceRect->bottom);
  Rows rows(area.right - area.left);
  const bool needPattern = UsesPattern(b.fg) || UsesPattern(b.bg);
  if (needPattern && !b.fill.pattern) PatternRow(b.fill, 0, 0, area.right - area.left, rows.pattern.data());
  auto inside = [&](int64_t x) { return xs[x - area.left] >= 0 && xs[x - area.left] < source->sizlBitmap.cx; };
  // A plain copy samples straight into the target (the same bytes as the
  // ROP), and a row that samples the source row its row above sampled (a
  // picture enlarged) copies that row.
  const bool plainCopy = !b.masked && b.fg == 0xCC && source->pvScan0 != target->pvScan0;
  for (const RECTL& v : VisibleRects(clip, area)) {
    // The samples run one way, so those inside the source are one run.
    int64_t x0 = v.left, x1 = v.right;
    while (x0 < x1 && !inside(x0)) ++x0;
    while (x1 > x0 && !inside(x1 - 1)) --x1;
    if (x0 >= x1) continue;
    const int64_t n = x1 - x0;
    const int64_t* columns = xs.data() + (x0 - area.left);
    int64_t above = -1;  // the source row the target row above sampled, in this rectangle
    for (LONG y = v.top; y < v.bottom; ++y) {
      const int64_t sy = ys[y - area.top];
      if (sy < 0 || sy >= source->sizlBitmap.cy) {
        above = -1;
        continue;
      }
      if (plainCopy) {
        BYTE* out = Row(target, y) + 3 * x0;
        if (sy == above) std::memcpy(out, Row(target, y - 1) + 3 * x0, 3 * static_cast<size_t>(n));
        else SampledRow(b, columns, sy, n, out);
        above = sy;
        continue;
      }
      SampledRow(b, columns, sy, n, rows.source.data());
      if (needPattern && b.fill.pattern) PatternRow(b.fill, x0, y, n, rows.pattern.data());
      Combine(b, rows, Row(target, y) + 3 * x0, n,
              [&](int64_t k) { return MaskBit(mask, mp.x + (columns[k] - sl), mp.y + (sy - st)); });
    }
  }
  return TRUE;
}

// R2 mixes 1..16 (16 wraps to 0) as ROP3s without source.
BYTE MixToRop3(MIX mix) {
  static const BYTE rop[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                               0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};
  return rop[mix & 0x0F];
}

constexpr size_t kKeptCalls = 1 << 16;
std::mutex g_callsLock;
std::vector<ze::gdi::EngineCall> g_calls;

}  // namespace

namespace ze::gdi {

void Rop3Bytes(BYTE rop, const BYTE* p, const BYTE* s, const BYTE* d, BYTE* out, size_t bytes) {
  RopRow(rop, p, s, d, out, bytes);
}

BYTE Rop2ToRop3(int rop2) { return MixToRop3(static_cast<MIX>(rop2)); }

std::vector<EngineCall> EngineCalls() {
  std::lock_guard<std::mutex> hold(g_callsLock);
  return g_calls;
}

void ClearEngineCalls() {
  std::lock_guard<std::mutex> hold(g_callsLock);
  g_calls.clear();
}

namespace detail {

struct SpanPainter::State {
  SURFOBJ* target = nullptr;
  Fill fill;
  BYTE rop = 0xAA;
  std::vector<BYTE> pattern;
};

SpanPainter::SpanPainter() : state_(new State) {}
SpanPainter::~SpanPainter() { delete state_; }

bool SpanPainter::Begin(SURFOBJ* target, BRUSHOBJ* brush, const POINTL* brushOrigin, BYTE rop3) {
  if (!Drawable(target)) return false;
  state_->target = target;
  state_->rop = rop3;
  state_->fill = Fill{};
  if (UsesPattern(rop3) && !MakeFill(brush, brushOrigin, &state_->fill)) return false;
  return true;
}

void SpanPainter::Span(LONG y, LONG x0, LONG x1) {
  State& s = *state_;
  if (x1 <= x0 || s.rop == 0xAA) return;
  const int64_t n = x1 - x0;
  const size_t before = s.pattern.size() / 3;
  if (before < static_cast<size_t>(n)) s.pattern.resize(3 * static_cast<size_t>(n));
  // A solid brush's row is made once and only grows.
  if (s.fill.pattern)
    PatternRow(s.fill, x0, y, n, s.pattern.data());
  else if (before < static_cast<size_t>(n))
    PatternRow(s.fill, 0, 0, n - static_cast<int64_t>(before), s.pattern.data() + 3 * before);
  BYTE* out = Row(s.target, y) + 3 * static_cast<int64_t>(x0);
  RopRow(s.rop, s.pattern.data(), s.pattern.data(), out, out, 3 * static_cast<size_t>(n));
}

BYTE MixRop3(MIX mix) { return MixToRop3(mix); }

void RecordCall(ULONG index, ROP4 rop4, const RECTL* dest, BOOL result) {
  std::lock_guard<std::mutex> hold(g_callsLock);
  // A long job keeps only its recent calls.
  if (g_calls.size() >= kKeptCalls) g_calls.erase(g_calls.begin(), g_calls.begin() + kKeptCalls / 2);
  g_calls.push_back({index, rop4, dest ? *dest : RECTL{}, result});
}
}  // namespace detail

}  // namespace ze::gdi

BOOL EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  const BOOL r = BitBltCore(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, brushOrigin, rop4);
  RecordCall(INDEX_DrvBitBlt, rop4, dest, r);
  return r;
}

BOOL EngCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest, POINTL* sourcePoint) {
  const BOOL r = BitBltCore(target, source, nullptr, clip, xlate, dest, sourcePoint, nullptr, nullptr, nullptr, 0xCCCC);
  RecordCall(INDEX_DrvCopyBits, 0xCCCC, dest, r);
  return r;
}

BOOL EngPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  const ROP4 rop4 = MixToRop3(mix) * 0x101u;
  BOOL r = FALSE;
  RECTL area{};
  if (target) {
    area = {0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy};
    if (clip && clip->iDComplexity != DC_TRIVIAL) area = Intersect(area, clip->rclBounds);
    r = BitBltCore(target, nullptr, nullptr, clip, nullptr, &area, nullptr, nullptr, brush, brushOrigin, rop4);
  }
  RecordCall(INDEX_DrvPaint, rop4, &area, r);
  return r;
}

BOOL EngStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT*,
                   POINTL*, RECTL* dest, RECTL* sourceRect, POINTL* maskPoint, ULONG) {
  // With a mask the source lands where it is 1, the target stays where it is 0.
  const ROP4 rop4 = mask ? 0xAACC : 0xCCCC;
  const BOOL r = StretchCore(target, source, mask, clip, xlate, dest, sourceRect, maskPoint, nullptr, nullptr, rop4);
  RecordCall(INDEX_DrvStretchBlt, rop4, dest, r);
  return r;
}

BOOL EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT*, POINTL*, RECTL* dest, RECTL* sourceRect, POINTL* maskPoint, ULONG,
                      BRUSHOBJ* brush, DWORD rop4) {
  BOOL r;
  if (UsesSource(rop4 & 0xFF) || UsesSource((rop4 >> 8) & 0xFF)) {
    r = StretchCore(target, source, mask, clip, xlate, dest, sourceRect, maskPoint, brush, nullptr, rop4);
  } else {  // nothing to stretch: the brush over the target rectangle
    RECTL normal{};
    if (dest)
      normal = {std::min(dest->left, dest->right), std::min(dest->top, dest->bottom),
                std::max(dest->left, dest->right), std::max(dest->top, dest->bottom)};
    r = BitBltCore(target, nullptr, nullptr, clip, nullptr, dest ? &normal : nullptr, nullptr, nullptr, brush,
                   nullptr, rop4 & 0xFF);
  }
  RecordCall(INDEX_DrvStretchBltROP, rop4, dest, r);
  return r;
}
