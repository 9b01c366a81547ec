#include <cstring>
#include <filesystem>

#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/tests/strata_fixture.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class StrataModelDataTest : public ze::testing::StrataTest {};

TEST(StrataGrammar, MarksGiveTheirBitsAndMalformedMarksTheirFallbacks) {
  struct Case {
    const char16_t* text;
    DWORD mask;
  } cases[] = {
      {kStrataDefaultSourceMask, 0x1FF | 0x30000 | 0xC0000 | 0x5F000000},
      {u"TRAY.1____A____", 0x81},
      {u"tray.1_x_______ + STK.U_", 0xFF | 0x10000},  // one wrong position: all tray bits
      {u"STK.UX + FIN._D", 0x30000 | 0x80000},
      {u"TRAY.1_________ + EJS2_X", 0x5F000000},  // the whole mask
      {u"TRAY.1_________ \"+ STK.UD", 0x1},     // a quote ends the value
      {u"TRAY.1_________;STK.UD", 0x1},
  };
  for (const Case& c : cases) EXPECT_EQ(StrataParseSourceMask(c.text), c.mask) << ze::Utf16ToUtf8(c.text);
  EXPECT_EQ(StrataParseFinisherType(kStrataDefaultFinisherType), 0x1A01);
  EXPECT_EQ(StrataParseFinisherType(u"PUNCH.2X_ + TRAY.1____"), 1);  // the whole word
  EXPECT_EQ(StrataParseFinisherType(u"TRAY.1X___"), 0x1A00);
}

TEST_F(StrataModelDataTest, LookUpsFollowTheModelFiles) {
  ASSERT_TRUE(LoadStrataModelData(kColourModel, nullptr, FALSE) == FALSE);
  const StrataModelCaps* caps = StrataGetModelCaps(kColourModel);
  ASSERT_NE(caps, nullptr);
  const SHORT dpi[4] = {600, 600, 600, 300};
  for (int q = -4; q <= -1; ++q) EXPECT_EQ(StrataResolveResolution(caps, q), dpi[q + 4]) << q;
  EXPECT_EQ(FindQualityCodeForResolution(caps, 600), -4);
  EXPECT_EQ(FindQualityCodeForResolution(caps, 1200), -1);
  EXPECT_EQ(StrataGetDefaultResolution(caps), 600);
  EXPECT_EQ(StrataResolveResolution(caps, 1234), 600);

  // The inch list is in use (a Letter country): Letter first.
  EXPECT_EQ(StrataGetPaperSizeId(caps, 0), 1);
  EXPECT_EQ(StrataFindPaperSizeIndex(caps, 0), -1);
  EXPECT_EQ(StrataFindPaperSizeIndex(caps, 9), 3);
  // The driver's own user paper 285 is longer than the limits; one of the
  // user's that fits is a user paper.
  EXPECT_EQ(StrataFindPaperSizeIndex(caps, 285), -1);
  const std::u16string ini = ze::files::ToWindowsPath(cache_ + "/ZEBJ.INI");
  WritePrivateProfileStringW(u"UserDefPaper", u"PaperEntry", u"285,286,", ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"numDefine", u"2", ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"Paper286", u"Mine,2000,3000,1,0", ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"UpdateNo", u"40", ini.c_str());
  RefreshUserPaperList();
  EXPECT_EQ(StrataFindPaperSizeIndex(caps, 286), -2);
  EXPECT_TRUE(StrataIsEnvelopePaper(caps, 286, FALSE));
  WORD size[2] = {};
  EXPECT_EQ(StrataQueryUserPaperList(caps, 5, size, 286, nullptr), 0);  // the last record
  EXPECT_EQ(size[0], 2000);
  EXPECT_EQ(size[1], 3000);
  EXPECT_EQ(StrataQueryUserPaperList(caps, 11, nullptr, 0, nullptr), 286);

  // Source masks per paper: paper row 7 (index 5 of the list) has no EJS.
  EXPECT_EQ(StrataGetPaperSourceMask(caps, 99), StrataGetPaperSourceMask(caps, 0));  // the default
  EXPECT_EQ(StrataGetPaperSourceId(caps, 1), 1);
  EXPECT_EQ(StrataGetDefaultSourceId(caps), 1);
}

TEST_F(StrataModelDataTest, TheFinisherBitOfOneCopyChangesOnlyItsLimits) {
  LoadStrataModelData(kColourModel, nullptr, FALSE);
  LoadStrataModelData(kMonoModel, nullptr, FALSE);
  const StrataModelRecord* record = StrataFindModelCaps(kColourModel);
  const std::vector<BYTE> before = RecordBytes(kColourModel);
  StrataModelCaps withFinisher = record->caps, without = record->caps;
  withFinisher.finisherType.set(withFinisher.finisherType.get() | kFinisherInstalled);
  EXPECT_EQ(StrataGetCustomSizeLimits(&withFinisher)->maxHeightMm.get(), 12000);
  EXPECT_EQ(StrataGetCustomSizeLimits(&without)->maxHeightMm.get(), 4318);
  EXPECT_EQ(StrataGetCustomSizeLimits(&record->caps)->maxHeightMm.get(), 4318);
  EXPECT_EQ(RecordBytes(kColourModel), before);
  // Not an A3 model: the bit selects nothing.
  StrataModelCaps mono = *StrataGetModelCaps(kMonoModel);
  mono.finisherType.set(kFinisherInstalled);
  EXPECT_EQ(StrataGetCustomSizeLimits(&mono)->maxHeightMm.get(), 2970);
  EXPECT_EQ(StrataGetCustomSizeLimits(nullptr), nullptr);
}

// A caller's copy whose media list names a row past the record's rows (one
// with the top bit set too) finds no media there, never a row outside.
TEST_F(StrataModelDataTest, AMediaListRowOutsideTheRecordNamesNoMedia) {
  LoadStrataModelData(kColourModel, nullptr, FALSE);
  StrataModelCaps copy = *StrataGetModelCaps(kColourModel);
  ASSERT_GT(copy.media.count.get(), 1);
  const WORD first = StrataGetMediaTypeId(&copy, 1);
  for (DWORD row : {DWORD{32}, DWORD{0x80000000}, DWORD{0xFFFFFFFF}}) {
    copy.media.rows[1].set(row);
    EXPECT_EQ(StrataGetMediaTypeId(&copy, 1), 0) << row;
    EXPECT_EQ(StrataGetMediaTypeValue(&copy, 1), 0u) << row;
    EXPECT_NE(StrataFindMediaTypeIndex(&copy, first), 1) << row;
  }
}

TEST_F(StrataModelDataTest, CachesReadBackIdenticallyAndStampsFollowTheVersions) {
  DataStamp stamp{};
  EXPECT_TRUE(LoadStrataModelData(kColourModel, &stamp, FALSE));
  const WORD want[6] = {3, 5, 12, 2, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(stamp.words[i].get(), want[i]) << i;
  EXPECT_FALSE(LoadStrataModelData(kColourModel, &stamp, FALSE));
  EXPECT_EQ(std::filesystem::file_size(cache_ + "/ZEHSDATA.cah"), 34896u);
  EXPECT_EQ(std::filesystem::file_size(cache_ + "/ZEHS7200.cah"), 18348u);
  const std::vector<BYTE> parsed = RecordBytes(kColourModel);
  const std::vector<BYTE> file = ReadBytes(cache_ + "/ZEHS7200.cah");
  EXPECT_TRUE(std::equal(parsed.begin(), parsed.end(), file.begin() + 4));
  EXPECT_EQ(StrataDefault(StrataFindModelCaps(kColourModel)->defaults, sdef::UDwJobType), 0);  // 2 in the file
  EXPECT_EQ(StrataDefault(StrataFindModelCaps(kColourModel)->defaults, sdef::UDCopies), 2);    // the custom file's
  const BYTE first = StrataDitherTableAt(1)->bytes[0];
  EXPECT_EQ(first, 32);

  // A fresh process takes the caches: a key changed without a new "Ver" is
  // not seen, and the record is byte for byte the parsed one.
  SetKey("ZEHS7200.DEF", "PRINTERINFO", "wModelID", "9");
  Attach();
  LoadStrataModelData(kColourModel, nullptr, FALSE);
  EXPECT_EQ(RecordBytes(kColourModel), parsed);
  EXPECT_EQ(StrataDitherTableAt(1)->bytes[0], 32);
  // A forced load reparses.
  LoadStrataModelData(kColourModel, nullptr, TRUE);
  EXPECT_EQ(StrataGetModelCaps(kColourModel)->modelId.get(), 9);
  // A new CustomFile "Ver" reparses, and an old stamp differs.
  SetKey("ZEHS7200.DEF", "PRINTERINFO", "wModelID", "11");
  SetKey("ZEHS7200.CUS", "VERSION", "Ver", "3");
  EXPECT_TRUE(LoadStrataModelData(kColourModel, &stamp, FALSE));
  EXPECT_EQ(stamp.words[3].get(), 3);
  EXPECT_EQ(StrataGetModelCaps(kColourModel)->modelId.get(), 11);
}

// A default written after the load (the installer's duplex choice) lives
// in the cache too: a fresh process starts from it while the data files'
// versions stand, and a model not loaded takes nothing.
TEST_F(StrataModelDataTest, AWrittenDefaultReachesTheCache) {
  EXPECT_FALSE(StrataWriteModelDefault(kColourModel, sdef::UDdmDuplex, 2));
  LoadStrataModelData(kColourModel, nullptr, FALSE);
  const std::vector<BYTE> before = ReadBytes(cache_ + "/ZEHS7200.cah");
  ASSERT_NE(StrataDefault(*StrataFindModelDefaults(kColourModel), sdef::UDdmDuplex), 2);
  EXPECT_TRUE(StrataWriteModelDefault(kColourModel, sdef::UDdmDuplex, 2));
  EXPECT_EQ(StrataDefault(*StrataFindModelDefaults(kColourModel), sdef::UDdmDuplex), 2);
  const std::vector<BYTE> after = ReadBytes(cache_ + "/ZEHS7200.cah");
  ASSERT_EQ(after.size(), before.size());
  std::vector<size_t> differing;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) differing.push_back(i);
  const size_t at = 4 + offsetof(StrataModelRecord, defaults) + sdef::UDdmDuplex;
  EXPECT_EQ(differing, std::vector<size_t>{at});
  Attach();
  LoadStrataModelData(kColourModel, nullptr, FALSE);
  EXPECT_EQ(StrataDefault(*StrataFindModelDefaults(kColourModel), sdef::UDdmDuplex), 2);
  EXPECT_FALSE(StrataWriteModelDefault(u"NO SUCH MODEL", sdef::UDdmDuplex, 2));
}

// Caches are outside input: one that breaks a bound, or names another
// model, is rebuilt from the data files.
TEST_F(StrataModelDataTest, ABrokenOrForeignCacheIsRebuilt) {
  LoadStrataModelData(kColourModel, nullptr, FALSE);
  const std::vector<BYTE> good = ReadBytes(cache_ + "/ZEHS7200.cah");
  const size_t caps = 4 + offsetof(StrataModelRecord, caps);
  struct Case {
    const char* what;
    size_t offset;
    WORD value;
  } cases[] = {
      {"paper count 65", caps + offsetof(StrataModelCaps, papers) + offsetof(PaperList, count), 65},
      {"paper row 64", caps + offsetof(StrataModelCaps, papers), 64},
      {"media rows 33", 4 + offsetof(StrataModelRecord, mediaCount), 33},
      {"source row 40", caps + offsetof(StrataModelCaps, sources), 40},
      {"dither 19", caps + offsetof(StrataModelCaps, meshDither), 19},
      {"another model", 4 + offsetof(StrataModelRecord, defaults), u'X'},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bad = good;
    bad[c.offset] = static_cast<BYTE>(c.value);
    bad[c.offset + 1] = static_cast<BYTE>(c.value >> 8);
    WriteBytes(cache_ + "/ZEHS7200.cah", bad);
    Attach();
    LoadStrataModelData(kColourModel, nullptr, FALSE);
    EXPECT_EQ(ReadBytes(cache_ + "/ZEHS7200.cah"), good) << c.what;
    EXPECT_EQ(StrataGetModelCaps(kColourModel)->papers.count.get(), 9) << c.what;
  }
  // A common cache whose paper text length breaks its bound.
  std::vector<BYTE> common = ReadBytes(cache_ + "/ZEHSDATA.cah");
  const std::vector<BYTE> goodCommon = common;
  common[8 + offsetof(PaperRow, portrait) + offsetof(PrintableArea, textBytes)] = 200;
  WriteBytes(cache_ + "/ZEHSDATA.cah", common);
  Attach();
  LoadStrataModelData(kColourModel, nullptr, FALSE);
  EXPECT_EQ(ReadBytes(cache_ + "/ZEHSDATA.cah"), goodCommon);
}

TEST_F(StrataModelDataTest, ADitherResourceOfAnotherSizeIsIgnored) {
  SetKey("ZEHS.DAT", "Common", "InitDataFile1", "ZEHSDBAD.DLL");
  Attach();
  LoadStrataModelData(kColourModel, nullptr, FALSE);
  EXPECT_EQ(StrataDitherTableAt(4)->bytes[0], 32);
  EXPECT_EQ(StrataDitherTableAt(5)->bytes[0], 0);
  EXPECT_EQ(StrataDitherTableAt(19), nullptr);
}

TEST_F(StrataModelDataTest, ModelsNotLoadedAreNotFound) {
  EXPECT_EQ(StrataFindModelCaps(kColourModel), nullptr);
  EXPECT_EQ(StrataFindModelCaps(u""), nullptr);
  EXPECT_FALSE(LoadStrataModelData(nullptr, nullptr, FALSE));
  EXPECT_EQ(StrataGetDefaultResolution(nullptr), -3);
  LoadStrataModelData(u"coraltype s7200 strata", nullptr, FALSE);
  EXPECT_NE(StrataFindModelCaps(kColourModel), nullptr);
  EXPECT_NE(StrataFindModelDefaults(kColourModel), nullptr);
}

}  // namespace

namespace {

TEST_F(StrataModelDataTest, PaperNamesFormatAndLoad) {
  LoadStrataModelData(kColourModel, nullptr, FALSE);
  const StrataModelCaps* caps = StrataGetModelCaps(kColourModel);
  ASSERT_NE(caps, nullptr);
  HMODULE strings = LoadLibraryW(u"ZEHSSLOC.DLL");
  ASSERT_NE(strings, nullptr);
  // The inch list: Letter, Legal, Executive, A4, A3, B4, Envelope #10,
  // Envelope DL, Postcard.
  struct Case {
    LONG row;
    DWORD bytes;
    WORD width, length;
    BOOL inch;
    HMODULE module;
    WORD id;
    const char16_t* name;
  } cases[] = {
      {3, 128, 0, 0, FALSE, strings, 9, u"A4"},
      {3, 6, 0, 0, FALSE, strings, 9, u"A4"},           // cut to the buffer: 2 characters and the end
      {3, 4, 0, 0, FALSE, strings, 9, u"A"},
      {99, 128, 0, 0, FALSE, strings, 1, u"Letter"},    // outside the list: the default row
      {-5, 128, 0, 0, FALSE, nullptr, 1, u"Letter"},
  };
  WCHAR name[64];
  for (const Case& c : cases) {
    EXPECT_EQ(StrataFormatPaperSizeName(caps, c.row, name, c.bytes, c.width, c.length, c.inch, c.module), c.id) << c.row;
    EXPECT_EQ(std::u16string(name), c.name) << c.row;
  }
  EXPECT_EQ(StrataFormatPaperSizeName(caps, 3, nullptr, 0, 0, 0, FALSE, strings), 9);
  // The custom-size pattern of the monochrome model's list (row 12 of the
  // common table) in both units.
  LoadStrataModelData(kMonoModel, nullptr, FALSE);
  const StrataModelCaps* mono = StrataGetModelCaps(kMonoModel);
  ASSERT_NE(mono, nullptr);
  const LONG row = StrataFindPaperSizeIndex(mono, 256);
  ASSERT_EQ(row, 4);
  EXPECT_EQ(StrataFormatPaperSizeName(mono, row, name, sizeof name, 2100, 2970, FALSE, strings), 256);
  EXPECT_EQ(std::u16string(name), u"User Defined Size (210.0 x 297.0) mm");
  StrataFormatPaperSizeName(mono, row, name, sizeof name, 2159, 2794, TRUE, strings);
  EXPECT_EQ(std::u16string(name), u"User Defined Size (8.50 x 11.00) in");
  StrataFormatPaperSizeName(mono, row, name, sizeof name, 2159, 2794, TRUE, nullptr);
  EXPECT_EQ(std::u16string(name), u"User Defined Size (8.50 x 11.00)");  // no unit without a module
  SetKey("ZEHSPAPR.DAT", "AllPaper", "AllPaper13", "256,\"Size %d x %d x %s\",1,0x100,0,0");
  SetKey("ZEHSPAPR.DAT", "VERSION", "Ver", "4");
  LoadStrataModelData(kMonoModel, nullptr, FALSE);
  StrataFormatPaperSizeName(mono, row, name, sizeof name, 2100, 2970, FALSE, nullptr);
  EXPECT_EQ(std::u16string(name), u"Size %d x %d x %s");  // a pattern asking for more is shown as it stands

  // The names from the string module; a row without a string keeps its own.
  StrataLoadAllPaperNames(strings);
  StrataFormatPaperSizeName(caps, 3, name, sizeof name, 0, 0, FALSE, strings);
  EXPECT_EQ(std::u16string(name), u"A4 (210 x 297 mm)");
  StrataFormatPaperSizeName(caps, 1, name, sizeof name, 0, 0, FALSE, strings);
  EXPECT_EQ(std::u16string(name), u"Legal");
  StrataFormatPaperSizeName(mono, row, name, sizeof name, 1000, 1500, FALSE, strings);
  EXPECT_EQ(std::u16string(name), u"Custom size 100.0 x 150.0 mm");
  FreeLibrary(strings);
}

}  // namespace
