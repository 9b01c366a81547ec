// The engine's questions about the printer's resident fonts: metrics, glyph
// sets, kerning pairs, per-glyph data and advance widths, all from the
// device-font directory and the glyph sets this module carries.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "driver/pcl/gdi/frame.h"
#include "driver/pcl/gdi/text.h"
#include "platform/memory/memory.h"

namespace {

// Answers the graphics engine's font queries from the metrics blocks of the printer's font
// directory. The exported queries check the device handle and the 1-based face number first, and
// those that scale to a font instance load its transform with ReadFontXform before TransformFix,
// whose results are 28.4 fixed point. PclQueryFont rescales bitmap metrics in place, so later
// queries read the scaled values. Glyph sets are shared by all device instances through g_sets
// until FreeGlyphSetCache releases them.
struct GlyphSetRow {
  UINT id, variant;  // 17: any variant
};
// A row's position is also its slot in g_sets, so the two arrays must keep the same length and
// order.
constexpr GlyphSetRow kGlyphSetRows[4] = {{6, 17}, {9, 17}, {10, 13}, {7, 14}};
// Each row's set, built once and published by compare-exchange: two
// instances building at once keep one set and free the other.
std::atomic<FD_GLYPHSET*> g_sets[4];

// Reads byte by byte, so the data may lie at any alignment.
DWORD Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

PclPdev* Checked(DHPDEV dh) {
  auto* p = reinterpret_cast<PclPdev*>(dh);
  return ValidPdev(p) ? p : nullptr;
}

// Faces count from 1; 0 and numbers past the directory give null.
const LoadedFont* Face(const PclPdev* p, ULONG face) {
  if (!p->fonts || face < 1 || face > p->fonts->count) return nullptr;
  return &p->fonts->fonts[face - 1];
}

// Drops const because PclQueryFont rescales the block where it lies.
IFIMETRICS* MutableMetrics(const LoadedFont& f) { return const_cast<IFIMETRICS*>(DeviceFontMetrics(f)); }

// The serialized set widened to the engine's run records.
FD_GLYPHSET* BuildGlyphSet(const BYTE* data, DWORD size) {
  // The serialized form starts with four 32-bit words: header size, accelerator flags, glyph count
  // and run count. Runs of 8 bytes follow, and the glyph handles begin at the header size. Nothing
  // is read before ValidGlyphSet accepts the data.
  if (!ValidGlyphSet(data, size)) return nullptr;
  const DWORD head = Le32(data), runs = Le32(data + 12);
  // The engine's WCRUN holds a pointer and is wider than the stored run, so the head is sized
  // anew. Runs and handles share one allocation, which lets a single EngFreeMem release
  // everything.
  const size_t fixed = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * std::max<DWORD>(runs, 1);
  const size_t total = fixed + (size - head);
  auto* g = static_cast<FD_GLYPHSET*>(std::calloc(1, total));  // EngFreeMem frees it
  if (!g) return nullptr;
  g->cjThis = static_cast<ULONG>(total);
  g->flAccel = Le32(data + 4);
  g->cGlyphsSupported = Le32(data + 8);
  g->cRuns = runs;
  BYTE* rest = reinterpret_cast<BYTE*>(g) + fixed;
  std::memcpy(rest, data + head, size - head);
  auto* handles = reinterpret_cast<HGLYPH*>(rest);
  size_t at = 0;
  for (DWORD r = 0; r < runs; ++r) {
    const BYTE* run = data + 16 + 8 * r;
    g->awcrun[r].wcLow = Le16(run);
    g->awcrun[r].cGlyphs = Le16(run + 2);
    // Handles are stored run after run, so a run starts where the previous one ended: after a
    // first run of 95 glyphs, the second begins at handle 95.
    g->awcrun[r].phg = handles + at;
    at += g->awcrun[r].cGlyphs;
  }
  return g;
}

}  // namespace

// Takes each pointer out before freeing it, so a second call finds nulls. LoadGlyphSetResource
// hands out these very pointers, so none may still be in use.
void FreeGlyphSetCache() {
  for (auto& s : g_sets)
    if (FD_GLYPHSET* g = s.exchange(nullptr)) EngFreeMem(g);
}

// Converts stored metrics to those of a bitmap font `em` pixels high, in place; a second run on
// the same block would shrink them again.
void ScaleIfiMetrics(IFIMETRICS* m, const PclPdev* p, LONG em) {
  if (!m || em <= 0) return;
  const LONG r = p->resolution ? p->resolution : 600;
  // The divisor for most fields: em 100 gives 10, turning an ascender of 900 into 90. The lower
  // bound of 1 avoids division by zero once em exceeds 1000.
  const SHORT c = static_cast<SHORT>(std::max<LONG>(1, 1000 / em));
  for (FWORD* f : {&m->fwdWinAscender, &m->fwdWinDescender, &m->fwdMacAscender, &m->fwdMacDescender,
                   &m->fwdTypoAscender, &m->fwdTypoDescender, &m->fwdUnderscorePosition, &m->fwdStrikeoutPosition})
    *f = static_cast<FWORD>(*f / c);
  m->rclFontBox.left /= c;
  m->rclFontBox.right /= c;
  m->rclFontBox.top /= 600;
  m->rclFontBox.bottom /= 600;
  // Horizontal sizes are first reduced and then taken from 600 dpi to the real resolution: 505
  // with a divisor of 10 becomes 50, and 25 at 300 dpi.
  m->fwdAveCharWidth = static_cast<FWORD>((m->fwdAveCharWidth / c) * r / 600);
  m->fwdMaxCharInc = static_cast<FWORD>((m->fwdMaxCharInc / c) * r / 600);
  m->fwdCapHeight = static_cast<FWORD>((m->fwdCapHeight / 600) * r / 600);
  m->fwdXHeight = static_cast<FWORD>((m->fwdXHeight / 600) * r / 600);
  m->flInfo = 0x802;  // a bitmap font of integer widths
}

IFIMETRICS* PclQueryFont(DHPDEV dh, ULONG_PTR, ULONG face, ULONG_PTR* id) {
  if (id) *id = 0;
  PclPdev* p = Checked(dh);
  const LoadedFont* f = p ? Face(p, face) : nullptr;
  IFIMETRICS* m = f ? MutableMetrics(*f) : nullptr;
  if (!m) return nullptr;
  const DWORD style = f->record->style.get();
  const LONG r = p->resolution ? p->resolution : 600;
  // The em height in pixels of a fixed-size font, from its size in points; the first matching
  // style wins. At 600 dpi, 12 points give 600 * 12 / 72 = 100 and 8.5 points give 70. Zero means
  // scalable, and the block is left alone.
  LONG a = 0;
  if (style & 0x800) a = r * 31 / 72;
  else if (style & 0x100) a = r * 625 / 720;
  else if (style & 0x400) a = r * 102 / 72;
  else if (style & 0x6) a = r * 12 / 72;
  else if (style & 0x8) a = r * 85 / 720;
  // The block is this instance's own copy: scale it once.
  if (a && m->fwdUnitsPerEm != a) {
    if (style & 0x6 && !(style & (0x800 | 0x100 | 0x400))) m->fwdLowestPPEm = static_cast<FWORD>(m->fwdLowestPPEm * 12 / 72);
    // Storing the new em is also the mark that scaling is done, because the test above compares
    // against it on the next call.
    m->fwdUnitsPerEm = static_cast<FWORD>(a);
    ScaleIfiMetrics(m, p, a);
  }
  // Comes after the scaling, which overwrites flInfo as a whole.
  if (p->devmode.fontAliasOff.get()) m->flInfo &= ~FM_INFO_FAMILY_EQUIV;
  return m;
}

// Picks the glyph set for a face and loads it on first use. Pair 7/15 is redirected to 10/13, ids
// 6, 9 and 10 stand as recorded, and the rest are chosen by Windows charset: 128 Japanese, 129
// Korean, 134 simplified and 136 traditional Chinese. Other charsets and pairs without a row get
// the default set; null means a bad face or a set that could not be loaded.
const FD_GLYPHSET* LoadGlyphSetResource(PclPdev* p, ULONG face) {
  const LoadedFont* f = Face(p, face);
  if (!f) return nullptr;
  UINT id = f->record->glyphSetId.get(), variant = f->record->glyphSetVariant.get();
  if (id == 7 && variant == 15) {
    id = 10, variant = 13;
  } else if (id != 6 && id != 9 && id != 10) {
    const IFIMETRICS* m = DeviceFontMetrics(*f);
    switch (m ? m->jWinCharSet : 0) {
      case 128: id = 6, variant = 12; break;
      case 129: id = 10, variant = 13; break;
      case 134: id = 7, variant = 14; break;
      case 136: id = 9; break;
      default: return DefaultGlyphSet();
    }
  }
  int row = -1;
  for (int i = 0; i < 4; ++i)
    if (kGlyphSetRows[i].id == id && (kGlyphSetRows[i].variant == variant || kGlyphSetRows[i].variant == 17)) {
      row = i;
      break;
    }
  if (row < 0) return DefaultGlyphSet();
  if (FD_GLYPHSET* cached = g_sets[row].load()) return cached;
  DWORD size = 0;
  const BYTE* data = p->selfModule ? LoadResourceData(p->selfModule, id, kGlyphSetType, &size) : nullptr;
  FD_GLYPHSET* built = data ? BuildGlyphSet(data, size) : nullptr;
  if (!built) return nullptr;
  FD_GLYPHSET* expected = nullptr;
  if (!g_sets[row].compare_exchange_strong(expected, built)) {
    EngFreeMem(built);
    // The failed exchange has put the winner's pointer into `expected`.
    return expected;
  }
  return built;
}

PVOID PclQueryFontTree(DHPDEV dh, ULONG_PTR, ULONG face, ULONG mode, ULONG_PTR* id) {
  if (id) *id = 0;
  PclPdev* p = Checked(dh);
  const LoadedFont* f = p ? Face(p, face) : nullptr;
  if (!f) return nullptr;
  if (mode == QFT_GLYPHSET) return const_cast<FD_GLYPHSET*>(LoadGlyphSetResource(p, face));
  // The pair count and the offset of the pairs sit at bytes 16 and 20 of the metrics block. The
  // result points into that block, so the caller has nothing to free.
  if (mode == QFT_KERNPAIRS && f->metrics) {
    const DWORD pairs = Le32(f->metrics + 16), at = Le32(f->metrics + 20);
    if (pairs) return const_cast<BYTE*>(f->metrics + at);
  }
  return nullptr;
}

// Returns the width in font units, or in pixels for bitmap styles. Handles below 256 index the
// single-byte table; larger ones are double-byte codes with lead and trail byte.
LONG GlyphWidth(PclPdev* p, FONTOBJ*, const LoadedFont& f, HGLYPH glyph) {
  const IFIMETRICS* m = DeviceFontMetrics(f);
  if (!m) return 0;
  LONG w = 0;
  if (glyph < 256) {
    w = Le16(f.metrics + kSingleByteWidthsOffset + 2 * glyph);
  } else if (m->flInfo & FM_INFO_DBCS_FIXED_PITCH) {
    // Returns at once, since PclQueryFont has already applied the resolution to this field.
    return m->fwdMaxCharInc;
  } else {
    int index = ShiftJisWidthIndex(static_cast<BYTE>(glyph >> 8), static_cast<BYTE>(glyph));
    // Codes outside the table's scheme borrow the width of entry 0, and an entry past the end of
    // the block counts as 0.
    if (index < 0 || glyph > 0xFFFF) index = 0;
    const size_t at = kDoubleByteWidthsOffset + 2 * static_cast<size_t>(index);
    w = at + 2 <= f.metricsSize ? Le16(f.metrics + at) : 0;
  }
  // Bitmap widths are stored in 1/6000 inch: 600 becomes 60 pixels at 600 dpi.
  if (f.record->style.get() & 0xF) w = w * (p->resolution ? p->resolution : 600) / 6000;
  return w;
}

BOOL PclQueryAdvanceWidths(DHPDEV dh, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count) {
  if (!count) return TRUE;
  PclPdev* p = Checked(dh);
  if (!p || !font || mode > 1 || !glyphs || !widths) return FALSE;
  ULONG face = font->iFace;
  if (font->flFontType & FO_TYPE_TRUETYPE) {
    // A TrueType face has widths here only through the printer font that
    // stands in for it.
    p->text.metrics = FONTOBJ_pifi(font);
    LONG index = -1;
    if (!p->devmode.usePrinterFonts.get() || !p->escapes[kEscFontSubst].data ||
        FindSubstituteFont(p, font, &index, nullptr) <= 0)
      return FALSE;
    face = static_cast<ULONG>(index);
  }
  const LoadedFont* f = Face(p, face);
  if (!f || !ReadFontXform(p, font)) return FALSE;
  // Transforming 4096 units and dividing by 4096 afterwards keeps precision that a one-unit vector
  // would lose. Each result is rounded to a whole pixel in 28.4: 100 (6.25 pixels) becomes 96, and
  // 104 (6.5) becomes 112.
  const POINTL v = TransformFix(p, 4096, 0);
  const int64_t s = IntLength(v.x, v.y);
  auto* out = static_cast<USHORT*>(widths);
  for (ULONG i = 0; i < count; ++i)
    out[i] = static_cast<USHORT>(((s * GlyphWidth(p, font, *f, glyphs[i])) / 4096 + 8) & 0xFFF0);
  return TRUE;
}

LONG PclQueryFontData(DHPDEV dh, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer, ULONG size) {
  PclPdev* p = Checked(dh);
  const LoadedFont* f = p && font ? Face(p, font->iFace) : nullptr;
  const IFIMETRICS* m = f ? DeviceFontMetrics(*f) : nullptr;
  // Other modes, a bad face or an unreadable transform give -1, the engine's error value.
  if (!m || (mode != QFD_GLYPHANDBITMAP && mode != QFD_MAXEXTENTS) || !ReadFontXform(p, font)) return -1;
  auto len = [&](LONG x, LONG y) {
    const POINTL v = TransformFix(p, x, y);
    return IntLength(v.x, v.y);
  };
  auto round = [](LONG v) { return (v + 8) & ~15; };
  if (mode == QFD_GLYPHANDBITMAP) {
    if (!data) return 0;
    std::memset(data, 0, sizeof *data);
    const LONG bottom = m->rclFontBox.bottom, top = m->rclFontBox.top;
    const LONG lb = len(0, bottom), lt = len(0, top);
    // A length has no sign, so the sign of the font box edge is put back here.
    data->fxInkBottom = round(bottom < 0 ? -lb : lb);
    data->fxInkTop = round(top < 0 ? -lt : lt);
    data->hg = glyph;
    const int64_t w = GlyphWidth(p, font, *f, glyph);
    // No left bearing is known, so the ink is taken to fill the whole advance, with fxA at 0.
    data->fxD = data->fxAB = round(static_cast<LONG>(w * len(4096, 0) / 4096));
    data->fxA = 0;
    const POINTL d = TransformFix(p, 4096, 0);
    // The high 32 bits hold the 28.4 value; the fraction below stays zero.
    data->ptqD.x = static_cast<LONGLONG>(round(static_cast<LONG>(w * d.x / 4096))) << 32;
    data->ptqD.y = static_cast<LONGLONG>(round(static_cast<LONG>(w * d.y / 4096))) << 32;
    return 0;
  }
  constexpr LONG kSize = sizeof(FD_DEVICEMETRICS);
  // A null buffer asks for the size needed.
  if (!buffer) return kSize;
  if (size < kSize) return -1;  // never past the caller's buffer
  FD_DEVICEMETRICS dm{};
  const POINTL base = TransformFix(p, 1000, 0), side = TransformFix(p, 0, -1000);
  // The floor of 1.0 keeps a degenerate transform from dividing by zero when the vectors are
  // brought to unit length.
  const double bl = std::max(1.0, std::hypot(static_cast<double>(base.x), static_cast<double>(base.y)));
  const double sl = std::max(1.0, std::hypot(static_cast<double>(side.x), static_cast<double>(side.y)));
  dm.pteBase = {static_cast<FLOAT>(base.x / bl), static_cast<FLOAT>(base.y / bl)};
  dm.pteSide = {static_cast<FLOAT>(side.x / sl), static_cast<FLOAT>(side.y / sl)};
  const LONG r = p->resolution ? p->resolution : 600;
  // The em height in pixels, then in rounded points: 100 pixels at 600 dpi give (7200 + 300) / 600
  // = 12.
  const LONG e = IntLength(side.x, side.y) / 16;
  const LONG points = (e * 72 + r / 2) / r;
  const BYTE pf = m->jWinPitchAndFamily;
  LONG external;
  // External leading in points by font family: 2 with the roman bit, a stepped 2 to 4 for swiss,
  // and about 19.6 percent of the size otherwise.
  if (pf & 0x10) external = 2;
  else if (!(pf & 0x20)) external = (points * 196 + 500) / 1000;
  else external = points < 13 ? 2 : points < 14 ? 3 : 4;
  const bool fixed = pf & 0x1, dbcsFixed = m->flInfo & FM_INFO_DBCS_FIXED_PITCH;
  // The part of the font box beyond the 1000-unit em: top 950 and bottom -250 leave 200, which is
  // 20 pixels at an em of 100.
  const LONG internal =
      static_cast<LONG>((static_cast<int64_t>(m->rclFontBox.top - m->rclFontBox.bottom - 1000) * e + 500) / 1000);
  // Internal leading already separates the lines, so it is taken off: 2 points at 600 dpi are 17
  // pixels, and 5 internal leave 12, stored as 192 in 28.4. A negative rest becomes 0.
  LONG ext = ((external * r + 36) / 72 - std::max<LONG>(internal, 0)) * 16;
  if (ext < 0 || fixed || dbcsFixed) ext = 0;
  dm.lNonLinearExtLeading = ext;
  dm.lNonLinearIntLeading = fixed || dbcsFixed ? 0 : internal;
  dm.cxMax = static_cast<ULONG>(len(m->fwdMaxCharInc, 0) >> 4);
  // A nonzero lD tells the engine that all glyphs share this advance.
  dm.lD = (m->flInfo & FM_INFO_CONSTANT_WIDTH) ? static_cast<LONG>(dm.cxMax) : 0;
  dm.fxMaxAscender = round(len(0, m->rclFontBox.top));
  LONG below = std::abs(m->rclFontBox.bottom);
  // Trims the descender of fixed-pitch fonts so that ascent and descent add up to one em: top 950
  // and bottom -250 leave 50 below the baseline.
  if (fixed && !dbcsFixed) below = std::max<LONG>(0, below + m->rclFontBox.bottom - m->rclFontBox.top + 1000);
  dm.fxMaxDescender = round(len(0, below));
  auto whole = [&](LONG x, LONG y) {
    const POINTL v = TransformFix(p, x, y);
    return POINTL{v.x / 16, v.y / 16};
  };
  dm.ptlUnderline1 = whole(0, -m->fwdUnderscorePosition);
  dm.ptlStrikeOut = whole(0, -m->fwdStrikeoutPosition);
  dm.ptlULThickness = dm.ptlSOThickness = whole(0, m->fwdUnderscoreSize);
  std::memcpy(buffer, &dm, sizeof dm);
  return kSize;
}
