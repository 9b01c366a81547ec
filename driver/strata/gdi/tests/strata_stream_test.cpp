// The Strata job's records, spool buffer, PJL lines, escapes and plane
// helpers on a device record of the test's own, writing to a spooler job.

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/gdi/band_output.h"
#include "driver/strata/gdi/escapes.h"
#include "driver/strata/gdi/job_header.h"
#include "driver/strata/gdi/job_stream.h"
#include "driver/strata/gdi/pdev.h"
#include "driver/strata/gdi/tests/zehs_um_fixture.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "xpsripfilter/records/strata_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A device record of its own on a spooler job of the colour sample printer.
class StrataStreamTest : public ze::testing::ZehsUmTest {
 public:
  // The record is built by hand instead of by the driver's own start-up. The memory is
  // zero-filled, so a field not set here reads as 0 or null, and the cases below set just what
  // differs from a 600 dpi, one-copy, one-sided job.
  void SetUp() override {
    ZehsUmTest::SetUp();
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"t"), nullptr, nullptr};
    job_ = StartDocPrinterW(colour_, 1, reinterpret_cast<LPBYTE>(&doc));
    // A failed assertion leaves SetUp here with p_ still null, which is why TearDown tests both p_
    // and job_ before using them.
    ASSERT_NE(job_, 0u);
    p_ = static_cast<StrataPdev*>(GlobalAlloc(GPTR, sizeof(StrataPdev)));
    p_->signature = p_->signature2 = kPdevTag;
    p_->hPrinter = colour_;
    p_->spoolBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, kSpoolBufferSize));
    p_->resolution = 600;
    p_->pageWidthPixels = 4800;
    p_->planeWidthPixels = 4800;
    // One bit for a pixel: 4800 / 8 = 600 bytes. With 256 lines to a block, a plane's block is
    // 153600 bytes, a size that the page and PJL tests rely on.
    p_->bytesPerLine = 600;
    p_->blockLines = 256;
    p_->pageBufferLines = 6656;
    p_->copies = 1;
    p_->devmode.pub.dmDuplex.set(1);
  }
  void TearDown() override {
    // Faults are taken back first, so that one left by a test that stopped early cannot hit the
    // writes of the clean-up or of the next test.
    ze::spooler::SetWriteFaults({});
    if (p_) {
      // The escape data hangs off the device record, so it has to go before the record itself is
      // freed.
      FreeStrataEscapeData(p_);
      GlobalFree(p_->spoolBuffer);
      GlobalFree(p_);
    }
    if (job_) EndDocPrinter(colour_);
    ZehsUmTest::TearDown();
  }
  // What reached the printer so far (the spooler's job is closed to read it
  // and the next one goes on where it ended).
  Bytes Spooled() {
    // Closing the job completes its spool file. The path is asked for with the old job_ value, so
    // the new job may be started only after the file has been read.
    EndDocPrinter(colour_);
    std::ifstream f(ze::spooler::SpoolFilePath(job_), std::ios::binary);
    // Bytes are added to those of the earlier jobs, so the result covers the whole test so far.
    // Callers that want just their own part remember the size beforehand and cut there. Bytes
    // still in p_->spoolBuffer are not included.
    spooled_.insert(spooled_.end(), std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"t"), nullptr, nullptr};
    job_ = StartDocPrinterW(colour_, 1, reinterpret_cast<LPBYTE>(&doc));
    return spooled_;
  }
  std::string Flushed() {
    // The flush moves a part-filled buffer to the printer first; without it the last bytes, fewer
    // than 4096, would be missing from the text.
    EXPECT_TRUE(StrataFlushSpool(p_));
    const Bytes b = Spooled();
    return std::string(b.begin(), b.end());
  }
  // The setters are public because the case tables hold plain functions, which reach the fixture
  // through a pointer.
  void Set16(WORD at, LONG v) { DmSet16(p_->devmode, at, v); }
  void Set32(WORD at, LONG v) { DmSet32(p_->devmode, at, v); }
  // The argument order differs from StrataEscape, which takes each size before its pointer. The
  // defaults stand for a call without an output buffer.
  ULONG Escape(ULONG code, const void* in, ULONG n, void* out = nullptr, ULONG outSize = 0) {
    return StrataEscape(p_, code, n, in, outSize, out);
  }
  // The size leaves out the terminating zero, so the escape has to end the text itself. A failed
  // assertion leaves just this helper, not the test that called it.
  void Text(ULONG code, const std::string& t) { ASSERT_EQ(Escape(code, t.data(), static_cast<ULONG>(t.size())), 1u); }

  DWORD job_ = 0;
  // Output of the jobs that Spooled has closed in this test, in order.
  Bytes spooled_;
  StrataPdev* p_ = nullptr;
};

// Prints n bytes from offset from as upper-case hex with a space after each four, counted from
// that offset, so a record reads as 32-bit words. Input that is too short gives a shorter text,
// which then fails the comparison instead of reading past the end.
std::string Hex(const Bytes& b, size_t from, size_t n) {
  std::string s;
  char t[4];
  for (size_t i = from; i < from + n && i < b.size(); ++i) {
    std::snprintf(t, sizeof t, "%02X", b[i]);
    s += t;
    if ((i - from) % 4 == 3 && i + 1 < from + n) s += ' ';
  }
  return s;
}

TEST_F(StrataStreamTest, SpoolBufferWritesWholeBuffers) {
  const Bytes data(4097, 0x5A);
  // A start value other than 0 shows that the empty write really stores its count.
  DWORD written = 7;
  // Nothing to write succeeds and says so, even without data.
  EXPECT_TRUE(StrataWriteSpool(p_, nullptr, 0, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(StrataWriteSpool(p_, nullptr, 5, &written));
  EXPECT_FALSE(StrataWriteSpool(p_, data.data(), 5, nullptr));
  // An exact buffer goes out at once; one byte more stays behind.
  ASSERT_TRUE(StrataWriteSpool(p_, data.data(), 4096, &written));
  EXPECT_EQ(written, 4096u);
  EXPECT_EQ(Spooled().size(), 4096u);
  // The fill going back to 0 shows that the exact buffer left during the write itself and not at a
  // later flush.
  EXPECT_EQ(p_->spoolFill, 0u);
  ASSERT_TRUE(StrataWriteSpool(p_, data.data(), 4097, &written));
  // 4096 bytes from the first write and 4096 of these 4097 make 8192; the last byte waits in the
  // buffer until the flush brings the total to 8193.
  EXPECT_EQ(Spooled().size(), 8192u);
  EXPECT_EQ(p_->spoolFill, 1u);
  EXPECT_TRUE(StrataFlushSpool(p_));
  EXPECT_EQ(Spooled().size(), 8193u);
  EXPECT_TRUE(StrataFlushSpool(p_));  // empty
}

TEST_F(StrataStreamTest, AFailedWriteFailsEveryLaterOne) {
  const Bytes data(5000, 1);
  DWORD written = 0;
  // The fault is placed on the next WritePrinter call, counted on from the calls made so far, so
  // earlier writes do not shift it.
  ze::spooler::SetWriteFaults({ze::spooler::WritePrinterCalls() + 1, false, 0});
  // 5000 bytes are more than the buffer's 4096, so the printer is called within this write. A
  // shorter one would just be buffered and could not fail here.
  EXPECT_FALSE(StrataWriteSpool(p_, data.data(), 5000, &written));
  EXPECT_TRUE(p_->pdevFlags & kPdevWriteFailed);
  ze::spooler::SetWriteFaults({});
  // The printer would take bytes again; the job stays failed.
  EXPECT_FALSE(StrataWriteSpool(p_, data.data(), 10, &written));
  EXPECT_FALSE(StrataFlushSpool(p_));
  // The 10 bytes above and this 52-byte header would both fit in the buffer; they are refused
  // because of the failed flag, not for want of room.
  EXPECT_FALSE(WriteStrataPlaneHeader(p_, 0x01038011, 16));
  EXPECT_TRUE(Spooled().empty());
}

TEST_F(StrataStreamTest, PlaneHeaderBytes) {
  struct Case {
    SHORT dpi;
    WORD flags;
    LONG flag6, flag7, turns;
    DWORD duplexSide;
    // The first three words have their high byte first, the fourth its low byte first: attribute
    // 13 with the duplex bit is 0x2000D and appears as 0D000200. The second word is the width:
    // 4800 is 12C0, doubled at 300 dpi fine to 2580. With flag 7 alone it is 4800 - 70 = 4730
    // (127A), and with three turns 4800 + 70 = 4870 (1306).
    const char* expected;  // bytes 12-27
  } cases[] = {
      // The resolution classes and attribute rows, on a cyan plane of four.
      {300, 0x00, 0, 0, 0, 0, "04000000 000012C0 00000000 0D000000"},
      {300, 0x10, 0, 0, 0, 0, "04000011 00002580 00000000 0D000000"},
      {600, 0x00, 0, 0, 0, 0, "04000011 000012C0 00000000 0D000000"},
      {600, 0x01, 0, 0, 0, 0, "04000021 000012C0 00000000 14000000"},
      {600, 0x02, 0, 0, 0, 0, "04000001 000012C0 00000000 0D000000"},
      // Paper adjustments: (w + 342) x 2 at 300 dpi fine, w + 614 at 600.
      {300, 0x10, 1, 1, 3, 0, "04000011 0000282C 00000000 0D000000"},
      {600, 0x00, 1, 1, 0, 0, "04000011 00001526 00000000 0D000000"},
      {600, 0x00, 0, 1, 0, 0, "04000011 0000127A 00000000 0D000000"},
      {600, 0x00, 0, 1, 3, 0, "04000011 00001306 00000000 0D000000"},
      // The back side of a duplex sheet.
      {600, 0x00, 0, 0, 0, 0x20000, "04000011 000012C0 00000000 0D000200"},
  };
  for (const Case& c : cases) {
    // Each case sets all five inputs again, so nothing carries over from the one before.
    p_->resolution = c.dpi;
    p_->resolutionFlags = c.flags;
    p_->paperFlag6 = c.flag6;
    p_->paperFlag7 = c.flag7;
    Set16(dmo::rotationFlags, c.turns);
    int row = 0;
    // One call gives both the class, which goes into the low part of the mode word, and the row of
    // the attribute table that the next call needs.
    const DWORD cls = StrataResolutionClass(p_, &row);
    // Dropping the previous header puts the new one at the start of the buffer, where it is read
    // back without going through the spooler.
    p_->spoolFill = 0;
    // The top byte of the mode is the number of planes, 4, and the byte below it the plane, 0 for
    // cyan.
    ASSERT_TRUE(WriteStrataPlaneHeader(p_, 4u << 24 | cls, StrataPlaneAttribute(row, 0, 4) | c.duplexSide));
    const Bytes h(p_->spoolBuffer, p_->spoolBuffer + p_->spoolFill);
    ASSERT_EQ(h.size(), 52u);
    // The first word is the record's own length: 0x34 is 52, the size checked above.
    EXPECT_EQ(Hex(h, 0, 12), "00000034 00000000 00000010");
    EXPECT_EQ(Hex(h, 12, 16), c.expected) << c.dpi << " " << c.flags;
    // 0x100 is the 256 lines of a block, 0x12C0 the 4800 pixels and 0x1A00 the 6656 lines of the
    // page buffer. The width stays 4800 here even where a paper adjustment changed the one in the
    // second word of bytes 12-27.
    EXPECT_EQ(Hex(h, 28, 24), "00000014 00000100 000012C0 00001A00 00000100 10000048");
  }
  p_->spoolFill = 0;
}

TEST(StrataRecords, MediaRecordLengths) {
  BYTE out[zepxps::kStrataMediaRecordMax];
  EXPECT_EQ(zepxps::BuildStrataMediaRecord(out, "USERTYPE1USERTYPE2USERT"), 39u);  // 23 characters
  // 0x27 is the whole length, 39, made of 16 bytes in front and 23 characters (0x17). No
  // terminating zero is counted.
  EXPECT_EQ(Hex(Bytes(out, out + 16), 0, 16), "00000027 00000002 00000001 00000017");
  // No name means no record, and one character beyond 23 is refused with 0, not cut.
  EXPECT_EQ(zepxps::BuildStrataMediaRecord(out, ""), 0u);
  EXPECT_EQ(zepxps::BuildStrataMediaRecord(out, "USERTYPE1USERTYPE2USERTY"), 0u);
}

TEST_F(StrataStreamTest, AttributeTable) {
  // Columns C, M, Y, K of four planes, then the one plane of a black page.
  const DWORD rows[4][5] = {{13, 13, 16, 20, 16}, {13, 13, 16, 20, 16}, {20, 20, 12, 20, 12}, {13, 13, 16, 20, 12}};
  for (int r = 0; r < 4; ++r) {
    for (DWORD i = 0; i < 4; ++i) EXPECT_EQ(StrataPlaneAttribute(r, i, 4), rows[r][i]);
    // Black has its own value when it is the page's one plane: row 0 gives 20 among four planes
    // but 16 alone.
    EXPECT_EQ(StrataPlaneAttribute(r, 3, 1), rows[r][4]);
  }
}

TEST_F(StrataStreamTest, RawPageRecordsAndItsEnd) {
  // A black page of 300 lines, raw: two blocks, the second filled up with
  // white lines, then the end record; blank pages end as not printed only
  // under the blank-page option of a simplex, non-booklet job.
  p_->pageBufferLines = 512;
  // The buffer is the test's own and serves all five cases; it is released after the loop.
  p_->planes[3].buffer = p_->planes[3].cursor = static_cast<BYTE*>(GlobalAlloc(GPTR, 257 * 600));
  p_->planes[3].size = 257 * 600;
  struct Case {
    bool ink;
    LONG skip, layout, duplex;
    // 0x7F ends a page as not printed, 0xFF as printed. The first case meets the conditions for
    // 0x7F; the others break one each: ink, the option off, a layout mode, duplex.
    DWORD end;
  } cases[] = {{false, 1, 0, 1, 0x7F}, {true, 1, 0, 1, 0xFF}, {false, 0, 0, 1, 0xFF},
               {false, 1, 1, 1, 0xFF}, {false, 1, 0, 2, 0xFF}};
  for (const Case& c : cases) {
    Set16(dmo::skipBlankPages, c.skip);
    Set32(dmo::layoutMode, c.layout);
    p_->devmode.pub.dmDuplex.set(static_cast<int16_t>(c.duplex));
    // Taken after a flush, so the mark lies at the exact end of the previous case's output.
    const size_t before = Flushed().size();
    ASSERT_TRUE(StartStrataPage(p_, TRUE));
    for (int block = 0; block < 2; ++block) {
      const DWORD lines = block ? 44 : 256;
      // The ink is in the second block alone, so a page judged by its first block would wrongly
      // count as blank. The byte is not cleared here: the following cases expect 0 in the same
      // place, so the page code has to leave the buffer white.
      if (c.ink && block) p_->planes[3].buffer[10] = 0x80;
      p_->planes[3].fill = lines * 600;
      p_->blockFill = lines;
      // The second block is left pending with 44 lines, 26400 bytes. EndStrataPage has to fill it
      // up to 256 lines and write it before the end record.
      if (!block) {
        ASSERT_TRUE(WriteStrataBand(p_, 3u << 24, &p_->planes[3], nullptr, 0));
      }
    }
    ASSERT_TRUE(EndStrataPage(p_));
    const std::string all = Flushed();
    const Bytes job(all.begin() + static_cast<long>(before), all.end());
    // The page start writes PJL text first; the binary records begin right behind this line, which
    // is 27 characters long.
    const size_t enter = std::string(job.begin(), job.end()).find("@PJL ENTER LANGUAGE=STRATA\n");
    ASSERT_NE(enter, std::string::npos);
    const Bytes records(job.begin() + static_cast<long>(enter + 27), job.end());
    const strata_test::ParsedJob parsed = strata_test::ParseRecords(records);
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.pages.size(), 1u);
    const strata_test::ParsedPage& page = parsed.pages[0];
    ASSERT_EQ(page.planes.size(), 1u);
    EXPECT_EQ(page.planes[0].mode, 0x01030011u);  // one plane, black, raw
    ASSERT_EQ(page.blocks.size(), 2u);
    // A full 153600 bytes, although 26400 were filled in.
    EXPECT_EQ(page.blocks[1].data.size(), 256u * 600);
    EXPECT_EQ(page.blocks[1].data[10], c.ink ? 0x80 : 0);
    EXPECT_EQ(page.end_type, c.end) << c.ink << c.skip << c.layout << c.duplex;
    // Keeps a resend request from one case out of the page start of the next.
    p_->pdevFlags &= ~kPdevResend;
  }
  GlobalFree(p_->planes[3].buffer);
  // Clears the freed pointers, so that no clean-up code can meet them in the record.
  p_->planes[3] = {};
}

TEST_F(StrataStreamTest, AbortRecord) {
  EXPECT_TRUE(WriteStrataAbortRecord(p_));
  // The record may still wait in the buffer or already be at the printer, and either is accepted.
  // Asking Spooled twice is harmless because its result is kept and returned again. The first word
  // is the length, 8, as in the plane header.
  EXPECT_EQ(Hex(Spooled().empty() ? Bytes(p_->spoolBuffer, p_->spoolBuffer + p_->spoolFill) : Spooled(), 0, 8),
            "00000008 0000007F");
}

// The settings part, with the text before the page language.
TEST_F(StrataStreamTest, PjlSettingsLines) {
  struct Case {
    const char* name;
    void (*set)(StrataStreamTest*);
    // A text of two lines also checks that they follow each other directly. The absent texts can
    // be parts of a line, which rules out any value for it.
    std::vector<std::string> present, absent;
  };
  // A proof job of 3 copies asks for QTY=2, one less than its copies, but with 1 copy it stays at
  // 1 and does not fall to 0. The key command's text needs its length given, since it contains
  // zero bytes: 27 characters of PJL and a record of 16 (0x10), together 43.
  const Case cases[] = {
      {"proof, 3 copies", [](StrataStreamTest* t) { t->Set16(dmo::jobType, 1), t->p_->copies = 3; },
       {"@PJL SET QTY=2\n@PJL SET COPIES=1\n"}, {}},
      {"proof, 1 copy", [](StrataStreamTest* t) { t->Set16(dmo::jobType, 1), t->p_->copies = 1; },
       {"@PJL SET QTY=1\n@PJL SET COPIES=1\n"}, {}},
      {"printer collate", [](StrataStreamTest* t) { t->Set16(dmo::printerCollate, 1), t->p_->copies = 4; },
       {"@PJL SET QTY=4\n@PJL SET COPIES=1\n"}, {}},
      {"plain copies", [](StrataStreamTest* t) { t->p_->copies = 4; }, {"@PJL SET QTY=1\n@PJL SET COPIES=4\n"}, {}},
      {"custom size in inches",
       [](StrataStreamTest* t) {
         // Paper sizes are in tenths of a millimetre: 2159 / 254 = 8.5 and 2794 / 254 = 11.0
         // inches. Size 256 is the user-defined one, and the inch switch picks the unit.
         t->p_->devmode.pub.dmPaperSize.set(256), t->p_->devmode.pub.dmPaperWidth.set(2159);
         t->p_->devmode.pub.dmPaperLength.set(2794), t->p_->devmode.pub.dmOrientation.set(1);
         t->p_->customUnitsInch = 1;
       },
       {"@PJL SET ZEPUNITOFMEASURE=INCH\n@PJL SET ZEPXDIMENSIONINCH=8.5\n@PJL SET ZEPYDIMENSIONINCH=11.0\n",
        "@PJL SET PAPER=CUSTOM\n"},
       {}},
      {"A4 from tray 2 on a long-edge paper",
       [](StrataStreamTest* t) {
         // Size 9 is A4, but with paper flag 7 set it is announced as a custom size in
         // millimetres, 2100 / 10 = 210, instead of by name.
         t->p_->devmode.pub.dmPaperSize.set(9), t->p_->devmode.pub.dmDefaultSource.set(259), t->p_->paperFlag7 = 1;
         t->p_->devmode.pub.dmPaperWidth.set(2100), t->p_->devmode.pub.dmPaperLength.set(2970);
         t->p_->devmode.pub.dmOrientation.set(1);
       },
       {"@PJL SET ZEPPAPERFEED=TRAY2\n", "@PJL SET ZEPUNITOFMEASURE=MILLIMETER\n@PJL SET ZEPXDIMENSIONMILLIMETER=210\n",
        "@PJL SET PAPER=CUSTOM\n"},
       {}},
      {"unknown paper", [](StrataStreamTest* t) { t->p_->devmode.pub.dmPaperSize.set(999); }, {"@PJL SET PAPER=A4\n"}, {}},
      {"weight from tray 258",
       [](StrataStreamTest* t) { t->p_->devmode.pub.dmDefaultSource.set(258), t->Set16(dmo::mediaType, 5); },
       {"@PJL SET ZEPMEDIAINTRAY4=HEAVY\n"}, {"ZEPPAPERFEED", "ZEPMEDIAINTRAY1"}},
      {"fine mode still at 600", [](StrataStreamTest* t) { t->p_->resolution = 1200; }, {"@PJL SET RESOLUTION=600\n"}, {}},
      {"key command",
       [](StrataStreamTest* t) { t->p_->keyCommandEnabled = 1; },
       {std::string("@PJL ENTER LANGUAGE=STRATA\n\0\0\0\x10\0\0\0\x03\0\0\0\x04\0\0\0\0", 43)}, {}},
  };
  for (const Case& c : cases) {
    const size_t before = Flushed().size();
    c.set(this);
    StrataPageMedia media{};
    // The settings go straight into the job's buffer, which is why the text is read from the spool
    // and not from media.
    SelectStrataPageMedia(p_, &media, TRUE);
    const std::string text = Flushed().substr(before);
    for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << c.name << ": " << s << "\n" << text;
    for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << c.name << ": " << s;
    // The first and the last place being the same means the page language is not entered twice.
    EXPECT_EQ(text.rfind("@PJL ENTER LANGUAGE=STRATA\n"), text.find("@PJL ENTER LANGUAGE=STRATA\n"));
    // Reset what the case changed.
    std::memset(static_cast<void*>(&p_->devmode), 0, sizeof p_->devmode);
    // Clearing the devmode also took the duplex value to 0, so simplex is set again as in SetUp.
    p_->devmode.pub.dmDuplex.set(1);
    // These fields lie outside the devmode and are not reached by the clearing above.
    p_->copies = 1, p_->customUnitsInch = 0, p_->paperFlag7 = 0, p_->resolution = 600, p_->keyCommandEnabled = 0;
  }
}

// The whole settings block of a few pages, byte for byte: the order of the
// lines and every one that a setting adds or leaves out.
TEST_F(StrataStreamTest, PjlSettingsBlockIsExact) {
  struct Case {
    const char* name;
    void (*set)(StrataStreamTest*);
    BOOL firstPage;
    const char* block;
  };
  // The two paper check lines change places: CU comes first when the checks are off, the plain one
  // when they are on. The block size in these texts, 153620, is 256 lines of 600 bytes plus 20.
  const Case cases[] = {
      {"defaults", [](StrataStreamTest*) {}, TRUE, "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n"
       "@PJL SET ZEPPAPERSIZECHECK=DISABLE\n"
       "@PJL SET ZEPAUTOTRAYSWITCH=OFF\n"
       "@PJL SET QTY=1\n"
       "@PJL SET COPIES=1\n"
       "@PJL SET ZEPDRUMCLEANINGMODE=OFF\n"
       "@PJL SET RESOLUTION=600\n"
       "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n"
       "@PJL SET PAPER=A4\n"
       "@PJL SET STRATAEFFECTIVEBLOCKSIZE=153620\n"
       "@PJL ENTER LANGUAGE=STRATA\n"},
      {"front tray, glossy, custom millimetres, duplex field, checks on, later page",
       [](StrataStreamTest* t) {
         t->p_->devmode.pub.dmDefaultSource.set(257), t->Set16(dmo::mediaType, 12), t->Set16(dmo::manualFeed, 1);
         // 1005 by 2507 tenths are cut, not rounded, to 100 and 250 millimetres. Orientation 2 is
         // landscape, so the length becomes X and the width Y.
         t->p_->devmode.pub.dmPaperSize.set(256), t->p_->devmode.pub.dmPaperWidth.set(1005);
         t->p_->devmode.pub.dmPaperLength.set(2507), t->p_->devmode.pub.dmOrientation.set(2);
         // The DUPLEX line appears when dmFields carries DM_DUPLEX: value 2 gives ON here, value 1
         // gives OFF in the next case, and without the field there is no line at all.
         t->p_->devmode.pub.dmFields.set(DM_DUPLEX), t->p_->devmode.pub.dmDuplex.set(2);
         // Check value 9 enables the plain paper size check but not the CU one, whereas 1 in the
         // next case enables both.
         t->Set16(dmo::paperChecks, 9), t->Set16(dmo::autoTraySwitch, 1), t->Set16(dmo::pageFlags, 0x20);
         // A later page with the resend flag starts with the escape sequence that leaves the page
         // language and a reset, before its settings are sent again.
         t->p_->pdevFlags |= kPdevResend;
       },
       FALSE, "\x1B%-12345X@PJL\r\n"
       "@PJL RESET\n"
       "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n"
       "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n"
       "@PJL SET ZEPAUTOTRAYSWITCH=ON\n"
       "@PJL SET QTY=1\n"
       "@PJL SET COPIES=1\n"
       "@PJL SET DUPLEX=ON\n"
       "@PJL SET ZEPDRUMCLEANINGMODE=ON\n"
       "@PJL SET RESOLUTION=600\n"
       "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n"
       "@PJL SET MANUALFEED=ON\n"
       "@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY\n"
       "@PJL SET ZEPPAPERFEED=FRONTTRAY\n"
       "@PJL SET ZEPENHANCEDMEDIATYPEINTRAY1=GLOSSY\n"
       "@PJL SET ZEPUNITOFMEASURE=MILLIMETER\n"
       "@PJL SET ZEPXDIMENSIONMILLIMETER=250\n"
       "@PJL SET ZEPYDIMENSIONMILLIMETER=100\n"
       "@PJL SET PAPER=CUSTOM\n"
       "@PJL SET STRATAEFFECTIVEBLOCKSIZE=153620\n"
       "@PJL ENTER LANGUAGE=STRATA\n"},
      {"automatic source lists the installed trays; fast mono; rotated long edge",
       [](StrataStreamTest* t) {
         // With the automatic source the weight is given for several trays. The installed trays
         // 0x103 bring it to trays 1 to 6; the lower bin case, with none set, stops at 2.
         t->p_->devmode.pub.dmDefaultSource.set(7), t->Set16(dmo::mediaType, 3), t->Set16(dmo::installedTrays, 0x103);
         t->p_->caps.flags.set(1u << 28), t->p_->rotate180 = 1, t->p_->devmode.pub.dmPaperSize.set(1);
         t->Set16(dmo::paperChecks, 1), t->p_->devmode.pub.dmFields.set(DM_DUPLEX);
       },
       TRUE, "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n"
       "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE\n"
       "@PJL SET ZEPAUTOTRAYSWITCH=OFF\n"
       "@PJL SET QTY=1\n"
       "@PJL SET COPIES=1\n"
       "@PJL SET DUPLEX=OFF\n"
       "@PJL SET ZEPDRUMCLEANINGMODE=OFF\n"
       "@PJL SET RESOLUTION=600\n"
       "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n"
       "@PJL SET ZEPMEDIAINTRAY1=MEDIUM\n"
       "@PJL SET ZEPMEDIAINTRAY2=MEDIUM\n"
       "@PJL SET ZEPMEDIAINTRAY3=MEDIUM\n"
       "@PJL SET ZEPMEDIAINTRAY4=MEDIUM\n"
       "@PJL SET ZEPMEDIAINTRAY5=MEDIUM\n"
       "@PJL SET ZEPMEDIAINTRAY6=MEDIUM\n"
       "@PJL SET PAPER=LETTERLONGEDGE\n"
       "@PJL SET ZEPMONOPRINTSPEED=FASTMONO\n"
       "@PJL SET STRATAEFFECTIVEBLOCKSIZE=153620\n"
       "@PJL ENTER LANGUAGE=STRATA\n"},
      {"user form in inches from tray 1",
       [](StrataStreamTest* t) {
         // Size 276 goes out as CUSTOM in inches although the inch switch is off: 1016 / 254 = 4.0
         // and 1524 / 254 = 6.0. The tray numbers of the two lines do not run in step: source 1
         // feeds TRAY1 but sets the weight of INTRAY2.
         t->p_->devmode.pub.dmDefaultSource.set(1), t->p_->devmode.pub.dmPaperSize.set(276);
         t->p_->devmode.pub.dmPaperWidth.set(1016), t->p_->devmode.pub.dmPaperLength.set(1524);
         t->p_->devmode.pub.dmOrientation.set(1), t->Set16(dmo::mediaType, 9);
       },
       TRUE, "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n"
       "@PJL SET ZEPPAPERSIZECHECK=DISABLE\n"
       "@PJL SET ZEPAUTOTRAYSWITCH=OFF\n"
       "@PJL SET QTY=1\n"
       "@PJL SET COPIES=1\n"
       "@PJL SET ZEPDRUMCLEANINGMODE=OFF\n"
       "@PJL SET RESOLUTION=600\n"
       "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n"
       "@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY\n"
       "@PJL SET ZEPPAPERFEED=TRAY1\n"
       "@PJL SET ZEPMEDIAINTRAY2=ULTRAHEAVY\n"
       "@PJL SET ZEPUNITOFMEASURE=INCH\n"
       "@PJL SET ZEPXDIMENSIONINCH=4.0\n"
       "@PJL SET ZEPYDIMENSIONINCH=6.0\n"
       "@PJL SET PAPER=CUSTOM\n"
       "@PJL SET STRATAEFFECTIVEBLOCKSIZE=153620\n"
       "@PJL ENTER LANGUAGE=STRATA\n"},
      {"lower bin: no feed line, the weight for every tray",
       [](StrataStreamTest* t) { t->p_->devmode.pub.dmDefaultSource.set(2), t->Set16(dmo::mediaType, 5); }, TRUE, "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n"
       "@PJL SET ZEPPAPERSIZECHECK=DISABLE\n"
       "@PJL SET ZEPAUTOTRAYSWITCH=OFF\n"
       "@PJL SET QTY=1\n"
       "@PJL SET COPIES=1\n"
       "@PJL SET ZEPDRUMCLEANINGMODE=OFF\n"
       "@PJL SET RESOLUTION=600\n"
       "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n"
       "@PJL SET ZEPMEDIAINTRAY1=HEAVY\n"
       "@PJL SET ZEPMEDIAINTRAY2=HEAVY\n"
       "@PJL SET PAPER=A4\n"
       "@PJL SET STRATAEFFECTIVEBLOCKSIZE=153620\n"
       "@PJL ENTER LANGUAGE=STRATA\n"},
  };
  for (const Case& c : cases) {
    const size_t before = Flushed().size();
    c.set(this);
    StrataPageMedia media{};
    SelectStrataPageMedia(p_, &media, c.firstPage);
    // Comparing the whole text also catches a line that is extra, missing or out of order, which
    // the search for single lines above would miss.
    EXPECT_EQ(Flushed().substr(before), c.block) << c.name;
    std::memset(static_cast<void*>(&p_->devmode), 0, sizeof p_->devmode);
    p_->devmode.pub.dmDuplex.set(1);
    p_->caps.flags.set(0);
    // The flags are cleared along with the rest because a resend left set would put a reset in
    // front of the next block.
    p_->copies = 1, p_->customUnitsInch = 0, p_->rotate180 = 0, p_->pdevFlags = 0;
  }
}

TEST_F(StrataStreamTest, JobPartTextsAndAccounting) {
  struct Case {
    // Escape codes and their texts, sent in this order before the header is written. A job name
    // (11024) alone makes no accounting line; 11025 makes one with a quoted user and an empty job
    // name.
    std::vector<std::pair<ULONG, std::string>> texts;
    const char* line;  // the accounting line, "" for none
  } cases[] = {
      {{{11020, "A1"}}, "@PJL ZEPJOBACCOUNTJOB JOBACCOUNTID=A1\n"},
      {{{11020, "A1"}, {11021, "u"}, {11024, "j"}}, "@PJL ZEPJOBACCOUNTJOB JOBACCOUNTID=A1 USERID=\"u\" JOBNAME=\"j\"\n"},
      {{{11020, "A1"}, {11024, "j"}}, "@PJL ZEPJOBACCOUNTJOB JOBACCOUNTID=A1 JOBNAME=\"j\"\n"},
      {{{11025, "second"}}, "@PJL ZEPJOBACCOUNTJOB USERID=\"second\" JOBNAME=\"\"\n"},
      {{{11021, "u"}}, "@PJL ZEPJOBACCOUNTJOB USERID=\"u\"\n"},
      {{{11024, "j"}}, ""},
  };
  for (const Case& c : cases) {
    // Drops the texts of the case before, which would otherwise stay in the record and add their
    // fields to this line.
    FreeStrataEscapeData(p_);
    for (const auto& [code, text] : c.texts) Text(code, text);
    const size_t before = Flushed().size();
    ASSERT_TRUE(WriteStrataJobHeader(p_));
    const std::string text = Flushed().substr(before);
    const size_t at = text.find("@PJL ZEPJOBACCOUNTJOB");
    // Cuts out the one line with its line end, or gives an empty text where none was written, so
    // both outcomes are compared in the same way.
    EXPECT_EQ(at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) + 1 - at), c.line);
  }
  // Names from the job cannot end their value early or write PJL of their
  // own; the PIN is padded to four digits.
  FreeStrataEscapeData(p_);
  // The quote and the line feed each become a space, so the rest stays inside the quoted value as
  // plain text.
  Text(11030, "a\"b\n@PJL SET X=1");
  Text(11000, "Secret \"job\"");
  Set16(dmo::jobType, 2);
  // The PIN is a 32-bit value at a byte offset in the devmode, stored low byte first; 7 has to
  // come out as 0007.
  ze::StoreLe<uint32_t>(reinterpret_cast<BYTE*>(&p_->devmode) + dmo::pin, 7);
  const size_t before = Flushed().size();
  ASSERT_TRUE(WriteStrataJobHeader(p_));
  const std::string text = Flushed().substr(before);
  EXPECT_NE(text.find("@PJL ZEPAUXJOBINFO DATA=\"DocumentName=a b @PJL SET X=1\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("@PJL ZEPSECURE PASSWORD=0007 PERMANENT=ONCE\n"), std::string::npos) << text;
  EXPECT_NE(text.find("@PJL JOB NAME = \"Secret  job \"\n"), std::string::npos) << text;
  // A long name is cut.
  FreeStrataEscapeData(p_);
  Text(11031, std::string(5000, 'x'));
  const size_t before2 = Flushed().size();
  ASSERT_TRUE(WriteStrataJobHeader(p_));
  // The closing quote right after the last kept character shows that the cut shortens the value
  // and leaves the line complete.
  EXPECT_NE(Flushed().substr(before2).find("UserName=" + std::string(kPjlTextCap, 'x') + "\"\n"), std::string::npos);
}

// The application's name comes wide and goes out in the system's ANSI code
// page: German Windows writes 1252 bytes.
TEST_F(StrataStreamTest, ApplicationNameInTheSystemCodePage) {
  FreeStrataEscapeData(p_);
  const char16_t name[] = u"Gr\u00F6\u00DFe";
  // 1031 is German (Germany). The locale is set around the escape alone, so the name has to be
  // converted when it is delivered, not when the header is written.
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(1031));
  const ULONG taken = Escape(11200, name, sizeof name);
  // Put back before the result is checked, since a failed assertion would leave the test with the
  // locale still German.
  ze::locale::SetSystemDefaultLocale(0);
  ASSERT_EQ(taken, 1u);
  const size_t before = Flushed().size();
  ASSERT_TRUE(WriteStrataJobHeader(p_));
  const std::string text = Flushed().substr(before);
  // The literal is split before the e because a hex escape would otherwise take that letter as
  // another digit.
  EXPECT_NE(text.find("@PJL ZEPAUXJOBINFO DATA=\"ApplicationName=Gr\xF6\xDF" "e\"\n"), std::string::npos) << text;
}

TEST_F(StrataStreamTest, MediaSelection) {
  struct Case {
    WORD source, media;
    // Sources 513 and 520 name a medium themselves, so with media 0 they supply the name and the
    // feed becomes 7, automatic. 521 stays as it is and gets no name.
    WORD effective;
    const char* name;
    const char* weight;
    // Follows the media type, not the name: 13 from a tray sets it, while source 520 is also
    // called Glossy and does not.
    bool glossy;
  } cases[] = {
      {1, 0, 1, "", nullptr, false},          {1, 3, 1, "Plain", "MEDIUM\n", false},
      {513, 0, 7, "Letterhead", nullptr, false}, {520, 0, 7, "Glossy", nullptr, false},
      {259, 10, 259, "Labels", "HEAVY\n", false}, {259, 13, 259, "Glossy", nullptr, true},
      {1, 22, 1, "USERTYPE5", nullptr, false}, {1, 23, 1, "Plain", "ULTRAHEAVY2\n", false},
      {521, 0, 521, "", nullptr, false},      {600, 7, 600, "Transparency", nullptr, false},
  };
  for (const Case& c : cases) {
    StrataPageMedia m{};
    MapStrataMediaSelection(c.source, c.media, FALSE, &m, p_);
    EXPECT_EQ(m.source, c.effective) << c.source << " " << c.media;
    EXPECT_STREQ(m.mediaName, c.name) << c.source << " " << c.media;
    // A missing weight is a null pointer, which must not be turned into a string, so both sides
    // are compared as empty text.
    EXPECT_EQ(m.weightText ? std::string(m.weightText) : "", c.weight ? c.weight : "");
    EXPECT_EQ(m.glossy, c.glossy);
  }
  // Set after the loop, so the table ran with this capability off. With it on, source 522 is
  // mapped to automatic as well.
  p_->modelCapBit25 = TRUE;
  StrataPageMedia m{};
  MapStrataMediaSelection(522, 0, FALSE, &m, p_);
  EXPECT_EQ(m.source, 7);
}

// Each code with its sizes: one byte either side of what it reads.
TEST_F(StrataStreamTest, EscapeSizes) {
  BYTE in[2048] = {};
  BYTE out[128] = {};
  struct Case {
    // A size of 0 is sent as a null pointer. Some codes accept more than they need, while others
    // want the exact size: 11046 takes 4 bytes and refuses 3 and 5.
    ULONG code, inSize, outSize;
    ULONG result;
  } cases[] = {
      {17, 4, 0, 1},         {17, 3, 0, 0},        {17, 0, 0, 0},       {19, 1, 0, 0},       {19, 2, 0, 1},
      {4800, 0, 4, 0},       {4802, 0, 72, 0},     {10000, 0, 0, 1},    {10001, 0, 0, 1},    {11023, 0, 4, 1},
      {11023, 0, 3, 0},      {11023, 0, 0, 0},     {11046, 4, 0, 1},    {11046, 3, 0, 0},    {11046, 5, 0, 0},
      {11051, 8, 0, 1},      {11051, 7, 0, 0},     {11051, 9, 0, 0},    {11052, 4, 0, 1},    {11052, 3, 0, 0},
      {11080, 256, 0, 1},    {11080, 255, 0, 0},   {11081, 257, 0, 0},  {11000, 1, 0, 1},    {11000, 0, 0, 0},
      {11020, 1, 0, 0},      {11060, 1, 0, 1},     {11100, 1, 0, 1},    {11300, 0, 0, 1},    {11200, 1, 0, 1},
      {12345, 4, 0, 0},      {8, 1, 0, 0},
  };
  for (const Case& c : cases) {
    p_->colorDownload = 0;
    // With zeros as input, 19 reads a count of 0 and so needs just its two count bytes, and 11020
    // sees an empty text and refuses it.
    std::memset(in, 0, sizeof in);
    EXPECT_EQ(Escape(c.code, c.inSize ? in : nullptr, c.inSize, c.outSize ? out : nullptr, c.outSize), c.result)
        << c.code << " in " << c.inSize << " out " << c.outSize;
  }
  // 4800 to 4802 only in the application mode, and the query says so.
  WORD asked = 4801;
  // Code 8 asks whether another code is supported; the number asked about is a 16-bit word in the
  // input.
  EXPECT_EQ(Escape(8, &asked, 2), 0u);
  p_->appEscapeMode = 1;
  EXPECT_EQ(Escape(8, &asked, 2), 1u);
  // 4802 fills 72 bytes and refuses a smaller buffer. In the table it failed with 72 because the
  // mode was off.
  EXPECT_EQ(Escape(4802, nullptr, 0, out, 71), 0u);
  EXPECT_EQ(Escape(4802, nullptr, 0, out, 72), 1u);
  EXPECT_EQ(Escape(4800, nullptr, 0, out, 2), 1u);
  // 4800 answers with a 16-bit value, so two bytes of output are enough.
  EXPECT_EQ(ze::LoadLe<int16_t>(out), 1);
}

TEST_F(StrataStreamTest, EscapeEffects) {
  // Copy counts: 0 gives 1, 150 gives 99, written back when asked.
  for (auto [given, kept] : {std::pair{0, 1}, {150, 99}, {5, 5}}) {
    // Starts at 0, a value no case expects, so an output left unwritten would show.
    int32_t out = 0;
    ASSERT_EQ(Escape(17, &given, 4, &out, 4), 1u);
    EXPECT_EQ(p_->copies, kept);
    EXPECT_EQ(out, kept);
  }
  // Passthrough: its bytes into the job; a count beyond the input is refused.
  const BYTE pass[] = {3, 0, 'a', 'b', 'c'};
  // The first two bytes are the count, low byte first: 3 bytes of data need 2 + 3 = 5 of input.
  // With 4 the call is refused as a whole and nothing is buffered.
  EXPECT_EQ(Escape(19, pass, 4), 0u);
  EXPECT_EQ(p_->spoolFill, 0u);
  EXPECT_EQ(Escape(19, pass, 5), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p_->spoolBuffer), p_->spoolFill), "abc");
  // Throws the passed bytes away, so they do not reach the printer with later output.
  p_->spoolFill = 0;
  // Text escapes keep the input size, terminated; empty accounting texts
  // keep what was there.
  Text(11020, "ID");
  const BYTE empty[4] = {};
  EXPECT_EQ(Escape(11020, empty, 4), 0u);
  EXPECT_STREQ(reinterpret_cast<char*>(p_->texts[kTextAccountId].data), "ID");
  // The application name stops at its terminator and never reads past the
  // input, terminated or not.
  const char16_t app[] = {u'A', u'p', u'p', 0, u'X'};
  // The size covers the X behind the terminator, so the text must end at the zero and not at the
  // size.
  ASSERT_EQ(Escape(11200, app, sizeof app), 1u);
  EXPECT_STREQ(reinterpret_cast<char*>(p_->texts[kTextAppName].data), "App");
  const char16_t unterminated[] = {u'Q', u'R'};
  // Three bytes are one whole character and half of the next; the half is dropped and Q remains.
  ASSERT_EQ(Escape(11200, unterminated, 3), 1u);
  EXPECT_STREQ(reinterpret_cast<char*>(p_->texts[kTextAppName].data), "Q");
  // Option word bit 3.
  EXPECT_EQ(Escape(11036, nullptr, 0) & 8, 8u);
  EXPECT_EQ(Escape(11037, nullptr, 0) & 8, 0u);
  // Inches for custom sizes, the key command, the job id.
  EXPECT_EQ(Escape(11100, empty, 1), 1u);
  EXPECT_EQ(p_->customUnitsInch, 1);
  const uint32_t one = 1;
  EXPECT_EQ(Escape(11052, &one, 4), 1u);
  EXPECT_EQ(p_->keyCommandEnabled, 1u);
  p_->jobId = 77;
  uint32_t id = 0;
  EXPECT_EQ(Escape(11023, nullptr, 0, &id, 4), 1u);
  EXPECT_EQ(id, 77u);
  // A transform block: the first delivery of a code holds.
  const BYTE first[8] = {1}, second[8] = {2};
  EXPECT_EQ(Escape(11042, first, 8), 1u);
  // The second delivery is reported as a success although its bytes are dropped, so a caller
  // cannot tell from the result.
  EXPECT_EQ(Escape(11042, second, 8), 1u);
  EXPECT_EQ(p_->transformBlocks[2].data[0], 1);
  // A tone curve after the screens were built is ignored.
  EnsureStrataScreens(p_);
  // The address is kept to show that the later curve did not cause the screen to be built again in
  // new memory.
  BYTE* cells = p_->screenSets[kColourScreens].planes[0].cells;
  BYTE curves[1024] = {};
  EXPECT_EQ(Escape(11044, curves, 1024), 1u);
  EXPECT_EQ(p_->screenSets[kColourScreens].planes[0].cells, cells);
  // TearDown does not free the screens, so the test that built them has to.
  for (ScreenSet& s : p_->screenSets) FreeScreenSet(&s);
}

TEST(StrataPlanes, TwoBitRowSplit) {
  // Pixels 3, 1, 2, 0 | 0, 3, 3, 1: bit 0 and bit 1 of each, in pixel order.
  const BYTE row[2] = {0b11011000, 0b00111101};
  BYTE bit0 = 0, bit1 = 0;
  // Two packed bytes of four pixels each make one byte per plane: the first fills the upper half,
  // the second the lower. Pixels 3, 1, 2, 0 give 1100 in bit 0 and 1010 in bit 1.
  SplitTwoBitRow(row, 2, &bit0, &bit1);
  EXPECT_EQ(bit0, 0b11000111);
  EXPECT_EQ(bit1, 0b10100110);
}

TEST(StrataPlanes, ProcessBlackRemoval) {
  // One line of 8 bytes (two words) and the line below; four-colour black
  // runs in all four planes.
  struct Case {
    const char* name;
    // The line is two 32-bit words, bits 63-32 and 31-0. So 3 << 32 is the last two pixels of the
    // first word and 1 << 31 the first pixel of the second.
    uint64_t line0, line1;  // four-colour black pixels, leftmost first (bit 63)
    uint64_t colourLeft0;   // C, M and Y still set on line 0 afterwards
  } cases[] = {
      {"a single pixel stays", 1ull << 60, 0, 1ull << 60},
      {"a run of three goes black-only", 7ull << 58, 0, 0},
      {"of two pixels the left stays", 3ull << 58, 0, 1ull << 59},
      {"a pixel with black below goes", 1ull << 60, 1ull << 60, 0},
      // A two-pixel run at the end of a word goes on into the next word's
      // black pixel: both go black-only; that lone pixel, a word of its own,
      // stays four-colour.
      {"a run at a word's end continues into the next", (3ull << 32) | (1ull << 31), 0, 1ull << 31},
      {"without black after it the left pixel stays", 3ull << 32, 0, 1ull << 33},
  };
  for (const Case& c : cases) {
    StrataPdev p{};
    p.bytesPerLine = 8;
    BYTE planes[4][16] = {};
    for (int i = 0; i < 4; ++i)
      for (int b = 0; b < 8; ++b) {
        // Bits 63-56 go into byte 0, so the leftmost pixel comes first in memory whatever the byte
        // order of the machine. The line below starts 8 bytes on, one bytesPerLine.
        planes[i][b] = static_cast<BYTE>(c.line0 >> (56 - 8 * b));
        planes[i][8 + b] = static_cast<BYTE>(c.line1 >> (56 - 8 * b));
      }
    RemoveProcessBlack(&p, planes[0], planes[1], planes[2], planes[3], 16);
    for (int i = 0; i < 3; ++i) {
      uint64_t left = 0;
      for (int b = 0; b < 8; ++b) left = left << 8 | planes[i][b];
      EXPECT_EQ(left, c.colourLeft0) << c.name << " plane " << i;
    }
    uint64_t k = 0;
    for (int b = 0; b < 8; ++b) k = k << 8 | planes[3][b];
    EXPECT_EQ(k, c.line0) << c.name;
  }
}

TEST(StrataPlanes, BlankPlanesByInkMask) {
  StrataPdev p{};
  BYTE c[4] = {0, 0, 1, 0}, k[4] = {};
  p.pageInkMask = 0x10;
  // The same array, with ink in its third byte, stands for the three colour planes, so mask 0x10
  // has to leave out all of them for the page to count as blank. Adding bit 0x02 brings that ink
  // into view.
  EXPECT_TRUE(PagePlanesBlank(&p, c, c, c, k, 4));  // cyan is not looked at
  p.pageInkMask = 0x12;
  EXPECT_FALSE(PagePlanesBlank(&p, c, c, c, k, 4));
}

}  // namespace
