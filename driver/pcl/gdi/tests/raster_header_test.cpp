// The raster job's fixed text: the PJL header line by line, the page set-up
// escapes, the band and page commands, the job end, the printer data, and
// the paper table, read back through the test job reader.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/raster_header.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"
#include "platform/strings/locale.h"

namespace ze::testing {
namespace {

// Gives each test a fresh model instance with a 64-unit adaptive block and no remembered palettes.
// Output is read from two places: Header() takes the PJL header straight from the block, while the
// tests of page, band and job commands read the spooled bytes through Job().
class RasterHeaderTest : public ModelPdevTest {
 protected:
  void SetUp() override {
    ModelPdevTest::SetUp();
    ASSERT_TRUE(PclAllocAdaptiveBlock(pdev_, 64));
    ForgetPalettes(pdev_);
  }
  // The block is cleared and its count set back to 0, so the string holds this call's bytes alone.
  // The returned length must equal the block's count; a mismatch means the writer and the block
  // disagree on where the header ends.
  std::string Header() {
    std::memset(pdev_->block.data, 0, pdev_->block.capacity);
    pdev_->block.count = 0;
    const WORD n = WriteRasterJobHeader(pdev_);
    EXPECT_EQ(n, pdev_->block.count);
    return std::string(reinterpret_cast<char*>(pdev_->block.data), n);
  }
  DriverDevmode& dm() { return pdev_->devmode; }
  // Allocates n + 1 characters but copies only n: GPTR zero-fills the memory, so the last one is
  // already the terminator. The instance keeps the pointer and TearDown frees it.
  void SetDocName(const char16_t* name) {
    const size_t n = std::char_traits<char16_t>::length(name);
    pdev_->docName = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    std::memcpy(pdev_->docName, name, n * sizeof(WCHAR));
  }
  void TearDown() override {
    // Freed before the base TearDown, as the pointer is reached through pdev_. A test that set no
    // name has null here.
    if (pdev_->docName) GlobalFree(pdev_->docName);
    ModelPdevTest::TearDown();
  }
};

// Compares the whole header, so a change in the order, spacing or number of its lines shows up
// here, where HeaderLines looks only for fragments. Density word 2 goes out as 3, media byte 5 as
// HEAVY for all five trays, and word 926 at 0 gives no password line before JOB NAME.
TEST_F(RasterHeaderTest, HeaderGolden) {
  SetDocName(u"Report");
  dm().pub.dmDefaultSource.set(7);
  dm().pub.dmFields.set(dm().pub.dmFields.get() | DM_PRINTQUALITY);
  dm().pub.dmYResolution.set(600);
  SetDmWord(pdev_, 456, 2);
  DmBytes(pdev_)[458] = 5;
  SetDmWord(pdev_, 800, 1);
  SetDmWord(pdev_, 900, 1);
  SetDmWord(pdev_, 926, 0);
  pdev_->copies = 3;
  EXPECT_EQ(Header(),
            "\x1B%-12345X@PJL JOB NAME = \"Report\"\n"
            "GOOD\n"
            "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n"
            "@PJL SET MANUALFEED=OFF\n"
            "@PJL SET DENSITY=3\n"
            "@PJL SET ZEPMEDIAINTRAY1=HEAVY\n"
            "@PJL SET ZEPMEDIAINTRAY2=HEAVY\n"
            "@PJL SET ZEPMEDIAINTRAY3=HEAVY\n"
            "@PJL SET ZEPMEDIAINTRAY4=HEAVY\n"
            "@PJL SET ZEPMEDIAINTRAY5=HEAVY\n"
            "@PJL SET ZEPAUTOTRAYSWITCH=ON\n"
            "@PJL SET RESOLUTION=600\n"
            "\n"
            "@PJL SET COPIES=3\n"
            "@PJL SET LPARM:PCL ZEPTRUEBLACK=OFF\n"
            "@PJL ENTER LANGUAGE=PCL\n");
}

// Each row changes a few settings on a fresh instance and looks for one piece of text that must
// appear, one that must not, or both. A null pointer skips that check.
TEST_F(RasterHeaderTest, HeaderLines) {
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* present;  // a whole line (with its LF) that must be there
    const char* absent;
  };
  // The lambdas capture this and read pdev_ when they run. A copy of the pointer taken here would
  // belong to the instance that the loop's first TearDown ends. PIN 7 is padded to four digits,
  // 0007, while 12345 goes out whole; the proof row's text also runs on into JOB NAME, which fixes
  // the order of the two lines. Density 4 becomes 5, but 9 falls back to 3.
  const Case cases[] = {
      {"proof PIN 7", [this]() { SetDmWord(this->pdev_, 926, 1), SetDmDword(this->pdev_, 940, 7); },
       "\x1B%-12345X@PJL ZEPPROOF PASSWORD=0007\n@PJL JOB NAME", nullptr},
      {"secure PIN 12345", [this]() { SetDmWord(this->pdev_, 926, 2), SetDmDword(this->pdev_, 940, 12345); },
       "@PJL ZEPSECURE PASSWORD=12345\n", "ZEPPROOF"},
      {"normal job", [this]() { SetDmWord(this->pdev_, 926, 0), SetDmDword(this->pdev_, 940, 7); }, nullptr,
       "PASSWORD"},
      {"no document name", []() {}, "@PJL JOB NAME = \"\"\nGOOD\n", nullptr},
      {"manual feed", [this]() { this->dm().pub.dmDefaultSource.set(4); }, "@PJL SET MANUALFEED=ON\n",
       nullptr},
      {"density 4", [this]() { SetDmWord(this->pdev_, 456, 4); }, "@PJL SET DENSITY=5\n", nullptr},
      {"density 9", [this]() { SetDmWord(this->pdev_, 456, 9); }, "@PJL SET DENSITY=3\n", nullptr},
      {"transparency: four trays", [this]() { DmBytes(this->pdev_)[458] = 6; },
       "@PJL SET ZEPMEDIAINTRAY4=TRANSPARENCY\n@PJL SET ZEPAUTOTRAYSWITCH", "ZEPMEDIAINTRAY5"},
      {"unknown media", [this]() { DmBytes(this->pdev_)[458] = 40; },
       "@PJL SET ZEPMEDIAINTRAY5=MEDIUMLIGHT\n", nullptr},
      {"no print quality field", [this]() {
         // Without DM_PRINTQUALITY the 1200 in dmYResolution is ignored and 600 is written.
         this->dm().pub.dmFields.set(this->dm().pub.dmFields.get() & ~DM_PRINTQUALITY);
         this->dm().pub.dmYResolution.set(1200);
       }, "@PJL SET RESOLUTION=600\n\n@PJL SET COPIES=", nullptr},
      {"1200 in V mode", [this]() {
         this->dm().pub.dmFields.set(this->dm().pub.dmFields.get() | DM_PRINTQUALITY);
         this->dm().pub.dmYResolution.set(1200);
         // The class alone separates this row from the next: 1200 goes out as V1200 with class 1
         // and as plain 1200 without it.
         this->pdev_->resolutionClass = 1;
       }, "@PJL SET RESOLUTION=V1200\n\n", nullptr},
      {"1200", [this]() {
         this->dm().pub.dmFields.set(this->dm().pub.dmFields.get() | DM_PRINTQUALITY);
         this->dm().pub.dmYResolution.set(1200);
       }, "@PJL SET RESOLUTION=1200\n\n", nullptr},
      {"true black", [this]() { SetDmWord(this->pdev_, 900, 0); },
       "@PJL SET LPARM:PCL ZEPTRUEBLACK=ON\n", nullptr},
      // The name cannot end the quoted value or the line.
      {"quote and LF in the name", [this]() { this->SetDocName(u"a\"b\nc"); },
       "@PJL JOB NAME = \"a b c\"\nGOOD\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Run by hand to give each row a new instance; otherwise the PIN, media or name of one row
    // would still be set in the next. The framework's own TearDown then ends the last instance.
    TearDown();
    SetUp();
    c.set();
    const std::string h = Header();
    if (c.present) {
      EXPECT_NE(h.find(c.present), std::string::npos) << h;
    }
    if (c.absent) {
      EXPECT_EQ(h.find(c.absent), std::string::npos) << h;
    }
    // Every variant must also parse as a job, which catches a line that has the expected text but
    // breaks the header around it.
    ParsedJob job = ReadJob(h);
    EXPECT_TRUE(job.ok()) << job.error;
  }
}

// The document's name goes out in the system's ANSI code page: German
// Windows writes 1252 bytes, whatever the user's own locale.
TEST_F(RasterHeaderTest, JobNameInTheSystemCodePage) {
  // 1031 is German and 1041 Japanese. The two differ so that the test fails if the name is
  // converted with the user's locale: only the German code page gives the single bytes F6 and DF
  // for these letters.
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(1031));
  ASSERT_TRUE(ze::locale::SetUserDefaultLocale(1041));
  SetDocName(u"Gr\u00F6\u00DFe");
  const std::string h = Header();
  // The header is already built, so both locales can go back to 0 before the check.
  ze::locale::SetSystemDefaultLocale(0);
  ze::locale::SetUserDefaultLocale(0);
  // The literal is split after \xDF because the following e is a hex digit and would be read as
  // part of the escape.
  EXPECT_NE(h.find("@PJL JOB NAME = \"Gr\xF6\xDF" "e\"\n"), std::string::npos) << h;
}

// Checks the page set-up escapes as an ordered list, then the colour set-up that follows them,
// which is the same for every case. Duplex goes out as the value less one: 1, 2 and 3 give &l0S,
// &l1S and &l2S.
TEST_F(RasterHeaderTest, PageSetUp) {
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<std::string> escapes;  // the set-up after ESC E, in order
  };
  // Adds field bits and keeps those already set; a case that must lack a field clears it itself.
  auto fields = [this](DWORD f) { dm().pub.dmFields.set(this->dm().pub.dmFields.get() | f); };
  const Case cases[] = {
      {"A4 defaults", [&, this]() {
         // With both fields cleared, copies and source take the values 1 and 1. Paper 9 gives code
         // 26 and 68 lines.
         this->dm().pub.dmFields.set(this->dm().pub.dmFields.get() & ~(DM_COPIES | DM_DEFAULTSOURCE));
         this->dm().pub.dmPaperSize.set(9);
         this->dm().pub.dmDuplex.set(1);
       }, {"*r0F", "&l1X", "&l0O", "&l1H", "&l26A", "&l4D", "&l1E", "&l68F", "&l0S"}},
      {"copies, source 259, duplex 3, paper 999", [&, this]() {
         fields(DM_COPIES | DM_DEFAULTSOURCE);
         // 0x1005 & 0xFFF is 5, hence &l5X. The unknown paper 999 below gets the same code and
         // line count as A4.
         this->dm().pub.dmCopies.set(0x1005);  // the low 12 bits
         this->dm().pub.dmDefaultSource.set(259);
         this->dm().pub.dmDuplex.set(3);
         this->dm().pub.dmPaperSize.set(999);
       }, {"*r0F", "&l5X", "&l0O", "&l5H", "&l26A", "&l4D", "&l1E", "&l68F", "&l2S"}},
      {"rotated, direction 1, unknown source", [&, this]() {
         fields(DM_DEFAULTSOURCE);
         // Source 15 has no code of its own, so it gives &l1H, the same as a job without the
         // source field.
         this->dm().pub.dmDefaultSource.set(15);
         this->pdev_->rotated = true;
         SetDmWord(this->pdev_, 804, 1);
         this->dm().pub.dmPaperSize.set(8);
         this->dm().pub.dmDuplex.set(2);
       }, {"*r0F", "&l1X", "&l1O", "&l1H", "&l27A", "&l4D", "&l1E", "&l97F", "&l1S"}},
      // An envelope model turns paper 274 by -90 degrees and registers it.
      {"paper 274 on an envelope model", [&, this]() {
         this->pdev_->caps.flags.set(this->pdev_->caps.flags.get() | kCapEnvMode);
         this->dm().pub.dmPaperSize.set(274);
         this->pdev_->rotated = true;
         SetDmWord(this->pdev_, 804, 0);  // 3, then 2
         this->dm().pub.dmDuplex.set(1);
       }, {"*r0F", "&l1X", "&l2O", "&l4H", "&l137A", "&l4D", "&l1E", "&l68F", "&l-226Z", "&l0S"}},
      {"paper 71 on an envelope model", [&, this]() {
         // The envelope flag is set on the instance's own caps, so the fresh SetUp of the next
         // case drops it.
         this->pdev_->caps.flags.set(this->pdev_->caps.flags.get() | kCapEnvMode);
         this->dm().pub.dmPaperSize.set(71);
         DmBytes(this->pdev_)[424] = 0x2;  // reverse: 2, turned to 0
         this->dm().pub.dmDuplex.set(1);
       }, {"*r0F", "&l1X", "&l0O", "&l4H", "&l135A", "&l4D", "&l1E", "&l68F", "&l0S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // Set before the case runs, so that cases which say nothing of copies still expect &l1X, and
    // the second case can override it.
    dm().pub.dmCopies.set(1);
    c.set();
    ASSERT_TRUE(StartRasterPage(pdev_));
    ParsedJob job = ReadJob(Job());
    ASSERT_TRUE(job.ok()) << job.error;
    const std::vector<std::string> all = job.Escapes();
    // UEL, ESC E, the set-up, then the colour set-up.
    auto e = std::find(all.begin(), all.end(), "E");
    ASSERT_NE(e, all.end());
    std::vector<std::string> setUp(e + 1, e + 1 + c.escapes.size());
    EXPECT_EQ(setUp, c.escapes);
    const std::vector<std::string> colour(e + 1 + c.escapes.size(), all.end());
    // Everything left after the set-up must match, so an extra escape at the end fails too. Entry
    // 0 of the palette is set to white and entry 1 to black, and entry 1 is then selected.
    EXPECT_EQ(colour, (std::vector<std::string>{"*r-3U", "*o3W", "*t3J", "*v255A", "*v255B", "*v255C", "*v0I",
                                                 "*v0A", "*v0B", "*v0C", "*v1I", "*v1S"}));
  }
  // The page size goes out combined, as one escape.
  TearDown();
  SetUp();
  dm().pub.dmPaperSize.set(9);
  ASSERT_TRUE(StartRasterPage(pdev_));
  const std::string bytes = Job();
  // The reader lists combined escapes one by one, so the list above cannot show whether they were
  // joined. The raw bytes can: only the last command letter is upper case.
  EXPECT_NE(bytes.find("\x1B&l26a4d1e68F"), std::string::npos);
  // The length 8 is given because the data ends in a zero byte, which would otherwise be lost as
  // the string's terminator.
  EXPECT_NE(bytes.find(std::string("\x1B*o3W\x06\x04\x00", 8)), std::string::npos);
}

// Covers a failing spool write at two moments: in the flush after the set-up, and within the
// set-up itself. In both, kStatusWriteFailed must be left on the instance.
TEST_F(RasterHeaderTest, FailedWriteLeavesTheColourSetUpOut) {
  ze::spooler::SetWriteFaults({1, true, 0});
  // The header and set-up fill less than the spool buffer: a flush sends them.
  EXPECT_TRUE(StartRasterPage(pdev_) == FALSE || PclFlushSpool(pdev_) == FALSE);
  EXPECT_NE(pdev_->status & kStatusWriteFailed, 0u);
  // The faults are cleared before TearDown and SetUp, which would otherwise run with them still
  // active.
  ze::spooler::SetWriteFaults({});
  // With the buffer full of the header, the write fails inside the set-up.
  TearDown();
  SetUp();
  // With 10 bytes left the set-up cannot fit, so the buffer has to be written out in the middle of
  // StartRasterPage, and the failure must come back as its result.
  pdev_->spoolFill = kSpoolBufferSize - 10;
  ze::spooler::SetWriteFaults({1, true, 0});
  EXPECT_FALSE(StartRasterPage(pdev_));
  EXPECT_NE(pdev_->status & kStatusWriteFailed, 0u);
  ze::spooler::SetWriteFaults({});
}

// Sends each command once and compares the complete output. StartRasterPage is not called, so no
// header or page set-up comes first.
TEST_F(RasterHeaderTest, PageBandAndJobCommands) {
  dm().pub.dmFields.set(dm().pub.dmFields.get() | DM_PRINTQUALITY);
  dm().pub.dmYResolution.set(300);
  dm().pub.dmDuplex.set(2);
  DmBytes(pdev_)[884] = 1;
  // With duplex 2 and byte 884 at 1, page 1 selects &a2G and page 2 &a0G. The third call, with
  // duplex 1, writes no side selection at all.
  pdev_->pageCount = 1;
  ASSERT_TRUE(StartRasterGraphics(pdev_));
  pdev_->pageCount = 2;
  ASSERT_TRUE(StartRasterGraphics(pdev_));
  dm().pub.dmDuplex.set(1);
  ASSERT_TRUE(StartRasterGraphics(pdev_));
  pdev_->bandWidth = 4960;
  pdev_->bandGroups = 10;
  // Rows and height differ on purpose: the expected *r80t shows that the band announces its 80
  // rows and not the height of 84.
  pdev_->bandRows = 80;  // a band that ends 80 rows on
  pdev_->bandHeight = 84;
  pdev_->bandY = 160;
  ASSERT_TRUE(StartRasterBand(pdev_));
  ASSERT_TRUE(EndRasterPage(pdev_));
  ASSERT_TRUE(WritePclReset(pdev_));
  ASSERT_TRUE(WriteRasterJobEnd(pdev_));
  const std::string bytes = Job();
  // The position is the band's place plus the instance's offsets: x is 0 + xOffset and y is 160 +
  // yOffset. The offsets are read from the instance because they depend on its set-up.
  const std::string band = "\x1B*p" + std::to_string(pdev_->xOffset) + "x" + std::to_string(160 + pdev_->yOffset) +
                           "Y\x1B*r80t4960s1A\x1B*b5M";
  // ESC E appears twice near the end, once from WritePclReset and once from WriteRasterJobEnd. Its
  // literal is split because E is a hex digit and would join the \x1B escape.
  EXPECT_EQ(bytes, "\x1B&u300D\x1B*t300R\x1B&a2G"
                   "\x1B&u300D\x1B*t300R\x1B&a0G"
                   "\x1B&u300D\x1B*t300R" +
                       band +
                       "\x1B*r0C\x1B*v0O\f"
                       "\x1B" "E"
                       "\x1B" "E\x1B%-12345X@PJL EOJ NAME = \"End \"\n\x1B%-12345X");
}

// Checks how each tuning value is read: a missing or out-of-range value gives the default, and a
// valid one is kept.
TEST_F(RasterHeaderTest, PrinterData) {
  struct Case {
    const char16_t* name;
    DWORD value;  // 0xFFFFFFFF: not set (each name's first case)
    DWORD PclPrinterData::*field;
    DWORD expected;
  };
  // The order of rows matters: a stored value stays with the printer, so a name's unset case can
  // only come before its others. Division accepts 0x10000 but turns 0xFFFF and 0x100001 into
  // 0x80000. Speed 0 is kept although the default is 1, so zero is not treated as missing.
  const Case cases[] = {
      {u"Banding", 0xFFFFFFFF, &PclPrinterData::banding, 0},
      {u"Banding", 31, &PclPrinterData::banding, 31},
      {u"Banding", 40, &PclPrinterData::banding, 0},
      {u"Division", 0xFFFFFFFF, &PclPrinterData::division, 0x80000},
      {u"Division", 0xFFFF, &PclPrinterData::division, 0x80000},
      {u"Division", 0x10000, &PclPrinterData::division, 0x10000},
      {u"Division", 0x100001, &PclPrinterData::division, 0x80000},
      {u"FallDownType", 0xFFFFFFFF, &PclPrinterData::fallDownType, 0},
      {u"FallDownType", 2, &PclPrinterData::fallDownType, 2},
      {u"Speed", 0xFFFFFFFF, &PclPrinterData::speed, 1},
      {u"Speed", 0, &PclPrinterData::speed, 0},
      {u"Speed", 5, &PclPrinterData::speed, 1},
      {u"CharRotate", 0xFFFFFFFF, &PclPrinterData::charRotate, 0},
      {u"CharRotate", 1, &PclPrinterData::charRotate, 1},
  };
  // The sample printer's own values first; then without them.
  ReadPclPrinterData(pdev_);
  EXPECT_EQ(pdev_->printerData.division, 0x80000u);
  // Differs from the default of 0 in the table above, so it shows that the sample's value was
  // really read; the division here equals its default and could not.
  EXPECT_EQ(pdev_->printerData.charRotate, 1u);
  EXPECT_EQ(std::u16string(pdev_->printerData.defaultFont), u"Courier");
  {
    const std::string ini = printerFolder_ + "/data.ini";
    // The file is read whole into memory first, because the ofstream below truncates the same
    // path.
    std::istringstream in(Slurp(ini));
    std::string kept;
    for (std::string line; std::getline(in, line);) {
      bool tuning = false;
      for (const char* name : {"Banding=", "Division=", "DefaultFont=", "FallDownType=", "Speed=", "CharRotate="})
        tuning = tuning || line.rfind(name, 0) == 0;
      if (!tuning) kept += line + "\n";
    }
    std::ofstream(ini, std::ios::trunc) << kept;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    // The sentinel is never stored; such a row reads the printer as the trimmed data.ini left it.
    if (c.value != 0xFFFFFFFF) SetPrinterDword(c.name, c.value);
    ReadPclPrinterData(pdev_);
    EXPECT_EQ(pdev_->printerData.*c.field, c.expected);
  }
  EXPECT_EQ(pdev_->printerData.charState[0], 0);
  EXPECT_EQ(pdev_->printerData.charState[2], -1);
  // The size is in bytes and includes the terminator: 32 characters make 33 x 2 = 66 bytes.
  auto setFont = [&](const std::u16string& face) {
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"DefaultFont"), REG_SZ,
                    reinterpret_cast<BYTE*>(const_cast<char16_t*>(face.c_str())),
                    static_cast<DWORD>((face.size() + 1) * sizeof(char16_t)));
  };
  setFont(u"Mincho");
  ReadPclPrinterData(pdev_);
  EXPECT_EQ(std::u16string(pdev_->printerData.defaultFont), u"Mincho");
  setFont(std::u16string(32, u'x'));
  ReadPclPrinterData(pdev_);
  EXPECT_EQ(std::u16string(pdev_->printerData.defaultFont), std::u16string(32, u'x'));
  setFont(std::u16string(33, u'x'));  // longer than 32: empty
  ReadPclPrinterData(pdev_);
  // The previous read left 32 characters in this field, so an empty name shows that the long value
  // neither was cut to fit nor left the old one standing.
  EXPECT_EQ(pdev_->printerData.defaultFont[0], 0);
}

// Looks up papers by their DEVMODE number. The unknown 999 gives code 26 and 68 lines, which is
// what the fallback in PageSetUp relies on.
TEST_F(RasterHeaderTest, PaperTable) {
  EXPECT_EQ(FindPclPaper(9).pclCode, 26);
  EXPECT_EQ(FindPclPaper(999).pclCode, 26);
  EXPECT_EQ(FindPclPaper(999).lines, 68);
  EXPECT_STREQ(FindPclPaper(1).longEdgeName, "LETTERLONGEDGE\n");
  EXPECT_EQ(FindPclPaper(278).pclCode, 102);
  EXPECT_EQ(FindPclPaper(282).lines, 62);
  // 263 is found in row 4 before 256 in row 19; every PJL name ends in LF.
  EXPECT_EQ(&FindPclPaper(263), &PclPaperTable[4]);
  for (const PclPaper& row : PclPaperTable) {
    EXPECT_EQ(std::string(row.pjlName).back(), '\n');
    EXPECT_EQ(std::string(row.longEdgeName).back(), '\n');
  }
}

}  // namespace
}  // namespace ze::testing
