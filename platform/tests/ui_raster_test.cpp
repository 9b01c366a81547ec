/*
 * Draws through GDI calls on memory device contexts and checks the resulting pixels, along with
 * the PNG writer that stores them. Most tests paint a Canvas, read it with At or Ink, and compare
 * with worked-out colours, with Rop3Reference, or with what the Pillow imaging library decodes or
 * draws. Tests that need Pillow skip when it is missing. Brushes, pens and fonts go out of their
 * DC before they are deleted. The palette tests choose the kind of display with PaletteDeviceScope
 * before they create a canvas.
 */
#include "platform/ui/raster_dc.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/tests/raster_oracle.h"
#include "platform/ui/palette.h"
#include "platform/ui/png_writer.h"

namespace {

using ze::testing::DecodeWithPillow;
using ze::testing::PillowMissing;

// A memory DC drawing into a colour bitmap, white to start with.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // The bitmap the DC was created with. It has to go back in before ours is deleted, because a
  // bitmap still selected into a DC cannot be deleted cleanly.
  HGDIOBJ old = nullptr;
  int width, height;
  Canvas(int w, int h, bool mono = false) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    // Compatible with the screen: a new memory DC's own bitmap is monochrome.
    HDC screen = GetDC(nullptr);
    bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
    // Ink takes white as untouched, so the canvas has to start out white.
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // The box of every pixel that is not white.
  RECT Ink() const {
    // Starts inside out, so the first inked pixel sets all four sides. Right and bottom are
    // exclusive: a lone pixel at (3, 4) gives {3, 4, 4, 5}. A blank canvas returns {width, height,
    // 0, 0}, so a right side of 0 means nothing was drawn.
    RECT r{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) != RGB(255, 255, 255))
          r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
               std::max<LONG>(r.bottom, y + 1)};
    return r;
  }
};

// The process id keeps parallel test runs apart. Within one run the same name gives the same path,
// so callers remove the file when done with it.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("ze-raster-" + std::to_string(getpid()) + "-" + name)).string();
}

// The ROP3 truth table bit by bit, as the code's definition says.
DWORD Rop3Reference(BYTE rop, DWORD p, DWORD s, DWORD d) {
  // The pattern bit counts 4, the source bit 2 and the destination bit 1; together they pick one
  // bit of the ROP byte. For SRCAND the byte is 0x88, with bits 3 and 7 set, so the result is 1
  // exactly where source and destination are both 1.
  DWORD r = 0;
  for (int bit = 0; bit < 24; ++bit) {
    const int i = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
    r |= DWORD((rop >> i) & 1) << bit;
  }
  return r;
}

// A COLORREF keeps red in its low byte; this swaps red and blue to give 0xRRGGBB. RGB(0x35, 0xC2,
// 0x0F) is 0x0FC235 and becomes 0x35C20F.
DWORD Pixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

TEST(PngWriter, PillowReadsEveryKindBack) {
  if (auto why = PillowMissing(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    ze::ui::PngImage::Kind kind;
    // A width of 13 at one bit per pixel ends in the middle of a second byte, which tests the
    // padding of a row. The last case carries 640 * 3 * 480 = 921600 bytes of samples.
    uint32_t width, height;
  } cases[] = {{ze::ui::PngImage::kGrey1, 13, 5}, {ze::ui::PngImage::kRgb8, 7, 3}, {ze::ui::PngImage::kRgba8, 1, 1},
               {ze::ui::PngImage::kRgb8, 640, 480}};
  for (const auto& c : cases) {
    ze::ui::PngImage image;
    image.kind = c.kind;
    image.width = c.width;
    image.height = c.height;
    // RowBytes takes no arguments and works from the image itself, so kind and width must be set
    // first.
    image.rows.resize(image.RowBytes() * c.height);
    // Neighbouring bytes differ, and the i / 7 term shifts the sequence as it goes, so swapped or
    // displaced bytes show up. Byte 7 is 259 + 1 = 260, stored as 4.
    for (size_t i = 0; i < image.rows.size(); ++i) image.rows[i] = static_cast<uint8_t>((i * 37 + i / 7) & 0xFF);
    const std::string path = TempPath("kind.png");
    ASSERT_TRUE(ze::ui::WritePng(path, image));
    auto decoded = DecodeWithPillow(path);
    ASSERT_EQ(decoded.width, int(c.width));
    ASSERT_EQ(decoded.height, int(c.height));
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        const uint8_t* row = image.rows.data() + image.RowBytes() * y;
        if (c.kind == ze::ui::PngImage::kGrey1) {
          // The leftmost pixel sits in the top bit: x = 9 reads byte 1 shifted right by 6.
          const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
          ASSERT_EQ(decoded.bytes[y * c.width + x], bit ? 255 : 0) << x << "," << y;
        } else {
          // Decoded colour has three bytes per pixel whatever the kind, so an RGBA source is
          // stepped by 4 and its alpha is not compared.
          const size_t step = c.kind == ze::ui::PngImage::kRgb8 ? 3 : 4;
          for (int k = 0; k < 3; ++k) ASSERT_EQ(decoded.bytes[(y * c.width + x) * 3 + k], row[x * step + k]);
        }
      }
    std::remove(path.c_str());
  }
}

TEST(PngWriter, RefusesWhatItCannotWriteWhole) {
  ze::ui::PngImage image;
  image.width = 4, image.height = 2;
  image.rows.resize(5);  // one row short
  EXPECT_TRUE(ze::ui::EncodePng(image).empty());
  image.rows.resize(image.RowBytes() * 2);
  EXPECT_FALSE(ze::ui::WritePng("/nonexistent-folder/x.png", image));
  // A failed write must not leave a partial file behind either.
  EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder/x.png.part"));
}

TEST(RasterDc, BlitsRunEveryRopOverColourPixels) {
  const DWORD rops[] = {SRCCOPY,  SRCAND,   SRCPAINT, MERGEPAINT, SRCINVERT, NOTSRCCOPY, SRCERASE, NOTSRCERASE,
                        MERGECOPY, PATCOPY, PATPAINT, PATINVERT,  DSTINVERT, BLACKNESS,  WHITENESS, 0xB8074A,
                        0x990066, 0xE20746};
  // The red and green bytes together contain all eight combinations of pattern, source and
  // destination bits, so a wrong entry anywhere in a ROP's truth table changes the result. The top
  // green bits, for example, are 1, 0, 1 and select entry 5.
  const COLORREF p = RGB(0x35, 0xC2, 0x0F), s = RGB(0xA5, 0x5A, 0xF0), d = RGB(0x0F, 0x99, 0x3C);
  Canvas source(4, 4), target(4, 4);
  HBRUSH fill = CreateSolidBrush(s);
  RECT all{0, 0, 4, 4};
  FillRect(source.dc, &all, fill);
  HBRUSH pattern = CreateSolidBrush(p);
  SelectObject(target.dc, reinterpret_cast<HGDIOBJ>(pattern));
  for (DWORD rop : rops) {
    HBRUSH dest = CreateSolidBrush(d);
    // Each blit alters the target, so the destination colour is laid down afresh for every ROP.
    FillRect(target.dc, &all, dest);
    DeleteObject(reinterpret_cast<HGDIOBJ>(dest));
    // Covers pixels (1, 1) to (2, 2) and leaves a border one pixel wide, where the checks below
    // look for spill.
    ASSERT_TRUE(BitBlt(target.dc, 1, 1, 2, 2, source.dc, 0, 0, rop));
    // Bits 16 to 23 hold the truth table and the low word is dropped: 0xB8074A gives 0xB8.
    const DWORD want = Rop3Reference(BYTE(rop >> 16), Pixel(p), Pixel(s), Pixel(d));
    EXPECT_EQ(Pixel(target.At(1, 1)), want) << std::hex << rop;
    EXPECT_EQ(Pixel(target.At(2, 2)), want) << std::hex << rop;
    EXPECT_EQ(target.At(0, 0), d) << std::hex << rop;  // outside the blit
    EXPECT_EQ(target.At(3, 3), d) << std::hex << rop;
  }
  // The pattern brush must leave the DC before it can be deleted.
  SelectObject(target.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(reinterpret_cast<HGDIOBJ>(pattern));
  DeleteObject(reinterpret_cast<HGDIOBJ>(fill));
}

TEST(RasterDc, MagentaTransparencyThroughTheMonochromeRules) {
  const COLORREF magenta = RGB(255, 0, 255), red = RGB(200, 0, 0), back = RGB(0, 128, 0);
  // A picture: left half magenta (transparent), right half red.
  Canvas picture(4, 2);
  RECT left{0, 0, 2, 2}, right{2, 0, 4, 2};
  HBRUSH m = CreateSolidBrush(magenta), r = CreateSolidBrush(red), b = CreateSolidBrush(back);
  FillRect(picture.dc, &left, m);
  FillRect(picture.dc, &right, r);
  // Colour to monochrome: the source's background colour becomes white.
  Canvas mask(4, 2, true);
  SetBkColor(picture.dc, magenta);
  // Magenta matches the source's background colour and turns white; red does not match and turns
  // black. The mask is therefore white where the picture is transparent.
  BitBlt(mask.dc, 0, 0, 4, 2, picture.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(mask.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(mask.At(3, 1), RGB(0, 0, 0));
  // Monochrome to colour: black becomes the text colour, white the background.
  Canvas target(4, 2);
  RECT all{0, 0, 4, 2};
  FillRect(target.dc, &all, b);
  SetTextColor(target.dc, RGB(0, 0, 0));
  SetBkColor(target.dc, RGB(255, 255, 255));
  // ANDing with white keeps the green on the left, and ANDing with black clears the right half to
  // 0.
  BitBlt(target.dc, 0, 0, 4, 2, mask.dc, 0, 0, SRCAND);  // the picture's place cleared
  // The picture's transparent part to black, then ORed in.
  SetTextColor(picture.dc, RGB(0, 0, 0));
  SetBkColor(picture.dc, RGB(255, 255, 255));
  // Here the mask is the source: white wipes the magenta to black, and black leaves the red as it
  // was.
  BitBlt(picture.dc, 0, 0, 4, 2, mask.dc, 0, 0, 0x220326);  // D & ~S
  // Both pictures are now black where the other one has colour, so OR joins them without mixing:
  // green | 0 on the left, 0 | red on the right.
  BitBlt(target.dc, 0, 0, 4, 2, picture.dc, 0, 0, SRCPAINT);
  EXPECT_EQ(target.At(0, 0), back);
  EXPECT_EQ(target.At(1, 1), back);
  EXPECT_EQ(target.At(2, 0), red);
  EXPECT_EQ(target.At(3, 1), red);
  for (HBRUSH h : {m, r, b}) DeleteObject(reinterpret_cast<HGDIOBJ>(h));
}

TEST(RasterDc, StretchIsNearestNeighbourAndMirrors) {
  Canvas source(2, 1), target(4, 2);
  SetPixel(source.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(source.dc, 1, 0, RGB(0, 0, 255));
  // Doubled both ways, each source pixel fills a 2 x 2 block: columns 0 and 1 red, columns 2 and 3
  // blue.
  StretchBlt(target.dc, 0, 0, 4, 2, source.dc, 0, 0, 2, 1, SRCCOPY);
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  EXPECT_EQ(target.At(0, 0), red);
  EXPECT_EQ(target.At(1, 1), red);
  EXPECT_EQ(target.At(2, 0), blue);
  EXPECT_EQ(target.At(3, 1), blue);
  // A negative width draws right to left from x.
  StretchBlt(target.dc, 3, 0, -4, 1, source.dc, 0, 0, 2, 1, SRCCOPY);
  // The blit covers columns 3 down to 0, so the source's first pixel now lies at the right end of
  // the row.
  EXPECT_EQ(target.At(3, 0), red);
  EXPECT_EQ(target.At(0, 0), blue);
}

TEST(RasterDc, LinesLeaveTheirEndPixelAndFollowTheDashes) {
  Canvas c(60, 6);
  struct Case {
    int style;
    // The 24 pixels cover a whole period of each dash style: PS_DASH is 18 on and 6 off,
    // PS_DASHDOT is 9 on, 6 off, 3 on and 6 off.
    std::string on;  // the first pixels of a line from x = 0
  } cases[] = {{PS_SOLID, "111111111111111111111111"},
               {PS_DOT, "111000111000111000111000"},
               {PS_DASH, "111111111111111111000000"},
               {PS_DASHDOT, "111111111000000111000000"},
               {PS_DASHDOTDOT, "111111111000111000111000"}};
  for (const auto& k : cases) {
    PatBlt(c.dc, 0, 0, 60, 6, WHITENESS);
    HPEN pen = CreatePen(k.style, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(pen));
    // Leaves the gaps unpainted, so the white from PatBlt shows through them.
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 2, nullptr);
    // Draws pixels 0 to 49; the point passed to LineTo is not part of the line.
    LineTo(c.dc, 50, 2);
    std::string got;
    for (int x = 0; x < int(k.on.size()); ++x) got += c.At(x, 2) == RGB(0, 0, 0) ? '1' : '0';
    EXPECT_EQ(got, k.on) << k.style;
    if (k.style == PS_SOLID) {
      EXPECT_EQ(c.At(49, 2), RGB(0, 0, 0));
      EXPECT_EQ(c.At(50, 2), RGB(255, 255, 255));  // the end pixel
    }
    SelectObject(c.dc, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
  }
}

TEST(RasterDc, RectanglesFocusAndPatternBrushes) {
  Canvas c(12, 12);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(grey));
  // Right and bottom are exclusive, so the frame runs from (2, 2) to (7, 5) and (8, 6) stays
  // white.
  Rectangle(c.dc, 2, 2, 8, 6);
  EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));  // the pen's frame, inside the rectangle
  EXPECT_EQ(c.At(7, 5), RGB(0, 0, 0));
  EXPECT_EQ(c.At(8, 6), RGB(255, 255, 255));
  EXPECT_EQ(c.At(4, 4), RGB(128, 128, 128));
  // Without a pen the inside ends one pixel short on the right and bottom.
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  PatBlt(c.dc, 0, 0, 12, 12, WHITENESS);
  Rectangle(c.dc, 2, 2, 8, 6);
  // Ink's sides are exclusive as well: 7 and 5 mean the fill stopped at column 6 and row 4.
  EXPECT_EQ(c.Ink().right, 7);
  EXPECT_EQ(c.Ink().bottom, 5);
  // The focus rectangle: alternate border pixels inverted; twice is nothing.
  PatBlt(c.dc, 0, 0, 12, 12, WHITENESS);
  RECT r{1, 1, 7, 5};
  // The rectangle's border starts at (1, 1), so (1, 1) and (3, 1) are inverted to black while (2,
  // 1) between them is left alone.
  DrawFocusRect(c.dc, &r);
  EXPECT_EQ(c.At(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(c.At(2, 1), RGB(255, 255, 255));
  EXPECT_EQ(c.At(3, 1), RGB(0, 0, 0));
  EXPECT_EQ(c.At(3, 3), RGB(255, 255, 255));
  DrawFocusRect(c.dc, &r);
  // A right side of 0 is Ink's answer for a blank canvas: the second call undid the first.
  EXPECT_EQ(c.Ink().right, 0);
  // A monochrome 8 x 8 pattern: black bits in the text colour, white in the background.
  WORD checker[8];
  // CreateBitmap expects rows padded to 16 bits, hence one WORD for eight pixels. Both bytes of a
  // WORD are equal, so byte order does not matter.
  for (int i = 0; i < 8; ++i) checker[i] = (i & 1) ? 0x5555 : 0xAAAA;
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, checker);
  HBRUSH pattern = CreatePatternBrush(bits);
  SetTextColor(c.dc, RGB(255, 0, 0));
  SetBkColor(c.dc, RGB(0, 0, 255));
  RECT all{0, 0, 12, 12};
  FillRect(c.dc, &all, pattern);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));  // bit 7 of 0xAA is 1: white
  EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(8, 0), RGB(0, 0, 255));  // the pattern repeats every 8 pixels
  // The grey brush is still selected from the start of the test and has to come out before the
  // deletions below.
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {reinterpret_cast<HGDIOBJ>(grey), reinterpret_cast<HGDIOBJ>(pattern), reinterpret_cast<HGDIOBJ>(bits)})
    EXPECT_TRUE(DeleteObject(o));
  // Deleting a stock object reports success yet has no effect, as the GetObjectW call after it
  // shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects stay
  EXPECT_NE(GetObjectW(GetStockObject(WHITE_BRUSH), 0, nullptr), 0);
}

TEST(RasterDc, PolygonRegionsAgreeWithAWindingTestAtPixelCentres) {
  if (auto why = PillowMissing(); !why.empty()) GTEST_SKIP() << why;
  // A pentagram: its centre is wound twice, so only the winding rule fills it.
  const POINT star[] = {{20, 1}, {32, 37}, {1, 14}, {39, 14}, {8, 37}};
  HRGN winding = CreatePolygonRgn(star, 5, WINDING);
  HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
  EXPECT_TRUE(PtInRegion(winding, 20, 20));
  EXPECT_FALSE(PtInRegion(alternate, 20, 20));
  // The oracle gets the rule, the grid's width and height, and the points as "x,y" pairs. It
  // answers with one line per row, in which '1' marks a pixel inside.
  std::string args = "winding 41 40";
  for (const POINT& p : star) args += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  std::istringstream rows(ze::testing::RunOracle(args));
  std::string row;
  int mismatches = 0, y = 0;
  for (; std::getline(rows, row); ++y)
    for (int x = 0; x < int(row.size()); ++x)
      if ((row[size_t(x)] == '1') != bool(PtInRegion(winding, x, y))) ++mismatches;
  // An oracle that printed nothing would also give zero mismatches, so the number of rows is
  // checked too.
  EXPECT_EQ(y, 40);
  EXPECT_EQ(mismatches, 0);
  // Combining, and painting by the DC's ROP2.
  HRGN box = CreateRectRgn(0, 0, 20, 40), both = CreateRectRgn(0, 0, 0, 0);
  // CombineRgn writes into a region that already exists, which is why both was created empty. The
  // box ends before column 20, so x = 15 can be inside the result and x = 25 cannot.
  EXPECT_EQ(CombineRgn(both, winding, box, RGN_AND), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(both, 25, 20));
  EXPECT_TRUE(PtInRegion(both, 15, 20));
  Canvas c(41, 40);
  HBRUSH b = CreateSolidBrush(RGB(0x0F, 0xF0, 0x33));
  RECT all{0, 0, 41, 40};
  HBRUSH grey = CreateSolidBrush(RGB(0xCC, 0xCC, 0xCC));
  FillRect(c.dc, &all, grey);
  SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(b));
  // The brush is ANDed with what is there, channel by channel: 0x0F & 0xCC = 0x0C, 0xF0 & 0xCC =
  // 0xC0, 0x33 & 0xCC = 0.
  SetROP2(c.dc, R2_MASKPEN);
  PaintRgn(c.dc, both);
  EXPECT_EQ(c.At(15, 20), RGB(0x0C, 0xC0, 0x00));  // pen & destination
  EXPECT_EQ(c.At(25, 20), RGB(0xCC, 0xCC, 0xCC));
  // A clip region limits every drawing call.
  SelectClipRgn(c.dc, box);
  FillRect(c.dc, &all, b);
  // The full brush colour, although R2_MASKPEN is still set: FillRect does not go through the DC's
  // ROP2.
  EXPECT_EQ(c.At(19, 0), RGB(0x0F, 0xF0, 0x33));
  EXPECT_EQ(c.At(20, 0), RGB(0xCC, 0xCC, 0xCC));
  RECT clip{};
  EXPECT_EQ(GetClipBox(c.dc, &clip), SIMPLEREGION);
  EXPECT_EQ(clip.right, 20);
  // A null region lifts the clip.
  SelectClipRgn(c.dc, nullptr);
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {reinterpret_cast<HGDIOBJ>(winding), reinterpret_cast<HGDIOBJ>(alternate),
                    reinterpret_cast<HGDIOBJ>(box), reinterpret_cast<HGDIOBJ>(both), reinterpret_cast<HGDIOBJ>(b),
                    reinterpret_cast<HGDIOBJ>(grey)})
    DeleteObject(o);
}

TEST(RasterDc, TurnedTextInksWherePillowDrawsIt) {
  if (auto why = PillowMissing(); !why.empty()) GTEST_SKIP() << why;
  std::ifstream in(ze::testing::TestFontPath(), std::ios::binary);
  std::vector<char> face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(face.empty());
  DWORD faces = 0;
  // Registers the face from memory, so the name given to CreateFontW resolves without the font
  // being installed.
  HANDLE resource = AddFontMemResourceEx(face.data(), DWORD(face.size()), nullptr, &faces);
  ASSERT_NE(resource, nullptr);
  const int ppem = 40;
  for (int angle : {0, 45, -90, 180, 30}) {
    Canvas c(400, 400);
    // The negative height asks for an em of 40 pixels rather than a cell of that height. Angles
    // are in tenths of a degree, so 45 is passed as 450.
    HFONT font = CreateFontW(-ppem, 0, angle * 10, angle * 10, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(font));
    SetBkMode(c.dc, TRANSPARENT);
    // Puts the reference point on the baseline, so text at every angle turns about (200, 200), the
    // same point given to Pillow.
    SetTextAlign(c.dc, TA_BASELINE);
    ASSERT_TRUE(TextOutW(c.dc, 200, 200, u"DRAFT", 5));
    const RECT ours = c.Ink();
    const RECT pillow = ze::testing::PillowInkBox(ppem, angle, "DRAFT", {{200, 200}});
    // The boxes around the ink are compared, with two pixels of slack per side; the shapes of the
    // letters inside are not checked.
    EXPECT_NEAR(ours.left, pillow.left, 2) << angle;
    EXPECT_NEAR(ours.top, pillow.top, 2) << angle;
    EXPECT_NEAR(ours.right, pillow.right, 2) << angle;
    EXPECT_NEAR(ours.bottom, pillow.bottom, 2) << angle;
    SelectObject(c.dc, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
  }
  // Top and bottom alignment move the baseline by the ascent and descent.
  Canvas c(200, 100);
  HFONT font = CreateFontW(-ppem, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
  HGDIOBJ old = SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(font));
  SetBkMode(c.dc, TRANSPARENT);
  SetTextAlign(c.dc, TA_BOTTOM);
  TextOutW(c.dc, 10, 60, u"x", 1);
  // The cell's bottom is at 60 and an x has no descender, so its ink ends higher by the descent.
  // The next check bounds that gap to less than 20 pixels.
  EXPECT_LT(c.Ink().bottom, 60);
  EXPECT_GT(c.Ink().bottom, 60 - ppem / 2);
  // Opaque text fills its cell with the background colour; ETO_CLIPPED cuts.
  PatBlt(c.dc, 0, 0, 200, 100, WHITENESS);
  SetTextAlign(c.dc, TA_TOP);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 255));
  TextOutW(c.dc, 10, 10, u"i", 1);
  // The corner of the cell, which the letter itself does not reach, so the colour there is the
  // background's.
  EXPECT_EQ(c.At(10, 10), RGB(0, 0, 255));
  // Back to transparent, or the filled cell would count as ink in the measurements below.
  SetBkMode(c.dc, TRANSPARENT);
  PatBlt(c.dc, 0, 0, 200, 100, WHITENESS);
  RECT cut{0, 0, 200, 20};
  ExtTextOutW(c.dc, 10, 10, ETO_CLIPPED, &cut, u"H", 1, nullptr);
  // An H of this size starting at y = 10 would reach below 20, so the ink ends exactly at the
  // clip's exclusive bottom.
  EXPECT_EQ(c.Ink().bottom, 20);
  // An end ellipsis keeps the text inside its rectangle.
  PatBlt(c.dc, 0, 0, 200, 100, WHITENESS);
  RECT line{0, 0, 120, 60};
  DrawTextW(c.dc, u"WATERMARK TEXT", -1, &line, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(c.Ink().right, 120);
  // The lower bound shows that the text was shortened near the edge rather than dropped.
  EXPECT_GT(c.Ink().right, 80);
  SelectObject(c.dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));
  // Goes last, after the fonts made from this face have been deleted.
  RemoveFontMemResourceEx(resource);
}

TEST(RasterDc, DibSectionsAndDibsKeepTheirOwnLayouts) {
  // An 8-bit bottom-up DIB section with a full 256-entry table.
  std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
  // A positive height means the rows are stored bottom-up. With the colour count left at 0, an
  // 8-bit DIB has the full 256 entries.
  info->bmiHeader = {sizeof(BITMAPINFOHEADER), 5, 3, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  auto* table = reinterpret_cast<RGBQUAD*>(header.data() + sizeof(BITMAPINFOHEADER));
  // RGBQUAD stores blue, green, red: entry 7 is blue 7, green 248, red 3, which reads back as
  // RGB(3, 248, 7).
  for (int i = 0; i < 256; ++i) table[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  BYTE* b = static_cast<BYTE*>(bits);
  b[0] = 7;  // the bottom row's first pixel (rows are padded to 8 bytes)
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(section));
  EXPECT_EQ(GetPixel(dc, 0, 2), RGB(3, 248, 7));
  // Drawing writes the nearest table entry back into the section's memory.
  SetPixel(dc, 1, 0, RGB(100, 55, 200));
  // Entry 200 is blue 200, green 55, red 100, an exact match. The top row comes last in memory, so
  // its second pixel is at 2 * 8 + 1 = 17.
  EXPECT_EQ(b[2 * 8 + 1], 200);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(reinterpret_cast<HGDIOBJ>(section), sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidthBytes, 8);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  // A 16-bit (5-5-5) section: drawing writes the channels' top five bits.
  BITMAPINFOHEADER wide{sizeof(BITMAPINFOHEADER), 2, -1, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  void* words = nullptr;
  HBITMAP section16 = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&wide), DIB_RGB_COLORS, &words,
                                       nullptr, 0);
  ASSERT_NE(section16, nullptr);
  HDC dc16 = CreateCompatibleDC(nullptr);
  HGDIOBJ old16 = SelectObject(dc16, reinterpret_cast<HGDIOBJ>(section16));
  SetPixel(dc16, 1, 0, RGB(0, 132, 173));
  // Green 132 >> 3 is 16 and blue 173 >> 3 is 21, so the pixel is 16 << 5 | 21 = 0x0215, stored
  // low byte first. The second pixel begins at byte 2.
  EXPECT_EQ(static_cast<BYTE*>(words)[2], 0x15);
  EXPECT_EQ(static_cast<BYTE*>(words)[3], 0x02);
  // Five bits are widened by repeating the top ones: 16 becomes 128 + 4 = 132 and 21 becomes 168 +
  // 5 = 173, so these values survive the round trip.
  EXPECT_EQ(GetPixel(dc16, 1, 0), RGB(0, 132, 173));
  SelectObject(dc16, old16);
  DeleteObject(reinterpret_cast<HGDIOBJ>(section16));
  DeleteDC(dc16);
  // 1, 4, 16 and 24-bit DIBs drawn straight onto a colour DC.
  Canvas c(4, 4);
  struct Dib {
    WORD bpp;
    // In the indexed rows the first pixel is entry 0 and the second entry 1: 0x40 starts with bits
    // 0 and 1, and 0x01 holds the nibbles 0 and 1. The 24-bit row stores blue first and pads 6
    // bytes to 8.
    std::vector<BYTE> row;  // one row, padded
    COLORREF first, second;
  } dibs[] = {{1, {0x40, 0, 0, 0}, RGB(10, 20, 30), RGB(40, 50, 60)},
              {4, {0x01, 0, 0, 0}, RGB(10, 20, 30), RGB(40, 50, 60)},
              {24, {30, 20, 10, 60, 50, 40, 0, 0}, RGB(10, 20, 30), RGB(40, 50, 60)},
              // 5-5-5: 0x7C00 pure red, 0x0215 = (0, 16, 21) widened to (0, 132, 173).
              {16, {0x00, 0x7C, 0x15, 0x02}, RGB(255, 0, 0), RGB(0, 132, 173)}};
  for (const auto& d : dibs) {
    // Room for two table entries is reserved at every depth; the 16 and 24-bit cases do not use
    // them.
    std::vector<BYTE> h(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
    auto* i = reinterpret_cast<BITMAPINFO*>(h.data());
    i->bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 1, 1, d.bpp, BI_RGB, 0, 0, 0, d.bpp <= 8 ? 2u : 0u, 0};
    auto* t = reinterpret_cast<RGBQUAD*>(h.data() + sizeof(BITMAPINFOHEADER));
    t[0] = {30, 20, 10, 0};
    t[1] = {60, 50, 40, 0};
    // Draws a 2 x 1 strip at (2, 1); the return value is the number of scan lines set.
    ASSERT_EQ(SetDIBitsToDevice(c.dc, 2, 1, 2, 1, 0, 0, 0, 1, d.row.data(), i, DIB_RGB_COLORS), 1) << d.bpp;
    EXPECT_EQ(c.At(2, 1), d.first) << d.bpp;
    EXPECT_EQ(c.At(3, 1), d.second) << d.bpp;
  }
  // Headers that promise what they cannot hold are refused.
  BITMAPINFOHEADER bad[] = {{sizeof(BITMAPINFOHEADER), 0, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0},
                            {sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, 1, 0, 0, 0, 0, 0},
                            {sizeof(BITMAPINFOHEADER), 1 << 20, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0},
                            {12, 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
  // In turn: a width of zero, a compression other than BI_RGB, a width of 1048576 pixels, and a
  // header size of 12.
  for (const auto& h : bad)
    EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0),
              nullptr);
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(section));
  DeleteDC(dc);
}

TEST(RasterDc, SavedStatesComeBackAndABitmapLivesInOneDc) {
  Canvas c(4, 4);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  const int level = SaveDC(c.dc);
  SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(red));
  SetTextColor(c.dc, RGB(1, 2, 3));
  // Logical (0, 0) now falls on device pixel (1, 1), so the black pixel is found at (1, 1) once
  // the origin is restored.
  SetViewportOrgEx(c.dc, 1, 1, nullptr);
  SetPixel(c.dc, 0, 0, RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));
  // Brings back the pen, the text colour and the origin together, and uses up the saved level.
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 0));  // drawn at the moved origin
  // SelectObject returns the pen it replaces, which shows that the restore had put the black one
  // back.
  EXPECT_EQ(SelectObject(c.dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
  EXPECT_FALSE(RestoreDC(c.dc, 1));  // nothing saved any more
  // A bitmap selected into one DC cannot go into another.
  HDC other = CreateCompatibleDC(nullptr);
  // The canvas still has this bitmap selected, so the second DC must refuse it.
  EXPECT_EQ(SelectObject(other, reinterpret_cast<HGDIOBJ>(c.bitmap)), nullptr);
  DeleteDC(other);
  EXPECT_EQ(GetDeviceCaps(c.dc, 12), 32);
  DeleteObject(reinterpret_cast<HGDIOBJ>(red));
}

TEST(RasterDc, PngOfAMixedPictureDecodesToItsPixels) {
  if (auto why = PillowMissing(); !why.empty()) GTEST_SKIP() << why;
  for (bool mono : {false, true}) {
    Canvas c(61, 23, mono);
    HBRUSH b = CreateSolidBrush(RGB(20, 140, 230));
    HPEN p = CreatePen(PS_SOLID, 3, RGB(240, 10, 10));
    SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(b));
    SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(p));
    Ellipse(c.dc, 3, 2, 40, 20);
    const POINT tri[] = {{42, 2}, {60, 20}, {42, 20}};
    Polygon(c.dc, tri, 3);
    RECT focus{1, 1, 60, 22};
    DrawFocusRect(c.dc, &focus);
    const std::string path = TempPath(mono ? "mono.png" : "colour.png");
    // The bitmap is written while still selected into the canvas, so the file can be compared with
    // GetPixel afterwards.
    ASSERT_TRUE(ze::ui::WriteBitmapPng(c.bitmap, path));
    auto decoded = DecodeWithPillow(path);
    ASSERT_EQ(decoded.width, 61);
    ASSERT_EQ(decoded.height, 23);
    EXPECT_EQ(decoded.mode, mono ? "L" : "RGB");
    // Differences are counted instead of asserted one by one, so a failure reports a single
    // number.
    int differ = 0;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 61; ++x) {
        // A COLORREF has red in its low byte, so shifting by 8 * k yields red, green, blue in the
        // order of the decoded bytes.
        const COLORREF want = c.At(x, y);
        if (mono) differ += decoded.bytes[size_t(y * 61 + x)] != (want ? 255 : 0);
        else
          for (int k = 0; k < 3; ++k) differ += decoded.bytes[size_t((y * 61 + x) * 3 + k)] != ((want >> (8 * k)) & 0xFF);
      }
    EXPECT_EQ(differ, 0) << mono;
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
    DeleteObject(reinterpret_cast<HGDIOBJ>(p));
    std::remove(path.c_str());
  }
}

TEST(RasterDc, TraceRecordsCallsRectanglesBitmapsAndRops) {
  Canvas source(4, 4), c(10, 10);
  ze::ui::TraceDc(c.dc, true);
  BitBlt(c.dc, 1, 2, 3, 4, source.dc, 0, 0, SRCAND);
  RECT r{0, 0, 5, 5};
  FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  auto trace = ze::ui::TakeDcTrace(c.dc);
  // The canvas constructors painted before tracing was turned on, so just the two calls above are
  // recorded.
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].call, "BitBlt");
  // The size is turned into exclusive edges: 1 + 3 = 4 and 2 + 4 = 6.
  EXPECT_EQ(trace[0].rect.right, 4);
  EXPECT_EQ(trace[0].rect.bottom, 6);
  EXPECT_EQ(trace[0].bitmap, reinterpret_cast<HGDIOBJ>(source.bitmap));
  EXPECT_EQ(trace[0].rop, SRCAND);
  EXPECT_EQ(trace[1].call, "FillRect");
}

}  // namespace

namespace {

// The caller owns the palette and has to deselect it before deleting it. LOGPALETTE already
// contains one entry, so the block is one entry larger than the list needs.
HPALETTE MakePalette(std::initializer_list<PALETTEENTRY> entries) {
  std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* p = reinterpret_cast<LOGPALETTE*>(block.data());
  p->palVersion = 0x300;
  p->palNumEntries = static_cast<WORD>(entries.size());
  std::copy(entries.begin(), entries.end(), p->palPalEntry);
  return CreatePalette(p);
}

// Returns the colour that actually shows after the fill, which on a palette device can differ from
// the one asked for.
COLORREF FillWith(Canvas& c, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  RECT r{0, 0, 4, 4};
  FillRect(c.dc, &r, b);
  DeleteObject(reinterpret_cast<HGDIOBJ>(b));
  return c.At(1, 1);
}

// Declared ahead of the canvases, so it is destroyed after them and they live under a single mode.
// The destructor switches palette mode off whatever it was before, so nested scopes would not
// restore an outer one.
struct PaletteDeviceScope {
  explicit PaletteDeviceScope(bool on) { ze::ui::UsePaletteDevice(on); }
  ~PaletteDeviceScope() { ze::ui::UsePaletteDevice(false); }
};

}  // namespace

// A true-colour display: palettes only name colours. PALETTEINDEX reads the
// selected palette (the fixed colours without one), nothing is realized.
TEST(RasterPalette, TrueColourDrawsEveryColourAndPaletteIndexesTheSelectedPalette) {
  PaletteDeviceScope scope(false);
  Canvas c(8, 8);
  EXPECT_EQ(GetDeviceCaps(c.dc, SIZEPALETTE), 0);
  EXPECT_EQ(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetSystemPaletteEntries(c.dc, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetNearestColor(c.dc, RGB(10, 200, 30)), RGB(10, 200, 30));
  // The 20 fixed colours sit at entries 0 to 9 and 246 to 255, so index 13 is the fourth of the
  // upper group: 246 + 3 = 249.
  EXPECT_EQ(FillWith(c, PALETTEINDEX(13)), RGB(255, 0, 0));  // fixed entry 249
  HPALETTE p = MakePalette({{1, 2, 3, 0}, {4, 5, 6, 0}, {10, 200, 30, 0}});
  EXPECT_EQ(SelectPalette(c.dc, p, FALSE), nullptr);
  EXPECT_EQ(RealizePalette(c.dc), 0u);
  EXPECT_EQ(FillWith(c, PALETTEINDEX(2)), RGB(10, 200, 30));
  EXPECT_EQ(FillWith(c, PALETTEINDEX(9)), RGB(1, 2, 3));  // past the end: entry 0
  EXPECT_EQ(GetNearestColor(c.dc, PALETTEINDEX(1)), RGB(4, 5, 6));
  // The selected palette is part of the saved state: after RestoreDC, index 2 reads from p again.
  const int saved = SaveDC(c.dc);
  EXPECT_EQ(SelectPalette(c.dc, nullptr, FALSE), p);
  EXPECT_EQ(FillWith(c, PALETTEINDEX(2)), RGB(0, 128, 0));  // fixed entry 2
  RestoreDC(c.dc, saved);
  EXPECT_EQ(FillWith(c, PALETTEINDEX(2)), RGB(10, 200, 30));
  SelectPalette(c.dc, nullptr, FALSE);
  DeleteObject(reinterpret_cast<HGDIOBJ>(p));
}

// A 256-colour display: colours show as the nearest the device holds until
// a palette claims them; a second realization changes nothing; the next
// foreground palette takes the entries; a background one claims only free
// entries; a deleted palette gives its entries back.
TEST(RasterPalette, ThePaletteDeviceShowsOnlyWhatItHolds) {
  PaletteDeviceScope scope(true);
  Canvas c(8, 8);
  EXPECT_EQ(GetDeviceCaps(c.dc, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(c.dc, NUMRESERVED), 20);
  EXPECT_NE(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(c.dc, 12 /* BITSPIXEL */), 8);
  std::vector<PALETTEENTRY> system(256);
  ASSERT_EQ(GetSystemPaletteEntries(c.dc, 0, 256, system.data()), 256u);
  EXPECT_EQ(system[249].peRed, 255);
  EXPECT_EQ(system[249].peGreen, 0);

  // Bright green is 55 away in the green channel while dark green (0, 128, 0) is 72 away, so
  // bright green is the nearest fixed colour.
  EXPECT_EQ(FillWith(c, RGB(10, 200, 30)), RGB(0, 255, 0));
  EXPECT_EQ(GetNearestColor(c.dc, RGB(10, 200, 30)), RGB(0, 255, 0));
  EXPECT_EQ(GetNearestColor(c.dc, RGB(255, 0, 255)), RGB(255, 0, 255));  // a fixed colour
  // White is held already: two entries change.
  HPALETTE p = MakePalette({{10, 200, 30, 0}, {255, 255, 255, 0}, {1, 2, 3, 0}});
  SelectPalette(c.dc, p, FALSE);
  EXPECT_EQ(RealizePalette(c.dc), 2u);
  EXPECT_EQ(RealizePalette(c.dc), 0u);
  EXPECT_EQ(FillWith(c, RGB(10, 200, 30)), RGB(10, 200, 30));
  EXPECT_EQ(FillWith(c, PALETTEINDEX(2)), RGB(1, 2, 3));
  // Entry 10 is the first after the lower ten fixed colours, and p's first colour went there.
  ASSERT_EQ(GetSystemPaletteEntries(c.dc, 10, 1, system.data()), 1u);
  EXPECT_EQ(system[0].peGreen, 200);

  // A reserved entry takes an entry of its own even for a colour held.
  Canvas other(8, 8);
  HPALETTE q = MakePalette({{0, 0, 0, PC_RESERVED}, {90, 90, 200, 0}});
  SelectPalette(other.dc, q, FALSE);
  // The reserved black counts although black is a fixed colour, so both entries of q are claimed.
  EXPECT_EQ(RealizePalette(other.dc), 2u);
  EXPECT_EQ(FillWith(c, RGB(10, 200, 30)), RGB(0, 255, 0));  // p lost its entries
  EXPECT_EQ(FillWith(other, RGB(90, 90, 200)), RGB(90, 90, 200));
  // In the background p claims free entries and keeps q's.
  SelectPalette(c.dc, p, TRUE);
  // The same two colours as before: white is still held, and the others go into entries that q
  // does not occupy.
  EXPECT_EQ(RealizePalette(c.dc), 2u);
  EXPECT_EQ(FillWith(other, RGB(90, 90, 200)), RGB(90, 90, 200));
  EXPECT_EQ(FillWith(c, RGB(10, 200, 30)), RGB(10, 200, 30));
  SelectPalette(other.dc, nullptr, FALSE);
  DeleteObject(reinterpret_cast<HGDIOBJ>(q));
  // With q gone its blue is no longer held, and the fixed grey is the nearest colour left.
  EXPECT_EQ(FillWith(other, RGB(90, 90, 200)), RGB(128, 128, 128));

  // A DIB put into a colour bitmap shows in the device's colours.
  struct {
    // The header is followed directly by its two colours, the layout of a BITMAPINFO. The colours
    // are stored blue first: (10, 200, 30) and (91, 90, 200).
    BITMAPINFOHEADER h;
    RGBQUAD colours[2];
  } info{{40, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {{30, 200, 10, 0}, {200, 90, 91, 0}}};
  // Two one-byte indexes, then padding to the 4-byte row.
  const BYTE bits[4] = {0, 1, 0, 0};
  HBITMAP dib = CreateCompatibleBitmap(c.dc, 2, 1);
  ASSERT_EQ(SetDIBits(c.dc, dib, 0, 1, bits, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS), 1);
  int w = 0, h = 0;
  std::vector<DWORD> px;
  ASSERT_TRUE(ze::ui::BitmapPixels(dib, &w, &h, &px));
  EXPECT_EQ(px[0], 0x0AC81Eu);  // (10, 200, 30): p holds it
  EXPECT_EQ(px[1], 0x808080u);  // (91, 90, 200) is nearest the fixed grey
  DeleteObject(reinterpret_cast<HGDIOBJ>(dib));
  // Deselected first, so that the palette can be deleted.
  SelectPalette(c.dc, nullptr, FALSE);
  DeleteObject(reinterpret_cast<HGDIOBJ>(p));
}
