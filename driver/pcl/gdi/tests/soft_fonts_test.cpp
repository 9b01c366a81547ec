// Soft fonts as they reach the printer: the outline header and its table
// subset and each glyph against fontTools, bitmap characters against the
// engine's (FreeType's) glyph bits, the font ids, the character list, the
// glyph bitmaps as raster images, and hostile font files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

#include "driver/pcl/gdi/tests/text_fixture.h"
#include "driver/pcl/gdi/truetype_reader.h"
#include "driver/pcl/gdi/vector_setup.h"
#include "platform/strings/wide.h"

namespace ze::testing {
namespace {

struct Char {
  int klass;
  std::string data;  // the whole descriptor and data of its first block
};

// The soft-font items of a job.
struct SoftJob {
  std::vector<std::string> headers;  // font header data
  std::vector<std::string> chars;    // first blocks of characters
  std::vector<std::string> blocks;   // every character block
  size_t components = 0;             // ESC*c65535E
};

SoftJob Split(const ParsedJob& job) {
  SoftJob s;
  for (const JobItem& i : job.items) {
    if (i.kind != JobItem::kEscape) continue;
    if (i.text.rfind(")s", 0) == 0 && i.text.back() == 'W') s.headers.push_back(i.data);
    if (i.text.rfind("(s", 0) == 0 && i.text.back() == 'W') {
      s.blocks.push_back(i.data);
      if (i.data.size() > 1 && i.data[1] == 0) s.chars.push_back(i.data);
    }
    if (i.text == "*c65535E") ++s.components;
  }
  return s;
}

unsigned U16(const std::string& s, size_t at) { return static_cast<BYTE>(s[at]) << 8 | static_cast<BYTE>(s[at + 1]); }
int S16(const std::string& s, size_t at) { return static_cast<int16_t>(U16(s, at)); }

unsigned Sum(const std::string& s, size_t from) {
  unsigned n = 0;
  for (size_t i = from; i < s.size(); ++i) n += static_cast<BYTE>(s[i]);
  return n % 256;
}

// A bitmap character's rows decoded (class 2 runs or class 1 rows) into
// rows of (w + 7) / 8 bytes.
std::vector<BYTE> DecodeBitmap(const std::string& all, unsigned w, unsigned h, int klass) {
  const size_t stride = (w + 7) / 8;
  std::vector<BYTE> out(stride * h, 0);
  if (klass == 1) {
    std::memcpy(out.data(), all.data(), std::min(out.size(), all.size()));
    return out;
  }
  size_t at = 0;
  for (unsigned y = 0; y < h && at < all.size();) {
    const unsigned repeat = static_cast<BYTE>(all[at++]);
    std::vector<BYTE> row(stride, 0);
    unsigned x = 0;
    int colour = 0;
    while (x < w && at < all.size()) {
      const unsigned run = static_cast<BYTE>(all[at++]);
      for (unsigned k = 0; k < run && x < w; ++k, ++x)
        if (colour) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      colour ^= 1;
    }
    for (unsigned r = 0; r <= repeat && y < h; ++r, ++y) std::memcpy(out.data() + stride * y, row.data(), stride);
  }
  return out;
}

unsigned U32(const std::string& s, size_t at) { return U16(s, at) << 16 | U16(s, at + 2); }

// fontTools' verdict on a job's one outline header ("GT" at `gt`) and its
// characters against the source face.
std::string OutlineOracle(const SoftJob& s, const std::string& gt, const std::string& dir, const std::string& source) {
  std::string records;
  for (const std::string& c : s.chars) {
    if (c.size() < 10 || static_cast<BYTE>(c[0]) != 15 || static_cast<BYTE>(c[3]) != 15 || Sum(c, 4) != 0)
      return "bad character";
    const size_t length = U16(c, 4) - 4;
    if (c.size() != length + 10) return "character size";
    records += c.substr(6, 2);
    const char len[4] = {0, 0, static_cast<char>(length >> 8), static_cast<char>(length)};
    records.append(len, 4);
    records += c.substr(8, length);
  }
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/gt.bin", std::ios::binary) << gt;
  std::ofstream(dir + "/chars.bin", std::ios::binary) << records;
  const std::string cmd = "/usr/bin/python3 '" + SourceDir() + "/driver/pcl/gdi/tests/soft_font_oracle.py' '" + dir +
                          "/gt.bin' '" + dir + "/chars.bin' '" + source + "' 0";
  return FirstLineOf(cmd);
}

// Each bitmap character of the job is the engine's glyph bits of the
// string's glyph at its place: origin, size and rows.
void ExpectEnginesGlyphBits(const SoftJob& s, STROBJ* t, FONTOBJ* font) {
  ASSERT_EQ(s.chars.size(), t->cGlyphs);
  for (ULONG k = 0; k < t->cGlyphs; ++k) {
    const std::string& c = s.chars[k];
    ASSERT_EQ(static_cast<BYTE>(c[0]), 4);
    GLYPHDATA* gd = nullptr;
    HGLYPH hg = t->pgp[k].hg;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&gd)), 1u);
    const GLYPHBITS* gb = gd->gdf.pgb;
    EXPECT_EQ(S16(c, 6), gb->ptlOrigin.x);
    EXPECT_EQ(S16(c, 8), -gb->ptlOrigin.y);
    const unsigned w = U16(c, 10), h = U16(c, 12);
    ASSERT_EQ(static_cast<LONG>(w), gb->sizlBitmap.cx);
    ASSERT_EQ(static_cast<LONG>(h), gb->sizlBitmap.cy);
    const std::vector<BYTE> rows = DecodeBitmap(c.substr(16), w, h, c[3]);
    EXPECT_EQ(std::memcmp(rows.data(), gb->aj, rows.size()), 0) << k;
  }
}

class SoftFontTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    UseSans();
  }
};

TEST_F(SoftFontTest, OutlineFontsAgreeWithFontTools) {
  pdev_->devmode.pub.dmTTOption.set(4);
  // é and Ǻ are composites in this face (Ǻ of composites).
  ASSERT_TRUE(Draw(Sans(u"A\u00E9g\u01FA"), sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  ASSERT_EQ(s.headers.size(), 1u);
  const std::string& h = s.headers[0];
  ASSERT_GT(h.size(), 94u);
  EXPECT_EQ(static_cast<BYTE>(h[2]), 15);  // single-byte outline
  EXPECT_EQ(Sum(h, 64), 0u);               // the header checksum
  EXPECT_EQ(U16(h, 64), 2048u);            // scale factor: the face's em
  ASSERT_EQ(h.substr(72, 2), "CE");
  ASSERT_EQ(h.substr(84, 2), "GT");
  const size_t n = U16(h, 86);
  ASSERT_EQ(h.size(), n + 94);
  const std::string gt = h.substr(88, n);
  EXPECT_GE(s.components, 2u);
  EXPECT_EQ(OutlineOracle(s, gt, root_ + "/oracle", kSansFile), "ok\n");
  // The character that is printed: each composite's components follow it.
  EXPECT_EQ(CountPrefix(Hpgl(job), "SD4,"), 1u);
}

// Large headers. Each goes whole in one font header command, its count
// written in full: a header is one command (a second one would begin a new
// font), and segments of format 16 may be far longer than 32767 bytes.
// Kept tables past 64 KB cannot go in format 15 (16-bit segment sizes): a
// double-byte face and a single-byte one both go in format 16 with 32-bit
// sizes, the single-byte one as a font of type 2.
TEST_F(SoftFontTest, LargeHeadersGoWholeInOneCommand) {
  pdev_->devmode.pub.dmTTOption.set(4);
  // DejaVu Sans renamed, with more control values (two bytes each).
  std::ofstream(root_ + "/big.py") << "import sys\nfrom fontTools.ttLib import TTFont\n"
                                      "f = TTFont(sys.argv[1])\nf['cvt '].values.extend([0] * int(sys.argv[3]))\n"
                                      "for n in f['name'].names:\n"
                                      "    if n.nameID in (1, 4, 16): n.string = 'Large Cvt Sans'\n"
                                      "f.save(sys.argv[2])\n";
  auto enlarged = [&](int values) {
    const std::string out = root_ + "/big-cvt-" + std::to_string(values) + ".ttf";
    const std::string make = "/usr/bin/python3 '" + root_ + "/big.py' '" + kSansFile + "' '" + out + "' " +
                             std::to_string(values);
    EXPECT_EQ(std::system(make.c_str()), 0);
    return out;
  };
  struct Case {
    const char* name;
    std::string file;
    const char16_t* face;
    LCID locale;
    std::u16string text;
    int format, type;
  } cases[] = {
      {"single-byte, 36 KB header", enlarged(4000), u"Large Cvt Sans", 1033, u"Agx", 15, 2},
      {"single-byte, 80 KB more of cvt", enlarged(40000), u"Large Cvt Sans", 1033, u"Agx", 16, 2},
      {"double-byte collection", kZenHeiFile, u"WenQuanYi Zen Hei", 1041, u"\u4E2D\u6587A", 16, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ze::locale::SetSystemDefaultLocale(c.locale);
    if (!jobId_) {  // the next job, after the one read
      FreeSoftFonts(pdev_);
      jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc_));
      ResetTextState(pdev_);
    }
    Face face(FileBytes(c.file), c.face, 100);
    ASSERT_NE(face.obj, nullptr);
    STROBJ* t = Sans(c.text, face.obj);
    ASSERT_TRUE(Draw(t, face.obj));
    const ParsedJob job = Read();
    ASSERT_TRUE(job.ok()) << job.error;
    const SoftJob s = Split(job);
    ASSERT_EQ(s.headers.size(), 1u);
    const std::string& h = s.headers[0];
    ASSERT_GT(h.size(), 32767u);
    // The command's count is the whole header: nothing of it is left over
    // as text before the characters.
    const auto commands = Items(job, ")sW");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]->text, ")s" + std::to_string(h.size()) + "W");
    EXPECT_EQ(static_cast<BYTE>(h[2]), c.format);
    EXPECT_EQ(static_cast<BYTE>(h[3]), c.type);
    EXPECT_EQ(U16(h, 38), 0xFFFFu);
    EXPECT_EQ(Sum(h, 64), 0u);
    ASSERT_EQ(h.substr(72, 2), "CE");
    const bool wide = c.format == 16;
    const size_t gtAt = wide ? 86 : 84, sizeBytes = wide ? 4 : 2;
    EXPECT_EQ(wide ? U32(h, 74) : U16(h, 74), 8u);
    ASSERT_EQ(h.substr(gtAt, 2), "GT");
    const size_t n = wide ? U32(h, gtAt + 2) : U16(h, gtAt + 2);
    if (wide) { EXPECT_GT(n, 0xFFFFu); }
    ASSERT_EQ(h.size(), n + (wide ? 100 : 94));
    EXPECT_EQ(h.substr(gtAt + 2 + sizeBytes + n, 2 + sizeBytes + 2), std::string("\xFF\xFF\0\0\0\0", 2 + sizeBytes) + '\0' + h.back());
    EXPECT_EQ(s.chars.size(), c.text.size());
    EXPECT_EQ(OutlineOracle(s, h.substr(gtAt + 2 + sizeBytes, n), root_ + "/oracle-" + std::to_string(&c - cases), c.file),
              "ok\n");
    EXPECT_TRUE(job.rasters.empty());  // no glyph fell to the bitmap road
  }
  ze::locale::SetSystemDefaultLocale(system_);
}

// A face turned by 30 degrees goes as a bitmap soft font of the turned
// glyphs (which the engine renders turned, as FreeType does), each glyph
// placed at its own position along the baseline.
TEST_F(SoftFontTest, TurnedTextSendsTurnedGlyphs) {
  const double a = 30 * 3.14159265358979 / 180, k = 100.0 / 2048;
  ASSERT_TRUE(ze::gdi::SetFontTransform(sans_->obj, {static_cast<FLOATL>(std::cos(a) * k), static_cast<FLOATL>(-std::sin(a) * k),
                                                     static_cast<FLOATL>(std::sin(a) * k), static_cast<FLOATL>(std::cos(a) * k), 0, 0}));
  STROBJ* t = Sans(u"AV");
  ASSERT_TRUE(Draw(t, sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  ASSERT_EQ(s.headers.size(), 1u);
  EXPECT_EQ(static_cast<BYTE>(s.headers[0][2]), 20);
  ExpectEnginesGlyphBits(s, t, sans_->obj);
  GLYPHDATA* gd = nullptr;
  HGLYPH hg = t->pgp[0].hg;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(sans_->obj, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&gd)), 1u);
  EXPECT_LT(gd->ptqD.y, 0);  // the advance climbs
  // Each glyph is moved to by itself: the second sits up the baseline.
  EXPECT_LT(t->pgp[1].ptl.y, t->pgp[0].ptl.y);
  EXPECT_EQ(CountPrefix(Hpgl(job), "LB"), 2u);
}

// A model that selects fonts by HP-GL/2 alone: no PCL font selection or
// PCL text, every character a label at its own pen position (glyph
// indices raised by 32), and a turned direction left from earlier text put
// back before the first label.
TEST_F(SoftFontTest, LabelOnlyModelsSelectAndPrintInHpglAlone) {
  pdev_->caps.flags.set(pdev_->caps.flags.get() | 0x4000000);
  struct Case {
    const char* name;
    int option;
    FLONG flags;
    std::u16string chars;
    std::vector<std::string> labels;
    size_t headers15, headers20;
  } cases[] = {
      {"bitmap", 0, 0, u"Ab", {"LBA\x03", "LBb\x03"}, 0, 1},
      {"outline", 4, 0, u"Ab", {"LBA\x03", "LBb\x03"}, 1, 0},
      {"glyph indices as bitmaps", 4, SO_GLYPHINDEX_TEXT, {36, 69}, {"LBD\x03", "LBe\x03"}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!jobId_) {
      FreeSoftFonts(pdev_);
      jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc_));
      ResetTextState(pdev_);
    }
    pdev_->devmode.pub.dmTTOption.set(static_cast<short>(c.option));
    pdev_->text.run = 0, pdev_->text.rise = 1;  // a quarter turn cached from earlier text
    ASSERT_TRUE(Draw(Sans(c.chars, nullptr, c.flags), sans_->obj));
    const ParsedJob job = Read();
    ASSERT_TRUE(job.ok()) << job.error;
    size_t h15 = 0, h20 = 0;
    for (const JobItem& i : job.items) {
      EXPECT_NE(i.kind, JobItem::kText);
      if (i.kind != JobItem::kEscape) continue;
      const bool download = (i.text.rfind("(s", 0) == 0 || i.text.rfind(")s", 0) == 0) && i.text.back() == 'W';
      EXPECT_FALSE(!download && (i.text[0] == '(' || i.text[0] == ')')) << i.text;
      if (i.text.rfind(")s", 0) == 0 && i.data.size() > 2) (i.data[2] == 15 ? h15 : h20) += 1;
    }
    EXPECT_EQ(h15, c.headers15);
    EXPECT_EQ(h20, c.headers20);
    const std::vector<std::string> hpgl = Hpgl(job);
    std::vector<std::string> labels;
    for (const std::string& h : hpgl)
      if (h.rfind("LB", 0) == 0) labels.push_back(h);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(CountPrefix(hpgl, "PU"), 2u);  // each label at its own pen position
    const auto di = std::find(hpgl.begin(), hpgl.end(), "DI");
    const auto lb = std::find_if(hpgl.begin(), hpgl.end(), [](const std::string& h) { return h.rfind("LB", 0) == 0; });
    EXPECT_LT(di - hpgl.begin(), lb - hpgl.begin());
    EXPECT_EQ(pdev_->text.run | pdev_->text.rise, 0);
  }
}

TEST_F(SoftFontTest, BitmapCharactersAreTheEnginesGlyphBits) {
  STROBJ* t = Sans(u"Ag%");
  ASSERT_TRUE(Draw(t, sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  ASSERT_EQ(s.headers.size(), 1u);
  EXPECT_EQ(static_cast<BYTE>(s.headers[0][2]), 20);
  EXPECT_EQ(s.headers[0].size(), 68u);
  EXPECT_EQ(U16(s.headers[0], 18), 400u);  // 12 points at 600 dpi in quarter dots
  ExpectEnginesGlyphBits(s, t, sans_->obj);
}

TEST_F(SoftFontTest, RepeatedTextDownloadsNothingAgain) {
  ASSERT_TRUE(Draw(Sans(u"AAB"), sans_->obj));
  ASSERT_TRUE(Draw(Sans(u"BA", nullptr, 0, 800), sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  EXPECT_EQ(s.headers.size(), 1u);
  EXPECT_EQ(s.chars.size(), 2u);
  EXPECT_EQ(Items(job, "*c65E").size(), 1u);
  EXPECT_EQ(Items(job, "*c66E").size(), 1u);
}

TEST_F(SoftFontTest, APrinterResetInsideTheJobSendsTheFontsAgain) {
  ASSERT_TRUE(Draw(Sans(u"AB"), sans_->obj));
  pdev_->status |= kStatusResolutionChanged;  // the next page's resolution block resets the printer
  ASSERT_TRUE(WriteVectorResolutionChange(pdev_));
  EXPECT_EQ(pdev_->text.softFonts, nullptr);
  ASSERT_TRUE(Draw(Sans(u"AB", nullptr, 0, 800), sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  EXPECT_EQ(s.headers.size(), 2u);
  EXPECT_EQ(s.chars.size(), 4u);
}

TEST_F(SoftFontTest, GlyphIndexTextBeyond224GlyphsReusesTheLastCodes) {
  std::u16string glyphs;
  for (char16_t g = 1; g <= 260; ++g) glyphs.push_back(g);
  ASSERT_TRUE(Draw(Sans(glyphs, nullptr, SO_GLYPHINDEX_TEXT), sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  // Codes 33..255, then glyph 224 on reuses 0xE0..0xFF: every glyph is
  // sent, the reused codes redefined with their new glyph.
  EXPECT_EQ(Items(job, "*c33E").size(), 1u);
  EXPECT_EQ(Items(job, "*c255E").size(), 2u);  // glyphs 223 and 255
  EXPECT_EQ(Items(job, "*c256E").size(), 0u);
  size_t blank = 0;  // glyphs FreeType renders as nothing are not sent
  for (char16_t g = 1; g <= 260; ++g) {
    GLYPHDATA* gd = nullptr;
    HGLYPH hg = g;
    FONTOBJ_cGetGlyphs(sans_->obj, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&gd));
    blank += gd && gd->gdf.pgb->sizlBitmap.cx <= 0;
  }
  EXPECT_EQ(s.chars.size() + blank, 260u);
}

TEST_F(SoftFontTest, TheThirtyThirdFontEvictsTheLeastUsed) {
  std::vector<FONTOBJ*> fonts;
  for (int i = 0; i < 33; ++i) fonts.push_back(ze::gdi::MakeFontObject(sans_->font));
  for (int i = 0; i < 32; ++i) {
    ASSERT_TRUE(Draw(Sans(u"A", fonts[i]), fonts[i]));
    if (i != 5) { ASSERT_TRUE(Draw(Sans(u"A", fonts[i]), fonts[i])); }  // used again: counts 1, font 5 stays at 0
  }
  ASSERT_TRUE(Draw(Sans(u"B", fonts[32]), fonts[32]));
  const ParsedJob job = Read();
  for (FONTOBJ* f : fonts) ze::gdi::DeleteFontObject(f);
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  EXPECT_EQ(s.headers.size(), 33u);
  EXPECT_EQ(static_cast<BYTE>(s.headers[32][25]), 5);  // the evicted font's id
  // The eviction: id 5 made current, then deleted, then the new font's
  // header under id 5.
  const auto escapes = job.Escapes();
  auto del = std::find(escapes.begin(), escapes.end(), "*c2F");
  ASSERT_NE(del, escapes.end());
  EXPECT_EQ(*(del - 1), "*c5D");
  size_t ids = 0;
  for (SoftFont* f = pdev_->text.softFonts; f; f = f->next) ++ids;
  EXPECT_EQ(ids, 32u);
}

TEST_F(SoftFontTest, CompositesGoWithTheirComponentsEveryTime) {
  pdev_->devmode.pub.dmTTOption.set(4);
  Face other(FileBytes(kSansFile), u"DejaVu Sans", 80);
  ASSERT_TRUE(Draw(Sans(u"\u00E9"), sans_->obj));
  ASSERT_TRUE(Draw(Sans(u"\u00E9", other.obj), other.obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  ASSERT_EQ(s.headers.size(), 2u);
  ASSERT_EQ(s.chars.size() % 2, 0u);
  EXPECT_EQ(s.components, s.chars.size() - 2);  // all but the two composites
  EXPECT_GE(s.components, 4u);
}

TEST_F(SoftFontTest, LargeGlyphBitmapsGoInBlocks) {
  // 800 x 400 alternating pixels: the runs would not fit the work buffer,
  // so the rows go uncompressed, 40000 bytes.
  std::vector<BYTE> bits(offsetof(GLYPHBITS, aj) + 100 * 400, 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(bits.data());
  gb->ptlOrigin = {-3, -390};
  gb->sizlBitmap = {800, 400};
  for (size_t i = 0; i < 100 * 400; ++i) gb->aj[i] = (i / 100) % 2 ? 0xAA : 0x55;
  GLYPHDEF def{};
  def.pgb = gb;
  GLYPHPOS pos{7, &def, {0, 0}};
  ASSERT_TRUE(DownloadBitmapGlyph(pdev_, nullptr, &pos));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  ASSERT_EQ(s.blocks.size(), 2u);
  EXPECT_EQ(s.blocks[0].size(), 32767u);
  EXPECT_EQ(s.blocks[1].size(), 40016u - 32767u + 2u);
  EXPECT_EQ(static_cast<BYTE>(s.blocks[0][3]), 1);  // class 1
  EXPECT_EQ(s.blocks[1].substr(0, 2), std::string("\x04\x01", 2));
  EXPECT_EQ(S16(s.blocks[0], 8), 390);
  const std::string all = s.blocks[0].substr(16) + s.blocks[1].substr(2);
  EXPECT_EQ(all, std::string(reinterpret_cast<const char*>(gb->aj), 40000));

  // Sizes that do not fit the descriptor's fields are refused, not wrapped.
  gb->sizlBitmap = {70000, 1};
  EXPECT_FALSE(DownloadBitmapGlyph(pdev_, nullptr, &pos));
}

TEST_F(SoftFontTest, RunsLongerThan255ContinueAfterAnEmptyRun) {
  std::vector<BYTE> bits(offsetof(GLYPHBITS, aj) + 75 * 2, 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(bits.data());
  gb->sizlBitmap = {600, 2};
  std::memset(gb->aj + 75, 0xFF, 75);  // a white row of 600, then a black one
  GLYPHDEF def{};
  def.pgb = gb;
  GLYPHPOS pos{1, &def, {0, 0}};
  ASSERT_TRUE(DownloadBitmapGlyph(pdev_, nullptr, &pos));
  const SoftJob s = Split(Read());
  ASSERT_EQ(s.blocks.size(), 1u);
  EXPECT_EQ(static_cast<BYTE>(s.blocks[0][3]), 2);
  const std::string expect("\x00\xFF\x00\xFF\x00\x5A"            // 600 white
                           "\x00\x00\xFF\x00\xFF\x00\x5A",         // 0 white, 600 black
                           13);
  EXPECT_EQ(s.blocks[0].substr(16), expect);
}

// A face whose tables are mutated.
class HostileFontTest : public SoftFontTest {
 protected:
  static size_t Table(const std::vector<BYTE>& f, const char* tag, size_t* length = nullptr) {
    const size_t n = f[4] << 8 | f[5];
    for (size_t i = 0; i < n; ++i) {
      const BYTE* r = f.data() + 12 + 16 * i;
      if (std::memcmp(r, tag, 4) == 0) {
        if (length) *length = static_cast<size_t>(r[12]) << 24 | r[13] << 16 | r[14] << 8 | r[15];
        return static_cast<size_t>(r[8]) << 24 | r[9] << 16 | r[10] << 8 | r[11];
      }
    }
    return 0;
  }
  static void Put32(std::vector<BYTE>& f, size_t at, uint32_t v) {
    f[at] = v >> 24, f[at + 1] = v >> 16, f[at + 2] = v >> 8, f[at + 3] = static_cast<BYTE>(v);
  }
  static size_t Record(const std::vector<BYTE>& f, const char* tag) {
    const size_t n = f[4] << 8 | f[5];
    for (size_t i = 0; i < n; ++i)
      if (std::memcmp(f.data() + 12 + 16 * i, tag, 4) == 0) return 12 + 16 * i;
    return 0;
  }
};

TEST_F(HostileFontTest, MalformedFilesAreRefusedWhereTheyBreak) {
  const std::vector<BYTE> good = FileBytes(kSansFile);
  ASSERT_TRUE(TtProbe(good.data(), good.size()));
  TtFace face{good.data(), good.size(), 0};
  // A composite glyph of the face (é) and its first component's id field.
  const ULONG eacute = TtGlyphForChar(face, 0xE9, 0xE9);
  const BYTE* g;
  size_t length;
  ASSERT_TRUE(TtGlyphData(face, eacute, &g, &length));
  ASSERT_LT(static_cast<int16_t>(g[0] << 8 | g[1]), 0);
  const size_t componentId = static_cast<size_t>(g - good.data()) + 12;

  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> mutate;
    bool refused = true;  // else: read as a face without the broken part
  } cases[] = {
      {"truncated loca", [&](std::vector<BYTE>& f) { Put32(f, Record(f, "loca") + 12, 8); }},
      {"self-referencing composite",
       [&](std::vector<BYTE>& f) { f[componentId] = static_cast<BYTE>(eacute >> 8), f[componentId + 1] = static_cast<BYTE>(eacute); }},
      {"glyf past the end", [&](std::vector<BYTE>& f) { Put32(f, Record(f, "glyf") + 8, static_cast<uint32_t>(f.size() - 16)); }},
      {"huge table count", [&](std::vector<BYTE>& f) { f[4] = f[5] = 0xFF; }},
      {"huge cmap segment count", [&](std::vector<BYTE>& f) {
         const size_t cmap = Table(f, "cmap");
         const size_t records = f[cmap + 2] << 8 | f[cmap + 3];
         for (size_t i = 0; i < records; ++i) {
           const BYTE* r = f.data() + cmap + 4 + 8 * i;
           const size_t at = cmap + (static_cast<size_t>(r[4]) << 24 | r[5] << 16 | r[6] << 8 | r[7]);
           if ((f[at] << 8 | f[at + 1]) == 4) f[at + 6] = f[at + 7] = 0xFF;
         }
       },
       false},
      {"truncated file", [&](std::vector<BYTE>& f) { f.resize(f.size() / 3); }},
  };
  const std::string corpus = SourceDir() + "/fuzz/corpus/truetype_reader";
  for (const Case& c : cases) {
    std::vector<BYTE> f = good;
    c.mutate(f);
    EXPECT_EQ(TtProbe(f.data(), f.size()), !c.refused) << c.name;
    std::vector<BYTE> subset;
    TtFace m{f.data(), f.size(), 0};
    if (!c.refused) { EXPECT_EQ(TtGlyphForChar(m, u'A', 'A'), 0u) << c.name; }  // no character maps
    TtBuildTableSubset(m, &subset);
    TtBuildVerticalTable(m);
  }
}

TEST_F(HostileFontTest, ASelfReferencingCompositeFailsItsTextCleanly) {
  std::vector<BYTE> f = FileBytes(kSansFile);
  TtFace face{f.data(), f.size(), 0};
  const ULONG eacute = TtGlyphForChar(face, 0xE9, 0xE9);
  const BYTE* g;
  size_t length;
  ASSERT_TRUE(TtGlyphData(face, eacute, &g, &length));
  const size_t at = static_cast<size_t>(g - f.data()) + 12;
  f[at] = static_cast<BYTE>(eacute >> 8), f[at + 1] = static_cast<BYTE>(eacute);
  sans_.reset();  // the sound face must not answer for the name
  Face hostile(f, u"DejaVu Sans", 100);
  ASSERT_NE(hostile.obj, nullptr);
  pdev_->devmode.pub.dmTTOption.set(4);
  // FreeType cannot lay the composite out either: the string names the
  // glyphs itself.
  const std::u16string chars = u"A\u00E9";
  const std::vector<HGLYPH> glyphs = {TtGlyphForChar(face, u'A', 'A'), eacute};
  const POINTL where[2] = {{300, 600}, {360, 600}};
  STROBJ* t = ze::gdi::MakeTextObjectAt(hostile.obj, chars.data(), glyphs.data(), where, 2, SO_HORIZONTAL, 0,
                                        {300, 500, 420, 620});
  ASSERT_NE(t, nullptr);
  texts_.push_back(t);
  Draw(t, hostile.obj);  // the refused glyph goes on to the bitmap road, which has no bits for it
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const SoftJob s = Split(job);
  // A went out as an outline; é was refused before anything of it was sent.
  EXPECT_EQ(s.chars.size(), 1u);
  EXPECT_EQ(s.components, 0u);
}

class GlyphBitmapTest : public SoftFontTest {
 protected:
  void SetUp() override {
    SoftFontTest::SetUp();
    pdev_->status |= kStatusWatermarkBracket;  // every glyph takes the bitmap road
  }
};

TEST_F(GlyphBitmapTest, EachGlyphIsOneImageOfTheTextBox) {
  STROBJ* t = Sans(u"AgW");
  ASSERT_TRUE(Draw(t, sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  ASSERT_EQ(job.rasters.size(), 3u);
  const RECTL& box = t->rclBkGround;
  for (size_t k = 0; k < 3; ++k) {
    const RasterArea& r = job.rasters[k];
    EXPECT_EQ(r.width, box.right - box.left);
    EXPECT_EQ(r.declaredRows, box.bottom - box.top);
    ASSERT_EQ(r.rows.size(), static_cast<size_t>(box.bottom - box.top));
    // Each image holds exactly its own glyph's pixels.
    GLYPHDATA* gd = nullptr;
    HGLYPH hg = t->pgp[k].hg;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(sans_->obj, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&gd)), 1u);
    const GLYPHBITS* gb = gd->gdf.pgb;
    const LONG ox = t->pgp[k].ptl.x + gb->ptlOrigin.x - box.left, oy = t->pgp[k].ptl.y + gb->ptlOrigin.y - box.top;
    const size_t gstride = (gb->sizlBitmap.cx + 7) / 8;
    size_t differ = 0;
    for (LONG y = 0; y < box.bottom - box.top; ++y)
      for (LONG x = 0; x < box.right - box.left; ++x) {
        const bool on = (static_cast<BYTE>(r.rows[y][0][x / 8]) >> (7 - x % 8)) & 1;
        const LONG gx = x - ox, gy = y - oy;
        const bool want = gx >= 0 && gy >= 0 && gx < gb->sizlBitmap.cx && gy < gb->sizlBitmap.cy &&
                          ((gb->aj[gstride * gy + gx / 8] >> (7 - gx % 8)) & 1);
        differ += on != want;
      }
    EXPECT_EQ(differ, 0u) << k;
  }
  EXPECT_EQ(CountPrefix(Hpgl(job), "MC1,168"), 1u);  // watermark merge
}

TEST_F(GlyphBitmapTest, GlyphsOutsideTheClipSendNothing) {
  STROBJ* t = Sans(u"AB");
  CLIPOBJ* clip = EngCreateClip();
  clip->iDComplexity = DC_RECT;
  clip->rclBounds = {t->pgp[0].ptl.x - 10, t->rclBkGround.top, t->pgp[1].ptl.x - 2, t->rclBkGround.bottom};
  ASSERT_TRUE(Draw(t, sans_->obj, clip));
  EngDeleteClip(clip);
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(job.rasters.size(), 1u);  // A only
}

TEST_F(GlyphBitmapTest, HalvedResolutionImagesCarryADestinationSize) {
  pdev_->resolution = 1200;
  pdev_->capTrue1200 = false;
  ASSERT_TRUE(Draw(Sans(u"A"), sans_->obj));
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  ASSERT_EQ(job.rasters.size(), 1u);
  EXPECT_EQ(Items(job, "*r3A").size(), 1u);
  EXPECT_EQ(Items(job, "*tH").size() + Items(job, "*tV").size(), 2u);
}

}  // namespace
}  // namespace ze::testing

namespace ze::testing {
namespace {

TEST(TrueTypeCorpus, SeedsAreReadOrRefusedAsTheyClaim) {
  const struct {
    const char* file;
    bool sound;
  } seeds[] = {{"small_face", true},     {"collection", true},     {"short_loca", false},
               {"glyf_past_end", false}, {"table_count", false},   {"self_composite", false},
               {"vertical_face", true}};
  for (const auto& s : seeds) {
    const std::vector<BYTE> f = FileBytes(SourceDir() + "/fuzz/corpus/truetype_reader/" + s.file);
    ASSERT_FALSE(f.empty()) << s.file;
    EXPECT_EQ(TtProbe(f.data(), f.size()), s.sound) << s.file;
  }
  // The collection's second face, chosen by its family name.
  const std::vector<BYTE> c = FileBytes(SourceDir() + "/fuzz/corpus/truetype_reader/collection");
  TtFace face;
  ASSERT_TRUE(TtChooseFace(c.data(), c.size(), u"Probe", &face));
  EXPECT_EQ(face.dir, 20u);  // the first face matches
  ASSERT_TRUE(TtChooseFace(c.data(), c.size(), u"Other", &face));
  EXPECT_EQ(face.dir, 20u + 728u);  // none matches: the last face
}

}  // namespace
}  // namespace ze::testing

namespace ze::testing {
namespace {

// An "@" face's vertical forms: its GSUB's first single substitution
// (format 2) as (vertical, horizontal) pairs with the closing pair, and a
// character downloaded as its vertical glyph.
TEST_F(SoftFontTest, VerticalFacesSendTheVerticalGlyphs) {
  std::vector<BYTE> f = FileBytes(SourceDir() + "/fuzz/corpus/truetype_reader/vertical_face");
  ASSERT_FALSE(f.empty());
  const TtFace face{f.data(), f.size(), 0};
  const std::vector<WORD> pairs = TtBuildVerticalTable(face);
  EXPECT_EQ(pairs, (std::vector<WORD>{6, 1, 4, 2, 5, 3, 0xFFFF, 0xFFFF}));
  WORD unsorted[] = {9, 7, 8, 2, 6, 5};
  SortGlyphPairs(unsorted, 3);
  EXPECT_EQ(std::vector<WORD>(unsorted, unsorted + 6), (std::vector<WORD>{8, 2, 6, 5, 9, 7}));

  SoftFont r{};
  r.file = f.data();
  r.fileSize = static_cast<ULONG>(f.size());
  std::vector<WORD> table = pairs;
  r.vertical = table.data();
  r.verticalPairs = static_cast<DWORD>(table.size() / 2);
  STROBJ text{};
  ASSERT_TRUE(DownloadTrueTypeChar(pdev_, &r, 0x8141, 0x3001, &text));  // 、 is glyph 1, its vertical form 6
  const SoftJob s = Split(Read());
  ASSERT_EQ(s.chars.size(), 1u);
  EXPECT_EQ(U16(s.chars[0], 6), 6u);
}

}  // namespace
}  // namespace ze::testing
