// Text calls by road: printer fonts as labels or PCL text, TrueType faces
// standing in for printer fonts, soft fonts and glyph bitmaps; read back
// through the strict job reader.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "driver/pcl/gdi/tests/text_fixture.h"
#include "platform/strings/wide.h"

namespace ze::testing {
namespace {

class LabelTest : public TextTest {
 protected:
  // The loaded record of a printer font, to give it a style or cells.
  LoadedFont& Loaded(const char16_t* name) { return pdev_->fonts->fonts[FontIndex(name) - 1]; }
  DeviceFontRecord& Record(const char16_t* name) { return const_cast<DeviceFontRecord&>(*Loaded(name).record); }
  // A character-cell table of (code, advance, offset) rows, ascending.
  void Cells(const char16_t* name, std::vector<BYTE>& table, const std::vector<std::array<int, 3>>& rows) {
    table.clear();
    for (const auto& r : rows)
      for (int v : r) table.push_back(static_cast<BYTE>(v)), table.push_back(static_cast<BYTE>(v >> 8));
    Loaded(name).cellTable = rows.empty() ? nullptr : table.data();
    Record(name).cellTableEntries.set(static_cast<DWORD>(rows.size()));
  }
};

std::vector<std::string> Texts(const ParsedJob& job) {
  std::vector<std::string> out;
  for (const JobItem& i : job.items)
    if (i.kind == JobItem::kText) out.push_back(i.text);
  return out;
}

size_t Headers(const ParsedJob& job, int format) {
  size_t n = 0;
  for (const JobItem& i : job.items)
    if (i.kind == JobItem::kEscape && i.text.rfind(")s", 0) == 0 && i.text.back() == 'W' && i.data.size() > 2 &&
        static_cast<BYTE>(i.data[2]) == format)
      ++n;
  return n;
}

size_t Characters(const ParsedJob& job) {
  size_t n = 0;
  for (const JobItem& i : job.items)
    n += i.kind == JobItem::kEscape && i.text.rfind("(s", 0) == 0 && i.text.back() == 'W' && !i.data.empty() &&
         i.data[1] == 0;  // first blocks only
  return n;
}

TEST_F(LabelTest, StandardFontIsWrittenOnceAndByKind) {
  FONTOBJ* courier = DeviceFont(u"Courier", 100);
  ASSERT_TRUE(Draw(Text(courier, u"AB"), courier));
  ASSERT_TRUE(Draw(Text(courier, u"CD", 300, 700), courier));
  FONTOBJ* helvetica = DeviceFont(u"Helvetica", 100);
  ASSERT_TRUE(Draw(Text(helvetica, u"E"), helvetica));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const auto hpgl = Hpgl(job);
  std::vector<std::string> sd;
  for (const std::string& h : hpgl)
    if (h.rfind("SD", 0) == 0) sd.push_back(h);
  ASSERT_EQ(sd.size(), 2u);  // Courier once for both calls, then Helvetica
  // Fixed pitch: pitch (3), no height (4); proportional: height 12 points, no pitch.
  EXPECT_EQ(sd[0].rfind("SD1,629,2,0,3,", 0), 0u) << sd[0];
  EXPECT_EQ(sd[0].find(",4,"), std::string::npos) << sd[0];
  EXPECT_NE(sd[0].find(",7,4099"), std::string::npos) << sd[0];
  EXPECT_EQ(sd[1], "SD1,629,2,1,4,12,5,0,6,0,7,24580") << sd[1];
  EXPECT_EQ(CountPrefix(hpgl, "SB1"), 1u);
  // The same font in PCL, and the characters as PCL text at the cursor.
  EXPECT_EQ(Items(job, "(19U").size(), 2u);
  EXPECT_EQ(Items(job, "(s4099T").size(), 1u);
  EXPECT_EQ(Texts(job), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(LabelTest, CodePagesChooseSymbolSetsAndBytes) {
  FONTOBJ* helvetica = DeviceFont(u"Helvetica", 100);
  // Central European text in a "19U" font selects 9E; its characters go
  // as code page 1250 bytes (Python: "éÄ".encode("cp1250") == b"\xe9\xc4").
  STROBJ* central = Text(helvetica, u"\u00E9\u00C4");
  ze::gdi::SetTextCodePage(central, 1250);
  ASSERT_TRUE(Draw(central, helvetica));
  // The euro sign is byte 128 of 1252; U+0100 is not a character of it and
  // stays undone for the next road.
  STROBJ* western = Text(helvetica, u"\u20AC\u0100A", 300, 700);
  BYTE done[3] = {};
  ASSERT_TRUE(DeviceFontText(&device_, western, helvetica, nullptr, nullptr, nullptr, ink_, nullptr, nullptr, 0x0D0D,
                             done, -1));
  EXPECT_EQ(done[0], 1);
  EXPECT_EQ(done[1], 0);
  EXPECT_EQ(done[2], 1);
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(Items(job, "(9E").size(), 1u);
  EXPECT_EQ(Texts(job), (std::vector<std::string>{"\xE9", "\xC4", "\x80", "A"}));
}

TEST_F(LabelTest, DoubleByteLabelsEndWithZeroAndEtx) {
  FreeDeviceFontDirectory(pdev_->fonts);
  ze::locale::SetSystemDefaultLocale(1041);
  pdev_->fonts = LoadDeviceFontDirectory(printer_, pdev_->model);
  InitDeviceFontLists(pdev_);
  FONTOBJ* kaku = DeviceFont(u"Kaku Gothic", 100);
  // Python: "あA".encode("cp932") == b"\x82\xa0A". As PCL text first, then
  // (without direct characters) as labels.
  ASSERT_TRUE(Draw(Text(kaku, u"\u3042"), kaku));
  pdev_->vec.directChars = false;
  ASSERT_TRUE(Draw(Text(kaku, u"\u3042A", 300, 700), kaku));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const auto hpgl = Hpgl(job);
  EXPECT_EQ(CountPrefix(hpgl, "LM1"), 1u);
  EXPECT_EQ(CountPrefix(hpgl, std::string("LB\x82\xA0\0\x03", 6)), 1u);
  EXPECT_EQ(CountPrefix(hpgl, std::string("LB\0A\0\x03", 6)), 1u);
  EXPECT_EQ(Items(job, "&t31P").size(), 1u);  // double-byte parsing under 932
  EXPECT_EQ(Texts(job), std::vector<std::string>{"\x82\xA0"});
}

TEST_F(LabelTest, DirectionsOfTurnedPrinterFonts) {
  struct Case {
    XFORML m;
    const char* written;  // nothing: ""
  } cases[] = {
      {{0, -0.1f, 0.1f, 0, 0, 0}, "DI0,1"},   // a quarter turn
      {{0, 0.1f, -0.1f, 0, 0, 0}, "DI0,-1"},  // the other quarter
      {{-0.1f, 0, 0, -0.1f, 0, 0}, "DI-1,0"}, // a half turn
      {{0.1f, 0, 0, 0.1f, 0, 0}, "DI"},       // upright again after a turn
      {{0.1f, 0, 0, 0.1f, 0, 0}, ""},         // and nothing while upright
  };
  FONTOBJ* f = DeviceFont(u"Courier", 100);
  for (const Case& c : cases) {
    ASSERT_TRUE(ze::gdi::SetFontTransform(f, c.m));
    const ULONGLONG before = pdev_->spoolTotal;
    ASSERT_TRUE(SetLabelDirection(pdev_, f, TRUE));
    if (!*c.written) { EXPECT_EQ(pdev_->spoolTotal, before); }
  }
  const auto hpgl = Hpgl(Read());
  EXPECT_EQ(hpgl, (std::vector<std::string>{"DI0,1", "DI0,-1", "DI-1,0", "DI"}));
}

// Printer fonts of the transparent-data style: the characters go as 1252
// bytes with no font selection or placement, framed by ESC/b#W and "@"
// when the style asks for it (Python: "A é€".encode("cp1252") ==
// b"A \xe9\x80"; U+00A0 goes as a space).
TEST_F(LabelTest, TransparentDataFontsSendTheirBytes) {
  struct Case {
    DWORD style;
    std::vector<std::string> texts;
    const char* framed;  // the ESC/b#W data, or null
  } cases[] = {
      {0x1, {"A \xE9\x80"}, nullptr},
      {0x81, {}, "A \xE9\x80@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Record(u"Courier").style.set(c.style);
    FONTOBJ* courier = DeviceFont(u"Courier", 100);
    ASSERT_TRUE(Draw(Text(courier, u"A\u00A0\u00E9\u20AC"), courier));
    const ParsedJob job = Read();
    ASSERT_TRUE(job.ok()) << job.error;
    EXPECT_EQ(Texts(job), c.texts);
    const auto frames = Items(job, "/bW");
    if (c.framed) {
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0]->text, "/b5W");  // four characters and the "@"
      EXPECT_EQ(frames[0]->data, c.framed);
    } else {
      EXPECT_TRUE(frames.empty());
    }
    EXPECT_EQ(CountPrefix(Hpgl(job), "SD"), 0u);
    EXPECT_EQ(CountPrefix(Hpgl(job), "LB"), 0u);
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc_));
  }
}

// The cell table is searched by halving, inside its rows: first, last and
// middle rows found, codes between or beyond them not, a one-row table
// too. At 1000 pixels per em (16 font units are 16 pixels) the advance
// and offset come back unscaled.
TEST_F(LabelTest, CellTablesAreSearchedInsideTheirRows) {
  FONTOBJ* f = DeviceFont(u"Courier", 1000);
  const LONG face = FontIndex(u"Courier");
  std::vector<BYTE> table;
  struct Case {
    std::vector<std::array<int, 3>> rows;
    WORD code;
    int found, advance, offset;
  } cases[] = {
      {{{0x20, 600, 0}, {0x41, 610, -5}, {0x42, 620, 7}, {0x7E, 630, 0}, {0xFFFF, 640, 1}}, 0x20, 1, 600, 0},
      {{{0x20, 600, 0}, {0x41, 610, -5}, {0x42, 620, 7}, {0x7E, 630, 0}, {0xFFFF, 640, 1}}, 0xFFFF, 1, 640, 1},
      {{{0x20, 600, 0}, {0x41, 610, -5}, {0x42, 620, 7}, {0x7E, 630, 0}, {0xFFFF, 640, 1}}, 0x41, 1, 610, -5},
      {{{0x20, 600, 0}, {0x41, 610, -5}, {0x42, 620, 7}, {0x7E, 630, 0}, {0xFFFF, 640, 1}}, 0x1F, 0, 0, 0},
      {{{0x20, 600, 0}, {0x41, 610, -5}, {0x42, 620, 7}, {0x7E, 630, 0}, {0xFFFF, 640, 1}}, 0x43, 0, 0, 0},
      {{{0x41, 500, 2}}, 0x41, 1, 500, 2},
      {{{0x41, 500, 2}}, 0x42, 0, 0, 0},
      {{}, 0x41, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Cells(u"Courier", table, c.rows);
    table.shrink_to_fit();  // a read past the rows is caught under the sanitizer
    Cells(u"Courier", table, c.rows);
    LONG out[3] = {};
    ASSERT_EQ(LookupCharCell(pdev_, f, face, c.code, out), c.found);
    if (c.found) {
      EXPECT_EQ(out[0], c.code);
      EXPECT_EQ(out[1], c.advance);
      EXPECT_EQ(out[2], c.offset);
    }
  }
  Cells(u"Courier", table, {});
}

// A fixed-pitch printer font takes its pitch from the cell of the space
// when its table has one: twice the cell, half the pitch; a table without
// the space keeps the pitch of the font box.
TEST_F(LabelTest, TheSpaceCellSetsAFixedPitch) {
  std::vector<BYTE> table;
  const std::vector<std::vector<std::array<int, 3>>> tables = {
      {}, {{0x20, 1200, 0}, {0x41, 600, 0}}, {{0x20, 2400, 0}, {0x41, 600, 0}}, {{0x41, 600, 0}}};
  LONG y = 600;
  for (const auto& rows : tables) {
    Cells(u"Courier", table, rows);
    FONTOBJ* courier = DeviceFont(u"Courier", 100);
    ASSERT_TRUE(Draw(Text(courier, u"A", 300, y += 100), courier));
  }
  Cells(u"Courier", table, {});
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  std::vector<double> pitch;
  for (const std::string& h : Hpgl(job))
    if (h.rfind("SD1,629,2,0,3,", 0) == 0) pitch.push_back(std::strtod(h.c_str() + 14, nullptr));
  ASSERT_EQ(pitch.size(), 4u);
  EXPECT_NE(pitch[1], pitch[0]);
  EXPECT_NEAR(pitch[2] * 2, pitch[1], pitch[1] * 0.01);
  EXPECT_EQ(pitch[3], pitch[0]);
}

TEST_F(LabelTest, TransformsThePrinterCannotFollow) {
  struct Case {
    float a, b, c, d;
    bool unsupported;
  } cases[] = {
      {1, 0, 0, 1, false},        {1, 0, 0, 1.1f, false},     {1, 0, 0, 1.101f, true},
      {0, 1, -1.1f, 0, false},    {0, 1, -1.101f, 0, true},   {0, 1, 1, 0, true},  // same signs
      {-1, 0, 0, -1, false},      {0.866f, 0.5f, -0.5f, 0.866f, true},              // 30 degrees
  };
  FONTOBJ* f = DeviceFont(u"Courier", 100);
  for (const Case& c : cases) {
    ASSERT_TRUE(ze::gdi::SetFontTransform(f, {c.a, c.b, c.c, c.d, 0, 0}));
    EXPECT_EQ(IsTransformUnsupported(pdev_, f, nullptr) != 0, c.unsupported) << c.a << " " << c.b << " " << c.c << " " << c.d;
  }
  // Outlines on a printer that turns characters: everything goes.
  pdev_->devmode.pub.dmTTOption.set(4);
  pdev_->printerData.charRotate = 1;
  EXPECT_FALSE(IsTransformUnsupported(pdev_, f, nullptr));
}

class DispatchTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    UseSans();
  }
};

TEST_F(DispatchTest, GreekSystemsPrintEverythingAsGlyphBitmaps) {
  ze::locale::SetSystemDefaultLocale(1032);
  FONTOBJ* courier = DeviceFont(u"Courier", 100);
  ASSERT_TRUE(Draw(Text(courier, u"AB"), courier));
  ASSERT_TRUE(Draw(Sans(u"C", nullptr, 0, 800), sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(CountPrefix(Hpgl(job), "SD"), 0u);
  EXPECT_EQ(Headers(job, 20) + Headers(job, 15), 0u);
  // The printer font's two glyphs have no bits of their own: only the
  // TrueType glyph reaches the page, as one raster image.
  EXPECT_EQ(job.rasters.size(), 1u);
}

TEST_F(DispatchTest, SubstitutedFacesLeaveUnprintableGlyphsToASoftFont) {
  Substitute({{u"DejaVu Sans", FontIndex(u"Helvetica") - 1}});
  ASSERT_TRUE(Draw(Sans(u"A\u0100B"), sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(CountPrefix(Hpgl(job), "SD1,629,2,1,4,12,5,0,6,0,7,24580"), 1u);
  // A and B by the printer font; U+0100 by a bitmap soft font, as its code
  // in 1252 ("?": the character converts to the default).
  EXPECT_EQ(Texts(job), (std::vector<std::string>{"A", "B", "?"}));
  EXPECT_EQ(Headers(job, 20), 1u);
  EXPECT_EQ(Characters(job), 1u);
  EXPECT_TRUE(job.rasters.empty());
}

TEST_F(DispatchTest, CyrillicInASubstituteOtherThanCourierOrTimesTakesTheBitmapRoad) {
  Substitute({{u"DejaVu Sans", FontIndex(u"Helvetica") - 1}});
  STROBJ* t = Sans(u"\u0416\u0416");
  ze::gdi::SetTextCodePage(t, 1251);
  ASSERT_TRUE(Draw(t, sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  // The printer font prints nothing; the soft font prints the character
  // by its 1251 code (Python: "Ж".encode("cp1251") == b"\xc6").
  EXPECT_EQ(Texts(job), (std::vector<std::string>{"\xC6", "\xC6"}));
  EXPECT_EQ(CountPrefix(Hpgl(job), "LB"), 0u);
  EXPECT_EQ(Headers(job, 20), 1u);
  EXPECT_EQ(Characters(job), 1u);  // one character, printed twice
}

TEST_F(DispatchTest, SimulatedBoldWithoutABoldMemberGoesToSoftFonts) {
  Substitute({{u"DejaVu Sans", FontIndex(u"Arial") - 1}});
  Face bold(FileBytes(kSansFile), u"DejaVu Sans", 100, FW_BOLD);
  ASSERT_TRUE(bold.obj && (bold.obj->flFontType & FO_SIM_BOLD));
  ASSERT_TRUE(Draw(Sans(u"AB", bold.obj), bold.obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(CountPrefix(Hpgl(job), "SD1,629,2,1,4"), 0u);  // no printer font
  EXPECT_EQ(Headers(job, 20), 1u);
  EXPECT_EQ(Characters(job), 2u);
}

TEST_F(DispatchTest, TurnedOutlineTextIsABitmapFontUnlessCharactersRotate) {
  pdev_->devmode.pub.dmTTOption.set(4);
  const float c = 0.0488f * std::cos(0.5236f), s = 0.0488f * std::sin(0.5236f);
  ASSERT_TRUE(ze::gdi::SetFontTransform(sans_->obj, {c, -s, s, c, 0, 0}));
  ASSERT_TRUE(Draw(Sans(u"A"), sans_->obj));
  ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(Headers(job, 20), 1u);
  EXPECT_EQ(Headers(job, 15), 0u);

  FreeSoftFonts(pdev_);
  jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc_));
  ResetTextState(pdev_);
  pdev_->printerData.charRotate = 1;
  ASSERT_TRUE(Draw(Sans(u"A"), sans_->obj));
  job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(Headers(job, 15), 1u);
  EXPECT_EQ(CountPrefix(Hpgl(job), "DI"), 1u);  // the turn, as a fraction
}

// A TrueType face printed by a printer font with a character-cell table
// is centred on the printer's cell: it moves along the baseline by half of
// what its own advance (as FreeType gives it) exceeds the cell; a
// substitute-only printer font moves nothing.
TEST_F(DispatchTest, CellTablesCentreSubstitutedFacesOnFreeTypesAdvance) {
  FT_Library ft = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&ft), 0);
  ASSERT_EQ(FT_New_Face(ft, kSansFile, 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 100), 0);
  FT_Fixed linear = 0;
  ASSERT_EQ(FT_Get_Advance(face, FT_Get_Char_Index(face, 'A'), FT_LOAD_NO_HINTING, &linear), 0);
  const long advance = std::lround(linear / 65536.0);  // whole pixels
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  struct Case {
    const char16_t* printer;
    long moved;
  } cases[] = {{u"Helvetica", advance / 2}, {u"Arial", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.printer));
    LoadedFont& printer = pdev_->fonts->fonts[FontIndex(c.printer) - 1];
    auto& record = const_cast<DeviceFontRecord&>(*printer.record);
    Substitute({{u"DejaVu Sans", FontIndex(c.printer) - 1}});
    ASSERT_TRUE(Draw(Sans(u"A", nullptr, 0, 600), sans_->obj));
    // A cell of no width for "A": the whole advance is the excess.
    const BYTE cell[6] = {'A', 0, 0, 0, 0, 0};
    printer.cellTable = cell;
    record.cellTableEntries.set(1);
    ASSERT_TRUE(Draw(Sans(u"A", nullptr, 0, 800), sans_->obj));
    printer.cellTable = nullptr;
    record.cellTableEntries.set(0);
    const ParsedJob job = Read();
    ASSERT_TRUE(job.ok()) << job.error;
    std::vector<long> xs;  // the cursor of each printed character
    long x = -1;
    for (const JobItem& i : job.items) {
      if (i.kind == JobItem::kEscape && i.text.rfind("*p", 0) == 0 && i.text.back() == 'X') x = std::atol(i.text.c_str() + 2);
      if (i.kind == JobItem::kText) xs.push_back(x);
    }
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_EQ(xs[1] - xs[0], c.moved);
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc_));
  }
}

TEST_F(DispatchTest, WatermarkTextUsesNeitherPrinterNorSoftFonts) {
  pdev_->status |= kStatusWatermarkBracket;
  Substitute({{u"DejaVu Sans", FontIndex(u"Helvetica") - 1}});
  ASSERT_TRUE(Draw(Sans(u"AB"), sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(CountPrefix(Hpgl(job), "SD"), 0u);
  EXPECT_EQ(Headers(job, 20) + Headers(job, 15), 0u);
  EXPECT_EQ(job.rasters.size(), 2u);
}

}  // namespace
}  // namespace ze::testing
