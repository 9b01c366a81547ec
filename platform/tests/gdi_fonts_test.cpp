/*
 * Checks the GDI font calls on private fonts: glyph indices, advances, outlines, bitmaps, text
 * metrics, names and failures, and UuidCreate besides. Most tests follow one path: the oracle
 * reads the font file, LoadedFont registers the same file and selects it into a screen DC, and
 * GDI's answer is compared with the font's units scaled to pixels. GlyphData fetches a glyph's
 * bytes and ParseOutline turns them into figures and curves for the outline tests. Where fonts or
 * tools are missing, the font comparisons are skipped and do not fail.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/rpc_uuid.h"
#include "platform/tests/gdi_font_oracle.h"

using namespace ze::testing;

namespace {

// FIXED holds a signed whole part and an unsigned fraction, so the split uses floor and not
// truncation: -0.5 becomes value -1 and fract 32768, which FixedToDouble reads back as -1 + 0.5.
// The arguments follow MAT2's field order, eM11, eM12, eM21, eM22.
MAT2 Mat2(double m11, double m12, double m21, double m22) {
  auto f = [](double v) {
    FIXED x;
    double fl = std::floor(v);
    x.value = static_cast<SHORT>(fl);
    x.fract = static_cast<WORD>((v - fl) * 65536.0);
    return x;
  };
  return {f(m11), f(m12), f(m21), f(m22)};
}
const MAT2 kIdentity = Mat2(1, 0, 0, 1);

double FixedToDouble(FIXED f) { return f.value + f.fract / 65536.0; }

// A font file loaded as a private resource, selected into a screen DC.
class LoadedFont {
 public:
  // A negative height asks for that many pixels per em, not per text cell, so at the default of
  // -768 a length in font units scales by 768 / upem; with an upem of 2048, 1000 units are 375
  // pixels. The constructor does not assert anything: a test checks resource() to learn whether
  // the font was accepted.
  LoadedFont(const std::string& path, const std::u16string& face, int weight = 0, int height = -768) {
    data_ = ReadFile(path);
    DWORD count = 0;
    resource_ = AddFontMemResourceEx(data_.data(), static_cast<DWORD>(data_.size()), nullptr, &count);
    faces_ = count;
    font_ = CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                        CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0, face.c_str());
    dc_ = GetDC(nullptr);
    previous_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font_));
  }
  // The order matters: the old font goes back into the DC first, because a GDI object should not
  // be deleted while it is selected, and the DC is released after its last use.
  ~LoadedFont() {
    SelectObject(dc_, previous_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
    ReleaseDC(nullptr, dc_);
    if (resource_) RemoveFontMemResourceEx(resource_);
  }
  HDC dc() const { return dc_; }
  HANDLE resource() const { return resource_; }
  DWORD faces() const { return faces_; }

 private:
  std::vector<unsigned char> data_;
  HANDLE resource_ = nullptr;
  DWORD faces_ = 0;
  HFONT font_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body;
// in a helper it would leave the helper and the test would run on.
#define REQUIRE_ORACLE(font)                              \
  do {                                                    \
    std::string why = OracleMissing(font);                \
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why; \
  } while (0)

// A glyph outline in pixels, with y pointing up. A curve does not repeat its first point: it
// begins where the curve before it ended, or at the figure's start.
struct Outline {
  struct Curve {
    WORD type;
    std::vector<std::pair<double, double>> points;
  };
  struct Figure {
    std::pair<double, double> start;
    std::vector<Curve> curves;
  };
  std::vector<Figure> figures;
};

// Walks GDI's polygon records, checking that every size stays inside.
Outline ParseOutline(const std::vector<BYTE>& buffer) {
  Outline out;
  size_t at = 0;
  while (at < buffer.size()) {
    TTPOLYGONHEADER h;
    // The size checks are EXPECT and not ASSERT because ASSERT can be used only in functions that
    // return void.
    EXPECT_LE(at + sizeof h, buffer.size());
    std::memcpy(&h, &buffer[at], sizeof h);
    EXPECT_EQ(h.dwType, TT_POLYGON_TYPE);
    EXPECT_LE(at + h.cb, buffer.size());
    Outline::Figure fig;
    fig.start = {FixedToDouble(h.pfxStart.x), FixedToDouble(h.pfxStart.y)};
    size_t c = at + sizeof h;
    // cb counts the 16-byte header and the curves behind it. A curve takes 4 bytes for type and
    // count plus 8 for each point, so a figure with a single cubic of three points has cb = 16 + 4
    // + 24 = 44. The walk has to end exactly on that total.
    while (c < at + h.cb) {
      WORD type, count;
      std::memcpy(&type, &buffer[c], 2);
      std::memcpy(&count, &buffer[c + 2], 2);
      Outline::Curve curve{type, {}};
      for (WORD i = 0; i < count; ++i) {
        POINTFX p;
        std::memcpy(&p, &buffer[c + 4 + 8 * i], sizeof p);
        curve.points.push_back({FixedToDouble(p.x), FixedToDouble(p.y)});
      }
      fig.curves.push_back(curve);
      c += 4 + 8 * size_t(count);
    }
    EXPECT_EQ(c, at + h.cb);
    out.figures.push_back(fig);
    at += h.cb;
    // A record of size 0 would leave the position where it is and the loop would not end.
    if (h.cb == 0) break;
  }
  return out;
}

// Two calls: the first, without a buffer, gives the size and fills gm, the second fetches the
// bytes and must report the same size. A glyph without an image has size 0, which gives an empty
// vector with gm still filled. GDI_ERROR is the largest DWORD, so it must not be used as a vector
// size.
std::vector<BYTE> GlyphData(HDC dc, UINT glyph, UINT format, const MAT2& m, GLYPHMETRICS* gm) {
  DWORD size = GetGlyphOutlineW(dc, glyph, format | GGO_GLYPH_INDEX, gm, 0, nullptr, &m);
  EXPECT_NE(size, GDI_ERROR);
  std::vector<BYTE> data(size == GDI_ERROR ? 0 : size);
  if (!data.empty()) {
    EXPECT_EQ(GetGlyphOutlineW(dc, glyph, format | GGO_GLYPH_INDEX, gm, size, data.data(), &m), size);
  }
  return data;
}

}  // namespace

TEST(GdiFonts, GlyphIndicesAndAdvancesMatchFontTools) {
  struct Case {
    const char* path;
    std::u16string face;
  };
  const Case cases[] = {{kDejaVuSans, u"DejaVu Sans"}, {kLiberationSerif, u"Liberation Serif"}};
  const std::u16string text = u"AZaz09 \u00e9\u20ac\u4e00\u0416";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Spelled out instead of using REQUIRE_ORACLE, so that one missing font skips its own case and
    // the other font is still tested.
    std::string why = OracleMissing(c.path);
    if (!why.empty()) {
      std::printf("skipped %s: %s\n", c.path, why.c_str());
      continue;
    }
    // The text holds no surrogate pairs, so one UTF-16 unit is one code and indices[i] belongs to
    // codes[i].
    std::vector<unsigned> codes(text.begin(), text.end());
    FontOracle first = RunFontOracle(c.path, 0, codes, {});
    ASSERT_TRUE(first.ok);
    // The first run turns codes into glyph indices and the second asks for the advances of those
    // glyphs. Codes the font does not map are left out, as they have no glyph to measure.
    std::vector<int> glyphs;
    for (unsigned code : codes)
      if (first.cmap[code] > 0) glyphs.push_back(first.cmap[code]);
    FontOracle o = RunFontOracle(c.path, 0, codes, glyphs);

    LoadedFont font(c.path, c.face);
    ASSERT_NE(font.resource(), nullptr);
    EXPECT_EQ(font.faces(), 1u);
    std::vector<WORD> indices(text.size());
    ASSERT_EQ(GetGlyphIndicesW(font.dc(), text.data(), int(text.size()), indices.data(), GGI_MARK_NONEXISTING_GLYPHS),
              text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      int expected = o.cmap[codes[i]];
      // With GGI_MARK_NONEXISTING_GLYPHS a missing glyph is reported as 0xFFFF, where the oracle
      // has -1.
      EXPECT_EQ(indices[i], expected <= 0 ? 0xFFFF : expected) << "code " << codes[i];
    }
    // Without the flag a missing glyph is 0.
    WORD missing = 1;
    const WCHAR unmapped = 0xE123;
    ASSERT_EQ(GetGlyphIndicesW(font.dc(), &unmapped, 1, &missing, 0), 1u);
    EXPECT_EQ(missing, 0);

    for (int g : glyphs) {
      WORD w = static_cast<WORD>(g);
      SIZE size;
      ASSERT_TRUE(GetTextExtentPointI(font.dc(), &w, 1, &size));
      EXPECT_EQ(size.cx, std::lround(o.advance[g] * 768.0 / o.upem)) << "glyph " << g;
      // Ascent and descent are rounded one by one and then added. Rounding their sum could differ
      // by a pixel: 10.5 and 3.5 give 11 + 4 = 15, not 14.
      EXPECT_EQ(size.cy, std::lround(o.win_ascent * 768.0 / o.upem) + std::lround(o.win_descent * 768.0 / o.upem));
      GLYPHMETRICS gm;
      ASSERT_NE(GetGlyphOutlineW(font.dc(), w, GGO_METRICS | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
      EXPECT_EQ(gm.gmCellIncX, size.cx);
      EXPECT_EQ(gm.gmCellIncY, 0);
    }
    SIZE whole;
    ASSERT_TRUE(GetTextExtentPoint32W(font.dc(), u"AZ", 2, &whole));
    // The width of a string is the sum of the rounded advances, for the same reason.
    EXPECT_EQ(whole.cx, std::lround(o.advance[o.cmap['A']] * 768.0 / o.upem) +
                            std::lround(o.advance[o.cmap['Z']] * 768.0 / o.upem));
  }
}

// The native outline holds the font's own points at 768 pixels per em: every
// on-curve and off-curve point of the glyph, and only midpoints besides.
TEST(GdiFonts, NativeAndBezierOutlinesFollowTheGlyphPoints) {
  REQUIRE_ORACLE(kDejaVuSans);
  FontOracle first = RunFontOracle(kDejaVuSans, 0, {'O', 'A', 'S'}, {});
  std::vector<int> glyphs = {first.cmap['O'], first.cmap['A'], first.cmap['S']};
  FontOracle o = RunFontOracle(kDejaVuSans, 0, {}, glyphs);
  LoadedFont font(kDejaVuSans, u"DejaVu Sans");
  const double scale = 768.0 / o.upem;
  // Each coordinate may be off by a 64th of a pixel; the tiny extra term absorbs floating-point
  // error in the comparison itself.
  const double tolerance = 1.0 / 64 + 1e-9;
  for (int g : glyphs) {
    SCOPED_TRACE(g);
    GLYPHMETRICS gm;
    Outline native = ParseOutline(GlyphData(font.dc(), UINT(g), GGO_NATIVE, kIdentity, &gm));
    // The fifth bbox value is the contour count, and each contour has to come out as one figure.
    ASSERT_EQ(native.figures.size(), size_t(o.bbox[g][4]));
    std::vector<std::pair<double, double>> font_points, ours;
    for (const auto& p : o.points[g]) font_points.push_back({p.x * scale, p.y * scale});
    for (const auto& f : native.figures) {
      ours.push_back(f.start);
      for (const auto& c : f.curves) {
        EXPECT_TRUE(c.type == TT_PRIM_LINE || c.type == TT_PRIM_QSPLINE);
        ours.insert(ours.end(), c.points.begin(), c.points.end());
      }
    }
    auto near = [&](std::pair<double, double> a, std::pair<double, double> b) {
      return std::fabs(a.first - b.first) <= tolerance && std::fabs(a.second - b.second) <= tolerance;
    };
    // An on-curve point that is the midpoint of its neighbours is implied.
    for (size_t k = 0; k < font_points.size(); ++k) {
      const auto& fp = font_points[k];
      bool found = false;
      for (const auto& p : ours) found = found || near(fp, p);
      // TrueType may leave out an on-curve point halfway between two off-curve ones, so an outline
      // without it still describes the same shape. Neighbours are taken from the point list, so
      // its first and last points have to be found directly.
      if (!found && k > 0 && k + 1 < font_points.size() && o.points[g][k].on)
        found = near(fp, {(font_points[k - 1].first + font_points[k + 1].first) / 2,
                          (font_points[k - 1].second + font_points[k + 1].second) / 2});
      EXPECT_TRUE(found) << "font point " << fp.first << "," << fp.second << " missing";
    }
    // The other direction: nothing may be added to the font's points but midpoints. The midpoint
    // of any two font points is accepted, not just of neighbours, so this check is looser than the
    // one above.
    for (const auto& p : ours) {
      bool found = false;
      for (size_t i = 0; i < font_points.size() && !found; ++i) {
        found = near(p, font_points[i]);
        for (size_t j = 0; j < font_points.size() && !found; ++j)
          found = near(p, {(font_points[i].first + font_points[j].first) / 2,
                           (font_points[i].second + font_points[j].second) / 2});
      }
      EXPECT_TRUE(found) << "point " << p.first << "," << p.second << " is not the font's";
    }
    // The black box is the glyph's bounding box, rounded outward.
    EXPECT_EQ(gm.gmptGlyphOrigin.x, std::floor(o.bbox[g][0] * scale));
    // The origin is the box's top left corner with y up, so the left edge rounds down and the top
    // edge rounds up: edges at 37.6 and 559.9 give 37 and 560.
    EXPECT_EQ(gm.gmptGlyphOrigin.y, std::ceil(o.bbox[g][3] * scale));
    EXPECT_EQ(LONG(gm.gmBlackBoxX), std::ceil(o.bbox[g][2] * scale) - std::floor(o.bbox[g][0] * scale));

    // Bezier: cubic curves only, ending on the same on-curve points.
    Outline bezier = ParseOutline(GlyphData(font.dc(), UINT(g), GGO_BEZIER, kIdentity, &gm));
    ASSERT_EQ(bezier.figures.size(), native.figures.size());
    for (const auto& f : bezier.figures)
      for (const auto& c : f.curves) {
        EXPECT_TRUE(c.type == TT_PRIM_LINE || c.type == TT_PRIM_CSPLINE);
        // A cubic takes two control points and an end point, its start being the point before, so
        // a run of cubics holds a multiple of three points.
        if (c.type == TT_PRIM_CSPLINE) { EXPECT_EQ(c.points.size() % 3, 0u); }
      }
  }
}

// "I" is a rectangle: the bitmap is exactly the pixels whose centres lie in it.
TEST(GdiFonts, BitmapRowsArePaddedTopDownAndMatchTheGlyphBox) {
  REQUIRE_ORACLE(kDejaVuSans);
  FontOracle first = RunFontOracle(kDejaVuSans, 0, {'I'}, {});
  int g = first.cmap['I'];
  FontOracle o = RunFontOracle(kDejaVuSans, 0, {}, {g});
  ASSERT_EQ(o.bbox[g][4], 1);
  const double scale = 96.0 / o.upem;
  LoadedFont font(kDejaVuSans, u"DejaVu Sans", 0, -96);
  GLYPHMETRICS gm;
  std::vector<BYTE> bits = GlyphData(font.dc(), UINT(g), GGO_BITMAP, kIdentity, &gm);
  // Rows are padded to 32 bits: a width of 10 gives 41 / 32 * 4 = 4 bytes, a width of 33 gives 64
  // / 32 * 4 = 8.
  size_t row = (gm.gmBlackBoxX + 31) / 32 * 4;
  ASSERT_EQ(bits.size(), row * gm.gmBlackBoxY);
  double x0 = o.bbox[g][0] * scale, y0 = o.bbox[g][1] * scale, x1 = o.bbox[g][2] * scale, y1 = o.bbox[g][3] * scale;
  for (UINT r = 0; r < gm.gmBlackBoxY; ++r) {
    // The loop covers the padding too, where inside is false, so a stray bit beyond the black box
    // fails the test.
    for (UINT c = 0; c < row * 8; ++c) {
      // Row 0 is the top row and y points up, so the centre of a pixel moves down by a whole pixel
      // per row, half a pixel in from the origin.
      double cx = gm.gmptGlyphOrigin.x + c + 0.5, cy = gm.gmptGlyphOrigin.y - r - 0.5;
      bool inside = c < gm.gmBlackBoxX && cx > x0 && cx < x1 && cy > y0 && cy < y1;
      // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 7 - 2 = 5.
      bool set = (bits[r * row + c / 8] >> (7 - c % 8)) & 1;
      EXPECT_EQ(set, inside) << "row " << r << " column " << c;
    }
  }
  // A space has no bitmap and no outline, but a 1 x 1 black box and an advance.
  WORD space;
  ASSERT_EQ(GetGlyphIndicesW(font.dc(), u" ", 1, &space, 0), 1u);
  // A size of 0 is success here and differs from GDI_ERROR; the metrics are filled all the same.
  EXPECT_EQ(GetGlyphOutlineW(font.dc(), space, GGO_BITMAP | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity), 0u);
  EXPECT_EQ(gm.gmBlackBoxX, 1u);
  EXPECT_GT(gm.gmCellIncX, 0);
  EXPECT_EQ(GetGlyphOutlineW(font.dc(), space, GGO_BEZIER | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity), 0u);
}

TEST(GdiFonts, MatrixBoldAndItalicTransformTheGlyph) {
  REQUIRE_ORACLE(kDejaVuSans);
  LoadedFont plain(kDejaVuSans, u"DejaVu Sans");
  WORD g;
  ASSERT_EQ(GetGlyphIndicesW(plain.dc(), u"H", 1, &g, 0), 1u);
  GLYPHMETRICS base, half, turned, bold;
  GlyphData(plain.dc(), g, GGO_BEZIER, kIdentity, &base);
  GlyphData(plain.dc(), g, GGO_BEZIER, Mat2(0.5, 0, 0, 0.5), &half);
  // Both boxes are rounded to whole pixels, so half of the base width can miss the scaled one by
  // up to a pixel.
  EXPECT_NEAR(double(half.gmBlackBoxX), base.gmBlackBoxX / 2.0, 1.0);
  EXPECT_NEAR(double(half.gmCellIncX), base.gmCellIncX / 2.0, 1.0);
  // A quarter turn counter-clockwise: the advance points up.
  GlyphData(plain.dc(), g, GGO_BEZIER, Mat2(0, 1, -1, 0), &turned);
  EXPECT_EQ(turned.gmCellIncX, 0);
  // The matrix sends (x, y) to (-y, x), so an advance of (578, 0) becomes (0, 578) and the box's
  // width is the upright box's height.
  EXPECT_EQ(turned.gmCellIncY, base.gmCellIncX);
  EXPECT_EQ(turned.gmBlackBoxX, base.gmBlackBoxY);

  // Weight 700 on the regular face: emboldened by a fiftieth of the em.
  LoadedFont heavy(kDejaVuSans, u"DejaVu Sans", FW_BOLD);
  GlyphData(heavy.dc(), g, GGO_BEZIER, kIdentity, &bold);
  // 768 / 50 is 15.36, which makes the advance 15 pixels wider; the black box gets a pixel of play
  // on either side because its edges are rounded outward.
  EXPECT_EQ(bold.gmCellIncX, base.gmCellIncX + 15);
  EXPECT_GE(bold.gmBlackBoxX, base.gmBlackBoxX + 14);
  EXPECT_LE(bold.gmBlackBoxX, base.gmBlackBoxX + 16);

  // Italic on an upright face: the top moves right by tan 20 degrees.
  std::u16string name = u"DejaVu Sans";
  HFONT italic = CreateFontW(-768, 0, 0, 0, 0, TRUE, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, name.c_str());
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(italic));
  GLYPHMETRICS slanted;
  GlyphData(dc, g, GGO_BEZIER, kIdentity, &slanted);
  // The constant is tan 20 degrees. A glyph 560 pixels high widens by 560 * 0.36397, about 204
  // pixels, while its advance stays the same.
  EXPECT_NEAR(double(slanted.gmBlackBoxX), base.gmBlackBoxX + base.gmBlackBoxY * 0.36397, 2.0);
  EXPECT_EQ(slanted.gmCellIncX, base.gmCellIncX);
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(italic));
  ReleaseDC(nullptr, dc);
}

TEST(GdiFonts, OutlineTextMetricsAndNamesMatchFontTools) {
  REQUIRE_ORACLE(kDejaVuSans);
  FontOracle o = RunFontOracle(kDejaVuSans, 0, {}, {});
  LoadedFont font(kDejaVuSans, u"DejaVu Sans");
  UINT size = GetOutlineTextMetricsW(font.dc(), 0, nullptr);
  // The names are stored behind the structure in the same block, so the full size has to exceed
  // the structure's own.
  ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
  std::vector<BYTE> block(size);
  auto* m = reinterpret_cast<OUTLINETEXTMETRICW*>(block.data());
  ASSERT_EQ(GetOutlineTextMetricsW(font.dc(), size, m), size);
  EXPECT_EQ(m->otmSize, size);
  EXPECT_EQ(m->otmEMSquare, UINT(o.upem));
  EXPECT_EQ(m->otmAscent, std::lround(o.typo_ascender * 768.0 / o.upem));
  EXPECT_EQ(m->otmDescent, std::lround(o.typo_descender * 768.0 / o.upem));
  EXPECT_EQ(m->otmfsSelection, UINT(o.fs_selection));
  EXPECT_EQ(m->otmTextMetrics.tmWeight, o.weight);
  // The name fields are typed as pointers but hold byte offsets from the start of the block. They
  // have to be added to its address; used directly they would point nowhere useful.
  auto text = [&](LPSTR field) {
    return std::u16string(reinterpret_cast<const char16_t*>(block.data() + reinterpret_cast<uintptr_t>(field)));
  };
  EXPECT_EQ(text(m->otmpFamilyName), o.Name(1));
  EXPECT_EQ(text(m->otmpFaceName), o.Name(4));
  EXPECT_EQ(text(m->otmpStyleName), o.Name(2));
  // A short buffer takes what fits.
  OUTLINETEXTMETRICW small;
  EXPECT_EQ(GetOutlineTextMetricsW(font.dc(), 216, &small), 216u);
  EXPECT_EQ(small.otmAscent, m->otmAscent);
}

// Every face of a collection answers to its own full name.
TEST(GdiFonts, CollectionFacesSelectByName) {
  REQUIRE_ORACLE(kWqyZenHei);
  FontOracle o0 = RunFontOracle(kWqyZenHei, 0, {0x4E00, 'A', 0x3042}, {});
  ASSERT_GE(o0.faces, 2);
  FontOracle o1 = RunFontOracle(kWqyZenHei, 1, {0x4E00, 'A', 0x3042}, {});
  // If both faces had the same full name, selecting by name could not show which one was picked.
  ASSERT_NE(o0.Name(4), o1.Name(4));
  std::vector<unsigned char> data = ReadFile(kWqyZenHei);
  DWORD count = 0;
  HANDLE resource = AddFontMemResourceEx(data.data(), DWORD(data.size()), nullptr, &count);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(count, DWORD(o0.faces));
  HDC dc = GetDC(nullptr);
  for (const FontOracle* o : {&o0, &o1}) {
    HFONT f = CreateFontW(-768, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, o->Name(4).c_str());
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(f));
    const std::u16string text = u"\u4e00A\u3042";
    WORD idx[3];
    ASSERT_EQ(GetGlyphIndicesW(dc, text.data(), 3, idx, GGI_MARK_NONEXISTING_GLYPHS), 3u);
    // The oracle's -1 for an unmapped code would not equal GDI's 0xFFFF here, so the three
    // characters must be mapped in both faces; at() throws if the oracle did not report one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(idx[i], o->cmap.at(text[i]));
    UINT need = GetOutlineTextMetricsW(dc, 0, nullptr);
    std::vector<BYTE> block(need);
    auto* m = reinterpret_cast<OUTLINETEXTMETRICW*>(block.data());
    ASSERT_EQ(GetOutlineTextMetricsW(dc, need, m), need);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block.data() + uintptr_t(m->otmpFaceName))),
              o->Name(4));
    SelectObject(dc, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(f));
  }
  ReleaseDC(nullptr, dc);
  EXPECT_TRUE(RemoveFontMemResourceEx(resource));
}

// CFF outlines come natively as cubic curves.
TEST(GdiFonts, CffOutlinesAreCubic) {
  std::string why = OracleMissing(kDejaVuSans);
  std::string path = why.empty() ? MakeCffFont() : std::string();
  if (path.empty()) GTEST_SKIP() << "skipped: fontTools cannot make the CFF font";
  LoadedFont font(path, u"Test CFF Bold");
  // The constructor has already read the file into memory, so the temporary file can go before the
  // checks, and a failing ASSERT leaves nothing behind.
  std::remove(path.c_str());
  ASSERT_NE(font.resource(), nullptr);
  WORD g = 0;
  ASSERT_EQ(GetGlyphIndicesW(font.dc(), u"A", 1, &g, 0), 1u);
  EXPECT_EQ(g, 1);
  for (UINT format : {GGO_NATIVE, GGO_BEZIER}) {
    GLYPHMETRICS gm;
    Outline outline = ParseOutline(GlyphData(font.dc(), g, format, kIdentity, &gm));
    ASSERT_EQ(outline.figures.size(), 1u);
    const auto& f = outline.figures[0];
    // 768 pixels over an em of 1000 gives 0.768: the control point (100, 300) lands at (76.8,
    // 230.4), and the advance of 600 becomes 460.8, rounded to 461.
    const double s = 0.768, tol = 1.0 / 64;
    EXPECT_NEAR(f.start.first, 100 * s, tol);
    EXPECT_NEAR(f.start.second, 0, tol);
    ASSERT_GE(f.curves.size(), 1u);
    ASSERT_EQ(f.curves[0].type, TT_PRIM_CSPLINE);
    ASSERT_EQ(f.curves[0].points.size(), 3u);
    const double expected[3][2] = {{100, 300}, {500, 300}, {500, 0}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(f.curves[0].points[i].first, expected[i][0] * s, tol);
      EXPECT_NEAR(f.curves[0].points[i].second, expected[i][1] * s, tol);
    }
    EXPECT_EQ(gm.gmCellIncX, std::lround(600 * s));
  }
  // The bold face is not emboldened again at weight 700.
  std::string again = MakeCffFont();
  LoadedFont heavy(again, u"Test CFF Bold", FW_BOLD);
  std::remove(again.c_str());
  SIZE a, b;
  ASSERT_TRUE(GetTextExtentPointI(font.dc(), &g, 1, &a));
  ASSERT_TRUE(GetTextExtentPointI(heavy.dc(), &g, 1, &b));
  // Emboldening would widen the advance, as the regular face shows in the matrix test, so equal
  // widths mean that none took place.
  EXPECT_EQ(a.cx, b.cx);
}

TEST(GdiFonts, FailuresAreReported) {
  // Not a font.
  std::vector<BYTE> junk(200, 0x41);
  DWORD count = 7;
  EXPECT_EQ(AddFontMemResourceEx(junk.data(), DWORD(junk.size()), nullptr, &count), nullptr);
  EXPECT_EQ(AddFontMemResourceEx(nullptr, 10, nullptr, &count), nullptr);
  EXPECT_FALSE(RemoveFontMemResourceEx(reinterpret_cast<HANDLE>(0x1234)));

  // A DC with no font of ours; a font naming a face nobody has is served
  // by a substitute, as GDI's mapper serves it (the system fonts' tests).
  HDC dc = GetDC(nullptr);
  WORD idx;
  // The last error is cleared first, so a value other than 0 afterwards comes from the call under
  // test.
  SetLastError(0);
  EXPECT_EQ(GetGlyphIndicesW(dc, u"A", 1, &idx, 0), GDI_ERROR);
  EXPECT_NE(GetLastError(), 0u);
  HFONT nowhere = CreateFontW(-768, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"No Such Face");
  ASSERT_NE(nowhere, nullptr);
  // SelectObject returns the object it replaces. That one is put back before the font is deleted,
  // and the second DeleteObject shows that the handle is no longer valid.
  HGDIOBJ stock = SelectObject(dc, reinterpret_cast<HGDIOBJ>(nowhere));
  EXPECT_NE(stock, nullptr);
  GLYPHMETRICS gm;
  EXPECT_NE(GetGlyphOutlineW(dc, 'A', GGO_BITMAP, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(SelectObject(dc, stock), reinterpret_cast<HGDIOBJ>(nowhere));
  EXPECT_TRUE(DeleteObject(reinterpret_cast<HGDIOBJ>(nowhere)));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(nowhere)));
  EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(0x99), stock), nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);

  if (!FileExists(kDejaVuSans)) GTEST_SKIP() << "skipped: " << kDejaVuSans << " is not installed";
  LoadedFont font(kDejaVuSans, u"dejavu sans");  // names match without case
  ASSERT_EQ(GetGlyphIndicesW(font.dc(), u"A", 1, &idx, 0), 1u);
  DWORD need = GetGlyphOutlineW(font.dc(), idx, GGO_BEZIER | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity);
  ASSERT_GT(need, 0u);
  // One byte less than needed is the tightest case: the call has to refuse and not write part of
  // the outline as a success.
  std::vector<BYTE> small(need - 1);
  EXPECT_EQ(GetGlyphOutlineW(font.dc(), idx, GGO_BEZIER | GGO_GLYPH_INDEX, &gm, DWORD(small.size()), small.data(),
                             &kIdentity),
            GDI_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetGlyphOutlineW(font.dc(), 60000, GGO_BITMAP | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(font.dc(), idx, 4 /* grey */ | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  // A matrix that would overflow 16.16 points is refused, not wrapped.
  const MAT2 huge = Mat2(200, 0, 0, 200);
  EXPECT_EQ(GetGlyphOutlineW(font.dc(), idx, GGO_BEZIER | GGO_GLYPH_INDEX, &gm, 0, nullptr, &huge), GDI_ERROR);
}

TEST(GdiFonts, UuidCreateGivesDistinctVersion4Uuids) {
  std::set<std::vector<BYTE>> seen;
  for (int i = 0; i < 64; ++i) {
    UUID u;
    ASSERT_EQ(UuidCreate(&u), RPC_S_OK);
    // The version is in the top four bits of Data3. The variant is in the top two bits of
    // Data4[0], which must be binary 10: 0xA7 & 0xC0 is 0x80.
    EXPECT_EQ(u.Data3 >> 12, 4);
    EXPECT_EQ(u.Data4[0] & 0xC0, 0x80);
    const BYTE* b = reinterpret_cast<const BYTE*>(&u);
    // insert reports false in second when the same 16 bytes are in the set already, so a repeated
    // UUID fails at once.
    EXPECT_TRUE(seen.insert(std::vector<BYTE>(b, b + sizeof u)).second);
  }
}
