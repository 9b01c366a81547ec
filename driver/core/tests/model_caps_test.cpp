#include <string>
#include <vector>

#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_defaults.h"
#include "driver/core/tests/core_fixture.h"
#include "platform/module/version.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class ModelCapsTest : public ze::testing::CoreTest {
 protected:
  // Parses the model afresh: a forced load still takes a valid cache, and
  // the caches keep what the locale of their writer chose.
  const ModelEntry& Load(LPCWSTR model) {
    for (const auto& f : std::filesystem::directory_iterator(cache_))
      if (f.path().extension() == ".cah") std::filesystem::remove(f.path());
    LoadModelData(model, nullptr, TRUE);
    return *FindModelEntry(model);
  }
  std::vector<DWORD> Rows(const PaperList& l) {
    std::vector<DWORD> v;
    for (size_t i = 0; i < l.count.get(); ++i) v.push_back(l.rows[i].get());
    return v;
  }
};

}  // namespace

TEST_F(ModelCapsTest, TheSampleModelsRecords) {
  const ModelCaps& c = Load(kColourModel).caps;
  // ColorOnly=Maybe takes the built-in (clear); Japan=No clears its default.
  EXPECT_EQ(c.flags.get(), kCapTrue1200 | kCapResidentFont | kCapA3Printer | kCapDuplex | kCapEnvRotate | kCapCollate |
                               kCapFontSubstitution | kCapDuplexOption | kCapFast600 | kCapGL2 | kCapMTPShortFeed |
                               kCapFinisher | kCapWideUserDefinePaper | kCapMPTDuplex | kCapValCode);
  EXPECT_EQ(c.infoType.get(), 1);
  EXPECT_EQ(c.logoBitmapId.get(), 3u);
  EXPECT_EQ(c.defaultAvailableMemory.get(), 0x2000u);  // a comment after the value
  EXPECT_EQ(c.pagesPerMinute.get(), 50);  // the CustomFile first
  EXPECT_EQ(c.finisherType.get(), 0x1F03);
  EXPECT_EQ(c.intrayType.get(), 0x803Fu);
  EXPECT_EQ(c.location.get(), 2);  // ENU
  const SHORT quality[4] = {3, 2, 7, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.qualityRows[i].get(), quality[i]);
  EXPECT_EQ(c.sources.count.get(), 8);
  EXPECT_EQ(c.extraSources.count.get(), 2);
  EXPECT_EQ(c.media.defaultIndex.get(), 1);
  EXPECT_EQ(c.letterCountry.get(), 1);

  const ModelCaps& m = Load(kMonoModel).caps;
  EXPECT_EQ(m.flags.get() & (kCapMonochrome | kCapEnvMode | kCapShortMenu | kCapResidentFont),
            kCapMonochrome | kCapEnvMode | kCapShortMenu);
  EXPECT_EQ(m.finisherType.get(), 0);
  const SHORT offered[4] = {2, 1, 0, -1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.qualityRows[i].get(), offered[i]);
  EXPECT_EQ(m.intrayType.get(), 0x23u);
}

TEST_F(ModelCapsTest, BuiltInDefaultsAndOutOfRangeValues) {
  ze::locale::SetUserDefaultLocale(1041);  // the record keeps "PaperSize" itself
  // A model whose data files say nothing: the built-in record.
  std::ofstream(driver_ + "/EMPTY.DEF") << "[VERSION]\nVer=1\n";
  SetKey("ZEBJ.DAT", "Bare Model", "DefaultFile", "EMPTY.DEF");
  const ModelEntry& e = Load(u"Bare Model");
  EXPECT_EQ(e.caps.finisherType.get(), 0x1801);
  EXPECT_EQ(e.caps.papers.defaultIndex.get(), 1u);
  const SHORT quality[4] = {3, 2, 1, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e.caps.qualityRows[i].get(), quality[i]);
  EXPECT_EQ(e.caps.media.count.get(), 13);
  EXPECT_EQ(e.caps.graySelectors[2], 2);
  EXPECT_EQ(e.fontSubstCount.get(), 32);
  EXPECT_EQ(e.mediaCount.get(), 27);
  EXPECT_EQ(e.media[8].mediaId.get(), 13);
  EXPECT_EQ(e.media[8].nameId.get(), 1305);
  // Source masks: the built-in text for every row of the paper table.
  EXPECT_EQ(e.sourceMasks[0].get(), 0x2F5FF1FFu);
  EXPECT_EQ(e.sourceMasks[19].get(), 0x2F5FF1FFu);
  EXPECT_EQ(e.sourceMasks[20].get(), 0u);  // past the table's rows
  // Limits: the built-in sets.
  EXPECT_EQ(e.limits.freeSizePortrait.maxHeightMm.get(), 12000);
  EXPECT_EQ(e.limits.finisherLandscape.minHeightDots.get(), 1181);

  // Values out of their ranges do not enter the record.
  std::ofstream(driver_ + "/EMPTY.DEF", std::ios::app)
      << "[PRINTERINFO]\nPaperSize=0,99,3,20\nSource=1,40,2\nMediaType=0,27,1\nQualityType=3,13,-5,8\n"
         "[DITHER]\nUDlpgrayEntryMesh=1,0,4,2\n";
  SetKey("EMPTY.DEF", "VERSION", "Ver", "2");
  const ModelEntry& f = Load(u"Bare Model");
  EXPECT_EQ(Rows(f.caps.papers).size(), 2u);
  EXPECT_EQ(f.caps.sources.count.get(), 2);
  EXPECT_EQ(f.caps.media.count.get(), 2);
  const SHORT kept[4] = {3, -1, -1, 8};  // row 8 is kept for the provider, not offered
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.caps.qualityRows[i].get(), kept[i]);
  EXPECT_EQ(f.caps.graySelectors[1], 0);
  EXPECT_EQ(f.caps.graySelectors[2], 0);
  EXPECT_EQ(f.caps.grayMesh[3].get(), 2u);
}

TEST_F(ModelCapsTest, TheCountryChoosesThePaperList) {
  struct Case {
    LCID locale;
    std::vector<DWORD> rows;
  } cases[] = {
      {1033, {3, 4, 5, 8, 9, 0, 6, 11, 14, 16, 17, 18}},                          // United States: inch
      {1041, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},  // Japan: PaperSize
      {1036, {0, 1, 2, 6, 7, 3, 12, 13, 15, 10, 19, 16, 17, 18}},                   // France: millimetre
  };
  for (const Case& c : cases) {
    ze::locale::SetUserDefaultLocale(c.locale);
    EXPECT_EQ(Rows(Load(kColourModel).caps.papers), c.rows) << c.locale;
    // The shared record is handed out with the user's country applied.
    ze::locale::SetUserDefaultLocale(c.locale == 1041 ? 1033 : c.locale);
    EXPECT_EQ(GetModelCaps(kColourModel)->papers.count.get(), c.locale == 1041 ? 12 : c.rows.size()) << c.locale;
  }
  // A model without an inch list offers one entry, row 0, outside Japan.
  ze::locale::SetUserDefaultLocale(1033);
  std::ofstream(driver_ + "/EMPTY.DEF") << "[VERSION]\nVer=1\n[PRINTERINFO]\nPaperSize=3,4\n";
  SetKey("ZEBJ.DAT", "Bare Model", "DefaultFile", "EMPTY.DEF");
  EXPECT_EQ(Rows(Load(u"Bare Model").caps.papers), std::vector<DWORD>{0});
}

TEST_F(ModelCapsTest, FontSubstitutionsAndTheHeiseFontKey) {
  const ModelEntry& e = Load(kColourModel);
  WCHAR face[64], device[64];
  e.fontSubst[0].faceName.copy(face, 64);
  e.fontSubst[0].deviceFont.copy(device, 64);
  EXPECT_EQ(std::u16string(face), u"Arial");  // keys from 5 outside Japan
  EXPECT_EQ(std::u16string(device), u"Helvetica");
  e.fontSubst[3].faceName.copy(face, 64);
  EXPECT_EQ(face[0], 0);
  ze::locale::SetUserDefaultLocale(1041);
  e.fontSubst[0].faceName.copy(face, 64);
  const ModelEntry& j = Load(kColourModel);
  j.fontSubst[0].faceName.copy(face, 64);
  EXPECT_EQ(std::u16string(face), u"MS Mincho");  // from 1 in Japan
  j.fontSubst[2].faceName.copy(face, 64);
  EXPECT_EQ(face[0], 0);  // key 3 is missing: the reading stops there

  // 40 keys: the first 32.
  std::string keys = "[VERSION]\nVer=1\n[SUBSTTABLE]\n";
  for (int i = 1; i <= 45; ++i) keys += std::to_string(i) + "=\"Face " + std::to_string(i) + "\",\"Dev\",1\n";
  std::ofstream(driver_ + "/EMPTY.DEF") << keys;
  SetKey("ZEBJ.DAT", "Bare Model", "DefaultFile", "EMPTY.DEF");
  ze::locale::SetUserDefaultLocale(1033);
  const ModelEntry& b = Load(u"Bare Model");
  b.fontSubst[31].faceName.copy(face, 64);
  EXPECT_EQ(std::u16string(face), u"Face 36");

  // HeiseFont counts only with a Japanese USER.EXE.
  EXPECT_EQ(Load(kColourModel).caps.flags.get() & kCapHeiseFont, 0u);
  VS_FIXEDFILEINFO fixed{0xFEEF04BD, 0x10000, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0, 0};
  ze::module::SetFileVersionInfoForTests(u"C:\\Windows\\System32\\USER.EXE",
                                         ze::module::BuildVersionResource(fixed, {{1041, 932}}, {}));
  EXPECT_EQ(Load(kColourModel).caps.flags.get() & kCapHeiseFont, kCapHeiseFont);
  ze::module::SetFileVersionInfoForTests(u"C:\\Windows\\System32\\USER.EXE", {});
}
