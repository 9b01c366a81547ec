// The system's fonts: the faces the build packages install are enumerated;
// the Windows faces programs and the drivers' data name resolve to their
// metric-compatible files and show the Windows names; a face nobody has
// gets a substitute and one trace line; a dialog face draws and measures a
// character it lacks in the first face of its link list that has it; and
// text drawn by face name through
// the rasterising DC and through the graphics engine inks where Pillow,
// drawing the same file, puts it (the pictures are written to
// ZE_PREVIEW_PNG_DIR when it is set).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/drawn_marks.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"
#include "platform/gdi/engine_text.h"
#include "platform/gdi/font_enum.h"
#include "platform/gdi/gdi.h"
#include "platform/strings/wide.h"
#include "platform/tests/gdi_font_oracle.h"
#include "platform/tests/raster_oracle.h"
#include "platform/trace/trace.h"
#include "platform/ui/png_writer.h"
#include "platform/ui/raster_dc.h"

namespace {

const std::string kFonts = "/usr/share/fonts/";
const std::string kSans = kFonts + "truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kSansBold = kFonts + "truetype/liberation2/LiberationSans-Bold.ttf";
const std::string kSerif = kFonts + "truetype/liberation2/LiberationSerif-Regular.ttf";
const std::string kMono = kFonts + "truetype/liberation2/LiberationMono-Regular.ttf";
const std::string kGothic = kFonts + "opentype/ipafont-gothic/ipag.ttf";
const std::string kPGothic = kFonts + "opentype/ipafont-gothic/ipagp.ttf";
const std::string kMincho = kFonts + "opentype/ipafont-mincho/ipam.ttf";
const std::string kZenHei = kFonts + "truetype/wqy/wqy-zenhei.ttc";
const std::string kCondensed = kFonts + "truetype/dejavu/DejaVuSansCondensed.ttf";

// The build packages' files the table names; the suite needs them
// (scripts/deps.sh installs them).
std::string MissingPackagedFont() {
  for (const std::string& f : {kSans, kSansBold, kSerif, kMono, kGothic, kPGothic, kMincho, kZenHei, kCondensed})
    if (!ze::testing::FileExists(f)) return f + " is not installed (scripts/deps.sh installs it)";
  return {};
}

LOGFONTW Logical(std::u16string_view face, LONG height = -40, LONG weight = FW_NORMAL, bool italic = false,
                 BYTE charset = DEFAULT_CHARSET, BYTE pitch = 0) {
  LOGFONTW f{};
  f.lfHeight = height;
  f.lfWeight = weight;
  f.lfItalic = italic;
  f.lfCharSet = charset;
  f.lfPitchAndFamily = pitch;
  std::copy_n(face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1), f.lfFaceName);
  return f;
}

// Trace lines while it lives.
struct TraceLines {
  std::vector<std::string> lines;
  TraceLines() {
    ze::trace::SetSink([this](const std::string& l) { lines.push_back(l); });
  }
  ~TraceLines() { ze::trace::SetSink(nullptr); }
};

// A logical font selected into a screen DC while it lives.
struct ScreenFont {
  HFONT font;
  HDC dc;
  HGDIOBJ old;
  explicit ScreenFont(const LOGFONTW& logical)
      : font(CreateFontIndirectW(&logical)), dc(GetDC(nullptr)), old(SelectObject(dc, reinterpret_cast<HGDIOBJ>(font))) {}
  ~ScreenFont() {
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
  }
};

// What a logical font resolved to: the file the engine hands a module, the
// names GetOutlineTextMetricsW and the IFIMETRICS show, the text metrics.
struct Resolved {
  std::vector<unsigned char> file;
  std::u16string family, face, style, ifiFamily;
  TEXTMETRICW tm{};
};

Resolved Resolve(const LOGFONTW& logical) {
  Resolved r;
  ScreenFont f(logical);
  if (const UINT size = GetOutlineTextMetricsW(f.dc, 0, nullptr)) {
    std::vector<BYTE> block(size);
    auto* m = reinterpret_cast<OUTLINETEXTMETRICW*>(block.data());
    GetOutlineTextMetricsW(f.dc, size, m);
    auto at = [&](LPSTR offset) { return std::u16string(reinterpret_cast<const char16_t*>(block.data() + uintptr_t(offset))); };
    r.family = at(m->otmpFamilyName), r.face = at(m->otmpFaceName), r.style = at(m->otmpStyleName);
  }
  GetTextMetricsW(f.dc, &r.tm);
  if (FONTOBJ* fo = ze::gdi::MakeFontObject(f.font)) {
    ULONG bytes = 0;
    const auto* data = static_cast<const unsigned char*>(FONTOBJ_pvTrueTypeFontFile(fo, &bytes));
    if (data) r.file.assign(data, data + bytes);
    if (const IFIMETRICS* ifi = FONTOBJ_pifi(fo))
      r.ifiFamily = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
    ze::gdi::DeleteFontObject(fo);
  }
  return r;
}

struct Family {
  std::u16string face, full, style;
  LONG weight;
  BYTE italic, pitch;
};
int CALLBACK Collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LONG_PTR out) {
  const auto* e = reinterpret_cast<const ENUMLOGFONTW*>(font);
  reinterpret_cast<std::vector<Family>*>(out)->push_back({font->lfFaceName, e->elfFullName, e->elfStyle, font->lfWeight,
                                                           font->lfItalic, static_cast<BYTE>(font->lfPitchAndFamily & 3)});
  return 1;
}

// Where a person looks at the pictures: ZE_PREVIEW_PNG_DIR, when set.
std::string PreviewPath(const std::string& name) {
  const char* dir = std::getenv("ZE_PREVIEW_PNG_DIR");
  return dir ? (std::filesystem::path(dir) / ("system-fonts-" + name)).string() : std::string();
}

}  // namespace

TEST(SystemFonts, EnumerationListsTheWindowsFacesAndThePackagedOnes) {
  if (auto why = MissingPackagedFont(); !why.empty()) FAIL() << why;
  std::vector<Family> all;
  EnumFontFamiliesW(nullptr, nullptr, Collect, reinterpret_cast<LONG_PTR>(&all));
  std::multiset<std::u16string> names;
  for (const Family& f : all) names.insert(f.face);
  for (const char16_t* want : {u"Arial", u"Times New Roman", u"Courier New", u"Microsoft Sans Serif", u"Tahoma",
                               u"MS Gothic", u"MS PGothic", u"MS UI Gothic", u"MS Mincho", u"MS PMincho",
                               u"Liberation Sans", u"Liberation Serif", u"Liberation Mono", u"DejaVu Sans",
                               u"DejaVu Sans Condensed", u"DejaVu Sans Mono", u"DejaVu Serif", u"IPAGothic",
                               u"IPAPGothic", u"IPAMincho", u"IPAPMincho", u"WenQuanYi Zen Hei"})
    EXPECT_EQ(names.count(want), 1u) << ze::Utf16ToUtf8(want);
  // Windows' font substitutes are names, not faces.
  for (const char16_t* alias : {u"MS Shell Dlg", u"MS Shell Dlg 2", u"Helvetica", u"Times"})
    EXPECT_EQ(names.count(alias), 0u) << ze::Utf16ToUtf8(alias);

  // A family's faces, with their styles and pitch.
  std::vector<Family> arial;
  EnumFontFamiliesW(nullptr, u"arial", Collect, reinterpret_cast<LONG_PTR>(&arial));
  ASSERT_EQ(arial.size(), 4u);
  const Family want[] = {{u"Arial", u"Arial", u"Regular", FW_NORMAL, 0, VARIABLE_PITCH},
                         {u"Arial", u"Arial Bold", u"Bold", FW_BOLD, 0, VARIABLE_PITCH},
                         {u"Arial", u"Arial Italic", u"Italic", FW_NORMAL, 1, VARIABLE_PITCH},
                         {u"Arial", u"Arial Bold Italic", u"Bold Italic", FW_BOLD, 1, VARIABLE_PITCH}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(arial[i].face, want[i].face) << i;
    EXPECT_EQ(arial[i].full, want[i].full) << i;
    EXPECT_EQ(arial[i].style, want[i].style) << i;
    EXPECT_EQ(arial[i].weight, want[i].weight) << i;
    EXPECT_EQ(arial[i].italic, want[i].italic) << i;
  }
  std::vector<Family> courier, gothic;
  EnumFontFamiliesW(nullptr, u"Courier New", Collect, reinterpret_cast<LONG_PTR>(&courier));
  EnumFontFamiliesW(nullptr, u"MS Gothic", Collect, reinterpret_cast<LONG_PTR>(&gothic));
  ASSERT_EQ(courier.size(), 4u);
  EXPECT_EQ(courier[0].pitch, FIXED_PITCH);
  ASSERT_EQ(gothic.size(), 1u);
  EXPECT_EQ(gothic[0].pitch, FIXED_PITCH);
}

// Each name a Windows program or the drivers' data use gives the file of
// the table and shows itself by the Windows names, with no trace line.
TEST(SystemFonts, WindowsFacesResolveToTheirMetricCompatibleFiles) {
  if (auto why = MissingPackagedFont(); !why.empty()) FAIL() << why;
  const std::string lib = kFonts + "truetype/liberation2/";
  struct Case {
    std::u16string asked;
    LONG weight;
    bool italic;
    std::string file;
    std::u16string family, face;
    LONG tmWeight;
  } cases[] = {
      {u"Arial", FW_NORMAL, false, kSans, u"Arial", u"Arial", FW_NORMAL},
      {u"arial", FW_BOLD, false, kSansBold, u"Arial", u"Arial Bold", FW_BOLD},
      {u"Arial", FW_NORMAL, true, lib + "LiberationSans-Italic.ttf", u"Arial", u"Arial Italic", FW_NORMAL},
      {u"Arial Bold Italic", 0, false, lib + "LiberationSans-BoldItalic.ttf", u"Arial", u"Arial Bold Italic", FW_BOLD},
      {u"Times New Roman", FW_BOLD, true, lib + "LiberationSerif-BoldItalic.ttf", u"Times New Roman",
       u"Times New Roman Bold Italic", FW_BOLD},
      {u"Courier New", FW_NORMAL, false, kMono, u"Courier New", u"Courier New", FW_NORMAL},
      {u"Helvetica", FW_NORMAL, false, kSans, u"Arial", u"Arial", FW_NORMAL},
      {u"Times", FW_NORMAL, false, kSerif, u"Times New Roman", u"Times New Roman", FW_NORMAL},
      {u"MS Shell Dlg", FW_NORMAL, false, kSans, u"Microsoft Sans Serif", u"Microsoft Sans Serif", FW_NORMAL},
      // Microsoft Sans Serif has no bold face: it is simulated.
      {u"MS Shell Dlg", FW_BOLD, false, kSans, u"Microsoft Sans Serif", u"Microsoft Sans Serif", FW_BOLD},
      {u"MS Shell Dlg 2", FW_NORMAL, false, kCondensed, u"Tahoma", u"Tahoma", FW_NORMAL},
      {u"MS Shell Dlg 2", FW_BOLD, false, kFonts + "truetype/dejavu/DejaVuSansCondensed-Bold.ttf", u"Tahoma",
       u"Tahoma Bold", FW_BOLD},
      {u"MS Gothic", FW_NORMAL, false, kGothic, u"MS Gothic", u"MS Gothic", FW_NORMAL},
      {u"MS PGothic", FW_NORMAL, false, kPGothic, u"MS PGothic", u"MS PGothic", FW_NORMAL},
      {u"MS UI Gothic", FW_NORMAL, false, kPGothic, u"MS UI Gothic", u"MS UI Gothic", FW_NORMAL},
      {u"MS Mincho", FW_NORMAL, false, kMincho, u"MS Mincho", u"MS Mincho", FW_NORMAL},
      {u"MS PMincho", FW_NORMAL, false, kFonts + "opentype/ipafont-mincho/ipamp.ttf", u"MS PMincho", u"MS PMincho",
       FW_NORMAL},
      {u"\uFF2D\uFF33 \u660E\u671D", FW_NORMAL, false, kMincho, u"MS Mincho", u"MS Mincho", FW_NORMAL},
      // Installed faces answer to their own names.
      {u"Liberation Sans", FW_NORMAL, false, kSans, u"Liberation Sans", u"Liberation Sans", FW_NORMAL},
      {u"DejaVu Sans Condensed", FW_NORMAL, false, kCondensed, u"DejaVu Sans Condensed", u"DejaVu Sans Condensed",
       FW_NORMAL},
      {u"WenQuanYi Zen Hei", FW_NORMAL, false, kZenHei, u"WenQuanYi Zen Hei", u"WenQuanYi Zen Hei", 500},
  };
  TraceLines trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(ze::Utf16ToUtf8(c.asked) + " " + std::to_string(c.weight) + (c.italic ? " italic" : ""));
    const Resolved r = Resolve(Logical(c.asked, -40, c.weight, c.italic));
    EXPECT_TRUE(r.file == ze::testing::ReadFile(c.file)) << "not " << c.file;
    EXPECT_EQ(r.family, c.family);
    EXPECT_EQ(r.face, c.face);
    EXPECT_EQ(r.ifiFamily, c.family);
    EXPECT_EQ(r.tm.tmWeight, c.tmWeight);
  }
  EXPECT_TRUE(trace.lines.empty()) << trace.lines.front();
}

// Metric compatibility is what the table promises: at an em of 2048 pixels
// (the files' design units) every printable ASCII advance and the cell of
// each Windows face are those fontTools reads from its Liberation file.
TEST(SystemFonts, WindowsFacesHaveTheirFilesAdvancesAndCells) {
  if (auto why = MissingPackagedFont(); !why.empty()) FAIL() << why;
  if (auto why = ze::testing::OracleMissing(kSans); !why.empty()) GTEST_SKIP() << why;
  std::vector<unsigned> codes;
  for (unsigned c = 0x20; c < 0x7F; ++c) codes.push_back(c);
  const struct {
    const char16_t* face;
    std::string file;
  } cases[] = {{u"Arial", kSans}, {u"Times New Roman", kSerif}, {u"Courier New", kMono}};
  static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ze::Utf16ToUtf8(c.face));
    const ze::testing::FontOracle mapped = ze::testing::RunFontOracle(c.file, 0, codes, {});
    std::vector<int> glyphs;
    for (unsigned code : codes) glyphs.push_back(mapped.cmap.at(code));
    const ze::testing::FontOracle o = ze::testing::RunFontOracle(c.file, 0, codes, glyphs);
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.upem, 2048);
    ScreenFont f(Logical(c.face, -2048));
    for (unsigned code : codes) {
      GLYPHMETRICS gm{};
      ASSERT_NE(GetGlyphOutlineW(f.dc, code, GGO_METRICS, &gm, 0, nullptr, &identity), GDI_ERROR) << code;
      EXPECT_EQ(gm.gmCellIncX, o.advance.at(o.cmap.at(code))) << "U+" << std::hex << code;
    }
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(f.dc, &tm));
    EXPECT_EQ(tm.tmAscent, o.win_ascent);
    EXPECT_EQ(tm.tmDescent, o.win_descent);
  }
}

// The dialog template font at 8 points (11 pixels at 96 dpi): its dialog
// base units, the average width of the 52 letters and the cell height.
TEST(SystemFonts, DialogFontsGiveTheirBaseUnits) {
  if (auto why = MissingPackagedFont(); !why.empty()) FAIL() << why;
  const struct {
    const char16_t* face;
    LONG cx, cy;
  } cases[] = {{u"MS Shell Dlg 2", 6, 13}, {u"MS Shell Dlg", 6, 12}};
  for (const auto& c : cases) {
    ScreenFont f(Logical(c.face, -11));
    const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(f.dc, letters, 52, &size));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(f.dc, &tm));
    EXPECT_EQ((size.cx / 26 + 1) / 2, c.cx) << ze::Utf16ToUtf8(c.face);
    EXPECT_EQ(tm.tmHeight, c.cy) << ze::Utf16ToUtf8(c.face);
  }
}

// A face nobody has: Windows' mapper's pick by character set and pitch,
// and one trace line naming both faces; asking for no face is no
// substitution.
TEST(SystemFonts, AFaceNobodyHasGetsASubstituteAndSaysSo) {
  if (auto why = MissingPackagedFont(); !why.empty()) FAIL() << why;
  const struct {
    BYTE charset, pitch;
    std::string file;
    std::u16string given;
  } cases[] = {
      {DEFAULT_CHARSET, 0, kSans, u"Arial"},
      {ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, kSans, u"Arial"},
      {DEFAULT_CHARSET, FIXED_PITCH, kMono, u"Courier New"},
      {DEFAULT_CHARSET, FF_MODERN, kMono, u"Courier New"},
      {DEFAULT_CHARSET, VARIABLE_PITCH | FF_ROMAN, kSerif, u"Times New Roman"},
      {SHIFTJIS_CHARSET, 0, kPGothic, u"MS PGothic"},
      {SHIFTJIS_CHARSET, FIXED_PITCH, kGothic, u"MS Gothic"},
      {GB2312_CHARSET, 0, kZenHei, u"WenQuanYi Zen Hei"},
      {HANGUL_CHARSET, 0, kZenHei, u"WenQuanYi Zen Hei"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.charset) + " " + std::to_string(c.pitch));
    TraceLines trace;
    const Resolved r = Resolve(Logical(u"No Such Face 0x5A", -40, FW_NORMAL, false, c.charset, c.pitch));
    EXPECT_TRUE(r.file == ze::testing::ReadFile(c.file)) << "not " << c.file;
    EXPECT_EQ(r.family, c.given);
    // The font is realised once, whatever asks for it.
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines.front(), "font substitute: \"No Such Face 0x5A\" -> \"" + ze::Utf16ToUtf8(c.given) + "\"");
  }
  TraceLines trace;
  const Resolved none = Resolve(Logical(u""));
  EXPECT_TRUE(none.file == ze::testing::ReadFile(kSans));
  EXPECT_TRUE(trace.lines.empty());
}

// A private font wins over the system's face of the same name: a
// document's embedded "Arial" is drawn as embedded.
TEST(SystemFonts, PrivateFontsComeBeforeTheSystems) {
  if (auto why = ze::testing::OracleMissing(kSans); !why.empty()) GTEST_SKIP() << why;
  const std::string path = ze::testing::MakeCffFont("Arial");
  ASSERT_FALSE(path.empty());
  std::vector<unsigned char> data = ze::testing::ReadFile(path);
  std::remove(path.c_str());
  DWORD count = 0;
  HANDLE resource = AddFontMemResourceEx(data.data(), static_cast<DWORD>(data.size()), nullptr, &count);
  ASSERT_NE(resource, nullptr);
  EXPECT_TRUE(Resolve(Logical(u"Arial")).file == data);
  RemoveFontMemResourceEx(resource);
  EXPECT_TRUE(Resolve(Logical(u"Arial")).file == ze::testing::ReadFile(kSans));
}

// Text by face name on the rasterising DC: "Arial" inks where Pillow puts
// Liberation Sans; a dialog's 8-point "MS Shell Dlg" label and Japanese in
// "MS Gothic" ink inside their cells. The picture is written for a person
// to look at.
TEST(SystemFonts, RasterisingDcDrawsByFaceName) {
  if (auto why = MissingPackagedFont(); !why.empty()) FAIL() << why;
  if (auto why = ze::testing::PillowMissing(); !why.empty()) GTEST_SKIP() << why;
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 360, 200);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
  PatBlt(dc, 0, 0, 360, 200, WHITENESS);
  SetBkMode(dc, TRANSPARENT);
  auto ink = [&](RECT area) {
    RECT r{area.right, area.bottom, area.left, area.top};
    for (LONG y = area.top; y < area.bottom; ++y)
      for (LONG x = area.left; x < area.right; ++x)
        if (GetPixel(dc, x, y) != RGB(255, 255, 255))
          r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r;
  };

  const LOGFONTW arial = Logical(u"Arial", -40);
  HFONT big = CreateFontIndirectW(&arial);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(big));
  SetTextAlign(dc, TA_BASELINE);
  ASSERT_TRUE(TextOutW(dc, 20, 60, u"DRAFT", 5));
  const RECT ours = ink({0, 0, 360, 80});
  const RECT pillow = ze::testing::PillowInkBox(40, 0, "DRAFT", {{20, 60}}, false, 0, 0, kSans);
  EXPECT_NEAR(ours.left, pillow.left, 1);
  EXPECT_NEAR(ours.top, pillow.top, 1);
  EXPECT_NEAR(ours.right, pillow.right, 1);
  EXPECT_NEAR(ours.bottom, pillow.bottom, 1);

  HFONT label = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(label));
  SetTextAlign(dc, TA_TOP);
  RECT cell{20, 100, 220, 113};
  DrawTextW(dc, u"Paper Feed...", -1, &cell, DT_LEFT | DT_SINGLELINE);
  const RECT labelInk = ink({0, 90, 360, 125});
  EXPECT_GE(labelInk.left, 20);
  EXPECT_GE(labelInk.top, 100);
  EXPECT_LE(labelInk.bottom, 113);
  EXPECT_GT(labelInk.right - labelInk.left, 50);  // thirteen letters of some 6 pixels

  HFONT japanese = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, u"MS Gothic");
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(japanese));
  TextOutW(dc, 20, 140, u"\u65E5\u672C\u8A9E", 3);
  const RECT kanji = ink({0, 130, 360, 200});
  EXPECT_GE(kanji.left, 20);
  EXPECT_LE(kanji.right, 20 + 3 * 24);  // full width: one em each
  EXPECT_GT(kanji.right - kanji.left, 2 * 24);
  EXPECT_GE(kanji.top, 140);
  EXPECT_LE(kanji.bottom, 140 + 26);

  if (const std::string path = PreviewPath("raster.png"); !path.empty()) {
    EXPECT_TRUE(ze::ui::WriteBitmapPng(bitmap, path));
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  for (HFONT f : {big, label, japanese}) DeleteObject(reinterpret_cast<HGDIOBJ>(f));
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  DeleteDC(dc);
}

// A watermark's call: CreateFontIndirectW of a bold "Arial" turned by 45
// degrees, its glyphs measured on a screen DC, the text played by the
// graphics engine into a page bitmap (as the printer DC plays a page's
// marks). The ink is where Pillow draws Liberation Sans Bold.
TEST(SystemFonts, GraphicsEngineDrawsAWatermarkByFaceName) {
  if (auto why = MissingPackagedFont(); !why.empty()) FAIL() << why;
  if (auto why = ze::testing::PillowMissing(); !why.empty()) GTEST_SKIP() << why;
  LOGFONTW logical = Logical(u"Arial", -60, FW_BOLD);
  logical.lfEscapement = logical.lfOrientation = 450;
  const std::u16string text = u"CONFIDENTIAL";
  ze::gdi::DrawnMark mark{};
  mark.kind = ze::gdi::DrawnMark::kText;
  mark.font = logical;
  mark.colour = 0x808080;
  mark.points = {{60, 380}};
  mark.glyphs.resize(text.size());
  {
    ScreenFont f(logical);
    ASSERT_NE(f.font, nullptr);
    ASSERT_EQ(GetGlyphIndicesW(f.dc, text.data(), static_cast<int>(text.size()), mark.glyphs.data(), 0), text.size());
  }

  const LONG w = 480, h = 420;
  std::vector<BYTE> page(static_cast<size_t>(w) * h * 3, 0xFF);
  HSURF surface = EngCreateBitmap({w, h}, w * 3, BMF_24BPP, BMF_TOPDOWN, page.data());
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_TRUE(ze::gdi::DrawMarks(so, {mark}, {0, 0}));
  EngUnlockSurface(so);
  EngDeleteSurface(surface);

  RECT ours{w, h, 0, 0};
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      if (page[(y * w + x) * 3] != 0xFF)
        ours = {std::min(ours.left, x), std::min(ours.top, y), std::max(ours.right, x + 1), std::max(ours.bottom, y + 1)};
  const RECT pillow = ze::testing::PillowInkBox(60, 45, "CONFIDENTIAL", {{60, 380}}, true, 0, 0, kSansBold);
  EXPECT_NEAR(ours.left, pillow.left, 2);
  EXPECT_NEAR(ours.top, pillow.top, 2);
  EXPECT_NEAR(ours.right, pillow.right, 2);
  EXPECT_NEAR(ours.bottom, pillow.bottom, 2);

  if (const std::string path = PreviewPath("engine.png"); !path.empty()) {
    ze::ui::PngImage png;
    png.width = w, png.height = h;
    png.rows = page;  // grey ink: B, G, R read as R, G, B alike
    EXPECT_TRUE(ze::ui::WritePng(path, png));
  }
}

namespace {

// The advance of each character of a text in design units (em 2048), from
// the first of the files whose character map has it; -1 where none has.
std::vector<int> OracleAdvances(const std::u16string& text, const std::vector<std::pair<std::string, int>>& files) {
  std::vector<unsigned> codes(text.begin(), text.end());
  std::vector<int> out(text.size(), -1);
  for (const auto& [file, index] : files) {
    const ze::testing::FontOracle mapped = ze::testing::RunFontOracle(file, index, codes, {});
    std::vector<int> glyphs;
    for (size_t i = 0; i < text.size(); ++i)
      if (out[i] < 0 && mapped.cmap.count(text[i]) && mapped.cmap.at(text[i]) > 0) glyphs.push_back(mapped.cmap.at(text[i]));
    if (glyphs.empty()) continue;
    const ze::testing::FontOracle o = ze::testing::RunFontOracle(file, index, codes, glyphs);
    if (!o.ok || o.upem <= 0) continue;
    for (size_t i = 0; i < text.size(); ++i)
      if (out[i] < 0 && o.cmap.count(text[i]) && o.cmap.at(text[i]) > 0)
        out[i] = o.advance.at(o.cmap.at(text[i])) * 2048 / o.upem;
  }
  return out;
}

const char16_t kJapanese[] = u"\u7528\u7D19\u306E\u30B5\u30A4\u30BA";         // 用紙のサイズ
const char16_t kMixed[] = u"A4 \u7528\u7D19 (\u6A2A)";                          // A4 用紙 (横)
const char16_t kKorean[] = u"\uC6A9\uC9C0";                                     // 용지

}  // namespace

// A dialog face that has no glyph for a character measures it in the first
// face of its link list that has one: the Japanese UI face (IPA P Gothic),
// then the Chinese and Korean one; a face that has the glyph keeps its own
// (the fixed MS Gothic, the Latin letters of MS Shell Dlg). The line's
// height stays the face's own.
TEST(SystemFonts, DialogFacesMeasureWhatTheyLackInTheirLinkedFaces) {
  if (auto why = MissingPackagedFont(); !why.empty()) FAIL() << why;
  if (auto why = ze::testing::OracleMissing(kPGothic); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char16_t* face;
    const char16_t* text;
    std::vector<std::pair<std::string, int>> files;  // the faces the characters come from, in order
  } cases[] = {
      {u"MS Shell Dlg", kJapanese, {{kPGothic, 0}}},
      {u"MS Shell Dlg", kMixed, {{kSans, 0}, {kPGothic, 0}}},
      {u"MS Shell Dlg 2", kJapanese, {{kPGothic, 0}}},
      {u"MS Shell Dlg 2", kMixed, {{kCondensed, 0}, {kPGothic, 0}}},
      {u"MS Shell Dlg", kKorean, {{kZenHei, 0}}},
      {u"MS Gothic", kJapanese, {{kGothic, 0}}},
      {u"MS Gothic", kKorean, {{kZenHei, 0}}},
      {u"MS Shell Dlg", u"Paper Size", {{kSans, 0}}},
  };
  for (const auto& c : cases) {
    const std::u16string text = c.text;
    SCOPED_TRACE(ze::Utf16ToUtf8(c.face) + ": " + ze::Utf16ToUtf8(text));
    const std::vector<int> expected = OracleAdvances(text, c.files);
    ScreenFont f(Logical(c.face, -2048));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(f.dc, &tm));
    LONG sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      ASSERT_GE(expected[i], 0) << "no file has U+" << std::hex << unsigned(text[i]);
      SIZE one{};
      ASSERT_TRUE(GetTextExtentPoint32W(f.dc, &text[i], 1, &one));
      EXPECT_EQ(one.cx, expected[i]) << "U+" << std::hex << unsigned(text[i]);
      sum += expected[i];
    }
    SIZE all{};
    ASSERT_TRUE(GetTextExtentPoint32W(f.dc, text.data(), int(text.size()), &all));
    EXPECT_EQ(all.cx, sum);
    EXPECT_EQ(all.cy, tm.tmHeight);
  }
  // The link list is the face's: asking the Japanese face by name is no
  // fallback, and neither is a text metric of the line.
  ScreenFont dialog(Logical(u"MS Shell Dlg", -11));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dialog.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 12);
  WORD indices[6] = {};
  ASSERT_EQ(GetGlyphIndicesW(dialog.dc, kJapanese, 6, indices, GGI_MARK_NONEXISTING_GLYPHS), 6u);
  for (WORD g : indices) EXPECT_EQ(g, 0xFFFF);
}

// Drawn, a Japanese text in MS Shell Dlg is the Japanese UI face's glyphs on
// the dialog face's baseline, pixel for pixel, not its missing-glyph boxes,
// and its ink stays within the width it measures.
TEST(SystemFonts, DialogFacesDrawWhatTheyLackFromTheirLinkedFaces) {
  if (auto why = MissingPackagedFont(); !why.empty()) FAIL() << why;
  const int w = 200, h = 40;
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, 3 * h);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
  PatBlt(dc, 0, 0, w, 3 * h, WHITENESS);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE);
  const std::u16string text = kJapanese;
  HFONT dialog = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  HFONT japanese = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, u"MS UI Gothic");
  const int x = 10, base = 28;
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(dialog));
  ASSERT_TRUE(TextOutW(dc, x, base, text.data(), int(text.size())));
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, text.data(), int(text.size()), &extent));
  // What the dialog face alone would draw: its missing glyph for each.
  const std::vector<WORD> missing(text.size(), 0);
  ASSERT_TRUE(ExtTextOutW(dc, x, base + 2 * h, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(missing.data()),
                          UINT(missing.size()), nullptr));
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(japanese));
  ASSERT_TRUE(TextOutW(dc, x, base + h, text.data(), int(text.size())));

  auto inked = [&](int px, int py) { return GetPixel(dc, px, py) != RGB(255, 255, 255); };
  int ink = 0, sameAsJapanese = 0, sameAsBoxes = 0;
  RECT box{w, h, 0, 0};
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const bool here = inked(px, py);
      ink += here;
      sameAsJapanese += here == inked(px, py + h);
      sameAsBoxes += here == inked(px, py + 2 * h);
      if (here) box = {std::min<LONG>(box.left, px), std::min<LONG>(box.top, py), std::max<LONG>(box.right, px + 1),
                       std::max<LONG>(box.bottom, py + 1)};
    }
  EXPECT_GT(ink, 100);
  EXPECT_EQ(sameAsJapanese, w * h);
  EXPECT_LT(sameAsBoxes, w * h - 100);
  EXPECT_GE(box.left, x);
  EXPECT_LE(box.right, x + extent.cx);
  EXPECT_EQ(extent.cx, [&] {
    SIZE j{};
    GetTextExtentPoint32W(dc, text.data(), int(text.size()), &j);  // the Japanese face is selected
    return j.cx;
  }());

  if (const std::string path = PreviewPath("linked.png"); !path.empty()) {
    EXPECT_TRUE(ze::ui::WriteBitmapPng(bitmap, path));
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  for (HFONT f : {dialog, japanese}) DeleteObject(reinterpret_cast<HGDIOBJ>(f));
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  DeleteDC(dc);
}
