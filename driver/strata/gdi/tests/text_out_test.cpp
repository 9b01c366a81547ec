// Glyph strings of the device-surface model against FreeType, called here:
// the black plane under black text is the union of the face's monochrome
// renderings at the places the string's placement rules give, cut to the
// background rectangle and the clip.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/gdi/tests/device_page.h"
#include "driver/strata/gdi/text.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace {

using namespace ze::testing;

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// A path that can't be read gives an empty vector, not an error. FreeType then makes no face from
// it, so the failure shows up in Face::ok().
std::vector<BYTE> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Ink = std::set<std::pair<LONG, LONG>>;

// One face at one size, through the engine (HFONT, FONTOBJ) and through
// FreeType alone (unhinted, monochrome).
class Face {
 public:
  // Both sides load the same bytes_, so they describe the same outlines. The negative height asks
  // GDI for an em height of ppem pixels, which is what FT_Set_Pixel_Sizes sets; a positive one
  // would mean the cell height and give a different scale.
  Face(const char* file, const char16_t* family, int ppem) : bytes_(FileBytes(file)), ppem_(ppem) {
    DWORD count = 0;
    resource_ = AddFontMemResourceEx(bytes_.data(), static_cast<DWORD>(bytes_.size()), nullptr, &count);
    hfont_ = CreateFontW(-ppem, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                         CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0, family);
    // Without the resource there is no font object, so ok() reports a face that did not load
    // instead of letting the tests run on whatever font the family name might select.
    obj_ = resource_ ? ze::gdi::MakeFontObject(hfont_) : nullptr;
    FT_Init_FreeType(&lib_);
    FT_New_Memory_Face(lib_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face_);
    if (face_) FT_Set_Pixel_Sizes(face_, 0, ppem);
  }
  // Teardown runs from user to used: the font object before its HFONT, that before the font
  // resource, and the FreeType face before its library. bytes_ is freed after this body, when
  // nothing reads it any more.
  ~Face() {
    if (obj_) ze::gdi::DeleteFontObject(obj_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(hfont_));
    if (resource_) RemoveFontMemResourceEx(resource_);
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  bool ok() const { return obj_ && face_; }
  FONTOBJ* obj() const { return obj_; }
  // The engine's strings are given these FreeType indices as their HGLYPHs, so both sides must
  // number glyphs alike. A character the face lacks gives index 0.
  HGLYPH Index(char16_t c) const { return FT_Get_Char_Index(face_, c); }
  // The glyph's ink with its origin at `at`, y down.
  void AddInk(HGLYPH g, POINTL at, Ink* ink) const {
    // Either call returns nonzero on failure, and the glyph then adds no ink. FT_LOAD_NO_BITMAP
    // keeps FreeType on the outline even where the face carries embedded bitmaps.
    if (FT_Load_Glyph(face_, static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO))
      return;
    const FT_Bitmap& b = face_->glyph->bitmap;
    // Monochrome rows are pitch bytes apart, eight pixels to a byte with the leftmost in the high
    // bit: x = 10 is byte 1, shifted right by 5. bitmap_top counts upwards from the baseline,
    // hence the subtraction: with at.y = 60 and bitmap_top = 29, row 0 lands on y = 31.
    for (unsigned y = 0; y < b.rows; ++y)
      for (unsigned x = 0; x < b.width; ++x)
        if ((b.buffer[y * b.pitch + x / 8] >> (7 - x % 8)) & 1)
          ink->insert({at.x + face_->glyph->bitmap_left + static_cast<LONG>(x),
                       at.y - face_->glyph->bitmap_top + static_cast<LONG>(y)});
  }
  // The width of the glyph's bits as the engine hands them.
  LONG BitmapWidth(HGLYPH g) const {
    // One glyph is asked for, so any answer but 1 is a failure and gives width 0.
    PVOID data = nullptr;
    if (FONTOBJ_cGetGlyphs(obj_, FO_GLYPHBITS, 1, &g, &data) != 1) return 0;
    return static_cast<GLYPHDATA*>(data)->gdf.pgb->sizlBitmap.cx;
  }
  int ppem() const { return ppem_; }

 private:
  // FT_New_Memory_Face does not copy its input, so this buffer must stay alive and unchanged for
  // as long as face_ exists.
  std::vector<BYTE> bytes_;
  int ppem_;
  HANDLE resource_ = nullptr;
  HFONT hfont_ = nullptr;
  FONTOBJ* obj_ = nullptr;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// The pixels come back in page coordinates, the same ones AddInk uses, so the two sets can be
// compared directly.
Ink PlaneInk(const Page& page, int plane) {
  Ink ink;
  for (LONG y = 0; y < page.height; ++y)
    for (LONG x = 0; x < page.width; ++x)
      if (page.Bit(plane, x, y)) ink.insert({x, y});
  return ink;
}

// Keeps the ink lying in at least one of the rectangles. Right and bottom edges are exclusive: for
// {45, 0, 300, 100} column 299 stays and column 300 goes. An empty list keeps nothing.
Ink Within(const Ink& ink, const std::vector<RECTL>& rects) {
  Ink out;
  for (auto [x, y] : ink)
    for (const RECTL& r : rects)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        out.insert({x, y});
        break;
      }
  return out;
}

// Where the glyphs of a string land: the positions the placement rules give
// from its flags, its fixed advance and its glyph positions.
struct Placement {
  const char* what;
  FLONG flags;
  // Zero means no fixed advance; the step then comes from the bitmap width, unless each position
  // is given.
  ULONG charInc;
  bool ownPoints;  // each position given; else all at the first one
};

// The expected positions are worked out here from the flags, independently of the code under test,
// and each face and placement is then drawn by three roads that must all give the same ink.
TEST(StrataText, GlyphsAtTheirPlacesAgainstFreeType) {
  // The last case carries an advance of 20 but no SO_HORIZONTAL, so all six glyphs are expected on
  // top of each other at the first position.
  const Placement placements[] = {
      {"own points, no advance", SO_HORIZONTAL, 0, true},
      {"fixed advance", SO_HORIZONTAL, 37, false},
      {"reversed fixed advance", SO_HORIZONTAL | SO_REVERSED, 10, false},
      {"advance by bitmap width", SO_HORIZONTAL | SO_CHAR_INC_EQUAL_BM_BASE, 0, false},
      {"fixed advance, neither direction", 0, 20, false},
  };
  struct FaceCase {
    const char* file;
    const char16_t* family;
    int ppem;
  } faces[] = {{kSans, u"DejaVu Sans", 40}, {kSerif, u"Liberation Serif", 23}};
  const std::u16string chars = u"Ag@W.q";
  for (const FaceCase& fc : faces) {
    Face face(fc.file, fc.family, fc.ppem);
    ASSERT_TRUE(face.ok()) << fc.file;
    std::vector<HGLYPH> glyphs;
    for (char16_t c : chars) glyphs.push_back(face.Index(c));
    for (const Placement& pl : placements) {
      SCOPED_TRACE(std::string(pl.what) + " at " + std::to_string(fc.ppem));
      // A reversed string runs to the left and so starts further right: with an advance of 10 its
      // glyphs stand at 200, 190 and so on to 150.
      const POINTL first{pl.flags & SO_REVERSED ? 200 : 45, 60};
      // given is what the engine is told, want is where the ink must be. In the advance cases
      // every entry of given is the same point, so drawing at the given positions without applying
      // the advance would fail.
      std::vector<POINTL> given, want;
      LONG x = first.x;
      for (size_t i = 0; i < glyphs.size(); ++i) {
        // Odd glyphs sit 3 pixels lower, giving (45, 60), (86, 63), (127, 60), so the vertical
        // part of each position is tested too.
        const POINTL own{first.x + 41 * static_cast<LONG>(i), first.y + (i % 2 ? 3 : 0)};
        given.push_back(pl.ownPoints ? own : first);
        if (pl.ownPoints) want.push_back(own);
        else if (!(pl.flags & SO_HORIZONTAL)) want.push_back(first);
        else {
          want.push_back({x, first.y});
          // The step is the width of the glyph just placed, so it moves the next glyph and not
          // this one.
          const LONG step = pl.charInc ? static_cast<LONG>(pl.charInc) : face.BitmapWidth(glyphs[i]);
          x += pl.flags & SO_REVERSED ? -step : step;
        }
      }
      // The background from x = 45: the mask's rows start at 32.
      const RECTL background{45, 0, 300, 100};
      EXPECT_EQ(TextMaskPoint(background).x, 13);
      STROBJ* text = ze::gdi::MakeTextObjectAt(face.obj(), chars.data(), glyphs.data(), given.data(),
                                               static_cast<ULONG>(glyphs.size()), pl.flags, pl.charInc, background);
      ASSERT_NE(text, nullptr);
      Ink oracle;
      for (size_t i = 0; i < glyphs.size(); ++i) face.AddInk(glyphs[i], want[i], &oracle);
      oracle = Within(oracle, {background});
      // An empty oracle would equal an empty page and let the comparison below pass without any
      // text drawn.
      ASSERT_GT(oracle.size(), 50u);
      // Once with the positions at hand, once enumerated in twos; once with
      // the font object, once from each position's own glyph bits.
      for (int road = 0; road < 3; ++road) {
        // Each road gets a page of its own, so ink left by an earlier one cannot hide a glyph that
        // a later one misses.
        Page page(false, 320, 100);
        BRUSHOBJ black{0, nullptr, 0};
        // Road 1 sets batches of two and road 2 sets 0 again, since the string object is shared by
        // all three roads.
        ze::gdi::SetTextBatch(text, road == 1 ? 2 : 0);
        ASSERT_TRUE(StrataTextOut(&page.so, text, road == 2 ? nullptr : face.obj(), nullptr, nullptr, nullptr, &black,
                                  nullptr, nullptr, 0x0D0D))
            << road;
        EXPECT_EQ(PlaneInk(page, 3), oracle) << "road " << road;
        EXPECT_EQ(page->drawFlags & 1, 0u);
      }
      ze::gdi::DeleteTextObject(text);
    }
  }
}

// The oracle takes its positions from the string object itself, so these tests check clipping,
// colour and failure, not placement. The drawn string and its oracle are shared within a test, so
// a change to text_ must be undone before the next step.
class StrataTextCases : public ::testing::Test {
 protected:
  void SetUp() override {
    face_ = std::make_unique<Face>(kSans, u"DejaVu Sans", 32);
    ASSERT_TRUE(face_->ok());
    const std::u16string s = u"Hello";
    text_ = ze::gdi::MakeTextObject(face_->obj(), s.data(), static_cast<ULONG>(s.size()), {20, 40}, 0, 0);
    ASSERT_NE(text_, nullptr);
    for (ULONG i = 0; i < text_->cGlyphs; ++i) face_->AddInk(text_->pgp[i].hg, text_->pgp[i].ptl, &oracle_);
    oracle_ = Within(oracle_, {text_->rclBkGround});
  }
  void TearDown() override {
    // The string was built on the face's font object, so it goes first.
    ze::gdi::DeleteTextObject(text_);
    face_.reset();
  }
  std::unique_ptr<Face> face_;
  STROBJ* text_ = nullptr;
  Ink oracle_;
};

TEST_F(StrataTextCases, ClipsBackgroundsAndGlyphsPastThem) {
  BRUSHOBJ black{0, nullptr, 0};
  // A complex region: the glyphs are composed against its bounds (the
  // engine gives no count), the blit leaves ink only inside its rectangles.
  {
    Page page(false, 192, 64);
    // Ink in columns 50 to 69 must vanish, and from column 70 on so must everything above row 20.
    // Drawing to the region's bounds alone would leave both.
    const RECTL rects[2] = {{0, 0, 50, 64}, {70, 20, 192, 64}};
    CLIPOBJ* clip = ze::gdi::MakeClipRegion(rects, 2);
    // A region that came out as a simple rectangle would not exercise the case.
    ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
    ASSERT_TRUE(StrataTextOut(&page.so, text_, face_->obj(), clip, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
    EngDeleteClip(clip);
    EXPECT_EQ(PlaneInk(page, 3), Within(oracle_, {rects[0], rects[1]}));
  }
  // Glyphs reaching past the background rectangle are cut to it.
  {
    Page page(false, 192, 64);
    const RECTL full = text_->rclBkGround;
    // Only the rectangle shrinks; the glyph positions stay, so the glyphs now overhang it. The
    // oracle was cut to the full rectangle, which contains this one, and can simply be cut again.
    text_->rclBkGround = {full.left + 9, full.top + 14, full.right - 11, full.bottom - 3};
    ASSERT_TRUE(StrataTextOut(&page.so, text_, face_->obj(), nullptr, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
    EXPECT_EQ(PlaneInk(page, 3), Within(oracle_, {text_->rclBkGround}));
    text_->rclBkGround = full;
  }
  // A clip that cuts the background away: FALSE, nothing drawn.
  {
    Page page(false, 192, 64);
    const RECTL away{150, 0, 190, 10};
    CLIPOBJ* clip = ze::gdi::MakeClipRegion(&away, 1);
    EXPECT_FALSE(StrataTextOut(&page.so, text_, face_->obj(), clip, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
    EngDeleteClip(clip);
    EXPECT_TRUE(PlaneInk(page, 3).empty());
  }
}

TEST_F(StrataTextCases, FailuresDrawNothing) {
  BRUSHOBJ black{0, nullptr, 0};
  Page page(false, 192, 64);
  // A string the engine did not make: its enumeration answers DDI_ERROR.
  STROBJ foreign = *text_;
  // Without positions at hand the string has to be enumerated. The change is made on a copy, so
  // text_ stays usable for the next call.
  foreign.pgp = nullptr;
  // The opaque rectangle is passed with a black brush, so filling it before the glyphs are known
  // to be available would leave ink in plane 3.
  RECTL opaque = text_->rclBkGround;
  EXPECT_FALSE(StrataTextOut(&page.so, &foreign, nullptr, nullptr, nullptr, &opaque, &black, &black, nullptr, 0x0D0D));
  // A font without the glyphs.
  FONTOBJ unknown{};
  EXPECT_FALSE(StrataTextOut(&page.so, text_, &unknown, nullptr, nullptr, &opaque, &black, &black, nullptr, 0x0D0D));
  // Both failing calls drew to the same page, so this covers the two together.
  EXPECT_TRUE(PlaneInk(page, 3).empty()) << "not even the opaque rectangle";
  EXPECT_EQ(page->drawFlags & 1, 0u);
  // An engine bitmap in the device-surface model: TRUE, left untouched.
  std::vector<BYTE> rows(64 * 24, 0xFF);
  SURFOBJ bitmap{};
  bitmap.dhpdev = reinterpret_cast<DHPDEV>(page.p.get());
  bitmap.iType = STYPE_BITMAP;
  bitmap.iBitmapFormat = BMF_24BPP;
  bitmap.sizlBitmap = {8, 64};
  // Eight pixels of three bytes make 24, already a multiple of four, so the rows need no padding.
  bitmap.lDelta = 24;
  bitmap.pvBits = bitmap.pvScan0 = rows.data();
  bitmap.cjBits = static_cast<ULONG>(rows.size());
  EXPECT_TRUE(StrataTextOut(&bitmap, text_, face_->obj(), nullptr, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
  EXPECT_EQ(rows, std::vector<BYTE>(64 * 24, 0xFF));
}

TEST_F(StrataTextCases, BlackTextOpaqueBackgroundsAndExtraRectangles) {
  const RECTL bk = text_->rclBkGround;
  struct Case {
    const char* what;
    ULONG colour;
    bool overprint;
    bool keepsCyan;  // the ink beneath black glyphs stays
  } cases[] = {
      {"black over the ink beneath", 0, true, true},
      {"black copied", 0, false, false},
      {"grey copied despite the bit", 0x101010, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(true, 192, 64);
    // The page is filled before the snapshots are taken: on a blank one, ink that was kept could
    // not be told from ink that was cleared.
    page.Noise(7);
    if (c.overprint) DmSet16(page->devmode, 1070, 1);
    const std::vector<BYTE> cyan = page.Snapshot(0), black = page.Snapshot(3);
    auto was = [&](const std::vector<BYTE>& plane, LONG x, LONG y) {
      return ((plane[static_cast<size_t>(y) * page->bytesPerLine + x / 8] >> (7 - x % 8)) & 1) != 0;
    };
    BRUSHOBJ fore{c.colour, nullptr, 0};
    ASSERT_TRUE(StrataTextOut(&page.so, text_, face_->obj(), nullptr, nullptr, nullptr, &fore, nullptr, nullptr, 0x0D0D));
    for (LONG y = 0; y < page.height; ++y)
      for (LONG x = 0; x < page.width; ++x) {
        // No opaque rectangle is passed in this call, so pixels outside the glyphs must keep their
        // old bits in both planes.
        if (!oracle_.count({x, y})) {
          ASSERT_EQ(page.Bit(0, x, y), was(cyan, x, y)) << "beside the glyphs " << x << "," << y;
          ASSERT_EQ(page.Bit(3, x, y), was(black, x, y)) << "beside the glyphs " << x << "," << y;
          continue;
        }
        // Only black text must be solid in plane 3; for grey the plane's bits inside the glyphs
        // are left unchecked.
        if (!c.colour) {
          ASSERT_TRUE(page.Bit(3, x, y)) << x << "," << y;
        }
        // Cyan survives only where it was set before and the case keeps it. In the copied cases,
        // grey included, it must be clear throughout the glyphs.
        ASSERT_EQ(page.Bit(0, x, y), c.keepsCyan && was(cyan, x, y)) << x << "," << y;
      }
  }
  // White opaque background, then black glyphs, underline and strike-out
  // with the foreground brush; the glyphs stay on their own places.
  Page page(false, 192, 64);
  page.Noise(9);
  const Ink noise = PlaneInk(page, 3);
  BRUSHOBJ black{0, nullptr, 0}, white{0xFFFFFF, nullptr, 0};
  RECTL opaque = bk;
  // The empty rectangle ends the list, which is passed without a count; the loop below therefore
  // adds only the first two. They cover rows 44 and 45 across the full width, and row 30 stopping
  // 20 pixels short of the right edge.
  RECTL extra[3] = {{bk.left, 44, bk.right, 46}, {bk.left, 30, bk.right - 20, 31}, {0, 0, 0, 0}};
  ASSERT_TRUE(StrataTextOut(&page.so, text_, face_->obj(), nullptr, extra, &opaque, &black, &white, nullptr, 0x0D0D));
  Ink want = oracle_;
  for (int i = 0; i < 2; ++i)
    for (LONG y = extra[i].top; y < extra[i].bottom; ++y)
      for (LONG x = extra[i].left; x < extra[i].right; ++x) want.insert({x, y});
  // Inside the background the match is exact, so noise that the white fill failed to remove would
  // show as extra ink.
  EXPECT_EQ(Within(PlaneInk(page, 3), {bk}), Within(want, {bk}));
  EXPECT_EQ(Within(PlaneInk(page, 3), {{0, 0, bk.left, 64}}), Within(noise, {{0, 0, bk.left, 64}}))
      << "left of the background nothing changes";
}

TEST_F(StrataTextCases, TheEngineDrawsOnTheBandInTheBandingModel) {
  Page page(false, 192, 64);
  DmSet16(page->devmode, dmo::renderFlags, 0x100);
  std::vector<BYTE> band(static_cast<size_t>(192) * 3 * 64, 0xFF);
  // The surface draws straight into band, which must outlive it. Rows are 192 * 3 = 576 bytes and
  // run top-down, so pixel (x, y) starts at (y * 192 + x) * 3.
  page->bandSurface = EngCreateBitmap({192, 64}, 192 * 3, BMF_24BPP, BMF_TOPDOWN, band.data());
  ASSERT_NE(page->bandSurface, nullptr);
  BRUSHOBJ* black = ze::gdi::MakeSolidBrush(0);
  ASSERT_TRUE(StrataTextOut(&page.so, text_, face_->obj(), nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D));
  Ink drawn;
  for (LONG y = 0; y < 64; ++y)
    for (LONG x = 0; x < 192; ++x)
      if (band[(static_cast<size_t>(y) * 192 + x) * 3] == 0) drawn.insert({x, y});
  EXPECT_EQ(drawn, oracle_);
  // The text must reach the band alone; ink here would mean it was drawn on the device planes as
  // well.
  EXPECT_TRUE(PlaneInk(page, 3).empty());
  ze::gdi::DeleteBrush(black);
  EngDeleteSurface(page->bandSurface);
  // Cleared while the page still exists, so that it does not keep a pointer to the deleted
  // surface.
  page->bandSurface = nullptr;
}

}  // namespace
