// Whole Strata jobs through the graphics module's entry points, the engine's
// part played as the host plays it: fills drawn into each band, the job read
// back with the test reader and every plane decoded by jbigkit.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colour/cmm/cms_transform_block.h"
#include "driver/strata/gdi/pdev.h"
#include "driver/strata/gdi/tests/zehs_um_fixture.h"
#include "platform/files/paths.h"
#include "platform/files/typed_value.h"
#include "platform/spooler/spooler.h"
#include "platform/trace/trace.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ze::testing::Device;
using ze::testing::Put16;
using ze::testing::Put32;

typedef HSURF(WINAPI* PFN_EnableSurface)(DHPDEV);
typedef VOID(WINAPI* PFN_DisableSurface)(DHPDEV);
typedef BOOL(WINAPI* PFN_StartDoc)(SURFOBJ*, LPWSTR, DWORD);
typedef BOOL(WINAPI* PFN_Surface)(SURFOBJ*);
typedef BOOL(WINAPI* PFN_EndDoc)(SURFOBJ*, FLONG);
typedef BOOL(WINAPI* PFN_Band)(SURFOBJ*, POINTL*);
typedef ULONG(WINAPI* PFN_Escape)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

struct Fill {
  RECTL r;
  ULONG rgb;  // 0xRRGGBB
};
using Page = std::vector<Fill>;

struct JobRun {
  bool startDoc = false, pages = true, endDoc = false, reset = false;
  int bands = 0;
  std::vector<POINTL> origins;
  Bytes bytes;
  strata_test::ParsedJob job;
  DWORD pageBufferLines = 0, planeWidth = 0, pageHeight = 0, lineFactor = 1;
  LONG pageWidthSurface = 0, pageHeightSurface = 0;
};

// DEVMODE offsets of the job settings the tests change.
constexpr size_t kFields = 72, kPaper = 78, kQuality = 90, kColor = 92, kDuplex = 94;

class StrataJobTest : public ze::testing::ZehsUmTest {
 protected:
  void TearDown() override {
    ze::spooler::SetWriteFaults({});
    ze::gdi::SetAbortAt(0);
    ZehsUmTest::TearDown();
  }
  void SetData(const char16_t* name, DWORD v) {
    ASSERT_EQ(SetPrinterDataW(colour_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), 0u);
  }
  void SetText(const char16_t* name, const std::u16string& v) {
    ASSERT_EQ(SetPrinterDataW(colour_, const_cast<LPWSTR>(name), REG_SZ,
                              reinterpret_cast<BYTE*>(const_cast<char16_t*>(v.c_str())),
                              static_cast<DWORD>((v.size() + 1) * 2)),
              0u);
  }
  std::vector<BYTE> Settings(bool colour, LONG quality, bool banding = true) {
    std::vector<BYTE> dm = DefaultDevmode();
    Put32(dm, kFields, I32(dm, kFields) | DM_COLOR | DM_PRINTQUALITY);
    Put16(dm, kColor, colour ? 2 : 1);
    Put16(dm, dmo::colourMode, colour ? 1 : 8);
    Put16(dm, kQuality, quality);
    if (banding) Put16(dm, dmo::renderFlags, I16(dm, dmo::renderFlags) | 0x100);
    else Put16(dm, dmo::renderFlags, I16(dm, dmo::renderFlags) & ~0x100), Put32(dm, dmo::deviceModel, 1);
    return dm;
  }
  static LONG I16(const std::vector<BYTE>& b, size_t at) { return ze::testing::I16(b, at); }
  static LONG I32(const std::vector<BYTE>& b, size_t at) { return ze::testing::I32(b, at); }

  // One job: StartDoc, the escapes, each page, EndDoc.
  // `resetTo` (page index -> DEVMODE, or none) replaces the device before
  // that page as a reset inside the document does.
  JobRun Job(const std::vector<BYTE>& dm, const std::vector<Page>& pages,
          const std::function<void(SURFOBJ*, PFN_Escape)>& escapes = {},
          const std::function<std::vector<BYTE>(size_t)>& resetTo = {}) {
    JobRun run;
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"job"), nullptr, nullptr};
    const DWORD jobId = StartDocPrinterW(colour_, 1, reinterpret_cast<LPBYTE>(&doc));
    Device d = Enable(dm.data());
    EXPECT_NE(d.pdev, nullptr);
    if (!d.pdev) return run;
    HSURF surface = Entry<PFN_EnableSurface>(3)(d.pdev);
    EXPECT_NE(surface, nullptr);
    SURFOBJ* so = EngLockSurface(surface);
    so->dhpdev = d.pdev;
    run.startDoc = Entry<PFN_StartDoc>(35)(so, const_cast<LPWSTR>(u"doc"), jobId);
    if (run.startDoc && escapes) escapes(so, Entry<PFN_Escape>(24));
    for (size_t index = 0; index < pages.size(); ++index) {
      const Page& page = pages[index];
      if (!run.startDoc || !run.pages) break;
      if (const std::vector<BYTE> next = resetTo ? resetTo(index) : std::vector<BYTE>(); !next.empty()) {
        Device n = Enable(next.data());
        run.reset = Entry<ze::testing::PFN_ResetPdev>(7)(d.pdev, n.pdev);
        EngUnlockSurface(so);
        Entry<PFN_DisableSurface>(4)(d.pdev);
        Disable(d);
        d = n;
        surface = Entry<PFN_EnableSurface>(3)(d.pdev);
        so = EngLockSurface(surface);
        so->dhpdev = d.pdev;
        if (!run.reset || !Entry<PFN_StartDoc>(35)(so, const_cast<LPWSTR>(u"doc"), jobId)) {
          run.pages = false;
          break;
        }
      }
      bool ok = Entry<PFN_Surface>(33)(so);
      ze::gdi::SurfaceState state{};
      ze::gdi::SurfaceStateOf(surface, &state);
      if (ok && state.banding) {
        SURFOBJ* band = ze::gdi::BandBitmapOf(surface);
        POINTL o{};
        ok = band && Entry<PFN_Band>(57)(so, &o);
        while (ok && o.x != -1) {
          run.origins.push_back(o);
          for (const Fill& f : page) {
            RECTL r{f.r.left - o.x, f.r.top - o.y, f.r.right - o.x, f.r.bottom - o.y};
            EngEraseSurface(band, &r, f.rgb);
          }
          ++run.bands;
          // A band loop that never ends fails the test instead of hanging it.
          if (run.bands > 100000) {
            ADD_FAILURE() << "the page's bands never end";
            ok = false;
            break;
          }
          ok = Entry<PFN_Band>(58)(so, &o);
        }
      }
      run.pages = ok && Entry<PFN_Surface>(32)(so);
    }
    const StrataPdev* p = d.record();
    run.pageBufferLines = p->pageBufferLines;
    run.planeWidth = p->planeWidthPixels;
    run.pageHeight = static_cast<DWORD>(p->pageHeightPixels);
    run.pageWidthSurface = p->pageWidth;
    run.pageHeightSurface = p->pageHeight;
    run.lineFactor = (p->resolution == 600 && (p->resolutionFlags & 1)) ? 2 : (p->resolutionFlags & 2) ? 4 : 1;
    if (run.startDoc) run.endDoc = Entry<PFN_EndDoc>(34)(so, 0);
    EngUnlockSurface(so);
    Entry<PFN_DisableSurface>(4)(d.pdev);
    Disable(d);
    EndDocPrinter(colour_);
    std::ifstream f(ze::spooler::SpoolFilePath(jobId), std::ios::binary);
    run.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (!run.bytes.empty()) run.job = strata_test::ParseJob(run.bytes);
    return run;
  }
};

// Every plane of every page: jbigkit's decode of the JBIG job equals the raw
// job's planes, which hold ink only inside the fills of the planes' inks.
TEST_F(StrataJobTest, BandedPagesDecodeBitExactInEveryMode) {
  const Page page = {{{200, 150, 1400, 700}, 0xFF0000},   // red: magenta and yellow
                     {{300, 2000, 4400, 2300}, 0x000000},  // black
                     {{1000, 5000, 1100, 6300}, 0x808080},  // gray: black alone
                     {{4000, 100, 4700, 900}, 0x0000FF}};   // blue: cyan and magenta
  struct Case {
    bool colour;
    LONG quality;
  } cases[] = {{false, -2}, {true, -2}, {true, -3}, {true, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour " << c.colour << " quality " << c.quality);
    SetData(u"DrvComp", 1);
    const JobRun jbig = Job(Settings(c.colour, c.quality), {page});
    SetData(u"DrvComp", 0);
    const JobRun raw = Job(Settings(c.colour, c.quality), {page});
    ASSERT_TRUE(jbig.startDoc && jbig.pages && jbig.endDoc);
    ASSERT_TRUE(raw.startDoc && raw.pages && raw.endDoc);
    ASSERT_EQ(jbig.job.error, "");
    ASSERT_EQ(raw.job.error, "");
    ASSERT_EQ(jbig.job.pages.size(), 1u);
    ASSERT_EQ(raw.job.pages.size(), 1u);
    EXPECT_EQ(jbig.job.pjl_blocks.size(), 2u);  // the job and its end
    const strata_test::ParsedPage& jp = jbig.job.pages[0];
    const strata_test::ParsedPage& rp = raw.job.pages[0];
    ASSERT_EQ(jp.planes.size(), c.colour ? 4u : 1u);
    ASSERT_EQ(rp.planes.size(), jp.planes.size());
    EXPECT_EQ(jp.end_type, 0xFFu);
    const size_t bpl = jbig.planeWidth / 8;
    for (size_t i = 0; i < jp.planes.size(); ++i) {
      EXPECT_TRUE(jp.planes[i].Jbig());
      EXPECT_FALSE(rp.planes[i].Jbig());
      EXPECT_EQ(jp.planes[i].plane_height, jbig.pageBufferLines);
      EXPECT_EQ(jp.planes[i].plane_width, jbig.planeWidth);
      std::string error;
      const Bytes decoded = strata_test::DecodePlane(jp, i, &error);
      const Bytes held = strata_test::DecodePlane(rp, i, &error);
      ASSERT_EQ(error, "");
      ASSERT_EQ(held.size(), bpl * jbig.pageBufferLines);
      ASSERT_TRUE(decoded == held) << "plane " << i;
      // Where ink may be: each fill in the planes of its inks.
      const uint32_t plane = jp.planes[i].PlaneIndex();
      auto inks = [&](ULONG rgb) {
        if (!c.colour) return rgb != 0xFFFFFF;
        const int r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        const int k = 255 - std::max({r, g, b});
        const int level[4] = {255 - r - k, 255 - g - k, 255 - b - k, k};
        return level[plane] > 0;
      };
      std::vector<bool> expected(page.size());
      std::vector<size_t> inside(page.size(), 0);
      size_t outside = 0;
      for (size_t line = 0; line < jbig.pageBufferLines; ++line) {
        // Two-bit pages: four lines a row, the last two empty.
        const size_t row = line / jbig.lineFactor;
        const bool spare = jbig.lineFactor == 4 && line % 4 >= 2;
        for (size_t x = 0; x < jbig.planeWidth; ++x) {
          if (!(held[line * bpl + x / 8] & (0x80 >> (x % 8)))) continue;
          bool in = false;
          for (size_t f = 0; f < page.size(); ++f) {
            const RECTL& r = page[f].r;
            if (!spare && inks(page[f].rgb) && static_cast<LONG>(x) >= r.left && static_cast<LONG>(x) < r.right &&
                static_cast<LONG>(row) >= r.top && static_cast<LONG>(row) < r.bottom)
              in = true, ++inside[f];
          }
          outside += !in;
        }
      }
      EXPECT_EQ(outside, 0u) << "plane " << plane;
      for (size_t f = 0; f < page.size(); ++f) {
        if (inks(page[f].rgb)) {
          EXPECT_GT(inside[f], 0u) << "plane " << plane << " fill " << f;
        }
      }
    }
  }
}

TEST_F(StrataJobTest, BandOrdersAndFineModeLines) {
  // Top-down: each band once; bottom-up (the page printed turned): the first
  // position is handed out twice, its first rendering discarded.
  SetData(u"DrvComp", 0);
  std::vector<BYTE> down = Settings(false, -2);
  Put16(down, dmo::rotationFlags, 0);
  const JobRun a = Job(down, {{}});
  ASSERT_TRUE(a.pages);
  ASSERT_GE(a.origins.size(), 2u);
  EXPECT_EQ(a.origins[0].y, 0);
  EXPECT_GT(a.origins[1].y, 0);
  std::vector<BYTE> up = Settings(false, -2);
  Put16(up, dmo::rotationFlags, 1);
  const Page corner = {{{0, 0, 64, 32}, 0x000000}};
  const JobRun b = Job(up, {corner});
  ASSERT_TRUE(b.pages);
  ASSERT_EQ(b.origins.size(), a.origins.size() + 1);
  EXPECT_EQ(b.origins[0].y, b.origins[1].y);
  EXPECT_GT(b.origins[0].y, 0);
  // The page's top-left corner lands at the planes' bottom-right.
  std::string error;
  const Bytes k = strata_test::DecodePlane(b.job.pages.at(0), 0, &error);
  const size_t bpl = b.planeWidth / 8;
  const size_t lastLine = b.pageHeight - 1, lastByte = (b.pageWidthSurface - 1) / 8;
  EXPECT_NE(k.at(lastLine * bpl + lastByte), 0);
  EXPECT_EQ(k.at(0), 0);
  // 600 x 1200: every band row gives two plane lines.
  const JobRun fine = Job(Settings(false, -3), {{{{0, 0, 8, 1}, 0x000000}}});
  ASSERT_TRUE(fine.pages);
  EXPECT_EQ(fine.lineFactor, 2u);
  const Bytes f = strata_test::DecodePlane(fine.job.pages.at(0), 0, &error);
  EXPECT_EQ(fine.job.pages[0].planes[0].plane_height, fine.pageBufferLines);
  EXPECT_NE(f.at(0), 0);
  EXPECT_NE(f.at(fine.planeWidth / 8), 0);
  EXPECT_EQ(f.at(2 * fine.planeWidth / 8), 0);
}

TEST_F(StrataJobTest, BandMemoryShrinksUntilItFits) {
  auto fail = ze::ProcAddress<void(WINAPI*)(ULONG)>(um_, "StrataFailBandAllocations");
  ASSERT_NE(fail, nullptr);
  SetData(u"DrvComp", 0);
  const JobRun whole = Job(Settings(false, -2), {{}});
  fail(5);
  const JobRun smaller = Job(Settings(false, -2), {{{{100, 100, 200, 200}, 0}}});
  ASSERT_TRUE(smaller.pages && smaller.endDoc);
  EXPECT_EQ(smaller.bands, whole.bands + 5);
  // Never below 8 lines: with every allocation failing the surface fails.
  fail(100000);
  std::vector<BYTE> dm = Settings(false, -2);
  Device d = Enable(dm.data());
  EXPECT_EQ(Entry<PFN_EnableSurface>(3)(d.pdev), nullptr);
  Disable(d);
  fail(0);
}

// A band geometry that does not advance (a page less than a band step
// high) fails the page within the bands the page can hold, with a message.
TEST_F(StrataJobTest, BandsThatDoNotAdvanceFailThePage) {
  SetData(u"DrvComp", 0);
  ze::debug::TakeOutput();
  const JobRun run = Job(Settings(true, -2), {{{{0, 0, 100, 100}, 0xFF0000}}}, [](SURFOBJ* so, PFN_Escape) {
    reinterpret_cast<StrataPdev*>(so->dhpdev)->pageHeight = 4;
  });
  EXPECT_TRUE(run.startDoc);
  EXPECT_FALSE(run.pages);
  EXPECT_LT(run.bands, 100);
  EXPECT_NE(ze::debug::TakeOutput().find("bands do not reach its end"), std::string::npos);
}

TEST_F(StrataJobTest, CancelEndsWithTheRecordAndFails) {
  SetData(u"DrvComp", 1);
  ze::gdi::SetAbortAt(3);
  const JobRun run = Job(Settings(true, -2), {{{{0, 0, 100, 100}, 0}}, {}});
  ze::gdi::SetAbortAt(0);
  EXPECT_TRUE(run.startDoc);
  EXPECT_FALSE(run.pages);
  ASSERT_EQ(run.job.pages.size(), 1u);
  EXPECT_EQ(run.job.pages[0].end_type, 0x7Fu);
  // The encoders were ended: the next job of the module starts clean.
  const JobRun next = Job(Settings(true, -2), {{}});
  EXPECT_TRUE(next.pages && next.endDoc);
  EXPECT_EQ(next.job.error, "");
}

TEST_F(StrataJobTest, AWriteFailureFailsTheJob) {
  for (const DWORD at : {1u, 3u, 40u}) {
    SetData(u"DrvComp", at == 40 ? 1 : 0);
    ze::spooler::SetWriteFaults({ze::spooler::WritePrinterCalls() + at, false, 0});
    const JobRun run = Job(Settings(true, -2), {{{{0, 0, 300, 300}, 0}}, {}});
    ze::spooler::SetWriteFaults({});
    EXPECT_TRUE(run.startDoc);
    EXPECT_FALSE(run.pages && run.endDoc) << "write " << at;
  }
}

TEST_F(StrataJobTest, SheetsAndBlankPages) {
  SetData(u"DrvComp", 1);
  auto nup = [&](bool banding) {
    std::vector<BYTE> dm = Settings(false, -2, banding);
    Put32(dm, dmo::layoutMode, 0), Put32(dm, 244, 2);  // 4 pages a side
    Put32(dm, dmo::borderStyle, 0), Put16(dm, dmo::pageFrames, 0);  // no frames: the cells' ink alone
    return dm;
  };
  // Three pages at 4-up: one sheet, written at the end of the document.
  for (const bool banding : {true, false}) {
    const JobRun run = Job(nup(banding), {{{{0, 0, 500, 500}, 0}}, {}, {}});
    EXPECT_TRUE(run.pages && run.endDoc) << banding;
    ASSERT_EQ(run.job.error, "") << banding;
    EXPECT_EQ(run.job.pages.size(), 1u) << banding;
  }
  // A two-bit 4-up sheet: the same planes with and without JBIG, four lines
  // a row with the last two empty, the one page's ink in the first cell.
  {
    std::vector<BYTE> two = nup(true);
    Put16(two, kQuality, -4);
    std::vector<Bytes> planes;
    for (const DWORD jbig : {1u, 0u}) {
      SetData(u"DrvComp", jbig);
      const JobRun run = Job(two, {{{{0, 0, 2000, 2000}, 0}}});
      ASSERT_TRUE(run.pages && run.endDoc);
      ASSERT_EQ(run.job.pages.size(), 1u);
      std::string error;
      planes.push_back(strata_test::DecodePlane(run.job.pages[0], 0, &error));
      ASSERT_EQ(error, "");
      const size_t bpl = run.planeWidth / 8;
      size_t ink = 0, misplaced = 0;
      for (size_t line = 0; line < run.pageBufferLines; ++line)
        for (size_t b = 0; b < bpl; ++b) {
          if (!planes.back()[line * bpl + b]) continue;
          ++ink;
          misplaced += line % 4 >= 2 || line >= run.pageBufferLines / 2 || b >= bpl / 2;
        }
      EXPECT_GT(ink, 0u);
      EXPECT_EQ(misplaced, 0u);
    }
    EXPECT_TRUE(planes[0] == planes[1]);
    SetData(u"DrvComp", 1);
  }
  // No page: no header, no end.
  EXPECT_TRUE(Job(Settings(true, -2), {}).bytes.empty());
  // A blank 4-up simplex sheet under the blank-page option: nothing at all.
  std::vector<BYTE> skip = nup(false);
  Put16(skip, dmo::skipBlankPages, 1);
  Put16(skip, kDuplex, 1);
  EXPECT_TRUE(Job(skip, {{}, {}, {}, {}}).bytes.empty());
  // A blank page with the option, JBIG on and off: a page not to print.
  for (const DWORD jbig : {1u, 0u}) {
    SetData(u"DrvComp", jbig);
    std::vector<BYTE> blank = Settings(true, -2);
    Put16(blank, dmo::skipBlankPages, 1);
    const JobRun run = Job(blank, {{}, {{{10, 10, 20, 20}, 0}}});
    ASSERT_EQ(run.job.pages.size(), 2u) << jbig;
    EXPECT_EQ(run.job.pages[0].end_type, 0x7Fu) << jbig;
    EXPECT_EQ(run.job.pages[1].end_type, 0xFFu) << jbig;
  }
}

// A duplex job alternates the sheet sides in every plane header: front,
// back, front.
TEST_F(StrataJobTest, DuplexPagesAlternateTheirSides) {
  for (const bool colour : {false, true}) {
    SCOPED_TRACE(testing::Message() << "colour " << colour);
    std::vector<BYTE> dm = Settings(colour, -2);
    Put32(dm, kFields, I32(dm, kFields) | DM_DUPLEX);
    Put16(dm, kDuplex, 2);
    const Page page = {{{300, 300, 900, 900}, 0x000000}};
    const JobRun run = Job(dm, {page, page, page});
    ASSERT_TRUE(run.startDoc && run.pages && run.endDoc);
    ASSERT_EQ(run.job.error, "");
    ASSERT_EQ(run.job.pages.size(), 3u);
    const uint32_t sides[] = {0x10000, 0x20000, 0x10000};
    for (size_t i = 0; i < 3; ++i)
      for (const strata_test::PlaneHeaderFields& plane : run.job.pages[i].planes)
        EXPECT_EQ(plane.attribute & 0x30000u, sides[i]) << "page " << i;
  }
}

TEST_F(StrataJobTest, PrinterDataAndModules) {
  struct Case {
    const char16_t* name;
    DWORD value;
    LONG StrataPdev::*field32;
    DWORD StrataPdev::*fieldU;
    DWORD expected;
  } cases[] = {
      {u"Banding", 40, &StrataPdev::bandCount, nullptr, 0},
      {u"Banding", 31, &StrataPdev::bandCount, nullptr, 31},
      {u"Division", 0x8000, nullptr, &StrataPdev::divisionLimit, 0x80000},
      {u"Division", 0x200000, nullptr, &StrataPdev::divisionLimit, 0x80000},
      {u"Division", 0x10000, nullptr, &StrataPdev::divisionLimit, 0x10000},
  };
  for (const Case& c : cases) {
    SetData(c.name, c.value);
    std::vector<BYTE> dm = Settings(true, -2);
    Device d = Enable(dm.data());
    ASSERT_NE(d.pdev, nullptr);
    const DWORD got = c.field32 ? static_cast<DWORD>(d.record()->*c.field32) : d.record()->*c.fieldU;
    EXPECT_EQ(got, c.expected) << ze::Utf16ToUtf8(c.name) << " " << c.value;
    Disable(d);
  }
  // A missing DrvComp means JBIG on.
  {
    const std::string file = root_ + "/Strata Colour/data.ini";
    std::ifstream in(file);
    std::string kept;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("DrvComp=", 0) != 0) kept += line + "\n";
    in.close();
    std::ofstream(file, std::ios::trunc) << kept;
  }
  std::vector<BYTE> dm = Settings(true, -2);
  Device d = Enable(dm.data());
  EXPECT_EQ(d.record()->jbigEnabled, 1u);
  Disable(d);
  // Without the encoder module the document fails even with JBIG off; a
  // name that is a path is not loaded.
  SetData(u"DrvComp", 0);
  for (const char16_t* name : {u"ZEHSNONE.DLL", u"..\\ZEHSSQMU.DLL", u"/tmp/ZEHSSQMU.DLL"}) {
    SetText(u"CompressModule3", name);
    EXPECT_FALSE(Job(Settings(true, -2), {{}}).startDoc) << ze::Utf16ToUtf8(name);
  }
  SetText(u"CompressModule3", u"ZEHSSQMU.DLL");
  // A colour module without the super-colour conversions: the plain ones.
  SetText(u"ColorModule3", u"ZEHSCMNS.DLL");
  std::vector<BYTE> super = Settings(true, -2);
  Put16(super, dmo::superColour, 1);
  const JobRun plain = Job(super, {{{{0, 0, 100, 100}, 0xFF0000}}});
  EXPECT_TRUE(plain.pages && plain.endDoc);
  // The module on the loader's own path loads by its name alone.
  EXPECT_EQ(plain.job.pages.size(), 1u);
  SetText(u"ColorModule3", u"ZEHSCMSU.DLL");
  HMODULE cms = LoadLibraryW(u"ZEHSCMSU.DLL");
  ASSERT_NE(cms, nullptr);
  auto calls = ze::ProcAddress<LONG(WINAPI*)()>(cms, "StandinSuperColourCalls");
  const LONG before = calls();
  EXPECT_TRUE(Job(super, {{{{0, 0, 100, 100}, 0xFF0000}}}).endDoc);
  EXPECT_GT(calls(), before);
  FreeLibrary(cms);
}

// A reset inside a 4-up sheet continues it with the same paper and source;
// with another source the old sheet is output first. Either way the job's
// modules and texts go on in the new device and the job is one job.
TEST_F(StrataJobTest, ResetInsideASheet) {
  SetData(u"DrvComp", 1);
  for (const bool banding : {true, false}) {
    std::vector<BYTE> dm = Settings(false, -2, banding);
    Put32(dm, dmo::layoutMode, 0), Put32(dm, 244, 2);
    std::vector<BYTE> other = dm;
    Put32(other, kFields, I32(other, kFields) | DM_DEFAULTSOURCE);
    Put16(other, 88, I16(dm, 88) == 259 ? 1 : 259);
    const Page ink = {{{0, 0, 400, 400}, 0}};
    for (const bool same : {true, false}) {
      const JobRun run = Job(
          dm, {ink, ink, ink},
          [](SURFOBJ* so, PFN_Escape escape) {
            const char name[] = "Kept across";
            escape(so, 11030, sizeof name - 1, const_cast<char*>(name), 0, nullptr);
          },
          [&](size_t page) { return page == 1 ? (same ? dm : other) : std::vector<BYTE>(); });
      SCOPED_TRACE(testing::Message() << "banding " << banding << " same " << same);
      EXPECT_TRUE(run.reset && run.pages && run.endDoc);
      ASSERT_EQ(run.job.error, "");
      EXPECT_EQ(run.job.pages.size(), same ? 1u : 2u);
      ASSERT_FALSE(run.job.pjl_blocks.empty());
      EXPECT_NE(run.job.pjl_blocks[0].find("DocumentName=Kept across"), std::string::npos);
      EXPECT_EQ(run.job.pjl_blocks.back().find("@PJL EOJ"), 15u);
    }
  }
}

// Which delivered block a drawing used, with and without colour download.
TEST_F(StrataJobTest, TransformBlocksFromEscapes) {
  auto block = [](BYTE mark) {
    // One stage without a table: the least block the check accepts.
    const uint32_t size = cms_block::kFixedBytes + sizeof(CMS_StageRecord), data = 0;
    std::vector<BYTE> b(size);
    CMS_InitTransformBlock(reinterpret_cast<CMS_TransformBlock*>(b.data()), 1, size, &data, nullptr);
    CMS_ClearTransformAddresses(reinterpret_cast<CMS_TransformBlock*>(b.data()));
    b[16] = mark;  // brightness: only the digest tells the blocks apart
    return b;
  };
  const std::vector<BYTE> a = block(1), b = block(2);
  HMODULE cms = LoadLibraryW(u"ZEHSCMSU.DLL");
  ASSERT_NE(cms, nullptr);
  auto last = ze::ProcAddress<uint64_t(WINAPI*)()>(cms, "StandinLastTransformDigest");
  auto digest = ze::ProcAddress<uint64_t(WINAPI*)(const void*, DWORD)>(cms, "StandinBlockDigest");
  ASSERT_TRUE(last && digest);
  const uint64_t da = digest(a.data(), static_cast<DWORD>(a.size())), db = digest(b.data(), static_cast<DWORD>(b.size()));
  ASSERT_NE(da, db);
  SetData(u"DrvComp", 0);
  // Without download: 11042 makes the colour transform at once.
  Job(Settings(true, -2), {{}}, [&](SURFOBJ* so, PFN_Escape escape) {
    EXPECT_EQ(escape(so, 11042, static_cast<ULONG>(b.size()), const_cast<BYTE*>(b.data()), 0, nullptr), 1u);
  });
  EXPECT_EQ(last(), db);
  // A block claiming more bytes than it came with never reaches the module.
  std::vector<BYTE> lying = b;
  ze::StoreLe<uint32_t>(lying.data(), static_cast<uint32_t>(lying.size() + 4096));
  Job(Settings(true, -2), {{}}, [&](SURFOBJ* so, PFN_Escape escape) {
    EXPECT_EQ(escape(so, 11042, static_cast<ULONG>(lying.size()), lying.data(), 0, nullptr), 1u);
  });
  EXPECT_EQ(last(), 0u);
  // With download: 11040 waits for the end of the first page, 11042 is used
  // until then.
  std::vector<uint64_t> used;
  SetData(u"DrvComp", 0);
  const uint32_t one = 1;
  JobRun run = Job(Settings(true, -2), {{}}, [&](SURFOBJ* so, PFN_Escape escape) {
    EXPECT_EQ(escape(so, 11046, 4, const_cast<uint32_t*>(&one), 0, nullptr), 1u);
    EXPECT_EQ(escape(so, 11040, static_cast<ULONG>(a.size()), const_cast<BYTE*>(a.data()), 0, nullptr), 1u);
    EXPECT_EQ(escape(so, 11042, static_cast<ULONG>(b.size()), const_cast<BYTE*>(b.data()), 0, nullptr), 1u);
  });
  EXPECT_TRUE(run.endDoc);
  EXPECT_EQ(last(), db);
  run = Job(Settings(true, -2), {{}, {}}, [&](SURFOBJ* so, PFN_Escape escape) {
    escape(so, 11046, 4, const_cast<uint32_t*>(&one), 0, nullptr);
    escape(so, 11040, static_cast<ULONG>(a.size()), const_cast<BYTE*>(a.data()), 0, nullptr);
    escape(so, 11042, static_cast<ULONG>(b.size()), const_cast<BYTE*>(b.data()), 0, nullptr);
  });
  EXPECT_TRUE(run.endDoc);
  EXPECT_EQ(last(), da);
  FreeLibrary(cms);
}

}  // namespace

namespace {

// The sample job through gdijob, the host, in the modes a user picks: every
// plane of every page decodes whole, and the job carries what the escapes
// delivered. A cancel and a lost write leave no job behind. The planes code
// on threads of their own (eight worker threads) and the job is byte for
// byte the one the drawing thread codes alone.
TEST(StrataGdijobRoad, SampleJobInEveryMode) {
  const char* s = std::getenv("ZE_SOURCE_DIR");
  const std::string source = s && *s ? s : ".";
  char tmpl[] = "/tmp/ze_strata_road_XXXXXX";
  const std::string work = mkdtemp(tmpl);
  struct Case {
    const char* options;
    size_t planes;  // of the first page
    bool ok;
  } cases[] = {
      {"--colour --quality -1", 4, true},  {"--colour --quality -2", 4, true},
      {"--colour --quality -3", 4, true},  {"--colour --quality -4", 4, true},
      {"--mono --quality -2", 1, true},    {"--colour --nup 4", 4, true},
      {"--colour --duplex 2", 4, true},    {"--mono --booklet", 1, true},
      {"--colour --nup 2 --quality -4", 4, true}, {"--colour --booklet --quality -4", 4, true},
      // The device-surface model draws the pages itself, two-bit ones too.
      {"--colour --model device --quality -3", 4, true}, {"--colour --model device --quality -4", 4, true},
      {"--mono --model device --quality -4", 1, true},
      {"--colour --abort-at 4", 0, false}, {"--colour --fail-write 6", 0, false},
  };
  const auto print = [&](const Case& c, const char* threads, const std::string& job) {
    std::remove(job.c_str());
    const std::string command = "ZE_THREADS=" + std::string(threads) + " ZE_MACHINE_ROOT=" + work + "/machine " +
                                ZE_GDIJOB " --printer " + source +
                                "/samples/printer-strata-gdi --module ZEHS_UM --model banding " + c.options + " " +
                                source + "/samples/printer-strata-gdi/sample-job.txt -o " + job + " > " + work +
                                "/log.txt 2>&1";
    return std::system(command.c_str());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string job = work + "/job.prn";
    const int rc = print(c, "8", job);
    std::ifstream f(job, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!c.ok) {
      EXPECT_NE(rc, 0);
      EXPECT_TRUE(bytes.empty());
      EXPECT_FALSE(std::ifstream(job + ".part").good());
      continue;
    }
    ASSERT_EQ(rc, 0);
    {
      const std::string alone = work + "/alone.prn";
      ASSERT_EQ(print(c, "1", alone), 0);
      std::ifstream a(alone, std::ios::binary);
      EXPECT_TRUE(Bytes((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>()) == bytes)
          << "the job differs from the one the drawing thread codes alone";
    }
    const strata_test::ParsedJob parsed = strata_test::ParseJob(bytes);
    ASSERT_EQ(parsed.error, "");
    ASSERT_FALSE(parsed.pages.empty());
    EXPECT_EQ(parsed.pages[0].planes.size(), c.planes);
    for (const strata_test::ParsedPage& page : parsed.pages)
      for (size_t i = 0; i < page.planes.size(); ++i) {
        std::string error;
        const Bytes plane = strata_test::DecodePlane(page, i, &error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(plane.size(), size_t{page.planes[i].plane_width} / 8 * page.planes[i].plane_height);
      }
    const std::string& head = parsed.pjl_blocks.at(0);
    for (const char* line : {"@PJL ZEPAUXJOBINFO DATA=\"ApplicationName=Sample\"\n",
                             "@PJL ZEPJOBACCOUNTJOB JOBACCOUNTID=ACCOUNT-7 USERID=\"operator\" JOBNAME=\"monthly report\"\n",
                             "@PJL ZEPAUXJOBINFO DATA=\"DocumentName=report.xps\"\n",
                             "@PJL COMMENT sample job inform", "@PJL SET QTY=1\n@PJL SET COPIES=2\n"})
      EXPECT_NE(head.find(line), std::string::npos) << line;
    // The key command follows every settings block.
    EXPECT_EQ(parsed.key_commands, parsed.pjl_blocks.size() - 1);
  }
  std::filesystem::remove_all(work);
}

// A damaged paper table (a row whose printable area lost its signs) fails
// the job at once with a message naming the paper; it used to band the page
// forever. The run is bounded, so the test fails rather than hangs.
TEST(StrataGdijobRoad, DamagedPaperTableFailsTheJob) {
  const char* s = std::getenv("ZE_SOURCE_DIR");
  const std::string source = s && *s ? s : ".";
  char tmpl[] = "/tmp/ze_strata_paper_XXXXXX";
  const std::string work = mkdtemp(tmpl);
  const std::string printer = work + "/printer";
  std::filesystem::copy(source + "/samples/printer-strata-gdi", printer, std::filesystem::copy_options::recursive);
  const std::string table = printer + "/driver/ZEHSPAPR.DAT";
  std::string text;
  {
    std::ifstream in(table, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t at = text.find("AllPaper_port4=");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find('\n', at) - at, "AllPaper_port4=-1,-1,-1,-1,999,\"P04\"");
  std::ofstream(table, std::ios::binary) << text;
  for (const char* model : {"banding", "device"}) {
    SCOPED_TRACE(model);
    const std::string job = work + "/job.prn", log = work + "/log.txt";
    const std::string command = "ZE_MACHINE_ROOT=" + work + "/machine timeout 30 " ZE_GDIJOB " --printer " + printer +
                                " --module ZEHS_UM --model " + model + " --colour " + printer + "/sample-job.txt -o " +
                                job + " > " + log + " 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream f(log);
    const std::string out((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_NE(WEXITSTATUS(rc), 124) << "the job did not end";
    EXPECT_NE(WEXITSTATUS(rc), 0) << out;
    EXPECT_NE(out.find("paper 1: printable area 1 x 1 (1/300 inch) is too small to print on"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(job));
  }
  std::filesystem::remove_all(work);
}

// A picture through the host's replay: the engine stretches it into every
// band it meets; each tile's ink lands in its own planes and nowhere else,
// the page decoded through jbigkit.
TEST(StrataGdijobRoad, PictureBlitsIntoTheBands) {
  const char* s = std::getenv("ZE_SOURCE_DIR");
  const std::string source = s && *s ? s : ".";
  char tmpl[] = "/tmp/ze_strata_picture_XXXXXX";
  const std::string work = mkdtemp(tmpl);
  const RECTL r{1001, 1000, 1401, 1300};  // across band and block boundaries
  {
    std::ofstream script(work + "/job.txt");
    script << "startdoc picture\npage\nimage 1001 1000 1401 1300 8 8 000000 FF0000\nendpage\nenddoc\n";
  }
  const std::string job = work + "/job.prn";
  const std::string command = "ZE_MACHINE_ROOT=" + work + "/machine " + ZE_GDIJOB " --printer " + source +
                              "/samples/printer-strata-gdi --module ZEHS_UM --model banding --colour --quality -2 " +
                              work + "/job.txt -o " + job + " > " + work + "/log.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream f(job, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const strata_test::ParsedJob parsed = strata_test::ParseJob(bytes);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.pages.size(), 1u);
  const strata_test::ParsedPage& page = parsed.pages[0];
  ASSERT_EQ(page.planes.size(), 4u);
  const LONG midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  for (size_t i = 0; i < 4; ++i) {
    std::string error;
    const Bytes plane = strata_test::DecodePlane(page, i, &error);
    ASSERT_EQ(error, "");
    const uint32_t index = page.planes[i].PlaneIndex();
    const size_t bpl = page.planes[i].plane_width / 8;
    size_t black = 0, red = 0, stray = 0;
    for (size_t line = 0; line < page.planes[i].plane_height; ++line)
      for (size_t x = 0; x < bpl * 8; ++x) {
        if (!(plane[line * bpl + x / 8] & (0x80 >> (x % 8)))) continue;
        const LONG px = static_cast<LONG>(x), py = static_cast<LONG>(line);
        const bool in = px >= r.left && px < r.right && py >= r.top && py < r.bottom;
        const bool firstTile = (px < midX) == (py < midY);
        if (!in) ++stray;
        else (firstTile ? black : red)++;
      }
    SCOPED_TRACE(testing::Message() << "plane " << index);
    EXPECT_EQ(stray, 0u);
    // Black tiles: black ink alone; red tiles: magenta and yellow.
    EXPECT_EQ(black > 0, index == 3);
    EXPECT_EQ(red > 0, index == 1 || index == 2);
  }
  std::filesystem::remove_all(work);
}

}  // namespace

namespace {

// A one-bit DIB, all black, its last `drop` bytes cut off.
Bytes OverlayDib(LONG w, LONG h, size_t drop = 0) {
  const size_t row = (static_cast<size_t>(w) + 31) / 32 * 4;
  Bytes d(40 + 8 + row * h, 0);
  ze::testing::Put32(d, 0, 40), ze::testing::Put32(d, 4, w), ze::testing::Put32(d, 8, -h);
  ze::testing::Put16(d, 12, 1), ze::testing::Put16(d, 14, 1);
  d[44] = d[45] = d[46] = 0xFF;  // entry 1 white, entry 0 black: zero bits are ink
  d.resize(d.size() - drop);
  return d;
}

}  // namespace

// The overlay's ink lands on every page at its offsets, whatever the bands
// (an overlay across a band boundary, rows doubled at 600 x 1200, a whole
// n-up sheet, a two-bit page on its bit lines); a DIB short of its rows is
// no overlay and the page prints as drawn.
TEST_F(StrataJobTest, OverlayOnEveryPage) {
  SetData(u"DrvComp", 1);
  const LONG x = 250, y = 250, w = 100, h = 100;
  struct Case {
    const char* name;
    LONG quality;
    bool nup;
    size_t drop;
    bool device = false;
  } cases[] = {{"plain", -2, false, 0},         {"600x1200", -3, false, 0},
               {"two-bit", -4, false, 0},       {"4-up", -2, true, 0},
               {"short DIB", -2, false, 1},     {"device two-bit", -4, false, 0, true},
               {"device 4-up two-bit", -4, true, 0, true}, {"device 4-up", -2, true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dm = Settings(false, c.quality, !c.device);
    if (c.nup) Put32(dm, dmo::layoutMode, 0), Put32(dm, 244, 2), Put32(dm, dmo::borderStyle, 0);
    Bytes dib = OverlayDib(w, h, c.drop);
    const JobRun run = Job(dm, {{}, {}}, [&](SURFOBJ* so, PFN_Escape esc) {
      int32_t at[2] = {x, y};
      EXPECT_EQ(esc(so, 11050, static_cast<ULONG>(dib.size()), dib.data(), 0, nullptr), 1u);
      EXPECT_EQ(esc(so, 11051, 8, at, 0, nullptr), 1u);
    });
    ASSERT_TRUE(run.pages && run.endDoc);
    ASSERT_EQ(run.job.error, "");
    ASSERT_EQ(run.job.pages.size(), c.nup ? 1u : 2u);
    const size_t bpl = run.planeWidth / 8;
    const size_t f = run.lineFactor;
    for (const strata_test::ParsedPage& page : run.job.pages) {
      std::string error;
      const Bytes k = strata_test::DecodePlane(page, page.planes.size() - 1, &error);
      ASSERT_EQ(error, "");
      size_t inside = 0, outside = 0;
      for (size_t line = 0; line < run.pageBufferLines; ++line)
        for (size_t px = 0; px < run.planeWidth; ++px) {
          if (!((k[line * bpl + px / 8] >> (7 - px % 8)) & 1)) continue;
          const size_t row = line / f;
          const bool in = px >= size_t{x} && px < size_t{x + w} && row >= size_t{y} && row < size_t{y + h};
          (in ? inside : outside)++;
        }
      EXPECT_EQ(outside, 0u);
      // Every overlay pixel inked: on each of its plane lines, but in the
      // two-bit layout only on a row's two bit lines.
      const size_t lines = f == 4 ? 2 : f;
      EXPECT_EQ(inside, c.drop ? 0u : size_t{w} * h * lines);
    }
  }
}

// The overlay file on the machine's C: drive takes precedence over the
// escape's DIB on every page, in both drawing models; a file that is no BMP
// or is short of its rows is no overlay, and the escape's DIB prints.
TEST_F(StrataJobTest, OverlayFileTakesPrecedence) {
  SetData(u"DrvComp", 1);
  std::string path;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(u"C:\\_OVERLAY.BMP"), path));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const LONG w = 64, h = 40, ew = 16, eh = 8;
  const Bytes dib = OverlayDib(w, h);
  Bytes file(14, 0);
  file[0] = 'B', file[1] = 'M';
  ze::testing::Put32(file, 2, static_cast<uint32_t>(14 + dib.size()));
  ze::testing::Put32(file, 10, 14 + 40 + 8);
  file.insert(file.end(), dib.begin(), dib.end());
  auto offsetAt = [&](int32_t at) {
    Bytes b = file;
    ze::testing::Put32(b, 10, at);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    bool device;
    size_t inked;  // overlay pixels inked
  } cases[] = {{"file, banding", file, false, size_t{w} * h},
               {"file, device", file, true, size_t{w} * h},
               {"not a BMP", Bytes(file.begin() + 2, file.end()), true, size_t{ew} * eh},
               {"short of its rows", Bytes(file.begin(), file.end() - 8), false, size_t{ew} * eh},
               {"bits offset negative", offsetAt(-16), true, size_t{ew} * eh},
               {"bits offset past the file", offsetAt(0x7FFFFFF0), false, size_t{ew} * eh},
               {"bits offset inside the headers", offsetAt(20), true, size_t{ew} * eh}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    const Bytes small = OverlayDib(ew, eh);
    const JobRun run = Job(Settings(false, -2, !c.device), {{}}, [&](SURFOBJ* so, PFN_Escape esc) {
      int32_t at[2] = {100, 120};
      EXPECT_EQ(esc(so, 11050, static_cast<ULONG>(small.size()), const_cast<BYTE*>(small.data()), 0, nullptr), 1u);
      EXPECT_EQ(esc(so, 11051, 8, at, 0, nullptr), 1u);
    });
    ASSERT_TRUE(run.pages && run.endDoc);
    ASSERT_EQ(run.job.pages.size(), 1u);
    std::string error;
    const Bytes k = strata_test::DecodePlane(run.job.pages[0], run.job.pages[0].planes.size() - 1, &error);
    ASSERT_EQ(error, "");
    size_t ink = 0;
    for (uint8_t v : k) ink += static_cast<size_t>(__builtin_popcount(v));
    EXPECT_EQ(ink, c.inked);
  }
  std::filesystem::remove(path);
}
