// The vector job header read back through the test job reader: one whole
// header line by line, then a table of settings and the lines they give,
// the texts that land inside PJL values, and the code-print blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "driver/core/lookups.h"
#include "platform/strings/locale.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"
#include "driver/pcl/gdi/vector_header.h"
#include "driver/pcl/gdi/vector_road.h"

namespace ze::testing {
namespace {

using Lines = std::vector<std::string>;

// The fixture sets up a baseline A4 job on the device, lets a test change devmode fields,
// capability flags or delivered escapes, and then has WriteVectorJobHeader write the header. Pjl()
// takes that output through the job reader, requires it to parse, and returns its first PJL block
// as lines. Bytes() gives the raw output instead, for pieces that stand outside that block or hold
// bytes that are not text. Settings must be in place before either call, because the header is
// written inside it.
class VectorHeaderTest : public ModelPdevTest {
 protected:
  void SetUp() override {
    ModelPdevTest::SetUp();
    ASSERT_TRUE(AllocVectorBuffers(pdev_));
    ForgetPalettes(pdev_);
    ResetEmitterCaches(pdev_);
    // A4 portrait, tray 1, one copy, a normal job.
    auto& d = dm().pub;
    d.dmPaperSize.set(9);
    // Paper sizes are in tenths of a millimetre, so 2100 by 2970 is 210 by 297 mm, the numbers the
    // dimension lines carry.
    d.dmPaperWidth.set(2100);
    d.dmPaperLength.set(2970);
    d.dmOrientation.set(1);
    d.dmDefaultSource.set(1);
    d.dmYResolution.set(600);
    d.dmDuplex.set(1);
    d.dmCollate.set(0);
    // SetDmWord and SetDmDword name a devmode field by its byte offset. Word 926 is the kind of
    // job: 0 is normal, and the tests below use 1 for proof and 2 for secure.
    SetDmWord(pdev_, 926, 0);
    SetDmWord(pdev_, 928, 0);
    pdev_->copies = 1;
  }
  void TearDown() override {
    FreeVectorBuffers(pdev_);
    // The fixture owns what Deliver and the tests put into these pointers. They are freed before
    // the base TearDown, while pdev_ can still be read.
    for (EscapeBuffer& e : pdev_->escapes)
      if (e.data) GlobalFree(e.data);
    if (pdev_->docName) GlobalFree(pdev_->docName);
    ModelPdevTest::TearDown();
  }
  DriverDevmode& dm() { return pdev_->devmode; }
  // Replaces whatever the slot held, freeing the old buffer first. GPTR fills the block with
  // zeros, so the two extra bytes end the data as narrow or as wide text, yet size leaves them
  // out: "1.2.3" takes 7 bytes and reports 5. The length comes from the std::string, so data with
  // zero bytes inside arrives whole.
  void Deliver(EscapeSlot slot, const std::string& bytes) {
    EscapeBuffer& e = pdev_->escapes[slot];
    if (e.data) GlobalFree(e.data);
    e.data = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes.size() + 2));
    std::memcpy(e.data, bytes.data(), bytes.size());
    e.size = static_cast<DWORD>(bytes.size());
  }
  // Several flags may be joined with | and are switched together; the other bits stay as they
  // were.
  void SetFlag(DWORD flag, bool on) {
    const DWORD f = pdev_->caps.flags.get();
    pdev_->caps.flags.set(on ? f | flag : f & ~flag);
  }
  // The header's bytes and the job read back.
  std::string Bytes() {
    EXPECT_TRUE(WriteVectorJobHeader(pdev_));
    return Job();
  }
  // Only block 0 is returned. A line written behind a later \x1B%-12345X is not in it and has to
  // be looked for in Bytes().
  Lines Pjl() {
    const ParsedJob job = ReadJob(Bytes());
    EXPECT_TRUE(job.ok()) << job.error;
    return job.PjlBlock(0);
  }
  // Matches the whole line, so "=300" is not satisfied by "=3000".
  static bool Holds(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Counts lines that begin with head: rfind with position 0 can match nowhere but at the start. A
  // count of 0 shows that a setting is absent whatever its value, and 1 that it is written once.
  static size_t Starting(const Lines& lines, const std::string& head) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
  }
};

TEST_F(VectorHeaderTest, NormalJobLineByLine) {
  // The settings are spelled out so that the expected list does not lean on the model's defaults.
  // With kCapShortMenu off, the ZEPCUPAPERSIZECHECK line is present; the short-menu case in the
  // table below expects it gone.
  SetFlag(kCapShortMenu | kCapEnvMode | kCapValCode | kCapA3Printer, false);
  pdev_->caps.intrayType.set(0x1);
  pdev_->caps.modelId.set(2);
  SetDmWord(pdev_, 898, 1);
  SetDmWord(pdev_, 900, 0);
  SetDmWord(pdev_, 908, 0);
  SetDmWord(pdev_, 936, 0);
  SetDmWord(pdev_, 1030, 0);
  SetDmWord(pdev_, 2800, 2);
  SetDmWord(pdev_, 2812, 0);
  SetDmWord(pdev_, 1028, 0);
  dm().pub.dmBitsPerPel.set(1);
  pdev_->resolutionClass = 0;
  DmBytes(pdev_)[458] = 3;
  SetDmWord(pdev_, 470, 0);
  SetDmWord(pdev_, 4368, 0);
  SetDmDword(pdev_, 4364, 0);
  SetDmDword(pdev_, 1068, 0);
  SetDmWord(pdev_, 800, 0);
  SetDmWord(pdev_, 1054, 0);
  SetDmWord(pdev_, 1060, 0);
  SetDmWord(pdev_, 1700, 1);
  // Words 1708 and 1710 lead to the compression comment near the end of the header: level 6 gives
  // "FLATE LEVEL:6", while level 0 gives no such line, as the last case of the table below checks.
  SetDmWord(pdev_, 1708, 1);
  SetDmWord(pdev_, 1710, 6);
  SetDmWord(pdev_, 1720, 17);
  SetDmWord(pdev_, 412, 0);
  SetDmWord(pdev_, 930, 0);
  // In a normal job the name comes from this escape. With word 926 at 1 it comes from
  // pdev_->docName, which TextsCannotEndTheirValues uses.
  Deliver(kEscDocName, "Quarterly report");
  Deliver(kEsc11056, "1.2.3");
  const Lines lines = Pjl();
  // Comparing whole vectors also fixes the order of the lines and fails on an extra or repeated
  // one, so a new header line has to be added here at its exact place.
  EXPECT_EQ(lines, (Lines{
                       "@PJL JOB NAME = \"Quarterly report\"",
                       "@PJL RDYMSG DISPLAY = \"\"",
                       "@PJL COMMENT Product Name : ZEP PCL5c Printer Driver",
                       "@PJL COMMENT Device Name  : CORALTYPE C8850 PCL",
                       "@PJL COMMENT Version      : 1.2.3",
                       "@PJL COMMENT Build Date   : 2015/01/29 (Thu) 18:04:36",
                       "@PJL SET ZEPPAPERSIZECHECK=ENABLE",
                       "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE",
                       "@PJL SET MANUALFEED=OFF",
                       "@PJL SET ZEPXDIMENSIONMILLIMETER=210",
                       "@PJL SET ZEPYDIMENSIONMILLIMETER=297",
                       "@PJL SET INTRAY2SIZE=A4",
                       "@PJL SET ZEPMEDIAINTRAY2=MEDIUM",
                       "@PJL SET MEDIASRCMANUAL=2",
                       "@PJL SET MEDIASRCINTRAY1=4",
                       "@PJL SET MEDIASRCINTRAY2=1",
                       "@PJL SET MEDIASRCINTRAY3=5",
                       "@PJL SET MEDIASRCINTRAY4=6",
                       "@PJL SET MEDIASRCINTRAY5=20",
                       "@PJL SET MEDIASRCINTRAY6=21",
                       "@PJL SET MEDIASRCINTRAY7=22",
                       "@PJL SET QTY=1",
                       "@PJL SET COPIES=1",
                       "@PJL SET ZEPRESOLUTION=X600Y600LEVEL2",
                       "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6",
                       "@PJL SET ZEPTONERSAVEBLACKPRESERVATION=OFF",
                       "@PJL SET OUTBIN=UPPER",
                       "@PJL SET ZEPSTAPLER=OFF",
                       "@PJL SET ZEPSADDLESTITCH=OFF",
                       "@PJL SET ZEPPUNCH=OFF",
                       "@PJL SET ZEPAUTOTRAYSWITCH=OFF",
                       "@PJL SET RENDERMODE=COLOR",
                       "@PJL SET LPARM:PCL ZEPCOLORSCREEN=NORMAL",
                       "@PJL SET ZEPCOLORROUTE=ASIC",
                       "@PJL SET ZEPBKGENERATEMODE=IMAGE2GRAPHIC1",
                       "@PJL SET ZEPTEXTBKGENERATEMODE=AUTO",
                       "@PJL SET LPARM:PCL ZEPTRUEBLACK=ON",
                       "@PJL SET LPARM:PCL ZEPGRAPHICTRUEBLACK=ON",
                       "@PJL SET LPARM:PCL ZEPTEXTTRUEBLACK=ON",
                       "@PJL SET LPARM:PCL ZEPPENWIDTHADJUST=OFF",
                       "@PJL SET ZEPDRUMCLEANINGMODE=OFF",
                       "@PJL SET ZEPCMY100PERCENTDENSITY=ENABLE",
                       "@PJL COMMENT COMPRESSION:FLATE LEVEL:6",
                       "@PJL ENTER LANGUAGE=PCL",
                   }));
}

// One setting each, and the lines it gives (present) or takes away
// (absent, by their start).
TEST_F(VectorHeaderTest, SettingsAndTheirLines) {
  // A case states only what differs from the SetUp baseline. Some results are worked out from the
  // setting: a proof of 3 copies leaves QTY=2, while collation decides whether 4 copies go into
  // QTY or COPIES. Paper 258 at 900 tenths, 90 mm, is sent as 77 mm with a shift of 6.50, half of
  // the 13 mm difference.
  struct Case {
    const char* name;
    std::function<void(PclPdev*)> set;
    Lines present;
    Lines absentStarts;
  } cases[] = {
      {"proof, 3 copies", [](PclPdev* p) { SetDmWord(p, 926, 1), SetDmDword(p, 940, 7), p->copies = 3; },
       {"@PJL SET QTY=2", "@PJL SET COPIES=1"}, {}},
      {"secure", [](PclPdev* p) { SetDmWord(p, 926, 2), p->copies = 3; },
       {"@PJL SET QTY=1", "@PJL SET COPIES=1"}, {}},
      {"collated copies", [](PclPdev* p) { SetDmWord(p, 1052, 1), p->copies = 4; },
       {"@PJL SET QTY=4", "@PJL SET COPIES=1"}, {}},
      {"uncollated copies", [](PclPdev* p) { SetDmWord(p, 1052, 0), p->copies = 4; },
       {"@PJL SET QTY=1", "@PJL SET COPIES=4"}, {}},
      {"toner save value 30",
       [](PclPdev* p) {
         // With word 4368 at 0xFFFF the value is taken from word 4416. Here 30 gives the mode line
         // alone, and 40 in the next case adds ZEPTONERSAVEVALUE=40. An item number in 4368 brings
         // its own value instead: item 3 gives 35.
         SetDmWord(p, 4368, 0xFFFF), p->caps.modelId.set(2), SetDmWord(p, 898, 1),
             SetDmWord(p, 470, 1), SetDmWord(p, 4416, 30);
       },
       {"@PJL SET ZEPTONERSAVEMODE=ON"}, {"@PJL SET ZEPTONERSAVEVALUE="}},
      {"toner save value 40",
       [](PclPdev* p) {
         SetDmWord(p, 4368, 0xFFFF), p->caps.modelId.set(2), SetDmWord(p, 898, 1),
             SetDmWord(p, 470, 1), SetDmWord(p, 4416, 40);
       },
       {"@PJL SET ZEPTONERSAVEMODE=ON", "@PJL SET ZEPTONERSAVEVALUE=40"}, {}},
      {"toner save item 3", [](PclPdev* p) { SetDmWord(p, 4368, 3); },
       {"@PJL SET ZEPTONERSAVEMODE=ON", "@PJL SET ZEPTONERSAVEVALUE=35"}, {}},
      {"paper 258",
       [](PclPdev* p) { p->devmode.pub.dmPaperSize.set(258), p->devmode.pub.dmPaperWidth.set(900); },
       {"@PJL SET ZEPXDIMENSIONMILLIMETER=77", "@PJL SET ZEPXIMAGESHIFT=6.50"}, {}},
      {"free-size inch paper",
       [](PclPdev* p) {
         // 1016 and 1524 tenths of a millimetre are 101.6 and 152.4 mm, exactly 4.0 and 6.0
         // inches.
         p->devmode.pub.dmPaperSize.set(275), p->devmode.pub.dmPaperWidth.set(1016), p->devmode.pub.dmPaperLength.set(1524);
       },
       {"@PJL SET ZEPUNITOFMEASURE=INCH", "@PJL SET ZEPXDIMENSIONINCH=4.0", "@PJL SET ZEPYDIMENSIONINCH=6.0"}, {}},
      {"free-size paper",
       [](PclPdev* p) {
         // 1001 tenths is 100.1 mm and is expected as 101, so a part of a millimetre is rounded
         // up; 1500 is a whole 150 and stays.
         p->devmode.pub.dmPaperSize.set(263), p->devmode.pub.dmPaperWidth.set(1001), p->devmode.pub.dmPaperLength.set(1500);
       },
       {"@PJL SET ZEPUNITOFMEASURE=MILLIMETER", "@PJL SET ZEPXDIMENSIONMILLIMETER=101",
        "@PJL SET ZEPYDIMENSIONMILLIMETER=150"},
       {}},
      {"short-menu model at 1200 dpi",
       [](PclPdev* p) { p->caps.flags.set(p->caps.flags.get() | kCapShortMenu), p->devmode.pub.dmYResolution.set(1200); },
       {"@PJL SET ZEPRESOLUTION=X1200Y1200LEVEL2"}, {"@PJL SET ZEPCUPAPERSIZECHECK"}},
      {"fine quality", [](PclPdev* p) { p->resolutionClass = 1, p->devmode.pub.dmBitsPerPel.set(1); },
       {"@PJL SET ZEPRESOLUTION=X600Y1200LEVEL2"}, {}},
      {"spool mode", [](PclPdev* p) { SetDmWord(p, 930, 2), DmBytes(p)[1060] |= 0x40; },
       {"@PJL ZEPSPOOL MODE=ALL"}, {}},
      {"stapler", [](PclPdev* p) { SetDmWord(p, 928, 18), SetDmDword(p, 1068, 0x1000); },
       {"@PJL SET OUTBIN=OPTIONALOUTBIN1", "@PJL SET ZEPPAPERINVERTER=ON", "@PJL SET ZEPSTAPLER=ON",
        "@PJL SET ZEPSTAPLERPOSITION=MIDDLE", "@PJL SET ZEPSADDLESTITCH=ON"},
       {}},
      {"manual duplex", [](PclPdev* p) { SetDmWord(p, 412, 1), SetDmDword(p, 408, 4); },
       {"@PJL SET ZEPMANUALDUPLEX=ON", "@PJL SET ZEPNOTIFYPAPERSIDE=OFF"}, {}},
      // A count of one page, or a negative one, leaves manual duplex off.
      {"manual duplex of one page",
       [](PclPdev* p) { p->devmode.manualDuplex.set(1), p->devmode.manualDuplexPages.set(1); }, {},
       {"@PJL SET ZEPMANUALDUPLEX"}},
      {"manual duplex of -3 pages",
       [](PclPdev* p) { p->devmode.manualDuplex.set(1), p->devmode.manualDuplexPages.set(-3); }, {},
       {"@PJL SET ZEPMANUALDUPLEX"}},
      {"cover page",
       [](PclPdev* p) {
         // Word 1084 turns the cover on. With the fields set as here, the size line moves to tray
         // 3 and the INTRAY2 size line goes, while the INTRAY2 media line stays.
         SetDmWord(p, 1084, 1), SetDmWord(p, 1086, 259), SetDmWord(p, 1088, 11), SetDmWord(p, 458, 3),
             p->caps.intrayType.set(0x8000);
       },
       {"@PJL SET ZEPMEDIAINTRAY2=MEDIUM", "@PJL SET ZEPENHANCEDMEDIATYPEINTRAY3=GLOSSY", "@PJL SET INTRAY3SIZE=A4"},
       {"@PJL SET INTRAY2SIZE="}},
      {"no compression level", [](PclPdev* p) { SetDmWord(p, 1708, 1), SetDmWord(p, 1710, 0); },
       {}, {"@PJL COMMENT COMPRESSION"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Renews the device so that no setting leaks into the next case. TearDown comes first because
    // the framework has already run SetUp once; its own TearDown after the test then pairs with
    // the last SetUp of the loop.
    TearDown();
    SetUp();
    c.set(pdev_);
    const Lines lines = Pjl();
    for (const std::string& l : c.present) EXPECT_TRUE(Holds(lines, l)) << l;
    for (const std::string& l : c.absentStarts) EXPECT_EQ(Starting(lines, l), 0u) << l;
    // Whatever the job kind or number of copies, the quantity is written exactly once.
    EXPECT_EQ(Starting(lines, "@PJL SET QTY="), 1u);
  }
}

TEST_F(VectorHeaderTest, CoverPages) {
  // Ten booklet pages at four to a sheet need three sheets, or six sides counted from 0, and the
  // expected covers 4 and 5 are the two sides of the last one. Flags 0xA0 bring the cover forward
  // to 2 and 3. Without flag 0x80 a booklet takes the first two pages, even with dmDuplex at 1.
  struct Case {
    const char* name;
    LONG layout;
    DWORD flags;
    DWORD count;
    SHORT duplex;
    std::vector<DWORD> covers;  // of pages 0..9
  } cases[] = {
      {"simplex", 0, 0, 0, 1, {0}},
      {"duplex", 0, 0, 0, 2, {0, 1}},
      {"booklet of 10", 1, 0x80, 10, 2, {4, 5}},
      {"booklet of 10, four to a sheet", 1, 0xA0, 10, 2, {2, 3}},
      {"booklet without cover flag", 1, 0, 10, 1, {0, 1}},
  };
  SetDmWord(pdev_, 1084, 1);
  for (const Case& c : cases) {
    // Each case sets all four inputs again, so the loop can do without a fresh device.
    dm().layoutMode.set(c.layout);
    dm().bookletFlags.set(c.flags);
    SetDmDword(pdev_, 264, c.count);
    dm().pub.dmDuplex.set(c.duplex);
    std::vector<DWORD> got;
    for (DWORD page = 0; page < 10; ++page) {
      pdev_->pageCount = page;
      if (IsCoverPage(pdev_)) got.push_back(page);
    }
    EXPECT_EQ(got, c.covers) << c.name;
  }
  // The last case counted page 0 as a cover, and nothing but word 1084 changes here, so the false
  // answer comes from that switch alone.
  SetDmWord(pdev_, 1084, 0);
  pdev_->pageCount = 0;
  EXPECT_FALSE(IsCoverPage(pdev_));
}

TEST_F(VectorHeaderTest, LongPaper) {
  // A normal job on long paper 40 mm long (with no page-end margin):
  // twenty pages to a sheet, and its PIN line though the job is normal.
  SetDmDword(pdev_, 940, 7);
  dm().pub.dmPaperSize.set(278);
  dm().pub.dmPaperWidth.set(2100);
  dm().pub.dmPaperLength.set(400);
  SetDmWord(pdev_, 3992, 0);
  pdev_->copies = 2;
  const std::string bytes = Bytes();
  const Lines lines = ReadJob(bytes).PjlBlock(0);
  EXPECT_TRUE(Holds(lines, "@PJL SET ZEPSUPERLONGNUMCONNECTEDPAGE=20"));
  // 20 x 40 mm = 800 mm = 31.5 inch; 400 x 300 / 254 = 472 dots a page.
  EXPECT_TRUE(Holds(lines, "@PJL SET ZEPYDIMENSIONINCH=31.5"));
  // The dots of one page are cut to a whole number before they are multiplied: 472 x 20 = 9440.
  // Multiplying first would give 9448.
  EXPECT_TRUE(Holds(lines, "@PJL SET ZEPYDIMENSIONDPI=9440"));
  // Long paper changes the margin line to INCH1D8, where the normal A4 job has INCH1D6.
  EXPECT_TRUE(Holds(lines, "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D8"));
  // The number 7 is padded to four digits. The line follows its own \x1B%-12345X, so it is checked
  // in the raw bytes.
  EXPECT_NE(bytes.find("\x1B%-12345X@PJL ZEPPROOF PASSWORD=0007 PERMANENT=OFF\n"), std::string::npos);
}

// The long-paper words as the job header sends them: the start and cut
// positions are 32-bit, and a start position reaches past 32767.
TEST_F(VectorHeaderTest, LongPaperPositions) {
  // The lead is 1193: in adjust mode 0 a start of 300 becomes -893, while mode 1 sends the start
  // unchanged. The last two cases land exactly on the 16-bit limits after the subtraction, 33960 -
  // 1193 = 32767 and -31575 - 1193 = -32768, although the stored starts need more than 16 bits or
  // lie near their edge.
  struct Case {
    const char* name;
    SHORT adjustMode;
    LONG start, cut;
    WORD margin;
    const char *startLine, *cutLine, *marginLine;
  } cases[] = {
      {"no adjustment", 1, 300, 900, 500, "=300", "=900", "=500"},
      {"start less the lead", 0, 300, 0, 0, "=-893", "=0", "=0"},
      {"start above 16 bits", 1, 33000, 32767, 31200, "=33000", "=32767", "=31200"},
      {"highest start, less the lead", 2, 33960, 1, 1, "=32767", "=1", "=1"},
      {"lowest start, less the lead", 0, -31575, 0, 0, "=-32768", "=0", "=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The paper has to be set after SetUp, which puts A4 back for each case.
    dm().pub.dmPaperSize.set(278);
    dm().pub.dmPaperWidth.set(2100);
    dm().pub.dmPaperLength.set(400);
    dm().lpUiAdjustMode.set(c.adjustMode);
    dm().lpUiStart.set(c.start);
    dm().lpUiCutAt.set(c.cut);
    dm().lpUiMargin.set(c.margin);
    const Lines lines = Pjl();
    EXPECT_TRUE(Holds(lines, std::string("@PJL SET ZEPSUPERLONGPRINTSTARTPOSITION") + c.startLine));
    EXPECT_TRUE(Holds(lines, std::string("@PJL SET ZEPSUPERLONGCUTPOSITION") + c.cutLine));
    EXPECT_TRUE(Holds(lines, std::string("@PJL SET ZEPPAGEENDWHITEMARGIN") + c.marginLine));
  }
}

// Texts from the job and the DEVMODE inside PJL values: a quotation mark or
// a line end becomes a blank, so no text writes a PJL line of its own.
TEST_F(VectorHeaderTest, TextsCannotEndTheirValues) {
  SetFlag(kCapShortMenu | kCapValCode, true);
  SetDmWord(pdev_, 926, 1);  // the job name from DrvStartDoc
  const char16_t name[] = u"a\"\n@PJL SET X=1";
  // TearDown releases docName with GlobalFree, so it must come from GlobalAlloc. sizeof counts
  // bytes and includes the closing zero.
  pdev_->docName = static_cast<WCHAR*>(GlobalAlloc(GPTR, sizeof name));
  std::memcpy(pdev_->docName, name, sizeof name);
  dm().modelName.set(u"Model\"\n@PJL");
  // Each replaced character gives one blank, so the quotation mark, carriage return and line feed
  // here become three blanks in the expected line, where the other texts have two.
  dm().jobText1.set(u"t1\"\r\n@PJL");
  dm().jobText3.set(u"pass word");
  Deliver(kEsc11056, "v\"1\n@PJL");
  Deliver(kEsc11053, "user\"\n@PJL");
  Deliver(kEscMac, "00:11\"\n@PJL");
  // The bytes follow the layout of OSVERSIONINFOA, 148 in all: major version at 4, minor at 8,
  // build at 12 and the service pack text from 20. Minor stays zero, which gives "10.0 Build 1".
  std::string os(148, '\0');
  os[4] = 10, os[12] = 1;
  // Eleven bytes replace eleven, so the structure keeps its size.
  os.replace(20, 11, "SP1\"\n@PJL X");
  Deliver(kEscOsVersion, os);
  const Lines lines = Pjl();
  EXPECT_TRUE(Holds(lines, "@PJL JOB NAME = \"a  @PJL SET X=1\""));
  EXPECT_TRUE(Holds(lines, "@PJL COMMENT Device Name  : Model  @PJL"));
  EXPECT_TRUE(Holds(lines, "@PJL COMMENT Version      : v 1 @PJL"));
  EXPECT_TRUE(Holds(lines, "@PJL COMMENT OS Version   : Windows NT 10.0 Build 1 SP1  @PJL X"));
  EXPECT_TRUE(Holds(lines, "@PJL COMMENT EFIPJL SET CUSTOM1=\"t1   @PJL\""));
  // The department password as typed: printable text is left as it is.
  EXPECT_TRUE(Holds(lines, "@PJL COMMENT EFIPJL SET DEPTPASSWORD=\"pass word\""));
  EXPECT_TRUE(Holds(lines, "@PJL COMMENT EFIPJL SET EFFOR=\"user  @PJL\""));
  EXPECT_TRUE(Holds(lines, "@PJL ZEPAUXJOBINFO DATA=\"NetAddress=00:11  @PJL\""));
  for (const std::string& l : lines) EXPECT_NE(l.rfind("@PJL", 0), std::string::npos) << l;
}

TEST_F(VectorHeaderTest, BlocksInTheirOwnFormatGoOutAsStored) {
  Deliver(kEsc11054, "ACCESS\x01\x02");
  Deliver(kEsc11050, "@PJL JOBINFO A=\"1\"\n");
  const std::string bytes = Bytes();
  // The first block goes out ahead of everything else, even the opening \x1B%-12345X.
  EXPECT_EQ(bytes.rfind("ACCESS\x01\x02\x1B%-12345X", 0), 0u);
  // The second block sits between the job name line and the RDYMSG line. Its quotation marks are
  // kept, and it brings its own line end, so none is added after it.
  EXPECT_NE(bytes.find("\"\n@PJL JOBINFO A=\"1\"\n@PJL RDYMSG"), std::string::npos);
}

TEST_F(VectorHeaderTest, ColourAppearanceBlocks) {
  SetFlag(kCapShortMenu, false);
  SetDmWord(pdev_, 936, 1);
  SetDmWord(pdev_, 908, 1);
  // Writes a count word, count data bytes and a check byte behind them that brings the sum of all
  // to 85 modulo 256. For a count of 3 the data are 0, 7 and 14, their sum is 21 and the check
  // byte is 64; a checkDelta of 1 spoils it. The two limits keep the writes inside the 256 bytes
  // between bytesAt and the count word, as from 1184 to 1440.
  auto block = [&](size_t countAt, size_t bytesAt, WORD count, int checkDelta) {
    SetDmWord(pdev_, countAt, count);
    BYTE sum = 0;
    for (WORD i = 0; i < count && i < 250; ++i) DmBytes(pdev_)[bytesAt + i] = static_cast<BYTE>(i * 7), sum += static_cast<BYTE>(i * 7);
    if (count < 255) DmBytes(pdev_)[bytesAt + count] = static_cast<BYTE>(85 - sum + checkDelta);
  };
  // The two blocks are judged separately: one is sent when its count is neither 0 nor 255 and its
  // check byte fits, whatever becomes of the other.
  struct Case {
    WORD first;
    int firstDelta;
    WORD second;
    int secondDelta;
    bool nt, nv;
  } cases[] = {{10, 0, 20, 0, true, true}, {0, 0, 20, 0, false, true}, {255, 0, 20, 1, false, false},
               {10, 1, 3, 0, false, true}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    SetFlag(kCapShortMenu, false);
    SetDmWord(pdev_, 936, 1);
    SetDmWord(pdev_, 908, 1);
    block(1440, 1184, c.first, c.firstDelta);
    block(1698, 1442, c.second, c.secondDelta);
    const std::string bytes = Bytes();
    const size_t nt = bytes.find("@PJL ZEPWRITE LOCATE:COLORAPPEARANCENT DATA=H000000E4\n");
    const size_t nv = bytes.find("@PJL ZEPWRITE LOCATE:COLORAPPEARANCENV DATA=H000000E4\n");
    EXPECT_EQ(nt != std::string::npos, c.nt) << c.first;
    EXPECT_EQ(nv != std::string::npos, c.nv) << c.second;
    if (nv != std::string::npos) {
      // The command line is 54 characters long with its line end, and the closing sequence is 9.
      // Finding that sequence directly after c.second data bytes shows that the check byte is not
      // sent.
      const std::string after = bytes.substr(nv + 54, c.second + 9);
      EXPECT_EQ(after.substr(c.second), "\x1B%-12345X");
    }
  }
}

// Adds what the code-print blocks need to the header fixture: the capability flag and the Japanese
// locale, 1041. SetUp and TearDown are virtual, so a test that calls them in its body to renew the
// device gets both again.
class CodePrintTest : public VectorHeaderTest {
 protected:
  void SetUp() override {
    VectorHeaderTest::SetUp();
    SetFlag(kCapValCode, true);
    ze::locale::SetUserDefaultLocale(1041);
  }
  void TearDown() override {
    // The locale is not part of the device, so a new pdev_ would not reset it; it is put back to
    // 1033 here for the tests that follow.
    ze::locale::SetUserDefaultLocale(1033);
    VectorHeaderTest::TearDown();
  }
  // The data of the named resource block, checked against its SIZE=.
  static std::string Resource(const std::string& bytes, const std::string& location) {
    const std::string head = "@PJL ZEPRESOURCEWRITE LOCATION=\"" + location + "\" SIZE=";
    const size_t at = bytes.find(head);
    // A marker instead of a failure lets a test expect that the block is absent.
    if (at == std::string::npos) return "<none>";
    const size_t eol = bytes.find('\n', at);
    const size_t size = std::stoul(bytes.substr(at + head.size(), eol - at - head.size()));
    // The data are cut by the announced size and not by a line end, since they may hold zeros and
    // line feeds. The closing sequence must follow at once, so a wrong SIZE= fails here.
    const std::string data = bytes.substr(eol + 1, size);
    EXPECT_EQ(bytes.substr(eol + 1 + size, 9), "\x1B%-12345X") << location;
    return data;
  }
};

TEST_F(CodePrintTest, Blocks) {
  ASSERT_TRUE(IsJapanCountry());
  // Type 0 without fill data: the document name without its application
  // prefix, after the submission time.
  SetDmWord(pdev_, 2452, 0);
  Deliver(kEscDocName, "Microsoft Word - minutes.doc");
  Deliver(kEscTime, "2026/12/27 10:00");
  std::string bytes = Bytes();
  // 11 is the length of "minutes.doc", the name left once the prefix is gone.
  EXPECT_EQ(Resource(bytes, "VALCODEPROTEC"), "2026/12/27 10:00,11,minutes.doc");
  EXPECT_NE(bytes.find("@PJL SET ZEPVALLIGHT=OFF\n@PJL ZEPRESOURCEWRITE"), std::string::npos);

  // Fill data as delivered.
  TearDown();
  SetUp();
  SetDmWord(pdev_, 2452, 0);
  // The length is given because a plain literal would end at the zero byte inside it.
  Deliver(kEsc11051, std::string("FILL\0DATA\n", 10));
  EXPECT_EQ(Resource(Bytes(), "VALCODEFILLDATA"), std::string("FILL\0DATA\n", 10));

  // The trust block: each record read inside the list's bytes, the
  // coordinates in 600-dpi pixels; a record that does not read whole ends
  // the list.
  TearDown();
  SetUp();
  SetDmWord(pdev_, 2452, 1);
  SetDmWord(pdev_, 2400, 1);
  SetDmWord(pdev_, 2412, 1);
  SetDmWord(pdev_, 2404, 1);
  // The third number of a record is the unit of its coordinates. Under 1 they are tenths of a
  // millimetre, 254 x 600 / 254 = 600; under 2 they are hundredths of an inch, 100 x 600 / 100 =
  // 600. The last record has six numbers instead of seven and is dropped.
  Deliver(kEsc11032, "1,2,1,254,254,508,508\r\n3,4,2,100,200,300,400\r\n5,6,1,1,2,3\r\n");
  Deliver(kEsc11033, "zero");
  Deliver(kEsc11034, "one");
  const std::string custom = "Custom0=zero\r\nCustom1=one\r\n";
  // 4960 and 7015 are the A4 sides in 600-dpi pixels with the fraction cut off, 2100 x 600 / 254 =
  // 4960.6. The length before the custom text counts its four leading bytes and the closing zero:
  // 4 + 27 + 1 = 32.
  const std::string expected = "4,2,4960,7015,2,1,2,600,600,1200,1200,3,4,600,1200,1800,2400," + std::to_string(4 + custom.size() + 1) +
                               "," + std::string("\x04\0\0\0", 4) + custom + std::string(1, '\0');
  EXPECT_EQ(Resource(Bytes(), "VALCODETRUST"), expected);

  // The no-code pass: the 20 scrambled bytes as stored.
  TearDown();
  SetUp();
  SetDmWord(pdev_, 2452, 1);
  SetDmWord(pdev_, 2402, 1);
  SetDmWord(pdev_, 2446, 0);
  for (int i = 0; i < 20; ++i) DmBytes(pdev_)[2414 + i] = static_cast<BYTE>(0x80 + i);
  bytes = Bytes();
  std::string pass = "@PJL ZEPAUXJOBINFO DATA=\"noValCodePass=";
  // These bytes lie outside ASCII and must arrive unchanged, so they are compared in the raw
  // output.
  for (int i = 0; i < 20; ++i) pass.push_back(static_cast<char>(0x80 + i));
  EXPECT_NE(bytes.find(pass + "\"\n\x1B%-12345X"), std::string::npos);

  // Output to a file writes no code print.
  TearDown();
  SetUp();
  SetDmWord(pdev_, 2452, 0);
  // Type 0 wrote a VALCODEPROTEC block in the first case; with this port name, Resource has to
  // come back with its marker for none.
  Deliver(kEscPort, "file:");
  Deliver(kEscHost, "host");
  EXPECT_EQ(Resource(Bytes(), "VALCODEPROTEC"), "<none>");
}

}  // namespace
}  // namespace ze::testing
