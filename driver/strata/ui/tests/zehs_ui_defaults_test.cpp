// The page resets through the module's host export, on the sample printer's
// model: which fields follow the source, the layout table, the memory class.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"

namespace {

using BuildFn = int(WINAPI*)(LPCWSTR, LPCWSTR, BYTE*, DataStamp*);
using DefaultsFn = int(WINAPI*)(LPCWSTR, BYTE*);
using ResetFn = int(WINAPI*)(BYTE*, int, WORD, const BYTE*, DWORD);
using SummaryFn = int(WINAPI*)(BYTE*, int, int, LPWSTR, DWORD, LONG_PTR*, int);
using ConstraintFn = int(WINAPI*)(BYTE*, int, const LONG*, LONG*);
using StepFn = int(WINAPI*)(BYTE*, int, LPCWSTR, int, LPWSTR, DWORD);

enum Page { kSetup, kFeed, kJob, kImage, kAdvanced, kWatermark, kFont, kAll };

class ZehsUiDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_zehs_defaults_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    std::filesystem::create_directories(root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS");
    ze::locale::SetUserDefaultLocale(1033);
    const char* src = std::getenv("ZE_SOURCE_DIR");
    const std::string folder = root_ + "/printer";
    std::filesystem::copy(std::string(src && *src ? src : ".") + "/samples/printer-strata-gdi", folder,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(u"strata-defaults", folder));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"strata-defaults"), &printer_, nullptr));
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 2, info.data(), 8192, &needed));
    const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    ui_ = LoadLibraryW(driver->pConfigFile);
    ASSERT_NE(ui_, nullptr);
    model_ = driver->pName;
    reset_ = ze::ProcAddress<ResetFn>(ui_, "StrataResetPage");
    ASSERT_NE(reset_, nullptr);
    step_ = ze::ProcAddress<StepFn>(ui_, "StrataDriverSettingStep");
    ASSERT_NE(step_, nullptr);
    auto build = ze::ProcAddress<BuildFn>(ui_, "StrataBuildModelDefault");
    ASSERT_EQ(build(model_.c_str(), u"strata-defaults", reinterpret_cast<BYTE*>(&dm_), nullptr), 1);
    auto copy = ze::ProcAddress<DefaultsFn>(ui_, "StrataCopyModelDefaults");
    ASSERT_EQ(copy(model_.c_str(), reinterpret_cast<BYTE*>(&saved_)), 1);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    if (ui_) FreeLibrary(ui_);
    ze::locale::SetUserDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  void Reset(Page page, WORD source, DWORD flags = ~0u) {
    ASSERT_EQ(reset_(reinterpret_cast<BYTE*>(&dm_), page, source, reinterpret_cast<const BYTE*>(&saved_), flags), 1);
  }
  void Saved(WORD offset, LONG value, int width = 2) { SetStrataDefault(saved_, offset, value, width); }

  std::string root_;
  std::u16string model_;
  HANDLE printer_ = nullptr;
  HMODULE ui_ = nullptr;
  ResetFn reset_ = nullptr;
  StepFn step_ = nullptr;
  StrataDevmode dm_{};
  StrataModelDefaults saved_{};
};

// A saved setting without its paper part keeps the paper, orientation,
// finishing and feed fields and resets the rest.
TEST_F(ZehsUiDefaultsTest, SavedSettingWithoutPaperKeepsPaperFields) {
  dm_.pub.dmPaperSize.set(11);
  dm_.pub.dmOrientation.set(DMORIENT_LANDSCAPE);
  dm_.pub.dmDefaultSource.set(261);
  dm_.mediaType.set(7);
  dm_.finishingOption.set(0x20001);
  dm_.outputBin.set(3);
  dm_.fitPaperSize.set(8);
  dm_.coverPrint.set(1);
  dm_.paperCheckFlags.set(0x5);
  Saved(sdef::UDDriverSetting_Pinfof, 0);
  Saved(sdef::UDmultipage, 2, 4);
  Saved(sdef::UDdwPageBorder, 3, 4);
  Saved(sdef::UDPrintQuality, 300);
  Saved(sdef::UDCopies, 7);
  const StrataDevmode before = dm_;
  for (Page p : {kSetup, kFeed, kJob}) Reset(p, 1);
  EXPECT_EQ(dm_.pub.dmPaperSize.get(), 11);
  EXPECT_EQ(dm_.pub.dmOrientation.get(), DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm_.pub.dmDefaultSource.get(), 261);
  EXPECT_EQ(dm_.mediaType.get(), 7);
  EXPECT_EQ(dm_.finishingOption.get(), 0x20001u);
  EXPECT_EQ(dm_.outputBin.get(), 3);
  EXPECT_EQ(dm_.fitPaperSize.get(), 8);
  EXPECT_EQ(dm_.coverPrint.get(), 1);
  EXPECT_EQ(dm_.paperCheckFlags.get(), 0x5);
  EXPECT_EQ(std::memcmp(&dm_.landDirect, &before.landDirect, 2), 0);
  EXPECT_EQ(dm_.pagesPerSheet.get(), 4);
  EXPECT_EQ(dm_.dwPageBorder.get(), 3);
  EXPECT_EQ(dm_.pub.dmPrintQuality.get(), 300);
  EXPECT_EQ(dm_.pub.dmCopies.get(), 7);

  // With its paper part the saved orientation comes back.
  Saved(sdef::UDDriverSetting_Pinfof, 1);
  Saved(sdef::UDOrientation, DMORIENT_PORTRAIT);
  Saved(sdef::UDCoverPrint, 0);
  Reset(kSetup, 1);
  Reset(kFeed, 1);
  EXPECT_EQ(dm_.pub.dmOrientation.get(), DMORIENT_PORTRAIT);
  EXPECT_EQ(dm_.coverPrint.get(), 0);
  EXPECT_EQ(dm_.driverSettingInfo.get(), 1);
}

// A booklet default needs the duplex unit; without it the layout is plain
// and the job one-sided.
TEST_F(ZehsUiDefaultsTest, BookletNeedsTheDuplexUnit) {
  Saved(sdef::UDdwFinishingMode, 1, 4);
  Saved(sdef::UDdmDuplex, 2);
  Saved(sdef::UDBandArea_Nup, 5);
  Saved(sdef::UDBandArea_BookLet, 9);
  dm_.installedOptions.set(dm_.installedOptions.get() & ~0x8);
  Reset(kSetup, 1);
  EXPECT_EQ(dm_.dwFinishingMode.get(), 0);
  EXPECT_EQ(dm_.pub.dmDuplex.get(), 1);
  EXPECT_EQ(dm_.bandArea.get(), 5);
  dm_.installedOptions.set(dm_.installedOptions.get() | 0x8);
  Reset(kSetup, 1);
  EXPECT_EQ(dm_.dwFinishingMode.get(), 1);
  EXPECT_EQ(dm_.pub.dmDuplex.get(), 2);
  EXPECT_EQ(dm_.bandArea.get(), 9);
}

// Two pages per sheet: columns and rows follow the paper's shape; an order
// index outside 0..3 keeps the portrait order held.
TEST_F(ZehsUiDefaultsTest, NupGridFollowsThePaper) {
  struct Case {
    SHORT paper, width, length;
    LONG columns, rows;
  } cases[] = {{256, 2100, 1480, 2, 1}, {256, 1480, 2100, 1, 2}, {69, 0, 0, 2, 1}, {9, 2100, 2970, 1, 2}};
  Saved(sdef::UDDriverSetting_Pinfof, 0);  // the paper stays as set
  Saved(sdef::UDmultipage, 1, 4);
  Saved(sdef::UDmultiPort, 4, 4);
  Saved(sdef::UDmultiLand, 1, 4);
  for (const Case& c : cases) {
    dm_.pub.dmPaperSize.set(c.paper);
    dm_.customWidth.set(c.width);
    dm_.customLength.set(c.length);
    dm_.multiPort.set(0x4);
    dm_.multiLand.set(0x1);
    Reset(kSetup, 1);
    EXPECT_EQ(dm_.pagesPerSheet.get(), 2) << c.paper;
    EXPECT_EQ(dm_.nupColumns.get(), c.columns) << c.paper << " " << c.width;
    EXPECT_EQ(dm_.nupRows.get(), c.rows) << c.paper << " " << c.width;
    EXPECT_EQ(dm_.multiPort.get(), 0x4);  // order index 4: kept
    EXPECT_EQ(dm_.multiLand.get(), 0x3);  // held, with landscape index 1
    EXPECT_EQ((dm_.pub.dmFields.get() & 0xC) != 0, c.paper == 256);
  }
}

// The memory class of the value held picks the recomputed memory.
TEST_F(ZehsUiDefaultsTest, PrinterMemoryClass) {
  auto memory = [&](LONG kb) {
    dm_.availableMemory.set(kb);
    Reset(kJob, 0);
    return static_cast<LONG>(dm_.availableMemory.get());
  };
  const LONG class2 = memory(20480);
  EXPECT_EQ(memory(20481) - class2, 35984 - 19600);
  EXPECT_EQ(memory(40000) - class2, 3316 - 19600);
  EXPECT_EQ(memory(0) - class2, 3316 - 19600);
  EXPECT_EQ(memory(12289), class2);
}

// A monochrome model, or colour mode 2, resets to monochrome: on the setup
// page only with the colour switch word, on the image page always.
TEST_F(ZehsUiDefaultsTest, MonochromeReset) {
  struct Case {
    Page page;
    SHORT colourSwitch;
    DWORD flags;
    LONG mode;
    SHORT dmColor;
  } cases[] = {
      {kImage, 0, 0x8000, 0, DMCOLOR_MONOCHROME}, {kImage, 0, 0, 2, DMCOLOR_MONOCHROME},
      {kImage, 0, 0, 0, DMCOLOR_COLOR},           {kSetup, 1, 0x8000, 0, DMCOLOR_MONOCHROME},
      {kSetup, 0, 0x8000, 0, DMCOLOR_COLOR},
  };
  for (const Case& c : cases) {
    dm_.pub.dmColor.set(DMCOLOR_COLOR);
    dm_.colorMode.set(1);
    dm_.monoSetupDialog.set(c.colourSwitch);
    Saved(sdef::UDcolormode, c.mode);
    Reset(c.page, 1, c.flags);
    EXPECT_EQ(dm_.pub.dmColor.get(), c.dmColor) << c.page << " " << c.flags << " " << c.mode;
    EXPECT_EQ(dm_.colorMode.get(), c.dmColor == DMCOLOR_COLOR ? 1 : 0);
  }
}

// All pages from the model give back the model's default DEVMODE.
TEST_F(ZehsUiDefaultsTest, AllPagesGiveTheModelDefault) {
  const StrataDevmode model = dm_;
  dm_.pub.dmCopies.set(99);
  dm_.pagesPerSheet.set(16);
  dm_.pub.dmPaperSize.set(11);
  Reset(kAll, 0);
  EXPECT_EQ(dm_.pub.dmCopies.get(), model.pub.dmCopies.get());
  EXPECT_EQ(dm_.pagesPerSheet.get(), model.pagesPerSheet.get());
  EXPECT_EQ(dm_.pub.dmPaperSize.get(), model.pub.dmPaperSize.get());
  EXPECT_EQ(dm_.pub.dmPaperWidth.get(), model.pub.dmPaperWidth.get());
}

// The saved settings: the INI list, the file's layout and what a load accepts.
class ZehsUiSettingsTest : public ZehsUiDefaultsTest {
 protected:
  int Step(int op, const char16_t* name = nullptr, int arg = 0) {
    WCHAR out[600] = {};
    const int r = step_(reinterpret_cast<BYTE*>(&dm_), op, name, arg, out, 600);
    text_ = out;
    return r;
  }
  // "-" for a missing key.
  std::u16string Ini(const char16_t* key) {
    WCHAR out[600] = {};
    GetPrivateProfileStringW(section_.c_str(), key, u"-", out, 600, u"C:\\ProgramData\\Zepdata\\Drv\\ZEHS\\ZEHS.INI");
    return out;
  }
  std::string Native(const std::u16string& path) {
    std::string native;
    EXPECT_TRUE(ze::files::ToNativePath(path, native));
    return native;
  }
  void Fresh() {
    ASSERT_EQ(Step(0), 2);
    section_ = text_;
  }
  std::u16string text_, section_;
};

TEST_F(ZehsUiSettingsTest, ListSaveDeleteAndReuse) {
  Fresh();
  EXPECT_NE(section_.find(u", Driver Setting File"), std::u16string::npos);
  EXPECT_EQ(section_.rfind(u"User, ", 0), 0u);  // the profile folder's name first
  EXPECT_EQ(Ini(u"numDefine"), u"2");
  EXPECT_EQ(Ini(u"Entry"), u"1,2,");
  EXPECT_NE(Ini(u"FILE1"), u"-");  // the texts of the string module, empty in its stand-in
  EXPECT_NE(Ini(u"FILE2"), u"-");

  for (const char16_t* name : {u"one", u"two"}) {
    dm_.pub.dmCopies.set(name[0] == u'o' ? 3 : 4);
    ASSERT_EQ(Step(1, name, 1), 1) << text_.size();
  }
  EXPECT_EQ(Ini(u"Entry"), u"1,2,3,4,");
  EXPECT_EQ(Ini(u"numDefine"), u"4");
  EXPECT_EQ(Ini(u"FILE3"), u"one");
  EXPECT_EQ(Step(0), 4);

  // Choosing "one" gives its copies; deleting it frees number 3 for reuse.
  dm_.pub.dmCopies.set(9);
  EXPECT_EQ(Step(2, u"one", 2), 1);
  EXPECT_EQ(dm_.pub.dmCopies.get(), 3);
  EXPECT_EQ(Step(3), 1);
  EXPECT_EQ(Ini(u"Entry"), u"1,2,4,");
  EXPECT_EQ(Ini(u"numDefine"), u"3");
  dm_.pub.dmCopies.set(5);
  ASSERT_EQ(Step(1, u"three", 0), 1);
  EXPECT_EQ(Ini(u"Entry"), u"1,2,4,3,");
  EXPECT_EQ(Ini(u"FILE3"), u"three");
  const std::string file = Native(text_);
  EXPECT_EQ(file.substr(file.size() - 3), ".B3");

  // The file by its layout: blocks, sizes, model names, the copies and the
  // paper flag of a setting saved without its paper part.
  const std::string py = "python3 -c \"import struct,sys; b=open(sys.argv[1],'rb').read(); "
                         "assert len(b)==4546; assert struct.unpack_from('<5H',b,0)[:3]==(2,1,2112); "
                         "assert struct.unpack_from('<2H',b,2118)==(2,2424); "
                         "m=b[8:8+130].decode('utf-16-le').split(chr(0))[0]; d=b[2122:2122+256].decode('utf-16-le').split(chr(0))[0]; "
                         "assert m==d and m, (m,d); assert struct.unpack_from('<h',b,2122+286)[0]==5; "
                         "assert struct.unpack_from('<h',b,2122+276)[0]==0\" ";
  EXPECT_EQ(std::system((py + "'" + file + "'").c_str()), 0);

  // Sixteen entries: no more.
  for (int i = 0; i < 13; ++i) Step(1, (u"n" + std::u16string(1, static_cast<char16_t>(u'a' + i))).c_str(), 0);
  EXPECT_EQ(Ini(u"numDefine"), u"16");
  dm_.pub.dmCopies.set(16);  // the count word is the list's
  EXPECT_EQ(Step(0), 16);
  EXPECT_EQ(Step(1, u"over", 0), 0);
  EXPECT_EQ(Ini(u"numDefine"), u"16");
}

// A short file, a block of another size and another model's file: the
// first two give the model's records, the third is not copied.
TEST_F(ZehsUiSettingsTest, LoadAcceptsOnlyThisModelsBlocks) {
  Fresh();
  dm_.pub.dmCopies.set(6);
  ASSERT_EQ(Step(1, u"mine", 1), 1);
  const std::string file = Native(text_);
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_EQ(bytes.size(), 4546u);
  const StrataDevmode model = [&] {
    StrataDevmode m = dm_;
    Reset(kAll, 0);
    std::swap(m, dm_);
    return m;
  }();
  struct Case {
    const char* what;
    std::string content;
    int result;
    SHORT copies;
  };
  std::string bigger = bytes, other = bytes;
  bigger[4] = static_cast<char>(0x41);  // caps block of 2113 bytes
  bigger[5] = static_cast<char>(0x08);
  for (size_t at : {8u, 2122u}) other[at] = 'Q';  // another model's name in both blocks
  const Case cases[] = {{"whole", bytes, 1, 6},
                        {"short", bytes.substr(0, 4545), 0, model.pub.dmCopies.get()},
                        {"oversized block", bigger, 0, model.pub.dmCopies.get()},
                        {"other model", other, 1, 2}};
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    dm_.pub.dmCopies.set(2);
    EXPECT_EQ(Step(2, u"mine", 2), c.result) << c.what;
    if (c.result == 0 || std::string(c.what) == "whole") { EXPECT_EQ(dm_.pub.dmCopies.get(), c.copies) << c.what; }
  }
}

TEST_F(ZehsUiSettingsTest, ColourRecordsFromHex) {
  struct Case {
    std::u16string hex;
    int length;
  } cases[] = {{u"010203", 3}, {u"ABC", -1}, {u"0g", -1}, {u"", -1}, {std::u16string(1024, u'f'), 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(Step(4, c.hex.c_str()), c.length) << c.hex.size();
  }
  Step(4, u"010203");
  EXPECT_EQ(std::memcmp(dm_.userColorData1, "\x01\x02\x03\x4f", 4), 0);
  Step(4, std::u16string(1024, u'f').c_str());
  EXPECT_EQ(dm_.userColorData1[255], static_cast<BYTE>(0x55 - 255 * 0xff));
}

// The two records of the colour setting file for the balance choice (the
// model's sRGB pair, records 4 and 1): a record the file lacks, or a file
// that is not there, leaves a length of 0, never the one held before.
TEST_F(ZehsUiSettingsTest, ColourSettingFileRecords) {
  const std::string file = ze::spooler::DriverFolder(printer_) + "/ZECCM131.bin";
  std::vector<BYTE> bytes(5 * 256, 0);
  bytes[4 * 256] = 3;
  bytes[4 * 256 + 1] = 1, bytes[4 * 256 + 2] = 2, bytes[4 * 256 + 3] = 3;
  bytes[1 * 256] = 2;
  bytes[1 * 256 + 1] = 0xAA, bytes[1 * 256 + 2] = 0xBB;
  struct Case {
    const char* what;
    size_t records;  // 0: no file
    int result, first, second;
  } const cases[] = {{"whole", 5, 1, 3, 2}, {"short", 2, 0, 0, 2}, {"missing", 0, 0, 0, 0}};
  for (const Case& c : cases) {
    std::filesystem::remove(file);
    if (c.records) std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), c.records * 256);
    dm_.colorAdjustOpt.set(4);
    dm_.userColorData1Size.set(77);
    dm_.userColorData2Size.set(77);
    EXPECT_EQ(Step(6), c.result) << c.what;
    EXPECT_EQ(dm_.userColorData1Size.get(), c.first) << c.what;
    EXPECT_EQ(dm_.userColorData2Size.get(), c.second) << c.what;
    if (c.first) { EXPECT_EQ(std::memcmp(dm_.userColorData1, "\x01\x02\x03\x4f", 4), 0); }
    if (c.second) { EXPECT_EQ(std::memcmp(dm_.userColorData2, "\xaa\xbb", 2), 0); }
  }
}

// The working settings against the chosen entry: the model's defaults for
// entry 0 (as the page resets set them), any change counting; entry 1
// always counts as changed.
TEST_F(ZehsUiSettingsTest, ChangedAgainstTheChosenEntry) {
  Fresh();
  Reset(kAll, 0);
  EXPECT_EQ(Step(5), 0);
  const StrataDevmode model = dm_;
  dm_.pub.dmCopies.set(5);
  EXPECT_EQ(Step(5), 1);
  dm_ = model;
  dm_.overlayMode.set(1);
  EXPECT_EQ(Step(5), 1);
  dm_ = model;
  dm_.field1116.set(1);
  EXPECT_EQ(Step(5), 1);
}

// The preview feed and the paper summary of the working DEVMODE.
class ZehsUiSummaryTest : public ZehsUiDefaultsTest {
 protected:
  void SetUp() override {
    ZehsUiDefaultsTest::SetUp();
    summary_ = ze::ProcAddress<SummaryFn>(ui_, "StrataSummaryStep");
    ASSERT_NE(summary_, nullptr);
  }
  // wparam and lparam of `message` in the feed.
  std::pair<LONG_PTR, LONG_PTR> Sent(UINT message) {
    LONG_PTR m[3 * 64] = {};
    const int n = summary_(reinterpret_cast<BYTE*>(&dm_), 0, 0, nullptr, 0, m, 64);
    EXPECT_EQ(m[3 * (n - 1)], 0x111C);  // the repaint ends it
    for (int i = 0; i < n; ++i) {
      if (m[3 * i] == static_cast<LONG_PTR>(message)) return {m[3 * i + 1], m[3 * i + 2]};
    }
    ADD_FAILURE() << std::hex << message;
    return {};
  }
  std::u16string PaperSummary() {
    WCHAR out[256] = {};
    summary_(reinterpret_cast<BYTE*>(&dm_), 1, 0, out, 256, nullptr, 0);
    return out;
  }
  SummaryFn summary_ = nullptr;
};

TEST_F(ZehsUiSummaryTest, FitScaleAndAZeroSizePaper) {
  dm_.pub.dmPaperSize.set(DMPAPER_A4);
  dm_.pub.dmPaperWidth.set(2100);
  dm_.pub.dmPaperLength.set(2970);
  dm_.fitPageFlags.set(1);
  dm_.fitPaperSize.set(8);  // A3
  dm_.defaultPaperWidth.set(2970);
  dm_.defaultPaperLength.set(4200);
  const std::u16string text = PaperSummary();
  EXPECT_NE(text.find(u" -> "), std::u16string::npos);
  EXPECT_NE(text.find(u"( 141% )"), std::u16string::npos);
  dm_.pub.dmPaperLength.set(0);
  EXPECT_EQ(PaperSummary().find(u'%'), std::u16string::npos);  // no scale, no fault
}

TEST_F(ZehsUiSummaryTest, PreviewFeed) {
  // Two pages per sheet in landscape: page order 2 whatever the bits say.
  dm_.pub.dmOrientation.set(DMORIENT_LANDSCAPE);
  dm_.pagesPerSheet.set(2);
  dm_.nupColumns.set(2);
  dm_.nupRows.set(1);
  dm_.multiLand.set(0x8);
  EXPECT_EQ(Sent(0x111B).second >> 16, 2);
  EXPECT_EQ(Sent(0x111B).second & 0xFFFF, 0x0201);

  // Binding edge and finishing position on an unrotated grid.
  dm_.pub.dmOrientation.set(DMORIENT_PORTRAIT);
  dm_.pagesPerSheet.set(1);
  dm_.nupColumns.set(1);
  dm_.nupRows.set(1);
  dm_.dwFinishingMode.set(0);
  dm_.bandAreaNup.set(0x12);
  dm_.bandWidthNup.set(7);
  struct Case {
    SHORT portrait;
    DWORD finishing;
    LONG_PTR edge, position, corner;
  } cases[] = {{1, 0x20001, 4, 4, 3}, {0, 0x20001, 2, 2, 1}, {0, 0, 2, 0, 0}};
  for (const Case& c : cases) {
    dm_.portDirect.set(c.portrait);
    dm_.finishingOption.set(c.finishing);
    EXPECT_EQ(Sent(0x111F), std::make_pair(c.edge, LONG_PTR{7})) << c.portrait;
    EXPECT_EQ(Sent(0x1122), std::make_pair(c.position, c.corner)) << c.portrait << " " << c.finishing;
  }
}

// The option checks: single passes over chosen attribute words, the cover
// split, the proposed rows and the size table.
class ZehsUiConstraintTest : public ZehsUiDefaultsTest {
 protected:
  void SetUp() override {
    ZehsUiDefaultsTest::SetUp();
    check_ = ze::ProcAddress<ConstraintFn>(ui_, "StrataConstraintStep");
    ASSERT_NE(check_, nullptr);
  }
  int Run(int op, std::vector<LONG> args, LONG* out) { return check_(reinterpret_cast<BYTE*>(&dm_), op, args.data(), out); }
  std::vector<LONG> Rows(LONG a, LONG b, LONG change) {
    LONG out[32] = {};
    Run(3, {a, b, change}, out);
    return std::vector<LONG>(out + 1, out + 1 + out[0]);
  }
  ConstraintFn check_ = nullptr;
};

constexpr LONG kEvery = 0x7FFFFFFF;  // every attribute bit

TEST_F(ZehsUiConstraintTest, PassesAndTheCoverSplit) {
  LONG b = 0;
  // The media does not allow the source: on the main sheet mask A 0x20, on
  // the cover mask B 0x4, proposing cover tray 4 and cover media 0.
  const LONG a = Run(0, {9, 0, kEvery, kEvery & ~0x1, 1, 3, 1, 0, 0, 0, 0, 0, 1, 0, 1}, &b);
  EXPECT_EQ(a, 0x20);
  EXPECT_EQ(Rows(0, 0x4, 1), (std::vector<LONG>{9222, 9223}));
  EXPECT_EQ(Rows(0x20, 0, 1), (std::vector<LONG>{9205, 9206}));

  // Finishing 0x200000 on a paper without its position bit.
  const LONG f = Run(0, {9, 0, kEvery & ~0x4000000, kEvery, 1, 0, 1, 0, 0, 0, 0, 0x200000, 10, 0, 1}, &b);
  EXPECT_TRUE(f & 0x100000);
  EXPECT_FALSE(f & 0x8000);

  // A paper change to a size source 1 refuses: a source is proposed, never a paper.
  const LONG size = Run(0, {9, 0, kEvery, kEvery, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}, &b);
  EXPECT_EQ(size & 0x1, 0x1);
  const std::vector<LONG> rows = Rows(size, b, 1 | (9 << 16));
  EXPECT_EQ(rows, (std::vector<LONG>{9205}));

  // A source of no bit at all, with a paper that has no manual-feed bit.
  EXPECT_EQ(Run(0, {9, 0, kEvery & ~0x80, kEvery, 99, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1}, &b) & 0x21, 0x21);
  EXPECT_EQ(b, 0x200);
}

TEST_F(ZehsUiConstraintTest, CustomSizeRanges) {
  struct Case {
    LONG family, width, length, source, unit, allowed;
  } cases[] = {
      {23, 2100, 4310, 1, 0, 1}, {21, 2100, 4310, 1, 0, 0}, {22, 2100, 4310, 1, 0, 0},
      {21, 1049, 2000, 1, 1, 1}, {21, 1049, 2000, 1, 0, 0}, {21, 2100, 4200, 258, 0, 1},
      {0, 999, 2000, 7, 0, 0},   {99, 1, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    LONG out[2] = {};
    EXPECT_EQ(Run(2, {c.family, c.width, c.length, c.source, c.unit}, out), c.allowed)
        << c.family << " " << c.width << "x" << c.length << " on " << c.source;
  }
}

// Density with super colour: both rows listed, both cleared on acceptance.
TEST_F(ZehsUiConstraintTest, DensityWithSuperColour) {
  EXPECT_EQ(Rows(0x8000000, 0, 3), (std::vector<LONG>{9214, 9215}));
  EXPECT_EQ(Rows(0x8000000, 0, 12), (std::vector<LONG>{9215}));
  dm_.colorDensity.set(1);
  dm_.superColor.set(1);
  LONG out[2] = {};
  EXPECT_EQ(Run(4, {1, 1, 1}, out), 1);  // IDOK
  EXPECT_EQ(out[0], 0x8000000);
  EXPECT_EQ(dm_.colorDensity.get(), 0);
  EXPECT_EQ(dm_.superColor.get(), 0);
  EXPECT_EQ(Run(4, {1, 0, 1}, out), 1);
}

// A cover word from outside runs the main sheet and one cover pass.
TEST_F(ZehsUiConstraintTest, CoverWordRunsTwoPassesAtMost) {
  dm_.coverSource.set(99);  // a tray no paper allows
  const LONG row = 0;
  LONG out[2] = {};
  auto check = [&](SHORT cover) {
    dm_.coverPrint.set(cover);
    return Run(1, {1, row, dm_.pub.dmDefaultSource.get(), dm_.mediaType.get(), 1, dm_.outputBin.get(), 0,
                   dm_.installedOptions.get(), dm_.paperCheckFlags.get(), 0, 0},
               out);
  };
  check(0);
  const LONG mainB = out[1];
  EXPECT_EQ(check(32767), 2);  // IDCANCEL: nothing changes
  EXPECT_EQ(out[1] & ~mainB & 0x5, 0x5);  // the cover's source and media, as cover conflicts
  EXPECT_EQ(check(-1), 1);
}

}  // namespace
