#include "xpsplugin/modeldata/xps_lookups.h"

#include <cstring>

#include "driver/core/device_options.h"
#include "platform/memory/memory.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_model_keys.h"

namespace {

using ze::testing::kA3Model;
using ze::testing::kMonoModel;

class XpsLookupsTest : public ze::testing::XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
    XpsLoadModelData(kA3Model, nullptr, FALSE);
    XpsLoadModelData(kMonoModel, nullptr, FALSE);
    a3_ = XpsGetModelCaps(kA3Model);
    mono_ = XpsGetModelCaps(kMonoModel);
    ASSERT_TRUE(a3_ && mono_);
  }
  void TearDown() override {
    XpsSetUserPaperList(nullptr);
    if (papers_) GlobalFree(papers_);
    XpsTest::TearDown();
  }
  // A user paper list of {id, name, width, height, envelope, unit} rows.
  struct Paper {
    SHORT id;
    const char16_t* name;
    SHORT width, height, envelope, unit;
  };
  void SetUserPapers(std::initializer_list<Paper> rows) {
    papers_ = GlobalAlloc(GHND, 4 + rows.size() * sizeof(XpsUserPaperRow));
    BYTE* b = static_cast<BYTE*>(GlobalLock(papers_));
    ze::StoreLe<int16_t>(b, 400);
    ze::StoreLe<int16_t>(b + 2, static_cast<int16_t>(rows.size()));
    size_t i = 0;
    for (const Paper& p : rows) {
      auto* r = reinterpret_cast<XpsUserPaperRow*>(b + 4 + i++ * sizeof(XpsUserPaperRow));
      r->id.set(p.id);
      r->name.set(p.name);
      r->width.set(p.width);
      r->height.set(p.height);
      r->envelope.set(p.envelope);
      r->unit.set(p.unit);
    }
    GlobalUnlock(papers_);
    XpsSetUserPaperList(papers_);
  }
  const XpsModelCaps* a3_ = nullptr;
  const XpsModelCaps* mono_ = nullptr;
  HGLOBAL papers_ = nullptr;
};

TEST_F(XpsLookupsTest, Papers) {
  // The inch list of a Letter country: rows 3,4,5,0,6,7,8,10,12.
  EXPECT_EQ(XpsFindPaperSizeIndex(a3_, 1), 0);  // Letter
  EXPECT_EQ(XpsFindPaperSizeIndex(a3_, 9), 3);  // A4
  EXPECT_EQ(XpsFindPaperSizeIndex(a3_, 0), -1);
  EXPECT_EQ(XpsFindPaperSizeIndex(a3_, 11), -2);  // A5 is not in this list
  EXPECT_EQ(XpsGetPaperSizeId(a3_, 3), 9);
  EXPECT_EQ(XpsGetPaperSizeId(a3_, 9), 0);  // past the count
  WORD size[2];
  XpsGetPaperDimensions(a3_, 3, size);  // from the row's mm size
  EXPECT_EQ(size[0], 2100);
  EXPECT_EQ(size[1], 2970);
  XpsGetPaperDimensions(a3_, 99, size);  // the default paper: Letter
  EXPECT_EQ(size[0], 2159);
  XpsGetPaperOrientedSize(a3_, 0, 2, size);
  EXPECT_EQ(size[0], 3180);
  // Flags and masks of the entry's rows; -2 is paper 256's position.
  EXPECT_EQ(XpsGetPaperFlags(a3_, 8), 1);  // row 12: user defined size
  EXPECT_EQ(XpsGetPaperFlags(a3_, -2), 1);
  EXPECT_EQ(XpsGetPaperFlags(a3_, 0), 0);
  EXPECT_EQ(XpsGetPaperSourceMask(a3_, 3), XpsFindModelEntry(kA3Model)->sourceMasks[0].get());
}

TEST_F(XpsLookupsTest, CustomSizeNamesAreFilledNeverFormatted) {
  WCHAR out[64];
  // The mm unit text is string 700 of the string module.
  HMODULE strings = XpsLoadStringLibrary(kA3Model);
  XpsLoadPaperSourceNames(strings);
  FreeLibrary(strings);
  EXPECT_EQ(XpsFormatPaperSizeName(a3_, 8, out, nullptr, 2100, 2970, FALSE), 256);
  EXPECT_EQ(std::u16string(out), u"User Defined Size (210.0 x 297.0) mm");
  XpsFormatPaperSizeName(a3_, 8, out, nullptr, 2100, 2970, TRUE);
  EXPECT_EQ(std::u16string(out), u"User Defined Size (8.27 x 11.69)inch");
  EXPECT_EQ(XpsFormatPaperSizeName(a3_, 3, out, nullptr, 1, 1, FALSE), 9);
  EXPECT_EQ(std::u16string(out), u"A4");
  EXPECT_EQ(XpsFormatPaperSizeName(a3_, 40, out, nullptr, 1, 1, FALSE), 0);
  // A name with other '%' directives is text, not a format.
  SetKey("ZEXWPAPR.DAT", "AllPaper", "AllPaper13", "256,\"%s%n%x %d\",1,0x100,0,0");
  SetKey("ZEXWPAPR.DAT", "VERSION", "Ver", "8");
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  XpsFormatPaperSizeName(a3_, 8, out, nullptr, 100, 200, FALSE);
  EXPECT_EQ(std::u16string(out), u"10.0%n%x 20.0 mm");
}

TEST_F(XpsLookupsTest, FitPaperEnvelopesAndLimits) {
  // Letter's row (3) has the default mask, which has bit 0x100.
  EXPECT_EQ(XpsResolveFitPaperId(a3_, 1), 1);
  EXPECT_EQ(XpsResolveFitPaperId(a3_, 11), 1);  // not in the list: the default paper
  EXPECT_EQ(XpsResolveFitPaperId(a3_, 500), 256);
  EXPECT_TRUE(XpsIsEnvelopePaper(a3_, 91, FALSE));
  EXPECT_FALSE(XpsIsEnvelopePaper(a3_, 256, FALSE));
  EXPECT_TRUE(XpsIsEnvelopePaper(a3_, 256, TRUE));
  SetUserPapers({{356, u"Card", 1000, 1500, 1, 3}, {357, u"Banner", 2100, 9000, 0, 1}});
  EXPECT_TRUE(XpsIsEnvelopePaper(a3_, 356, FALSE));
  EXPECT_FALSE(XpsIsEnvelopePaper(a3_, 357, FALSE));
  // The free-size set, unless an A3 model's copy says a finisher is in.
  EXPECT_EQ(XpsGetCustomSizeLimits(a3_)->maxHeightMm.get(), 4318);
  XpsModelCaps copy = *a3_;
  copy.finisherType.set(copy.finisherType.get() | kFinisherInstalled);
  EXPECT_EQ(XpsGetCustomSizeLimits(&copy)->maxHeightMm.get(), 12000);
  EXPECT_EQ(XpsGetCustomSizeLimits(mono_)->maxHeightMm.get(), 2970);
}

TEST_F(XpsLookupsTest, UserPaperQueries) {
  SetUserPapers({{356, u"Card", 1000, 1500, 1, 3}, {357, u"Banner", 2100, 9000, 0, 1}, {358, u"Tiny", 500, 500, 0, 2}});
  // The mono model's limits: 900..2159 x 1480..2970.
  WORD ids[8] = {};
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 2, ids, 0), 1);
  EXPECT_EQ(ids[0], 356);
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 0x102, ids, 0), 3);
  EXPECT_EQ(ids[2], 358);
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 0x202, ids, 0), 2);
  EXPECT_EQ(ids[0], 357);
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 1, nullptr, 0), 3);
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 11, nullptr, 0), 400);
  // One paper: the next id, with bit 15 when outside the limits.
  WCHAR text[64] = {};
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 3, text, 357), 358 | 0x8000);
  EXPECT_EQ(std::u16string(text), u"Banner 8.27 x 35.43in");
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 3, text, 356), 357);
  EXPECT_EQ(std::u16string(text), u"Card 100.0 x 150.0mm");
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 3, text, 358), 0x8000);
  EXPECT_EQ(std::u16string(text), u"Tiny");
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 2, ids, 999), -1);
  SHORT count = 0;
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 0x10F, &count, 0), 356);
  EXPECT_EQ(count, 3);
  XpsSetUserPaperList(nullptr);
  EXPECT_EQ(XpsQueryUserPaperList(mono_, 1, nullptr, 0), -1);
}

TEST_F(XpsLookupsTest, SourcesMediaAndResolutions) {
  // Source list 0,1,2,3,7 (default position 1): ids 7, 1, 259, 260, 4.
  EXPECT_EQ(XpsGetPaperSourceId(a3_, 0), 7);
  EXPECT_EQ(XpsGetPaperSourceId(a3_, 4), 4);
  EXPECT_EQ(XpsGetPaperSourceId(a3_, 30), 1);
  EXPECT_EQ(XpsGetPaperSourceId(a3_, 257), 513);
  // Names come from the string module; a position outside: the default source.
  HMODULE strings = XpsLoadStringLibrary(kA3Model);
  XpsLoadPaperSourceNames(strings);
  WCHAR name[30];
  XpsGetPaperSourceName(a3_, 0, name, sizeof name);
  EXPECT_EQ(std::u16string(name), u"Auto Select");
  XpsGetPaperSourceName(a3_, 30, name, 8);  // Tray 1, cut to four characters with the end
  EXPECT_EQ(std::u16string(name), u"Tra");
  XpsGetExtraPaperSourceName(a3_, 0, name, sizeof name);
  EXPECT_EQ(std::u16string(name), u"Envelope Feeder");
  EXPECT_EQ(XpsLoadPaperSizeName(strings, a3_, 3, name, sizeof name), 9);  // A4, string 9000
  EXPECT_EQ(std::u16string(name), u"A4, 210 x 297 mm");
  FreeLibrary(strings);
  EXPECT_EQ(XpsFindMediaTypeIndex(a3_, 6), 8);  // list 0,1,2,3,4,5,9,10,7: row 7 has id 6
  EXPECT_EQ(XpsFindMediaTypeIndex(a3_, 32), -1);
  EXPECT_EQ(XpsGetMediaRow(a3_, 40)->mediaId.get(), 0);
  // Quality rows 3,2,1,-1 for -4..-1; UDPrintQuality -2.
  EXPECT_EQ(XpsGetDefaultPrintQuality(a3_), -2);
  EXPECT_EQ(XpsGetDefaultPrintQuality(mono_), -3);  // -5 in its file
  struct Case {
    LONG quality;
    DWORD result;
  } cases[] = {
      {-4, 600 | (3u << 16)},  {-2, 600 | (1u << 16)},   {-1, 600 | (1u << 16)},  // -1 not offered: the default's
      {600, 600 | (3u << 16)}, {1200, 600 | (1u << 16)}, {77, 600 | (1u << 16)},
  };
  for (const Case& c : cases) EXPECT_EQ(XpsResolveResolution(a3_, c.quality), c.result) << c.quality;
  EXPECT_EQ(XpsGetResolutionFlags(a3_, -4, 0), 0x2);
  EXPECT_EQ(XpsGetResolutionFlags(a3_, 600, -3), 0x1);
  EXPECT_EQ(XpsGetResolutionFlags(a3_, -1, -4), 0x0);  // not offered: the default's row
}

TEST_F(XpsLookupsTest, BlackFinishRules) {
  struct Case {
    WORD flags;
    SHORT process, halftone;
    WORD bit;
    SHORT generation, mode;
  } cases[] = {
      {0x1, 1, 0, 0, 1, 1},   // bit 0
      {0x1, 0, 2, 1, 1, 0},   // process 0, halftone 2: bit 0x100, the nibble 1 becomes 2
      {0x4, 1, 0, 0, 0, 3},   // bit 2
      {0x2, 1, 0, 0, 1, 0},   // bit 1
      {0x0, 1, 0, 0, 9, 0},   // nothing sets the generation
      {0x14, 1, 0, 0, 2, 3},  // 0x10 wins over bit 2's generation
      {0x21, 1, 0, 0, 0, 1},  // 0x20
  };
  for (const Case& c : cases) {
    XpsBlackFinish out{0, 9, 9};
    XpsResolveBlackFinish(c.flags, c.process, c.halftone, &out);
    EXPECT_EQ(out.bit, c.bit) << c.flags;
    EXPECT_EQ(out.generation, c.generation) << c.flags;
    EXPECT_EQ(out.mode, c.mode) << c.flags;
  }
}

TEST_F(XpsLookupsTest, PosterSheetOrientation) {
  // 2 x 2 A4 sheets for an A4 document, no overlap, automatic: portrait.
  XpsPosterInput in{1, 9, 2100, 2970, 1, 0, 0, 2, 2, 0};
  EXPECT_EQ(XpsGetPosterSheetOrientation(in, a3_), 1);
  // A wide custom document fitted to A4 sheets prints on turned sheets.
  in = {1, 256, 8000, 2000, 1, 1, 9, 2, 2, 0};
  EXPECT_EQ(XpsGetPosterSheetOrientation(in, a3_), 2);
  // Not automatic: as the flags say.
  in.posterFlags = 2;
  EXPECT_EQ(XpsGetPosterSheetOrientation(in, a3_), 1);
  in.posterFlags = 0;
  EXPECT_EQ(XpsGetPosterSheetOrientation(in, a3_), 2);
}

TEST_F(XpsLookupsTest, PageRangesAreRewrittenOrRefused) {
  struct Case {
    const char16_t* in;
    WORD result;
    const char16_t* out;
  } cases[] = {
      {u"5,1-3,4", 0, u"1-5"},
      {u"998-999", 0, u"998-999"},
      {u"7,3", 0, u"3,7"},
      {u"1-3-5", kPageRangeSyntax, u"1-3-5"},
      {u"1000", kPageRangeTooLarge, u"1000"},
  };
  for (const Case& c : cases) {
    WCHAR text[300];
    std::char_traits<char16_t>::copy(text, c.in, std::char_traits<char16_t>::length(c.in) + 1);
    EXPECT_EQ(XpsNormalizePageRangeText(text), c.result) << ze::Utf16ToUtf8(c.in);
    EXPECT_EQ(std::u16string(text), c.out);
  }
  // A list longer than the field is refused whole, never cut.
  std::u16string list;
  for (int i = 1; list.size() < 300; ++i) list += ze::Utf8ToUtf16(std::to_string(i % 999 + 1)) + u",";
  list.pop_back();
  std::vector<WCHAR> text(list.begin(), list.end());
  text.push_back(0);
  EXPECT_EQ(XpsNormalizePageRangeText(text.data()), kPageRangeSyntax);
  EXPECT_EQ(std::u16string(text.data()), list);
}

}  // namespace
