// Strings, font objects and the engine's text against FreeType, called here:
// each glyph's GLYPHBITS is the face's monochrome rendering at its size,
// and the ink EngTextOut leaves is the union of those bitmaps at the
// string's positions.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/engine.h"
#include "platform/tests/gdi_engine_fixture.h"
#include "platform/tests/gdi_font_oracle.h"

using ze::testing::kDejaVuSans;
using ze::testing::TestBitmap;

namespace {

// Both sides must use this em size: the font is created with height -kPpem and FreeType is set to
// kPpem pixels. Pixel comparisons fail if the two differ, and the fixed coordinates in the tests
// below were laid out to suit it.
constexpr int kPpem = 40;
// Three distinct colours, so a pixel read back tells page, ink and opaque background apart.
constexpr ULONG kBack = 0xFFFFFF, kInk = 0x000000, kOpaque = 0x80C0E0;

// A file that cannot be opened yields an empty vector rather than an error, which SetUp checks
// for.
std::vector<BYTE> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The face by FreeType alone, unhinted, as monochrome bitmaps.
class Oracle {
 public:
  explicit Oracle(const std::vector<BYTE>& data) {
    FT_Init_FreeType(&lib_);
    // FreeType reads the face from the caller's buffer and does not copy it, so `data` must
    // outlive the Oracle. The tests pass the fixture's data_, which outlasts their local oracle.
    FT_New_Memory_Face(lib_, data.data(), static_cast<FT_Long>(data.size()), 0, &face_);
    // A width of 0 means the same as the height, so pixels are square.
    FT_Set_Pixel_Sizes(face_, 0, kPpem);
  }
  ~Oracle() {
    // The face goes first: closing the library also destroys its faces, which would leave face_
    // dangling for FT_Done_Face.
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FT_UInt Index(char32_t c) { return FT_Get_Char_Index(face_, c); }
  // Glyphs turned by `m` from here on (null: upright).
  void Turn(FT_Matrix* m) { FT_Set_Transform(face_, m, nullptr); }
  // Whether the glyph has ink at (x, y) from its origin, y down.
  bool Ink(FT_UInt glyph, LONG x, LONG y) {
    // The glyph is loaded and rendered afresh for each pixel asked about, so the answer follows
    // the transform set last by Turn. Hinting and embedded bitmaps are off, leaving the scaled
    // outline as the sole source of the shape. A glyph that fails to load or render counts as
    // having no ink.
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO))
      return false;
    const FT_Bitmap& b = face_->glyph->bitmap;
    // bitmap_left runs right from the origin to the first column, while bitmap_top runs up from
    // the baseline to the first row. With y down, row 0 is therefore y = -bitmap_top: for a top of
    // 29, y = -29 gives by = 0.
    const LONG bx = x - face_->glyph->bitmap_left, by = y + face_->glyph->bitmap_top;
    if (bx < 0 || by < 0 || bx >= static_cast<LONG>(b.width) || by >= static_cast<LONG>(b.rows)) return false;
    // Monochrome rows hold eight pixels a byte, leftmost in the high bit: bx = 10 is byte 1,
    // shifted right by 5.
    return (b.buffer[by * b.pitch + bx / 8] >> (7 - bx % 8)) & 1;
  }
  ULONG GlyphCount() const { return static_cast<ULONG>(face_->num_glyphs); }
  LONG Advance(FT_UInt glyph) {
    FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // Advances are 26.6 fixed point, and adding 32 (half a pixel) before the shift rounds to the
    // nearest pixel: 1751 (27.36) gives 27, 1760 (27.5) gives 28.
    return static_cast<LONG>((face_->glyph->advance.x + 32) >> 6);
  }
  // The advance vector in whole pixels, y down.
  POINTL AdvanceVector(FT_UInt glyph) {
    FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    const FT_Vector a = face_->glyph->advance;
    // y is rounded while it still points up and negated afterwards. The order matters at halves:
    // 96 (1.5 pixels) gives 2 and then -2, whereas negating first would give -1.
    return {static_cast<LONG>((a.x + 32) >> 6), -static_cast<LONG>((a.y + 32) >> 6)};
  }
  // The outline's contours, its exact bounds and its control box, 28.4 y down.
  int Contours(FT_UInt glyph, RECTFX* exact, RECTFX* control) {
    // Loaded but not rendered, because rendering turns the slot's outline into a bitmap. Dividing
    // by 4 takes 26.6 to 28.4, and flipping y makes yMax the top edge. The division truncates
    // toward zero, so a bound may be off by less than one unit of 1/16 pixel, which callers must
    // allow for.
    FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    FT_Outline* o = &face_->glyph->outline;
    FT_BBox b, c;
    // This box follows the extremes of the curves themselves. The control box below also takes in
    // off-curve points, so it is at least as large.
    FT_Outline_Get_BBox(o, &b);
    FT_Outline_Get_CBox(o, &c);
    *exact = {static_cast<FIX>(b.xMin / 4), static_cast<FIX>(-b.yMax / 4), static_cast<FIX>(b.xMax / 4),
              static_cast<FIX>(-b.yMin / 4)};
    *control = {static_cast<FIX>(c.xMin / 4), static_cast<FIX>(-c.yMax / 4), static_cast<FIX>(c.xMax / 4),
                static_cast<FIX>(-c.yMin / 4)};
    return o->n_contours;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// Registers the font file from memory, then builds a font object and two solid brushes that the
// tests share. Tests may change font_, since each one gets its own fixture. They must delete
// whatever engine objects they make, because TearDown compares the live count with the one taken
// at the start.
class EngineText : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the fixture makes anything, so its own font object and brushes are part of the
    // balance too.
    live_ = ze::gdi::LiveEngineObjects();
    data_ = FileBytes(kDejaVuSans);
    ASSERT_FALSE(data_.empty()) << kDejaVuSans;
    DWORD count = 0;
    resource_ = AddFontMemResourceEx(data_.data(), static_cast<DWORD>(data_.size()), nullptr, &count);
    ASSERT_NE(resource_, nullptr);
    // A negative height asks for the em height rather than the cell height, which is what
    // FT_Set_Pixel_Sizes sets on the other side.
    hfont_ = CreateFontW(-kPpem, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                         CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0, u"DejaVu Sans");
    font_ = ze::gdi::MakeFontObject(hfont_);
    ASSERT_NE(font_, nullptr);
    ink_ = ze::gdi::MakeSolidBrush(kInk);
    opaque_ = ze::gdi::MakeSolidBrush(kOpaque);
  }
  void TearDown() override {
    ze::gdi::DeleteBrush(ink_);
    ze::gdi::DeleteBrush(opaque_);
    // The font object is released before the handle it was made from, and the handle before the
    // font resource behind it.
    ze::gdi::DeleteFontObject(font_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(hfont_));
    RemoveFontMemResourceEx(resource_);
    // Checked last, after the fixture's own objects are gone, so a string, clip or device left
    // behind by a test body shows up here.
    EXPECT_EQ(ze::gdi::LiveEngineObjects(), live_);
  }
  std::vector<BYTE> data_;
  HANDLE resource_ = nullptr;
  HFONT hfont_ = nullptr;
  FONTOBJ* font_ = nullptr;
  BRUSHOBJ *ink_ = nullptr, *opaque_ = nullptr;
  ULONG live_ = 0;
};

// Compares the engine's bitmap with the oracle pixel by pixel, then checks the font's file, glyph
// handles, transform, simulation flags and refused requests.
TEST_F(EngineText, GlyphBitsAreTheFacesRendering) {
  Oracle oracle(data_);
  EXPECT_EQ(font_->flFontType & FO_TYPE_TRUETYPE, FO_TYPE_TRUETYPE);
  EXPECT_GT(font_->cxMax, 0u);
  for (char32_t c : {U'A', U'g', U'W', U'.', U' ', U'@'}) {
    HGLYPH hg = oracle.Index(c);
    PVOID data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font_, FO_GLYPHBITS, 1, &hg, &data), 1u);
    const auto* gd = static_cast<GLYPHDATA*>(data);
    EXPECT_EQ(gd->hg, hg);
    // fxD is 28.4 fixed point, so a whole-pixel advance is multiplied by 16: 27 pixels is 432.
    EXPECT_EQ(gd->fxD, oracle.Advance(hg) * 16);
    const GLYPHBITS* gb = gd->gdf.pgb;
    // Holds for the space as well: a glyph without ink still comes with a bitmap of nonzero width.
    ASSERT_GT(gb->sizlBitmap.cx, 0);
    // Rows are padded to whole bytes, not to words: a width of 27 takes 4 bytes.
    const LONG stride = (gb->sizlBitmap.cx + 7) / 8;
    int ink = 0;
    // The window reaches past the glyph on purpose. Outside the engine's bitmap the bit counts as
    // clear, so ink that FreeType has there and the engine cut off fails the comparison.
    for (LONG y = -kPpem; y < kPpem / 2; ++y)
      for (LONG x = -4; x < kPpem + 4; ++x) {
        // ptlOrigin is the bitmap's top left corner relative to the glyph origin with y down, so
        // it is subtracted on both axes, unlike FreeType's bitmap_top.
        const LONG bx = x - gb->ptlOrigin.x, by = y - gb->ptlOrigin.y;
        const bool inside = bx >= 0 && by >= 0 && bx < gb->sizlBitmap.cx && by < gb->sizlBitmap.cy;
        const bool bit = inside && ((gb->aj[by * stride + bx / 8] >> (7 - bx % 8)) & 1);
        ASSERT_EQ(bit, oracle.Ink(hg, x, y)) << "glyph " << static_cast<int>(c) << " at " << x << "," << y;
        ink += bit;
      }
    // Keeps two blank renderings from passing as a match; the space is the one character in the
    // list that must stay blank.
    EXPECT_EQ(ink > 0, c != U' ');
  }
  // The face's file and glyphs, and its design units to pixels.
  ULONG bytes = 0;
  const PVOID file = FONTOBJ_pvTrueTypeFontFile(font_, &bytes);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(bytes, data_.size());
  EXPECT_EQ(std::memcmp(file, data_.data(), bytes), 0);
  // A null buffer asks for the count alone, which sizes the vector for the second call.
  const ULONG glyphs = FONTOBJ_cGetAllGlyphHandles(font_, nullptr);
  EXPECT_EQ(glyphs, oracle.GlyphCount());
  std::vector<HGLYPH> handles(glyphs);
  EXPECT_EQ(FONTOBJ_cGetAllGlyphHandles(font_, handles.data()), glyphs);
  EXPECT_EQ(handles.back(), glyphs - 1);
  XFORML m{};
  EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font_), &m), GX_SCALE);
  // Design units to pixels: 40 / 2048 = 0.01953125. eM22 is negative because design y points up
  // and page y down.
  EXPECT_FLOAT_EQ(m.eM11, kPpem / 2048.0f);
  EXPECT_FLOAT_EQ(m.eM22, -kPpem / 2048.0f);
  EXPECT_EQ(font_->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC), 0u);
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(nullptr, &bytes), nullptr);
  // Bold and italic asked of the upright regular face are simulated.
  HFONT boldItalic = CreateFontW(-kPpem, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                                 CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0, u"DejaVu Sans");
  FONTOBJ* simulated = ze::gdi::MakeFontObject(boldItalic);
  ASSERT_NE(simulated, nullptr);
  EXPECT_EQ(simulated->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC), FO_SIM_BOLD | FO_SIM_ITALIC);
  // The simulated font must carry its own iUniq, since glyphs cached under that number would
  // otherwise be mixed with the plain ones.
  EXPECT_NE(simulated->iUniq, font_->iUniq);
  ze::gdi::DeleteFontObject(simulated);
  DeleteObject(reinterpret_cast<HGDIOBJ>(boldItalic));

  HGLYPH two[2] = {36, 37};
  PVOID data = nullptr;
  // Bits and paths are handed out one glyph per call. Two at once in either form, or a mode of 4,
  // returns a count of 0.
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font_, FO_PATHOBJ, 2, two, &data), 0u);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font_, FO_GLYPHBITS, 2, two, &data), 0u);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font_, 4, 1, two, &data), 0u);
}

// The font's transform turned by `degrees` (counter-clockwise on the page)
// as hosts set it, and FreeType's matrix for the same turn.
XFORML Turned(double degrees, FT_Matrix* ft) {
  const double a = degrees * 3.14159265358979 / 180, s = kPpem / 2048.0;
  // With y down, the x axis maps to (cos, -sin) times the scale: at 90 degrees it becomes (0, -s),
  // straight up the page.
  const XFORML m{static_cast<FLOATL>(std::cos(a) * s), static_cast<FLOATL>(-std::sin(a) * s),
                 static_cast<FLOATL>(std::sin(a) * s), static_cast<FLOATL>(std::cos(a) * s), 0, 0};
  // The length of the first row recovers the scale from the rounded floats, so FreeType's cosine
  // and sine derive from the same values the engine receives, not from the exact angle.
  const double base = std::hypot(double(m.eM11), double(m.eM12));
  // 16.16 fixed point: 30 degrees gives c = 56756 and n = 32768. FreeType's y points up, hence the
  // sign change on eM12.
  const FT_Fixed c = std::lround(m.eM11 / base * 65536), n = std::lround(-m.eM12 / base * 65536);
  *ft = {c, -n, n, c};
  return m;
}

// The angles cover a slanted baseline, a vertical one and one running backwards, so the advance
// takes both signs on x and y.
TEST_F(EngineText, TurnedGlyphsAreTheFacesTurnedRendering) {
  Oracle oracle(data_);
  for (double degrees : {30.0, 90.0, 200.0}) {
    FT_Matrix turn;
    ASSERT_TRUE(ze::gdi::SetFontTransform(font_, Turned(degrees, &turn)));
    oracle.Turn(&turn);
    for (char32_t c : {U'A', U'g', U'W'}) {
      HGLYPH hg = oracle.Index(c);
      PVOID data = nullptr;
      ASSERT_EQ(FONTOBJ_cGetGlyphs(font_, FO_GLYPHBITS, 1, &hg, &data), 1u);
      const auto* gd = static_cast<GLYPHDATA*>(data);
      const POINTL advance = oracle.AdvanceVector(hg);
      // ptqD is 32.32 fixed point; the shift leaves whole pixels and keeps the sign.
      EXPECT_EQ(gd->ptqD.x >> 32, advance.x) << degrees;
      EXPECT_EQ(gd->ptqD.y >> 32, advance.y) << degrees;
      const GLYPHBITS* gb = gd->gdf.pgb;
      const LONG stride = (gb->sizlBitmap.cx + 7) / 8;
      int ink = 0;
      // A turned glyph can lie on any side of its origin, so the window spans two ems in all four
      // directions.
      for (LONG y = -2 * kPpem; y < 2 * kPpem; ++y)
        for (LONG x = -2 * kPpem; x < 2 * kPpem; ++x) {
          const LONG bx = x - gb->ptlOrigin.x, by = y - gb->ptlOrigin.y;
          const bool inside = bx >= 0 && by >= 0 && bx < gb->sizlBitmap.cx && by < gb->sizlBitmap.cy;
          const bool bit = inside && ((gb->aj[by * stride + bx / 8] >> (7 - bx % 8)) & 1);
          ASSERT_EQ(bit, oracle.Ink(hg, x, y)) << degrees << " glyph " << static_cast<int>(c) << " at " << x << "," << y;
          ink += bit;
        }
      EXPECT_GT(ink, 0);
    }
    // A string runs along the turned baseline, each glyph by its advance.
    const std::u16string text = u"AW";
    STROBJ* str = ze::gdi::MakeTextObject(font_, text.data(), 2, {200, 300}, 0, 0);
    ASSERT_NE(str, nullptr);
    const POINTL step = oracle.AdvanceVector(oracle.Index(U'A'));
    EXPECT_EQ(str->pgp[0].ptl.x, 200);
    EXPECT_EQ(str->pgp[1].ptl.x, 200 + step.x) << degrees;
    EXPECT_EQ(str->pgp[1].ptl.y, 300 + step.y) << degrees;
    // The flag must be clear at all three angles, since a turned baseline also moves y from glyph
    // to glyph.
    EXPECT_EQ(str->flAccel & SO_HORIZONTAL, 0u);
    EXPECT_LE(str->rclBkGround.left, str->pgp[0].ptl.x + str->pgp[0].pgdf->pgb->ptlOrigin.x);
    ze::gdi::DeleteTextObject(str);
    oracle.Turn(nullptr);
  }
}

TEST_F(EngineText, GlyphPathsAreTheOutlines) {
  Oracle oracle(data_);
  for (double degrees : {0.0, 30.0}) {
    FT_Matrix turn;
    ASSERT_TRUE(ze::gdi::SetFontTransform(font_, Turned(degrees, &turn)));
    // At 0 degrees FreeType gets no transform at all, so the engine's unturned matrix is held
    // against the plain outline.
    oracle.Turn(degrees ? &turn : nullptr);
    for (char32_t c : {U'A', U'g', U'o', U'8'}) {
      HGLYPH hg = oracle.Index(c);
      PVOID data = nullptr;
      ASSERT_EQ(FONTOBJ_cGetGlyphs(font_, FO_PATHOBJ, 1, &hg, &data), 1u);
      const auto* gd = static_cast<GLYPHDATA*>(data);
      EXPECT_EQ(gd->hg, hg);
      PATHOBJ* path = gd->gdf.ppo;
      ASSERT_NE(path, nullptr);
      // The same glyph's bits stay at hand beside its path.
      PVOID bits = nullptr;
      // The path is walked only after this call, so a bits request that discarded the path or its
      // GLYPHDATA would show in the checks that follow.
      ASSERT_EQ(FONTOBJ_cGetGlyphs(font_, FO_GLYPHBITS, 1, &hg, &bits), 1u);
      EXPECT_EQ(static_cast<GLYPHDATA*>(bits)->fxD, gd->fxD);
      RECTFX exact, control;
      const int contours = oracle.Contours(hg, &exact, &control);
      int figures = 0, closed = 0;
      bool curves = false;
      PATHDATA pd;
      PATHOBJ_vEnumStart(path);
      BOOL more;
      do {
        // The record is filled in even when the call returns FALSE for the last one, hence the
        // do-while. A figure may span several records, with the begin flag on its first and the
        // close flag on its last, so counting flags counts contours.
        more = PATHOBJ_bEnum(path, &pd);
        figures += (pd.flags & PD_BEGINSUBPATH) != 0;
        closed += (pd.flags & PD_CLOSEFIGURE) != 0;
        curves |= (pd.flags & PD_BEZIERS) != 0;
      } while (more);
      EXPECT_EQ(figures, contours) << static_cast<int>(c);
      EXPECT_EQ(closed, contours);
      // The A is made of straight lines; the other three have curves.
      EXPECT_EQ(curves, c != U'A');
      // Cubic controls lie between the curve's bounds and the quadratic ones.
      RECTFX b;
      PATHOBJ_vGetBounds(path, &b);
      // A cubic equal to a quadratic has its controls two thirds of the way to the quadratic's
      // control. For 0, 48, 0 they sit at 32, between the curve's peak of 24 and the control at
      // 48. The slack of one unit, 1/16 pixel, absorbs rounding.
      EXPECT_LE(b.xLeft, exact.xLeft + 1) << degrees << " " << static_cast<int>(c);
      EXPECT_LE(b.yTop, exact.yTop + 1);
      EXPECT_GE(b.xRight, exact.xRight - 1);
      EXPECT_GE(b.yBottom, exact.yBottom - 1);
      EXPECT_GE(b.xLeft, control.xLeft - 1);
      EXPECT_GE(b.yTop, control.yTop - 1);
      EXPECT_LE(b.xRight, control.xRight + 1);
      EXPECT_LE(b.yBottom, control.yBottom + 1);
    }
  }
  oracle.Turn(nullptr);
}

// Lays out one string with proportional, fixed and reversed spacing and reads it back in several
// batch sizes, which must not change the glyphs or their positions.
TEST_F(EngineText, PositionsBatchesAndFlags) {
  Oracle oracle(data_);
  const std::u16string text = u"Wave.";
  struct Case {
    const char* name;
    FLONG flags;
    ULONG fixed;
  } cases[] = {{"proportional", 0, 0}, {"fixed", 0, 30}, {"reversed, fixed", SO_REVERSED, 10},
               {"reversed", SO_REVERSED, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    STROBJ* s = ze::gdi::MakeTextObject(font_, reinterpret_cast<const WCHAR*>(text.data()),
                                        static_cast<ULONG>(text.size()), {100, 200}, k.flags, k.fixed);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cGlyphs, text.size());
    EXPECT_EQ(s->ulCharInc, k.fixed);
    EXPECT_EQ(s->flAccel & (SO_HORIZONTAL | SO_REVERSED | SO_FLAG_DEFAULT_PLACEMENT),
              SO_HORIZONTAL | (k.flags & SO_REVERSED) | (k.fixed ? 0u : SO_FLAG_DEFAULT_PLACEMENT));
    // Expected origins from the face's advances.
    std::vector<LONG> xs;
    LONG x = 100;
    for (size_t i = 0; i < text.size(); ++i) {
      const LONG advance = k.fixed ? static_cast<LONG>(k.fixed) : oracle.Advance(oracle.Index(text[i]));
      // A reversed string steps back before placing a glyph, by that glyph's own advance, so its
      // right end meets the previous origin. The first glyph stays at the start: a fixed advance
      // of 10 gives 100, 90, 80, 70, 60, while forward by 30 gives 100, 130, 160, 190, 220.
      if ((k.flags & SO_REVERSED) && i) x -= advance;
      xs.push_back(x);
      if (!(k.flags & SO_REVERSED)) x += advance;
    }
    for (ULONG batch : {0u, 1u, 2u, 5u, 7u}) {
      ze::gdi::SetTextBatch(s, batch);
      // pgp is set only when the whole string fits in one batch. With batches of 1 or 2 it is
      // null, and the positions can be had only by enumerating.
      EXPECT_EQ(s->pgp != nullptr, batch == 0 || batch >= text.size()) << batch;
      // The same string object serves all batch sizes, so each pass has to rewind it.
      STROBJ_vEnumStart(s);
      std::vector<GLYPHPOS> all;
      BOOL more;
      int calls = 0;
      do {
        ULONG n = 0;
        GLYPHPOS* p = nullptr;
        more = STROBJ_bEnum(s, &n, &p);
        // DDI_ERROR is nonzero and would otherwise read as more to come. It is ruled out before n
        // and p are used, and the cap of 100 calls stops an enumeration that fails to end.
        ASSERT_NE(more, static_cast<BOOL>(DDI_ERROR));
        if (batch) {
          ASSERT_LE(n, batch);
        }
        all.insert(all.end(), p, p + n);
        ++calls;
      } while (more && calls < 100);
      // Rounds up: 5 glyphs in batches of 2 take (5 + 1) / 2 = 3 calls, and in batches of 7 take
      // 11 / 7 = 1.
      const size_t expectedCalls = batch ? (text.size() + batch - 1) / batch : 1;
      EXPECT_EQ(static_cast<size_t>(calls), expectedCalls) << batch;
      ASSERT_EQ(all.size(), text.size()) << batch;
      for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].hg, oracle.Index(text[i]));
        EXPECT_EQ(all[i].ptl.x, xs[i]) << i;
        EXPECT_EQ(all[i].ptl.y, 200);
        ASSERT_NE(all[i].pgdf, nullptr);
        EXPECT_GT(all[i].pgdf->pgb->sizlBitmap.cx, 0);
      }
    }
    // The background covers every cell on the line.
    const LONG lo = *std::min_element(xs.begin(), xs.end());
    // The left edge is the smallest glyph origin, not the leftmost ink: 100 for the forward cases,
    // 60 for the reversed one with a fixed advance of 10.
    EXPECT_EQ(s->rclBkGround.left, lo);
    EXPECT_LT(s->rclBkGround.top, 200 - kPpem / 2);
    EXPECT_GT(s->rclBkGround.bottom, 200);
    ze::gdi::DeleteTextObject(s);
  }
  // Glyph indices taken as they are.
  const WCHAR indices[] = {36, 37};
  STROBJ* s = ze::gdi::MakeTextObject(font_, indices, 2, {0, 50}, SO_GLYPHINDEX_TEXT, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pgp[1].hg, 37u);
  EXPECT_TRUE(s->flAccel & SO_GLYPHINDEX_TEXT);
  ze::gdi::DeleteTextObject(s);
  STROBJ foreign{};
  ULONG n;
  GLYPHPOS* p;
  // A string that MakeTextObject did not make is answered with DDI_ERROR, not with an empty batch.
  EXPECT_EQ(STROBJ_bEnum(&foreign, &n, &p), static_cast<BOOL>(DDI_ERROR));
  EXPECT_EQ(ze::gdi::MakeTextObject(nullptr, indices, 2, {0, 0}, 0, 0), nullptr);
}

TEST_F(EngineText, TextOutInkIsTheUnionOfTheGlyphs) {
  Oracle oracle(data_);
  const std::u16string text = u"fifty AV";  // kerned pairs overlap nothing here, but f and i come close
  STROBJ* s = ze::gdi::MakeTextObject(font_, reinterpret_cast<const WCHAR*>(text.data()),
                                      static_cast<ULONG>(text.size()), {6, 44}, 0, 0);
  ASSERT_NE(s, nullptr);
  // The parts leave columns 90 to 119 and the top 20 rows of the right part unclipped into, so
  // drawing must stop at both edges of the gap.
  const RECTL parts[] = {{0, 0, 90, 64}, {120, 20, 240, 64}};
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(parts, 2);
  auto inClip = [&](LONG x, LONG y) {
    for (const RECTL& r : parts)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  };
  // The empty rectangle ends the list. The underline runs on to x = 99, past the first clip part,
  // so its last ten columns must not appear.
  RECTL extra[] = {{6, 50, 100, 52}, {}};  // an underline
  RECTL opaque = s->rclBkGround;
  TestBitmap page(BMF_24BPP, 240, 64);
  page.Fill(kBack);
  ze::gdi::ClearEngineCalls();
  ASSERT_TRUE(EngTextOut(page.so(), s, font_, clip, extra, &opaque, ink_, opaque_, nullptr, 0x0D0D));
  int inked = 0;
  for (LONG y = 0; y < 64; ++y)
    for (LONG x = 0; x < 240; ++x) {
      bool ink = y >= 50 && y < 52 && x >= 6 && x < 100;
      // Reading pgp directly relies on no batch size having been set on this string.
      for (const auto& gp : std::vector<GLYPHPOS>(s->pgp, s->pgp + s->cGlyphs))
        ink = ink || oracle.Ink(gp.hg, x - gp.ptl.x, y - gp.ptl.y);
      const bool bk = x >= opaque.left && x < opaque.right && y >= opaque.top && y < opaque.bottom;
      // Clip decides first, then ink over the opaque rectangle, then that rectangle over the page.
      // At (95, 51) the underline has ink, but the pixel is in the gap and stays kBack.
      const ULONG expected = !inClip(x, y) ? kBack : ink ? kInk : bk ? kOpaque : kBack;
      ASSERT_EQ(page.Get(x, y), expected) << x << "," << y;
      inked += expected == kInk;
    }
  // The underline alone leaves 84 x 2 = 168 ink pixels inside the clip, so passing 200 takes ink
  // from the glyphs as well.
  EXPECT_GT(inked, 200);
  const auto calls = ze::gdi::EngineCalls();
  // Glyphs, underline and background together are logged as a single call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, static_cast<ULONG>(INDEX_DrvTextOut));
  EXPECT_EQ(calls[0].dest.left, s->rclBkGround.left);

  // XOR: a pixel under two glyphs flips once.
  const WCHAR same[] = {static_cast<WCHAR>(oracle.Index(U'O')), static_cast<WCHAR>(oracle.Index(U'O'))};
  // The fixed advance of 3 puts the two origins at 10 and 13, so the glyphs overlap.
  STROBJ* twice = ze::gdi::MakeTextObject(font_, same, 2, {10, 44}, SO_GLYPHINDEX_TEXT, 3);
  TestBitmap xored(BMF_24BPP, 64, 64);
  xored.Fill(kBack);
  ASSERT_TRUE(EngTextOut(xored.so(), twice, font_, nullptr, nullptr, nullptr, ink_, nullptr, nullptr, 0x0707));
  for (LONG y = 0; y < 64; ++y)
    for (LONG x = 0; x < 64; ++x) {
      const bool ink = oracle.Ink(same[0], x - 10, y - 44) || oracle.Ink(same[0], x - 13, y - 44);
      ASSERT_EQ(xored.Get(x, y), ink ? (kBack ^ kInk) : kBack) << x << "," << y;
    }
  // What the engine cannot draw is FALSE.
  TestBitmap mono(BMF_1BPP, 16, 16);
  EXPECT_FALSE(EngTextOut(mono.so(), s, font_, nullptr, nullptr, nullptr, ink_, nullptr, nullptr, 0x0D0D));
  STROBJ foreign{};
  EXPECT_FALSE(EngTextOut(page.so(), &foreign, font_, nullptr, nullptr, nullptr, ink_, nullptr, nullptr, 0x0D0D));
  ze::gdi::DeleteTextObject(twice);
  ze::gdi::DeleteTextObject(s);
  EngDeleteClip(clip);
}

// The module's entry point is a plain function with no context argument, so it counts its calls in
// a global that the test resets before drawing.
int g_textOuts = 0;
BOOL WINAPI ModuleTextOut(SURFOBJ*, STROBJ* text, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                          MIX) {
  ++g_textOuts;
  // The result depends on the string, so a TRUE from DrawTextOut also shows that the text object
  // reached the module intact.
  return text->cGlyphs == 2;
}

TEST_F(EngineText, HookedTextGoesToTheModule) {
  DRVFN functions[] = {{INDEX_DrvTextOut, reinterpret_cast<PFN>(reinterpret_cast<void*>(ModuleTextOut))}};
  DRVENABLEDATA data{DDI_DRIVER_VERSION_NT5, 1, functions};
  HDEV device = ze::gdi::CreateEngineDevice(&data);
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x77), {64, 64}, BMF_24BPP);
  // HOOK_TEXTOUT is what claims text drawing on this surface for the module's table.
  ASSERT_TRUE(EngAssociateSurface(surface, device, HOOK_TEXTOUT));
  SURFOBJ* so = EngLockSurface(surface);
  const WCHAR indices[] = {36, 37};
  STROBJ* s = ze::gdi::MakeTextObject(font_, indices, 2, {4, 40}, SO_GLYPHINDEX_TEXT, 0);
  g_textOuts = 0;
  ze::gdi::ClearEngineCalls();
  EXPECT_TRUE(ze::gdi::DrawTextOut(so, s, font_, nullptr, nullptr, nullptr, ink_, nullptr, nullptr, 0x0D0D));
  EXPECT_EQ(g_textOuts, 1);
  // An empty log shows that the engine's own text drawing did not run as well.
  EXPECT_TRUE(ze::gdi::EngineCalls().empty());
  TestBitmap plain(BMF_24BPP, 64, 64);
  // This bitmap belongs to no device, so the same call falls to the engine: the log gains one
  // entry and the module's count stays at 1.
  EXPECT_TRUE(ze::gdi::DrawTextOut(plain.so(), s, font_, nullptr, nullptr, nullptr, ink_, nullptr, nullptr, 0x0D0D));
  EXPECT_EQ(g_textOuts, 1);
  EXPECT_EQ(ze::gdi::EngineCalls().size(), 1u);
  ze::gdi::DeleteTextObject(s);
  // Taken down from the inside out: the lock, then the surface, then the device that the surface
  // is associated with.
  EngUnlockSurface(so);
  EngDeleteSurface(surface);
  ze::gdi::DeleteEngineDevice(device);
}

}  // namespace
