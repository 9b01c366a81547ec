#include <filesystem>
#include <fstream>
#include <string>

#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/tests/strata_fixture.h"
#include "platform/base/little_endian.h"
#include "platform/spooler/spooler.h"

namespace {

using ze::testing::kColourModel;

// The sample printer registered from a copy of its folder, opened.
class StrataItemsTest : public ze::testing::StrataTest {
 protected:
  void SetUp() override {
    StrataTest::SetUp();
    LoadStrataModelData(kColourModel, nullptr, FALSE);
    printer_ = Register(u"Office Strata", "ZEHSDATA.DLL");
  }
  void TearDown() override {
    for (HANDLE h : opened_) ClosePrinter(h);
    StrataTest::TearDown();
  }
  HANDLE Register(const std::u16string& name, const std::string& dataFile, bool withData = true) {
    const std::string folder = root_ + "/" + ze::Utf16ToUtf8(name);
    std::filesystem::create_directories(folder + "/driver");
    const char* s = std::getenv("ZE_SOURCE_DIR");
    const std::string sample = std::string(s && *s ? s : ".") + "/samples/printer-strata-gdi";
    if (withData) std::filesystem::copy_file(sample + "/data.ini", folder + "/data.ini");
    std::ifstream in(sample + "/printer.ini");
    std::ofstream out(folder + "/printer.ini");
    for (std::string line; std::getline(in, line);)
      out << (line.rfind("DataFile=", 0) == 0 ? "DataFile=" + dataFile : line) << "\n";
    out.close();
    for (const auto& e : std::filesystem::directory_iterator(driver_))
      std::filesystem::copy_file(e.path(), folder + "/driver/" + e.path().filename().string());
    EXPECT_TRUE(ze::spooler::RegisterPrinterFolder(name, folder));
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr));
    opened_.push_back(h);
    return h;
  }
  DWORD PrinterDword(LPCWSTR name) {
    DWORD v = 0xDEAD, type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(&v), sizeof v, &needed);
    return v;
  }
  HANDLE printer_ = nullptr;
  std::vector<HANDLE> opened_;
};

TEST_F(StrataItemsTest, NumberedItemsReadTheModelSectionThenGeneral) {
  WCHAR out[64];
  struct Case {
    int item;
    LPCWSTR section;
    const char16_t* value;
  } cases[] = {
      {11, kColourModel, u"ZEHSS%s.DLL"},  // from [General]
      {52, nullptr, u"ZEHSSPL.DLL"},       // the key is the file name CTSPOOL.DLL
      {140, kColourModel, u"ZEHSCMSC.DLL"},  // the same key as item 31
      {31, nullptr, u"ZEHSCMSC.DLL"},
      {39, nullptr, u"ZEHSCMS"},
      {3, nullptr, u""},    // no such item
      {24, nullptr, u""},   // absent in both
  };
  for (const Case& c : cases) {
    const DWORD n = StrataReadDataItem(c.item, nullptr, c.section, out, 64);
    EXPECT_EQ(std::u16string(out), c.value) << c.item;
    EXPECT_EQ(n, std::char_traits<char16_t>::length(c.value)) << c.item;
  }
  // File names are bare names of the driver folder.
  SetKey("ZEHS.DAT", "General", "CCMFile", "..\\..\\secret.bin");
  EXPECT_EQ(StrataReadDataItem(49, nullptr, nullptr, out, 64), 0u);
  EXPECT_EQ(out[0], 0);
}

TEST_F(StrataItemsTest, VersionTextAndColourMatching) {
  WCHAR text[64];
  const std::u16string version = ze::files::ToWindowsPath(driver_ + "/ZEHS.VER");
  StrataReadDriverVersionText(version.c_str(), text, 64);
  EXPECT_EQ(std::u16string(text), u"1.0.3EF");
  SetKey("ZEHS.VER", "Version", "DriverVer", "12/01/2009,1.0.3.10");
  StrataReadDriverVersionText(version.c_str(), text, 64);
  EXPECT_EQ(std::u16string(text), u"1.0.3EF");
  StrataReadDriverVersionText(version.c_str(), text, 4);  // within the buffer
  EXPECT_EQ(std::u16string(text), u"1.0");

  LONG nt = -7, nv = -7;
  ReadColorMatchingPair(kColourModel, 4, &nt, &nv);
  EXPECT_EQ(nt, 4);   // [COLORMATCHING_FILE] sRGB of the default file
  EXPECT_EQ(nv, 1);   // Vivid
  SetKey("ZEHS7200.DEF", "COLORMATCHING_FILE", "sRGB", "7");
  SetKey("ZEHS7200.CUS", "COLORMATCHING_FILE", "Vivid", "9");  // the custom file's wins
  ReadColorMatchingPair(kColourModel, 4, &nt, &nv);
  EXPECT_EQ(nt, 7);
  EXPECT_EQ(nv, 9);
  SetKey("ZEHS7200.DEF", "COLORMATCHING_FILE", "sRGB", nullptr);
  ReadColorMatchingPair(kColourModel, 4, &nt, &nv);
  EXPECT_EQ(nt, 4);  // absent: the built-in number
  SetKey("ZEHS7200.DEF", "COLORMATCHING", "sRGB_NV", "vIvid");  // misspelt: unchanged
  nv = -7;
  ReadColorMatchingPair(kColourModel, 4, &nt, &nv);
  EXPECT_EQ(nv, -7);
  nt = -7;
  ReadColorMatchingPair(kColourModel, 6, &nt, &nv);
  EXPECT_EQ(nt, -7);
}

TEST_F(StrataItemsTest, InstalledOptionsComeFromThePrinterOrAreStored) {
  StrataDevmode dm{};
  dm.installedOptions.set(0x20);
  StrataApplyDeviceOptions(printer_, &dm);
  EXPECT_EQ(dm.installedOptions.get(), 9);
  EXPECT_EQ(dm.sourceOption.get(), 2);
  // A printer without the values stores the DEVMODE's, printer data and
  // the INI mirror.
  HANDLE bare = Register(u"Bare Strata", "ZEHSDATA.DLL", false);
  dm.installedOptions.set(0x21);
  dm.sourceOption.set(0x103);
  StrataApplyDeviceOptions(bare, &dm);
  EXPECT_EQ(dm.installedOptions.get(), 0x21);
  DWORD v = 0, type = 0, needed = 0;
  GetPrinterDataW(bare, const_cast<LPWSTR>(u"SourceOption"), &type, reinterpret_cast<BYTE*>(&v), 4, &needed);
  EXPECT_EQ(v, 0x103u);
  const std::u16string ini = ze::files::ToWindowsPath(cache_ + "/ZEBJ.INI");
  EXPECT_EQ(GetPrivateProfileIntW(u"Bare Strata, Device Option", u"DeviceOption", -1, ini.c_str()), 0x21u);
}

TEST_F(StrataItemsTest, FontDirectoryOfTheDataModule) {
  const StrataModelRecord* record = StrataFindModelCaps(kColourModel);
  UiFontDirectory* d = StrataLoadUiFontDirectory(u"Office Strata", record);
  ASSERT_NE(d, nullptr);
  // Each printer font with its attributes and the model's default row that
  // names it; the code-page 932 row is dropped on this system.
  struct Row {
    const char16_t* name;
    DWORD attributes;
    int substitution;  // -1: none
  };
  const Row rows[] = {{u"Helvetica", 0x880, 0}, {u"Times", 0x880, 1}, {u"Courier", 0x800, 2}, {u"Letter Gothic", 0, -1}};
  ASSERT_EQ(d->count, 4u);
  for (DWORD i = 0; i < d->count; ++i) {
    const BYTE* row = d->rows + i * kDeviceFontRowBytes;
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(ze::LoadLe<uint64_t>(row))), rows[i].name) << i;
    EXPECT_EQ(ze::LoadLe<DWORD>(row + 20), rows[i].attributes) << i;
    EXPECT_EQ(ze::LoadLe<uint64_t>(row + 24),
              rows[i].substitution < 0 ? 0u : reinterpret_cast<uintptr_t>(&record->fontSubst[rows[i].substitution]))
        << i;
  }
  FreeUiFontDirectory(d);
  // 79 bytes: a header and one byte short of its row.
  Register(u"Bad Strata", "ZEHSDBAD.DLL");
  EXPECT_EQ(StrataLoadUiFontDirectory(u"Bad Strata", record), nullptr);
  EXPECT_EQ(GetModuleHandleW(u"ZEHSDBAD.DLL"), nullptr);
}

}  // namespace

namespace {

TEST_F(StrataItemsTest, ModuleFolderAndHelpFile) {
  WCHAR folder[512];
  const DWORD n = GetUiModuleDirectory(folder, 512);
  EXPECT_EQ(std::u16string(folder), folder_ + u"\\");
  EXPECT_EQ(n, folder_.size() + 1);
  EXPECT_EQ(GetUiModuleDirectory(folder, n), 0u);  // no room for the end
  EXPECT_EQ(folder[0], 0);

  // No item 51: the driver's own help file (none here).
  EXPECT_EQ(std::u16string(StrataResolveHelpFile(printer_, kColourModel)), u"");
  // Item 51 with a language token: the first candidate whose file exists,
  // then "LOC"; a name whose file is missing falls back to the driver's.
  SetKey("ZEHS.DAT", "General", "Help File", "ZEHS%s.CHM");
  EXPECT_EQ(std::u16string(StrataResolveHelpFile(printer_, kColourModel)), u"");
  std::ofstream(driver_ + "/ZEHSLOC.CHM") << "help";
  EXPECT_EQ(std::u16string(StrataResolveHelpFile(printer_, kColourModel)), folder_ + u"\\ZEHSLOC.CHM");
  std::ofstream(driver_ + "/ZEHSENU.CHM") << "help";
  EXPECT_EQ(std::u16string(StrataResolveHelpFile(printer_, kColourModel)), folder_ + u"\\ZEHSENU.CHM");
  EXPECT_EQ(std::u16string(StrataHelpFilePath()), folder_ + u"\\ZEHSENU.CHM");
  SetKey("ZEHS.DAT", "General", "Help File", "..\\ZEHSENU.CHM");  // not a bare name
  EXPECT_EQ(std::u16string(StrataResolveHelpFile(printer_, kColourModel)), u"");
}

}  // namespace
