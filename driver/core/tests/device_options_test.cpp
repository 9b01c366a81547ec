/*
 * Covers how a printer's installed options and a devmode act on each other, then watermarks, page
 * ranges, fixed-point numbers and overlay entries. ApplyDeviceOptions works in both directions: a
 * stored option overwrites the devmode, while a missing one is filled from the devmode and
 * mirrored in the machine INI. The devmode is a plain byte buffer here, read and written by
 * offset. Watermarks and overlays are lines of the machine INI, and an overlay's page text becomes
 * the same kind of bitmap that the page-range parser makes.
 */
#include <cstring>
#include <string>
#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/lookups.h"
#include "platform/memory/memory.h"
#include "driver/core/tests/oracle.h"
#include "driver/core/tests/printer_fixture.h"

namespace {

class DeviceOptionsTest : public ze::testing::PrinterTest {
 protected:
  // A zeroed DEVMODE of this driver's size whose header says so.
  void Devmode() {
    // 4424 is the 220 bytes of a wide DEVMODE plus 4204 private bytes. The two sizes go into
    // dmSize at offset 68 and dmDriverExtra at 70.
    d_.assign(4424, 0);
    Put(68, 220);
    Put(70, 4204);
  }
  // Stores the low byte first and grows the buffer when the offset lies beyond its end. Get does
  // not grow it, so there both bytes must already exist.
  void Put(size_t at, WORD v) {
    d_.resize(std::max<size_t>(d_.size(), at + 2));
    d_[at] = static_cast<BYTE>(v);
    d_[at + 1] = static_cast<BYTE>(v >> 8);
  }
  WORD Get(size_t at) const { return static_cast<WORD>(d_[at] | (d_[at + 1] << 8)); }
  DWORD Get32(size_t at) const { return Get(at) | (static_cast<DWORD>(Get(at + 2)) << 16); }
  std::vector<BYTE> d_;
};

}  // namespace

TEST_F(DeviceOptionsTest, InstalledOptionsIntoTheDevmode) {
  struct Case {
    DWORD option;
    WORD stored;
    bool duplexField;
  } cases[] = {{0x1F, 0x0F, true}, {0x2F, 0x2F, true}, {0x1, 0x1, false}};
  for (const Case& c : cases) {
    Devmode();
    SetPrinterDword(u"DeviceOption", c.option);
    ApplyDeviceOptions(printer_, d_.data());
    // Bit 4 is dropped from 0x1F, which leaves 0x0F, while 0x2F is stored whole.
    EXPECT_EQ(Get(930), c.stored) << c.option;
    // Offset 72 is dmFields, and 0x1000 in it is DM_DUPLEX.
    EXPECT_EQ((Get32(72) & 0x1000) != 0, c.duplexField) << c.option;
  }
  // Nothing installed: simplex, no booklet, an output bin of the finisher back to 1.
  Devmode();
  // The devmode first asks for things that need optional units, so that the call has something to
  // take back. Offset 94 is dmDuplex, where 2 is long-edge duplex and 1 simplex.
  Put(94, 2);
  Put(220, 1);
  Put(928, 17);
  Put(1068, 0x55);
  d_[1751] = d_[1752] = d_[1753] = 3;
  SetPrinterDword(u"DeviceOption", 0);
  SetPrinterDword(u"PunchUnit", 0);
  Put(1070, 1);
  ApplyDeviceOptions(printer_, d_.data());
  EXPECT_EQ(Get(94), 1);
  EXPECT_EQ(Get32(220), 0u);
  EXPECT_EQ(Get(928), 1);
  EXPECT_EQ(Get32(1068), 0u);
  EXPECT_EQ(d_[1752], 0);
  EXPECT_EQ(Get(1070), 0);  // no punch unit: punching off
  EXPECT_EQ(Get(934), 2);   // the sample's source option

  // The machine INI's mirror is read first on this platform.
  WritePrivateProfileStringW(u"Office Colour, Device Option", u"DeviceOption", u"8",
                             ze::files::ToWindowsPath(MachineIni()).c_str());
  Devmode();
  ApplyDeviceOptions(printer_, d_.data());
  // The printer data still says 0 from the step before and the new devmode is zeroed, so the 8 can
  // only come from the INI.
  EXPECT_EQ(Get(930), 8);
}

TEST_F(DeviceOptionsTest, AMissingValueStoresTheDevmodesOptions) {
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"SourceOption"), REG_DWORD, nullptr, 0);
  // Truncating the file down to its section name removes the stored options together, so the
  // devmode's own values are the source now.
  std::ofstream(printerFolder_ + "/data.ini", std::ios::trunc) << "[PrinterDriverData]\n";
  Devmode();
  Put(930, 0x0B);
  Put(934, 3);
  d_[1750] = 1;
  Put(2450, 1);
  ApplyDeviceOptions(printer_, d_.data());
  EXPECT_EQ(PrinterDword(u"DeviceOption"), 0x0Bu);
  EXPECT_EQ(PrinterDword(u"SourceOption"), 3u);
  EXPECT_EQ(PrinterDword(u"PrinterAccess"), 1u);
  auto ini = ze::testing::ReadIni(MachineIni(), "'Office Colour, Device Option'");
  // The INI holds decimal text, so 0x0B appears as 11. The reader gives key names in lower case.
  EXPECT_EQ(ValueOf(ini, "Office Colour, Device Option", "deviceoption"), "11");
  EXPECT_EQ(ValueOf(ini, "Office Colour, Device Option", "sourceoption"), "3");
  EXPECT_EQ(ValueOf(ini, "Office Colour, Device Option", "punchunit"), "1");
}

TEST_F(DeviceOptionsTest, TheInstallTimeDuplexDefault) {
  EXPECT_EQ(ApplyInstallDuplexDefault(printer_, nullptr, 2), 0);  // no DEVMODE to be had: nothing done
  Devmode();
  Put(94, 1);
  // PRINTER_INFO_8 and PRINTER_INFO_9 both consist of one devmode pointer, so the same structure
  // serves for the printer's default at level 8 and the user's at level 9.
  PRINTER_INFO_8W eight{reinterpret_cast<DEVMODEW*>(d_.data())};
  ASSERT_TRUE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&eight), 0));
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&eight), 0));
  // The result is 0 as it was without a devmode, so it does not tell whether anything was done.
  // The devmodes read back below do.
  EXPECT_EQ(ApplyInstallDuplexDefault(printer_, nullptr, 2), 0);
  for (DWORD level : {8u, 9u}) {
    HGLOBAL info = AllocPrinterInfo(printer_, level);
    ASSERT_NE(info, nullptr);
    // The devmode lies within the block that AllocPrinterInfo returned, so it has to be read
    // before GlobalFree.
    const BYTE* dm = reinterpret_cast<const BYTE*>(static_cast<PRINTER_INFO_8W*>(info)->pDevMode);
    ASSERT_NE(dm, nullptr);
    // dmDuplex went in as 1 and must have become the requested 2 at both levels.
    EXPECT_EQ(dm[94], 2) << level;
    EXPECT_EQ(dm[4372], 1) << level;
    GlobalFree(info);
  }
}

TEST_F(DeviceOptionsTest, WatermarksFromTheDataFileComeFirst) {
  const std::u16string ini = ze::files::ToWindowsPath(MachineIni());
  // The data file has no watermark of number 9 but does have a number 2, so the import finds one
  // entry to keep and one to replace.
  WritePrivateProfileStringW(u"Watermark", u"W0000009", u"36,30,0,0,0,400,0,0,Arial,,MINE,,0,3,0,0", ini.c_str());
  WritePrivateProfileStringW(u"Watermark", u"W0000002", u"1,1,1,1,1,1,1,1,Old,,OLD,,0,0,0,0", ini.c_str());
  const std::u16string shared = folder_ + u"\\ZEBJSHRD.DAT";
  EXPECT_EQ(ImportDataFileWatermarks(shared.c_str(), 2), 0);
  auto lines = ze::testing::ReadIni(MachineIni(), "Watermark");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].key, "w0000001");
  EXPECT_EQ(lines[1].key, "w0000002");
  EXPECT_EQ(lines[1].value, "48,0,255,0,-200,700,1,0,Times New Roman,,DRAFT,,0,3,1,0");  // replaced
  EXPECT_EQ(lines[2].key, "w0000009");
  EXPECT_EQ(lines[2].value, "36,30,0,0,0,400,0,0,Arial,,MINE,,0,3,0,0");  // kept, after them

  WatermarkDefinition w{};
  // The line starts with size, angle, colour, x offset and y offset, here 48,0,255,0,-200. The
  // name comes from the key, not from the line.
  ASSERT_TRUE(ReadWatermarkDefinition(&w, u"W0000002"));
  EXPECT_EQ(w.size, 48);
  EXPECT_EQ(w.yOffset, -200);
  EXPECT_EQ(std::u16string(w.faceName), u"Times New Roman");
  EXPECT_EQ(std::u16string(w.text), u"DRAFT");
  EXPECT_EQ(std::u16string(w.name), u"W0000002");
  EXPECT_EQ(w.frame, 1);
  // The clamps; a field longer than 128 characters is cut.
  std::u16string clamped = u"0,-300,-5,5000,-5000,700,1,0," + std::u16string(200, u'F') + u",,T,,0,3,0,0";
  WritePrivateProfileStringW(u"Watermark", u"W0000003", clamped.c_str(), ini.c_str());
  // Values out of range are moved to the nearest limit instead of failing the read: size 0 becomes
  // 1, angle -300 becomes -180, colour -5 becomes 0, and the offsets of 5000 and -5000 stop at
  // 1000 and -1000.
  ASSERT_TRUE(ReadWatermarkDefinition(&w, u"W0000003"));
  EXPECT_EQ(w.size, 1);
  EXPECT_EQ(w.angle, -180);
  EXPECT_EQ(w.color, 0u);
  EXPECT_EQ(w.xOffset, 1000);
  EXPECT_EQ(w.yOffset, -1000);
  // The 200 letters are cut twice, to 128 when the field is read and to 63 in faceName.
  EXPECT_EQ(std::u16string(w.faceName), std::u16string(63, u'F'));
  EXPECT_FALSE(ReadWatermarkDefinition(&w, u"W0000004"));

  // From a DEVMODE whose texts lack their terminators: within their fields.
  std::vector<BYTE> priv(4204, 'A');
  WatermarkDefinition d{};
  ASSERT_TRUE(WatermarkDefinitionFromDevmode(&d, u"From DEVMODE", priv.data()));
  EXPECT_EQ(std::u16string(d.faceName).size(), 32u);
  EXPECT_EQ(std::u16string(d.text).size(), 63u);
  // 0x4141 is 16705, far above the upper limit of 600.
  EXPECT_EQ(d.size, 600);  // 0x4141 points
  EXPECT_FALSE(WatermarkDefinitionFromDevmode(&d, nullptr, priv.data()));
}

TEST(PageRanges, BitmapsAndTheirCanonicalText) {
  struct Case {
    const char16_t* text;
    WORD result;
    std::vector<int> pages;  // the first few set pages
    const char16_t* canonical;
  } cases[] = {
      {u"7-3,10", 0, {3, 4, 5, 6, 7, 10}, u"3-7,10"},
      {u"5-", 0, {5, 6, 7}, u"5-999"},
      {u" 1 , 2,3 ", 0, {1, 2, 3}, u"1-3"},
      {u"9,1", 0, {1, 9}, u"1,9"},
      {u"", 0, {}, u""},
      {u"1000", kPageRangeTooLarge, {}, nullptr},
      {u"3-5-7", kPageRangeSyntax, {}, nullptr},
      {u"-5", kPageRangeSyntax, {}, nullptr},
      {u"1;2", kPageRangeSyntax, {}, nullptr},
      {u"4 5", kPageRangeSyntax, {}, nullptr},
  };
  for (const Case& c : cases) {
    // 64 words of 16 bits have room for pages 0 to 1023. Page p is bit p % 16 of word p / 16, so
    // page 10 is bit 10 of word 0 and page 17 bit 1 of word 1.
    WORD bitmap[64];
    EXPECT_EQ(ParsePageRangeBitmap(c.text, bitmap), c.result) << ze::Utf16ToUtf8(c.text);
    std::vector<int> pages;
    // After an error the bitmap is not looked at, as the condition on the result keeps the list of
    // pages empty.
    for (int p = 0; p < 1000 && pages.size() < c.pages.size() + 1 && c.result == 0; ++p)
      if (bitmap[p / 16] & (1 << (p % 16))) pages.push_back(p);
    if (c.result == 0 && pages.size() > c.pages.size()) pages.resize(c.pages.size());
    EXPECT_EQ(pages, c.pages) << ze::Utf16ToUtf8(c.text);
    WCHAR text[64];
    lstrcpynW(text, c.text, 64);
    // The text is rewritten in place: a reversed range is turned round, neighbouring pages are
    // joined and an open end becomes 999. Thus "7-3,10" becomes "3-7,10" and " 1 , 2,3 " becomes
    // "1-3".
    EXPECT_EQ(NormalizePageRangeText(text, 64), c.result);
    EXPECT_EQ(std::u16string(text), c.canonical ? c.canonical : c.text);  // an error leaves the text
  }
}

TEST(FixedPoint, DecimalsAndTheirFailures) {
  struct Case {
    const char16_t* text;
    int decimals;
    int result;
    DWORD value;
  } cases[] = {
      {u"12.5", 2, 0, 1250}, {u"12", 2, 0, 1200}, {u"1,5", 1, 1, 1}, {u"1.234", 2, 0, 123},
      {u"0.05", 2, 0, 5},    {u"1.2.3", 2, 1, 12}, {u"", 1, 0, 0},
  };
  for (const Case& c : cases) {
    // The value is scaled by the number of decimals, so "12.5" with two gives 1250. On failure the
    // digits read so far are stored without that scaling: "1.2.3" leaves 12, not 120. The 99 would
    // show an output that was not written.
    DWORD v = 99;
    EXPECT_EQ(ParseFixedPointW(c.text, c.decimals, &v), c.result) << ze::Utf16ToUtf8(c.text);
    EXPECT_EQ(v, c.value) << ze::Utf16ToUtf8(c.text);
  }
  LONG s = 0;
  EXPECT_EQ(ParseSignedFixedPointW(u"-1.5", 1, &s), 0);
  EXPECT_EQ(s, -15);
  WORD w = 0;
  EXPECT_EQ(ParseFixedPointShortW(u"3276.7", 1, &w), 0);
  EXPECT_EQ(w, 32767);
  // 3276.8 would be 32768, which a WORD could hold, but the limit is that of a signed 16-bit
  // number, 32767.
  EXPECT_EQ(ParseFixedPointShortW(u"3276.8", 1, &w), 1);
}

TEST_F(DeviceOptionsTest, OverlayEntries) {
  const std::u16string ini = ze::files::ToWindowsPath(MachineIni());
  WritePrivateProfileStringW(u"Overlay", u"7", u"Form A!12,13!4!3-5,10", ini.c_str());
  WritePrivateProfileStringW(u"Overlay", u"8", u"Form B!20!4!1000", ini.c_str());
  WritePrivateProfileStringW(u"Overlay", u"9", u"Form C!!1!", ini.c_str());
  OverlayEntry e{};
  // The line is split at '!' into a name, the macro numbers, the value for pages and the page
  // ranges.
  ASSERT_TRUE(ReadOverlayEntry(&e, 7, u"Overlay"));
  EXPECT_EQ(e.overlayId.get(), 7u);
  EXPECT_EQ(e.macros[0].get(), 12);
  EXPECT_EQ(e.macros[1].get(), 13);
  // -1 marks a macro slot that is not in use. Entry 9, with an empty macro list, has it in the
  // first slot.
  EXPECT_EQ(e.macros[2].get(), -1);
  EXPECT_EQ(e.pages.get(), 4);
  // "3-5,10" sets bits 3, 4, 5 and 10 of the first word.
  EXPECT_EQ(e.bitmap[0].get(), (1 << 3) | (1 << 4) | (1 << 5) | (1 << 10));
  EXPECT_FALSE(ReadOverlayEntry(&e, 8, u"Overlay"));  // page 1000
  ASSERT_TRUE(ReadOverlayEntry(&e, 9, u"Overlay"));
  EXPECT_EQ(e.macros[0].get(), -1);
  EXPECT_EQ(e.pages.get(), 1);
  EXPECT_FALSE(ReadOverlayEntry(&e, 10, u"Overlay"));
}
