#include <cstring>
#include <thread>

#include "driver/strata/gdi/tests/zehs_um_fixture.h"
#include "platform/spooler/devmode.h"

namespace {

using ze::testing::Device;
using ze::testing::I16;
using ze::testing::I32;
using ze::testing::Put16;
using ze::testing::Put32;
using ze::testing::ZehsUmTest;

TEST_F(ZehsUmTest, DriverEntries) {
  auto enable = ze::ProcAddress<ze::testing::PFN_EnableDriver>(um_, "DrvEnableDriver");
  DRVENABLEDATA data{};
  EXPECT_FALSE(enable(0x1FFFF, sizeof data, &data));
  EXPECT_FALSE(enable(0x20000, 15, &data));
  ASSERT_TRUE(enable(0x20000, 16, &data));
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  const ULONG order[] = {0, 7, 1, 2, 3, 4, 13, 33, 35, 32, 34, 57, 58, 18, 20, 69, 12, 19, 14, 15, 16, 23, 24, 25, 17};
  ASSERT_EQ(data.c, 25u);
  for (ULONG i = 0; i < 25; ++i) EXPECT_EQ(data.pdrvfn[i].iFunc, order[i]) << i;

  auto query = ze::ProcAddress<ze::testing::PFN_QueryInfo>(um_, "DrvQueryDriverInfo");
  struct Case {
    DWORD query, size;
    BOOL result;
    DWORD needed, value;
  } cases[] = {{1, 4, TRUE, 4, 1}, {1, 3, FALSE, 4, 0xAA}, {2, 4, FALSE, 0xBB, 0xAA}};
  for (const Case& c : cases) {
    DWORD value = 0xAA, needed = 0xBB;
    EXPECT_EQ(query(c.query, &value, c.size, &needed), c.result) << c.query << " " << c.size;
    EXPECT_EQ(needed, c.needed);
    EXPECT_EQ(value, c.value);
  }
  auto draw = Entry<ze::testing::PFN_DrawEscape>(25);
  WORD asked = 8;
  EXPECT_EQ(draw(nullptr, 8, nullptr, nullptr, 2, &asked), 1u);
  asked = 9;
  EXPECT_EQ(draw(nullptr, 8, nullptr, nullptr, 2, &asked), 0u);
  // The later roads answer that they did nothing.
  EXPECT_EQ(Entry<HSURF(WINAPI*)(DHPDEV)>(3)(nullptr), nullptr);
}

// With no caller DEVMODE: the model's default, what the engine is told.
TEST_F(ZehsUmTest, DefaultDeviceAndWhatTheEngineIsTold) {
  const ULONG engineObjects = ze::gdi::LiveEngineObjects();
  Device d = Enable(nullptr);
  ASSERT_NE(d.pdev, nullptr);
  EXPECT_EQ(d.record()->hdev, reinterpret_cast<HDEV>(0x2000));
  const GDIINFO& g = d.gdi;
  EXPECT_EQ(g.ulVersion, 0x500u);
  EXPECT_EQ(g.ulTechnology, 2u);
  EXPECT_EQ(g.cBitsPixel, 24u);
  EXPECT_EQ(g.cPlanes, 1u);
  EXPECT_EQ(g.ulNumColors, 8u);
  EXPECT_EQ(g.ulAspectXY, 707u);
  EXPECT_EQ(g.denStyleStep, 24);
  EXPECT_EQ(g.ulHTPatternSize, 5u);
  EXPECT_EQ(g.ulHTOutputFormat, 6u);
  EXPECT_EQ(g.flHTFlags, 2u);
  EXPECT_EQ(g.ciDevice.Red.x, 6380);
  EXPECT_EQ(g.ciDevice.MagentaInYellowDye, 10000);
  // Letter (the inch list's default) at 600 dpi: 2430 x 3180 printable.
  EXPECT_EQ(g.ulHorzRes, 4860u);
  EXPECT_EQ(g.ulVertRes, 6360u);
  EXPECT_EQ(g.ulLogPixelsX, 600u);
  EXPECT_EQ(g.ptlPhysOffset.x, 120);
  EXPECT_EQ(g.szlPhysSize.cx, 5100);
  EXPECT_EQ(d.dev.iDitherFormat, BMF_24BPP);
  EXPECT_NE(d.dev.hpalDefault, nullptr);
  // The sample's quality -3 is 600 x 1200: the 32 x 32 matrix.
  EXPECT_EQ(d.dev.cxDither, 32);
  EXPECT_EQ(d.dev.cyDither, 32);
  const std::vector<BYTE> dm = DevmodeOf(d);
  ASSERT_EQ(dm.size(), 1868u);
  const auto* pub = reinterpret_cast<const DEVMODEW*>(dm.data());
  EXPECT_EQ(pub->dmFields.get() & 0x8F03, 0x8F03u);
  EXPECT_TRUE(pub->dmFields.get() & DM_DUPLEX);  // the duplex unit is installed
  EXPECT_EQ(I32(dm, 884), 3176);                  // page memory at 600 dpi without resident fonts
  EXPECT_EQ(I16(dm, 902), 1);                     // a colour job
  EXPECT_EQ(pub->dmYResolution.get(), 600);
  EXPECT_EQ(d.record()->resolution, 600);
  EXPECT_EQ(d.record()->resolutionFlags, 1);
  Disable(d);
  // The monochrome model prints black only.
  Device mono = Enable(nullptr, mono_, u"Strata Mono");
  ASSERT_NE(mono.pdev, nullptr);
  EXPECT_EQ(I16(DevmodeOf(mono), 902), 8);
  EXPECT_EQ(I16(DevmodeOf(mono), 92), 1);
  EXPECT_EQ(I32(DevmodeOf(mono), 884), 2996);  // page memory at 600 dpi with resident fonts
  Disable(mono);
  // A scale preset of the model's files: preset 1 is 141 %.
  SetKey("ZEHS7200.CUS", "MISC", "UDExpand", "1");
  SetKey("ZEHS7200.CUS", "VERSION", "Ver", "3");
  WriteCaches(colour_);
  d = Enable(nullptr);
  ASSERT_NE(d.pdev, nullptr);
  EXPECT_EQ(I32(DevmodeOf(d), 280), 141);
  EXPECT_EQ(I16(DevmodeOf(d), 440), 1);
  Disable(d);
  EXPECT_EQ(ze::gdi::LiveEngineObjects(), engineObjects);  // the palettes went with their devices
}

// A caller's DEVMODE: what is taken, what is mended.
TEST_F(ZehsUmTest, MergeAndFixUps) {
  const std::vector<BYTE> base = DefaultDevmode();
  ASSERT_EQ(base.size(), 1868u);
  struct Case {
    const char* name;
    void (*edit)(std::vector<BYTE>&);
    size_t at;
    int width;
    LONG expected;
  } cases[] = {
      {"copies 0", [](std::vector<BYTE>& b) { Put16(b, 86, 0); }, 86, 2, 1},
      {"copies 1500", [](std::vector<BYTE>& b) { Put16(b, 86, 1500); }, 86, 2, 999},
      {"scale 10", [](std::vector<BYTE>& b) { Put32(b, 280, 10); }, 280, 4, 25},
      {"scale 0", [](std::vector<BYTE>& b) { Put32(b, 280, 0); }, 280, 4, 100},
      {"private part of 664", [](std::vector<BYTE>& b) { Put16(b, 426, 3); }, 426, 2, 3},
      {"private part of 663", [](std::vector<BYTE>& b) { Put16(b, 426, 3); Put16(b, 70, 663); }, 426, 2, 1},
      {"n-up 5 pages", [](std::vector<BYTE>& b) { Put32(b, 244, 5); }, 224, 4, 9},
      {"n-up 5 columns", [](std::vector<BYTE>& b) { Put32(b, 244, 5); }, 228, 4, 3},
      {"paper 0", [](std::vector<BYTE>& b) { Put16(b, 78, 0); }, 78, 2, 1},
      {"custom width 2159", [](std::vector<BYTE>& b) { Put16(b, 78, 256); Put16(b, 82, 2159); Put16(b, 80, 2970); },
       82, 2, 2160},
      {"custom out of limits", [](std::vector<BYTE>& b) { Put16(b, 78, 256); Put16(b, 82, 30000); Put16(b, 80, 2970); },
       78, 2, 1},
      {"colour on monochrome request", [](std::vector<BYTE>& b) { Put16(b, 92, 1); }, 902, 2, 8},
      {"booklet duplex", [](std::vector<BYTE>& b) { Put32(b, 220, 1); }, 94, 2, 3},
      {"booklet rows", [](std::vector<BYTE>& b) { Put32(b, 220, 1); }, 232, 4, 2},
      {"user paper 290 as custom 263", [](std::vector<BYTE>& b) { Put16(b, 78, 290); }, 78, 2, 1},
      {"scale 500", [](std::vector<BYTE>& b) { Put16(b, 84, 500); }, 84, 2, 100},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> in = base;
    c.edit(in);
    const std::vector<BYTE> before = in;
    Device d = Enable(in.data());
    ASSERT_NE(d.pdev, nullptr) << c.name;
    const std::vector<BYTE> dm = DevmodeOf(d);
    EXPECT_EQ(c.width == 4 ? I32(dm, c.at) : I16(dm, c.at), c.expected) << c.name;
    EXPECT_EQ(in, before) << c.name << ": the caller's DEVMODE is never written";
    Disable(d);
  }
  // The form name is a text of this DEVMODE, ended within its field.
  std::vector<BYTE> in = base;
  for (int i = 0; i < 32; ++i) Put16(in, 102 + 2 * i, 'F');
  Device d = Enable(in.data());
  const std::vector<BYTE> dm = DevmodeOf(d);
  EXPECT_EQ(I16(dm, 102 + 2 * 30), 'F');
  EXPECT_EQ(I16(dm, 102 + 2 * 31), 0);
  Disable(d);
  // A public DEVMODE alone is read only as far as it says it goes: its
  // public settings are taken, the private part is the default.
  std::vector<BYTE> shortIn(base.begin(), base.begin() + 220);
  Put16(shortIn, 70, 0);
  Put16(shortIn, 86, 7);
  d = Enable(shortIn.data());
  ASSERT_NE(d.pdev, nullptr);
  EXPECT_EQ(I16(DevmodeOf(d), 86), 7);
  EXPECT_EQ(I16(DevmodeOf(d), 426), 1);
  Disable(d);
}

TEST_F(ZehsUmTest, JournalingCapsFollowThePageFlags) {
  std::vector<BYTE> in = DefaultDevmode();
  Device d = Enable(in.data());
  EXPECT_EQ(d.dev.flGraphicsCaps, 0x200430u);  // the sample keeps EMF spooling (page flag bit 15)
  Disable(d);
  Put16(in, 1064, I16(in, 1064) & 0x7FFF);
  d = Enable(in.data());
  EXPECT_EQ(d.dev.flGraphicsCaps, 0x202430u);
  Disable(d);
  Put32(in, 220, 2);  // a poster journals
  d = Enable(in.data());
  EXPECT_EQ(d.dev.flGraphicsCaps, 0x200430u);
  Disable(d);
}

TEST_F(ZehsUmTest, EveryEntryChecksBothTags) {
  Device d = Enable(nullptr);
  ASSERT_NE(d.pdev, nullptr);
  Device other = Enable(nullptr);
  ASSERT_NE(other.pdev, nullptr);
  for (int tag = 0; tag < 2; ++tag) {
    StrataPdev* p = d.record();
    DWORD& field = tag ? p->signature2 : p->signature;
    field ^= 1;
    const HDEV before = p->hdev;
    Entry<ze::testing::PFN_CompletePdev>(1)(d.pdev, reinterpret_cast<HDEV>(0x3000));
    EXPECT_EQ(p->hdev, before) << tag;
    EXPECT_FALSE(Entry<ze::testing::PFN_ResetPdev>(7)(d.pdev, other.pdev)) << tag;
    EXPECT_FALSE(Entry<ze::testing::PFN_ResetPdev>(7)(other.pdev, d.pdev)) << tag;
    Entry<ze::testing::PFN_DisablePdev>(2)(d.pdev);  // does nothing
    std::vector<BYTE> out(1868);
    EXPECT_FALSE(devmodeOf_(d.pdev, out.data())) << tag;
    field ^= 1;
  }
  Disable(d);
  Disable(other);
}

// The graphics module reads the caches only: exact sizes, a version change
// reread, a model without a usable cache unknown (and no device).
TEST_F(ZehsUmTest, CachesAreReadAtTheirExactSizeAndRereadOnANewVersion) {
  Device d = Enable(nullptr);
  ASSERT_NE(d.pdev, nullptr);
  EXPECT_EQ(I16(DevmodeOf(d), 86), 2);  // UDCopies of the custom file
  Disable(d);
  // The site changes copies: until the user interface rewrites the cache,
  // the module keeps what the cache says; then it rereads.
  SetKey("ZEHS7200.CUS", "COPIES", "UDCopies", "4");
  SetKey("ZEHS7200.CUS", "VERSION", "Ver", "3");
  d = Enable(nullptr);
  EXPECT_EQ(I16(DevmodeOf(d), 86), 2);
  Disable(d);
  WriteCaches(colour_);
  d = Enable(nullptr);
  EXPECT_EQ(I16(DevmodeOf(d), 86), 4);
  Disable(d);

  const std::string model = cache_ + "/ZEHS7200.cah";
  for (int delta : {1, -1}) {
    std::filesystem::resize_file(model, 18348 + delta);
    Unload();  // a fresh process
    Load();
    d = Enable(nullptr);
    EXPECT_EQ(d.pdev, nullptr) << delta;
    Disable(d);
    d = Enable(nullptr);  // again: the failed model takes no second record
    EXPECT_EQ(d.pdev, nullptr);
    WriteCaches(colour_);
  }
  d = Enable(nullptr);
  EXPECT_NE(d.pdev, nullptr);
  Disable(d);
}

TEST_F(ZehsUmTest, ResetCarriesASheetOnlyWhileItCanContinue) {
  std::vector<BYTE> in = DefaultDevmode();
  Put32(in, 244, 2);  // 4-up
  for (bool sameSource : {true, false}) {
    Device a = Enable(in.data());
    ASSERT_NE(a.pdev, nullptr);
    ASSERT_NE(a.record()->nupMode, 0);
    a.record()->pdevFlags |= kPdevDocOpen;
    a.record()->logicalPageIndex = 2;
    a.record()->cellOriginX = 777;
    std::vector<BYTE> next = in;
    if (!sameSource) Put16(next, 88, 259);
    Device b = Enable(next.data());
    ASSERT_NE(b.pdev, nullptr);
    const BOOL reset = Entry<ze::testing::PFN_ResetPdev>(7)(a.pdev, b.pdev);
    if (!sameSource) {
      // The old sheet is output first; this document never started, so
      // there is nothing to output it to and the reset fails (whole jobs:
      // StrataJobTest.ResetInsideASheet).
      EXPECT_FALSE(reset);
      EXPECT_EQ(a.record()->logicalPageIndex, 0);
      Disable(a);
      Disable(b);
      continue;
    }
    EXPECT_TRUE(reset);
    EXPECT_EQ(b.record()->logicalPageIndex, sameSource ? 2 : 0) << sameSource;
    EXPECT_EQ(b.record()->cellOriginX, sameSource ? 777 : 0);
    EXPECT_EQ((b.record()->pdevFlags & kPdevKeepPlanes) != 0, sameSource);
    EXPECT_EQ((b.record()->pdevFlags & kPdevResend) != 0, !sameSource);
    EXPECT_TRUE(b.record()->pdevFlags & kPdevReset);
    EXPECT_TRUE(b.record()->pdevFlags & kPdevDocOpen);
    Disable(a);
    Disable(b);
  }
}

TEST_F(ZehsUmTest, DevicesOfOneModelOnTwoThreads) {
  std::vector<BYTE> in = DefaultDevmode();
  std::vector<BYTE> finisherOff = in;
  Put16(finisherOff, 934, I16(in, 934) & ~1);
  // Each device keeps its own finisher bit (it selects its custom-size
  // limits), whatever the other thread's devices set.
  auto run = [&](const std::vector<BYTE>* dm, int* mismatches, bool finisher) {
    for (int i = 0; i < 20; ++i) {
      Device d = Enable(dm->data());
      if (!d.pdev || ((d.record()->caps.finisherType.get() & 0x8000) != 0) != finisher) ++*mismatches;
      Disable(d);
    }
  };
  int a = 0, b = 0;
  std::thread t1(run, &in, &a, true), t2(run, &finisherOff, &b, false);
  t1.join();
  t2.join();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

}  // namespace

namespace {

// A custom size reaches the planes only within the model's custom limits:
// a user paper outside them is not taken, and an output paper's size from
// the private part is kept within them.
TEST_F(ZehsUmTest, CustomSizesAreKeptWithinTheLimits) {
  const std::u16string ini = ze::files::ToWindowsPath(cache_ + "/ZEHS.INI");
  WritePrivateProfileStringW(u"UserDefPaper", u"PaperEntry", u"285,290,", ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"numDefine", u"2", ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"Paper290", u"Huge,30000,30000,0,0", ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"UpdateNo", u"77", ini.c_str());
  const std::vector<BYTE> base = DefaultDevmode();
  std::vector<BYTE> in = base;
  Put16(in, 78, 290);
  Device d = Enable(in.data());
  ASSERT_NE(d.pdev, nullptr);
  EXPECT_EQ(I16(DevmodeOf(d), 78), 1);  // the default paper
  Disable(d);

  in = base;
  Put32(in, 268, 263);
  Put32(in, 272, 1);
  Put16(in, 276, 30000);
  Put16(in, 278, 30000);
  d = Enable(in.data());
  ASSERT_NE(d.pdev, nullptr);
  const std::vector<BYTE> dm = DevmodeOf(d);
  EXPECT_EQ(I16(dm, 78), 263);
  EXPECT_EQ(I16(dm, 82), 2970);   // the finisher set's largest width
  EXPECT_EQ(I16(dm, 80), 12000);  // and length
  EXPECT_GT(d.record()->pageWidthPixels, 0);
  EXPECT_LE(d.record()->pageHeightPixels, 12000 * 600 / 254);
  Disable(d);
  Put16(in, 276, -5);  // and never empty
  Put16(in, 278, 0);
  d = Enable(in.data());
  ASSERT_NE(d.pdev, nullptr);
  EXPECT_GT(d.record()->pageWidthPixels, 0);
  EXPECT_GT(d.record()->pageHeightPixels, 0);
  Disable(d);
}

}  // namespace

namespace {

// A gutter wider than the free margin shrinks the page in both directions
// by the same ratio; without one the page keeps the printable area.
TEST_F(ZehsUmTest, AGutterShrinksThePageProportionally) {
  std::vector<BYTE> in = DefaultDevmode();
  Put16(in, 1064, I16(in, 1064) & ~1);  // a plain page, not fitted
  Device plain = Enable(in.data());
  ASSERT_NE(plain.pdev, nullptr);
  EXPECT_EQ(plain.gdi.ulHorzRes, 4860u);
  EXPECT_EQ(plain.gdi.ulVertRes, 6360u);
  EXPECT_EQ(plain.record()->gutterPixels, 0);
  Disable(plain);
  Put16(in, 890, 0x11);  // binding side 1, gutter on
  Put16(in, 896, 300);   // 30 mm
  Device gutter = Enable(in.data());
  ASSERT_NE(gutter.pdev, nullptr);
  EXPECT_EQ(gutter.record()->gutterPixels, 708);
  EXPECT_EQ(gutter.record()->physicalWidth, 4860 - 708);
  EXPECT_EQ(gutter.record()->physicalLength, 6360 * (4860 - 708) / 4860);
  EXPECT_LE(gutter.gdi.ulHorzRes, 4860u - 708u);
  EXPECT_EQ(gutter.gdi.ulVertRes, static_cast<ULONG>(6360 * (4860 - 708) / 4860));
  Disable(gutter);
}

}  // namespace

namespace {

// A paper row the data file gave no printable area is no page: the device
// is refused rather than set up with empty planes.
TEST_F(ZehsUmTest, APaperWithoutAPrintableAreaIsRefused) {
  SetKey("ZEHSPAPR.DAT", "AllPaper", "AllPaper_port4", "0,0,60,60,0,\"\"");
  SetKey("ZEHSPAPR.DAT", "VERSION", "Ver", "4");
  WriteCaches(colour_);
  Device d = Enable(nullptr);  // Letter, the default
  EXPECT_EQ(d.pdev, nullptr);
  Disable(d);
}

}  // namespace
