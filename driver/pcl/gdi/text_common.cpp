// The small routines every text road shares: code pages and symbol sets,
// lengths under the font transform, the em height and the rectangle fills.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/pcl/gdi/blits.h"
#include "driver/pcl/gdi/text.h"
#include "platform/memory/memory.h"
#include "platform/strings/locale.h"

namespace {

// Holds the lookups and arithmetic the text roads build on. Two tables lead from code page to
// character set and on to PCL symbol set. ReadFontXform leaves the font's matrix in the text state
// and TransformFix works from that copy, so a read for the right font has to come first;
// TransformedLength and FontEmPoints do it themselves. The fills turn a mix into a ROP4 and hand
// the rectangle to PclBitBlt.
struct CodePageRow {
  UINT codePage, charset;
};
constexpr CodePageRow kCodePages[] = {{1252, 0},   {932, 128},  {949, 129},  {1361, 130}, {936, 134},
                                      {950, 136},  {1255, 177}, {1256, 178}, {1253, 161}, {1254, 162},
                                      {1257, 186}, {1250, 238}, {1251, 204}, {874, 222}};

// The number is the PCL value of the text: 32 times the figure plus the letter's place in the
// alphabet, so 9E is 9 * 32 + 5 = 293.
struct SymbolSetRow {
  UINT charset;
  LONG number;
  const char* text;
};
// Character sets 130, 177, 161 and 222 from the code-page table have no row here, so text under
// code pages 1361, 1255, 1253 and 874 goes out as glyph bitmaps.
constexpr SymbolSetRow kSymbolSets[] = {{238, 293, "9E"},  {204, 306, "9R"},  {0, 629, "19U"},  {162, 180, "5T"},
                                        {186, 620, "19L"}, {128, 619, "19K"}, {134, 579, "18C"}, {129, 629, "19U"},
                                        {178, 629, "19U"}, {136, 629, "19U"}};

}  // namespace

UINT TextCodePage() {
  WCHAR text[8] = {};
  if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, text, 8) <= 0) return 1252;
  UINT v = 0;
  for (const WCHAR* c = text; *c >= u'0' && *c <= u'9'; ++c) v = v * 10 + (*c - u'0');
  // A locale without an ANSI code page reports 0, which ends in 1252 as well.
  return v ? v : 1252;
}

int CodePageToCharset(UINT codePage, UINT out[2]) {
  for (const CodePageRow& r : kCodePages)
    if (r.codePage == (codePage & 0xFFFF)) {
      out[0] = r.charset;
      out[1] = r.codePage;
      return 1;
    }
  return 0;
}

bool SymbolSetOfCharset(UINT charset, LONG* number, const char** text) {
  for (const SymbolSetRow& r : kSymbolSets)
    if (r.charset == charset) {
      if (number) *number = r.number;
      if (text) *text = r.text;
      return true;
    }
  return false;
}

bool IsDoubleByteCharset(UINT charset) { return charset == 128 || charset == 129 || charset == 134 || charset == 136; }

LONG IntLength(LONG x, LONG y) {
  int64_t a = std::llabs(static_cast<int64_t>(x)), b = std::llabs(static_cast<int64_t>(y));
  if (!a) return static_cast<LONG>(b);
  if (!b) return static_cast<LONG>(a);
  // The smallest r with r^2 >= a^2 + b^2 (the odd-number walk from the
  // larger magnitude reaches the same r), found from the square root.
  const unsigned __int128 target = static_cast<unsigned __int128>(a * a) + static_cast<unsigned __int128>(b * b);
  auto square = [](int64_t v) { return static_cast<unsigned __int128>(v) * static_cast<unsigned __int128>(v); };
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<long double>(target)));
  while (square(r) < target) ++r;
  while (r > 0 && square(r - 1) >= target) --r;
  // Two components near 2^31 have a length of about 3.04e9, more than a LONG holds, hence the cap.
  return static_cast<LONG>(std::min<int64_t>(r, 0x7FFFFFFF));
}

bool ReadFontXform(PclPdev* p, FONTOBJ* font) {
  XFORMOBJ* x = font ? FONTOBJ_pxoGetXform(font) : nullptr;
  XFORML m{};
  if (!x || XFORMOBJ_iGetXform(x, &m) == DDI_ERROR) {
    // The old matrix stays in place; only this flag tells that it no longer counts.
    p->text.xformRead = false;
    return false;
  }
  const FLOAT v[6] = {m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy};
  std::memcpy(p->text.xform, v, sizeof v);
  p->text.xformRead = true;
  return true;
}

POINTL TransformFix(const PclPdev* p, LONG x, LONG y) {
  const FLOAT* m = p->text.xform;
  // The translation is left out, as lengths and directions are wanted. The 16 makes 28.4 values: x
  // = 100 under a scale of 2 gives 3200.
  const double dx = (static_cast<double>(x) * m[0] + static_cast<double>(y) * m[2]) * 16;
  const double dy = (static_cast<double>(x) * m[1] + static_cast<double>(y) * m[3]) * 16;
  // Limits the value first, because converting a double outside LONG's range is undefined.
  auto clamp = [](double v) { return static_cast<LONG>(v > 2e9 ? 2e9 : v < -2e9 ? -2e9 : v); };
  return {clamp(dx), clamp(dy)};
}

LONG TransformedLength(PclPdev* p, FONTOBJ* font, LONG length) {
  if (!ReadFontXform(p, font)) return 0;
  const POINTL v = TransformFix(p, 0, length);
  // Measures along the font's vertical axis and drops the four fraction bits.
  return IntLength(v.x, v.y) >> 4;
}

const IFIMETRICS* DeviceFontMetrics(const LoadedFont& f) {
  if (!f.metrics) return nullptr;
  // The offset of the IFIMETRICS is stored little-endian in bytes 12 to 15 and counts from the
  // start of the block.
  const DWORD at = f.metrics[12] | f.metrics[13] << 8 | f.metrics[14] << 16 | static_cast<DWORD>(f.metrics[15]) << 24;
  return reinterpret_cast<const IFIMETRICS*>(f.metrics + at);
}

LONG FontEmPoints(PclPdev* p, FONTOBJ* font) {
  if (!ReadFontXform(p, font)) return -1;
  const IFIMETRICS* m = p->text.metrics;
  p->text.fontBoxWidth = m ? m->rclFontBox.right - m->rclFontBox.left : 1000;
  p->text.unitsPerEm = m && m->fwdUnitsPerEm > 0 ? m->fwdUnitsPerEm : 1000;
  const POINTL v = TransformFix(p, 0, p->text.unitsPerEm);
  // Now in 256ths of a pixel, so the result is in 256ths of a point: an em of 50 pixels at 300 dpi
  // gives 12800 * 72 / 300 = 3072, which is 12 points.
  const int64_t l = static_cast<int64_t>(IntLength(v.x, v.y)) * 16;
  const int64_t r = p->resolution ? p->resolution : 600;
  int64_t points = (l * 72 + r / 2) / r;
  const WORD scale = p->scale;
  if ((p->devmode.detailBits.get() & kDetailDriverScaling) && scale != 1000 && scale) points = points * scale / 1000;
  return static_cast<LONG>(points);
}

ULONG MixToRop4(MIX mix) {
  // Indexed by the mix code modulo 16, so R2_WHITE, which is 16, sits at 0. R2_COPYPEN, 13, gives
  // 240, and the mix 0x0D0D becomes 0xF0F0.
  static const BYTE kRop[16] = {255, 0, 5, 10, 15, 80, 85, 90, 95, 160, 165, 170, 175, 240, 245, 250};
  const ULONG low = kRop[mix & 0xF], high = kRop[(mix >> 8) & 0xF];
  return high * 256 + low;
}

BOOL FillTextRect(SURFOBJ* s, CLIPOBJ* clip, RECTL* rect, BRUSHOBJ* brush, POINTL* origin, MIX mix) {
  return PclBitBlt(s, nullptr, nullptr, clip, nullptr, rect, nullptr, nullptr, brush, origin, MixToRop4(mix));
}

BOOL FillExtraRects(SURFOBJ* s, CLIPOBJ* clip, RECTL* extra, BRUSHOBJ* brush, POINTL* origin, MIX mix) {
  // An all-zero rectangle ends the list; a null list succeeds with nothing drawn.
  for (RECTL* r = extra; r && (r->left || r->top || r->right || r->bottom); ++r) {
    RECTL one = *r;
    if (!FillTextRect(s, clip, &one, brush, origin, mix)) return FALSE;
  }
  return TRUE;
}

bool CollectGlyphs(STROBJ* text, GLYPHPOS** positions, ULONG* count, ze::GlobalBlock* owner) {
  owner->reset();
  if (text->pgp) {
    *positions = text->pgp;
    *count = text->cGlyphs;
    return true;
  }
  std::vector<GLYPHPOS> all;
  STROBJ_vEnumStart(text);
  for (;;) {
    ULONG n = 0;
    GLYPHPOS* batch = nullptr;
    const BOOL more = STROBJ_bEnum(text, &n, &batch);
    // DDI_ERROR is nonzero and would pass for "more to come", so it is tested first.
    if (more == static_cast<BOOL>(DDI_ERROR)) return false;
    // Copied at once, since the engine may reuse its buffer for the next batch.
    all.insert(all.end(), batch, batch + n);
    if (!more) break;
  }
  // The extra element keeps the size above zero for an empty string.
  owner->reset(GlobalAlloc(GPTR, sizeof(GLYPHPOS) * (all.size() + 1)));
  if (!*owner) return false;
  auto* copy = static_cast<GLYPHPOS*>(owner->get());
  if (!all.empty()) std::memcpy(copy, all.data(), sizeof(GLYPHPOS) * all.size());
  *positions = copy;
  *count = static_cast<ULONG>(all.size());
  return true;
}
