// The engine's device-font queries: metrics, glyph sets (and which one each
// font gets), advance widths and per-glyph data, with the faces and buffers
// the entries must refuse.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "driver/pcl/gdi/tests/text_fixture.h"
#include "platform/strings/wide.h"

namespace ze::testing {
namespace {

class QueryTest : public TextTest {
 protected:
  DHPDEV dh() { return reinterpret_cast<DHPDEV>(pdev_); }
  // The glyph handle a glyph set gives a character, or ~0.
  static HGLYPH HandleOf(const FD_GLYPHSET* g, WCHAR c) {
    for (ULONG r = 0; r < g->cRuns; ++r)
      if (c >= g->awcrun[r].wcLow && c < g->awcrun[r].wcLow + g->awcrun[r].cGlyphs)
        return g->awcrun[r].phg ? g->awcrun[r].phg[c - g->awcrun[r].wcLow] : c;
    return ~0u;
  }
};

TEST_F(QueryTest, FaceIndexesOutsideTheDirectoryFailEveryQuery) {
  const ULONG count = pdev_->fonts->count;
  FONTOBJ* bad[2] = {ze::gdi::MakeDeviceFontObject(0, {0.1f, 0, 0, 0.1f, 0, 0}),
                     ze::gdi::MakeDeviceFontObject(count + 1, {0.1f, 0, 0, 0.1f, 0, 0})};
  for (ULONG face : {0u, count + 1}) {
    ULONG_PTR id = 7;
    EXPECT_EQ(PclQueryFont(dh(), 0, face, &id), nullptr) << face;
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(PclQueryFontTree(dh(), 0, face, QFT_GLYPHSET, &id), nullptr) << face;
  }
  HGLYPH g = 'A';
  USHORT width = 0;
  GLYPHDATA gd{};
  for (FONTOBJ* f : bad) {
    EXPECT_EQ(PclQueryFontData(dh(), f, QFD_GLYPHANDBITMAP, g, &gd, nullptr, 0), -1);
    EXPECT_FALSE(PclQueryAdvanceWidths(dh(), f, 0, &g, &width, 1));
    EXPECT_TRUE(PclQueryAdvanceWidths(dh(), f, 0, &g, &width, 0));  // no widths asked: done
    ze::gdi::DeleteFontObject(f);
  }
  // A broken instance fails as well.
  pdev_->signature2 = 0;
  EXPECT_EQ(PclQueryFont(dh(), 0, 1, nullptr), nullptr);
  pdev_->signature2 = kPdevSignature;
  EXPECT_NE(PclQueryFont(dh(), 0, 1, nullptr), nullptr);
}

TEST_F(QueryTest, EachFontGetsItsGlyphSet) {
  DRVENABLEDATA data{};
  ASSERT_TRUE(DrvEnableDriver(0x20000, sizeof data, &data));  // the default set
  const FD_GLYPHSET* latin = LoadGlyphSetResource(pdev_, static_cast<ULONG>(FontIndex(u"Courier")));
  EXPECT_EQ(latin, DefaultGlyphSet());
  EXPECT_EQ(PclQueryFontTree(dh(), 0, FontIndex(u"Courier"), 1, nullptr), nullptr);  // no such mode
  EXPECT_EQ(PclQueryFontTree(dh(), 0, FontIndex(u"Courier"), QFT_KERNPAIRS, nullptr), nullptr);

  // A record naming no set of ours falls back to its character set: 134
  // is the GB2312 set (resource 7).
  auto& record = const_cast<DeviceFontRecord&>(*pdev_->fonts->fonts[FontIndex(u"Helvetica") - 1].record);
  auto* metrics = const_cast<IFIMETRICS*>(DeviceFontMetrics(pdev_->fonts->fonts[FontIndex(u"Helvetica") - 1]));
  record.glyphSetId.set(0);
  metrics->jWinCharSet = 134;
  const FD_GLYPHSET* gb = LoadGlyphSetResource(pdev_, static_cast<ULONG>(FontIndex(u"Helvetica")));
  ASSERT_NE(gb, nullptr);
  EXPECT_NE(gb, DefaultGlyphSet());
  EXPECT_NE(HandleOf(gb, 0x4E00), ~0u);  // a Han character of GB2312
  EXPECT_EQ(LoadGlyphSetResource(pdev_, static_cast<ULONG>(FontIndex(u"Helvetica"))), gb);  // cached

  // Under a Japanese system the Japanese faces load, with the Shift-JIS set
  // (resource 6, variant 12): hiragana map to their Shift-JIS codes.
  FreeDeviceFontDirectory(pdev_->fonts);
  ze::locale::SetSystemDefaultLocale(1041);
  pdev_->fonts = LoadDeviceFontDirectory(printer_, pdev_->model);
  ASSERT_NE(pdev_->fonts, nullptr);
  InitDeviceFontLists(pdev_);
  const LONG kaku = FontIndex(u"Kaku Gothic");
  ASSERT_GT(kaku, 0);
  EXPECT_EQ(pdev_->fonts->fonts[kaku - 1].record->glyphSetId.get(), 6);
  auto* sjis = static_cast<const FD_GLYPHSET*>(PclQueryFontTree(dh(), 0, kaku, QFT_GLYPHSET, nullptr));
  ASSERT_NE(sjis, nullptr);
  EXPECT_EQ(HandleOf(sjis, 0x3042), 0x82A0u);  // あ
  EXPECT_GT(sjis->cGlyphsSupported, 256u);
}

TEST_F(QueryTest, GlyphSetsBuiltAtOnceAreOneSet) {
  const ULONG face = static_cast<ULONG>(FontIndex(u"Helvetica"));
  auto& record = const_cast<DeviceFontRecord&>(*pdev_->fonts->fonts[face - 1].record);
  record.glyphSetId.set(9);  // the Big5 row, built by no earlier test in this process
  FreeGlyphSetCache();
  const FD_GLYPHSET* seen[8] = {};
  std::vector<std::thread> threads;
  for (auto& s : seen) threads.emplace_back([&] { s = LoadGlyphSetResource(pdev_, face); });
  for (auto& t : threads) t.join();
  for (const FD_GLYPHSET* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_NE(seen[0], nullptr);
}

TEST_F(QueryTest, AdvanceWidthsAndGlyphDataFollowTheTransform) {
  // Courier: 600 units a character; at 100 pixels per em T(4096, 0) is
  // 6554 in 28.4 units.
  FONTOBJ* courier = DeviceFont(u"Courier", 100);
  const LoadedFont& f = pdev_->fonts->fonts[courier->iFace - 1];
  const LONG w = GlyphWidth(pdev_, courier, f, 'A');
  EXPECT_EQ(w, 600);
  HGLYPH glyphs[2] = {'A', ' '};
  USHORT widths[2] = {};
  ASSERT_TRUE(PclQueryAdvanceWidths(dh(), courier, 1, glyphs, widths, 2));
  EXPECT_EQ(widths[0], ((6554 * 600) / 4096 + 8) & 0xFFF0);  // 960: 60 pixels
  EXPECT_FALSE(PclQueryAdvanceWidths(dh(), courier, 2, glyphs, widths, 2));

  GLYPHDATA gd{};
  EXPECT_EQ(PclQueryFontData(dh(), courier, QFD_GLYPHANDBITMAP, 'A', &gd, nullptr, 0), 0);
  EXPECT_EQ(gd.hg, static_cast<HGLYPH>('A'));
  EXPECT_EQ(gd.fxD, 960);
  EXPECT_EQ(gd.ptqD.x >> 32, 960);
  EXPECT_EQ(gd.fxA, 0);
  EXPECT_EQ(PclQueryFontData(dh(), courier, 7, 'A', &gd, nullptr, 0), -1);

  // The device metrics: 124 bytes, written only into room for all of them.
  EXPECT_EQ(PclQueryFontData(dh(), courier, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
  std::vector<BYTE> small(123, 0xAB);
  EXPECT_EQ(PclQueryFontData(dh(), courier, QFD_MAXEXTENTS, 0, nullptr, small.data(), 123), -1);
  EXPECT_EQ(small, std::vector<BYTE>(123, 0xAB));
  FD_DEVICEMETRICS dm{};
  EXPECT_EQ(PclQueryFontData(dh(), courier, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124);
  EXPECT_FLOAT_EQ(dm.pteBase.x, 1.0f);
  EXPECT_FLOAT_EQ(dm.pteSide.y, -1.0f);
  EXPECT_EQ(dm.cxMax, 60u);                 // 600 units at 0.1 pixel each
  EXPECT_EQ(dm.lNonLinearExtLeading, 0);    // a fixed-pitch face
}

TEST_F(QueryTest, TrueTypeWidthsAreThoseOfTheirSubstitute) {
  UseSans();
  HGLYPH g = 'A';
  USHORT width = 0;
  EXPECT_FALSE(PclQueryAdvanceWidths(dh(), sans_->obj, 0, &g, &width, 1));  // no printer font stands in
  Substitute({{u"DejaVu Sans", FontIndex(u"Helvetica") - 1}});
  ASSERT_TRUE(PclQueryAdvanceWidths(dh(), sans_->obj, 0, &g, &width, 1));
  // Helvetica's 'A' (its 1000-unit width) under the face's transform.
  const LoadedFont& h = pdev_->fonts->fonts[FontIndex(u"Helvetica") - 1];
  XFORML m{};
  XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(sans_->obj), &m);
  const LONG s = IntLength(static_cast<LONG>(4096 * m.eM11 * 16), static_cast<LONG>(4096 * m.eM12 * 16));
  EXPECT_EQ(width, ((static_cast<int64_t>(s) * GlyphWidth(pdev_, nullptr, h, 'A')) / 4096 + 8) & 0xFFF0);
  EXPECT_GT(width, 0);
}

TEST_F(QueryTest, DoubleByteWidthsComeFromTheShiftJisTable) {
  FreeDeviceFontDirectory(pdev_->fonts);
  ze::locale::SetSystemDefaultLocale(1041);
  pdev_->fonts = LoadDeviceFontDirectory(printer_, pdev_->model);
  ASSERT_NE(pdev_->fonts, nullptr);
  InitDeviceFontLists(pdev_);
  const LONG proportional = FontIndex(u"Kaku PGothic"), fixed = FontIndex(u"Kaku Gothic");
  ASSERT_GT(proportional, 0);
  const LoadedFont& p = pdev_->fonts->fonts[proportional - 1];
  const WORD first = static_cast<WORD>(p.metrics[kDoubleByteWidthsOffset] | p.metrics[kDoubleByteWidthsOffset + 1] << 8);
  EXPECT_EQ(GlyphWidth(pdev_, nullptr, p, 0x8140), first);
  const WORD other = static_cast<WORD>(p.metrics[kDoubleByteWidthsOffset + 2 * 189] |
                                       p.metrics[kDoubleByteWidthsOffset + 2 * 189 + 1] << 8);
  EXPECT_EQ(GlyphWidth(pdev_, nullptr, p, 0x8240), other);  // the next lead byte's row
  EXPECT_EQ(GlyphWidth(pdev_, nullptr, p, 0x2020), first);  // outside the table: entry 0
  const LoadedFont& f = pdev_->fonts->fonts[fixed - 1];
  EXPECT_EQ(GlyphWidth(pdev_, nullptr, f, 0x8140), DeviceFontMetrics(f)->fwdMaxCharInc);
}

}  // namespace
}  // namespace ze::testing
