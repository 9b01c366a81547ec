// The job-level escapes of ZEHS_UI on an application DC of a copy of the
// sample printer: what reaches the graphics module, byte for byte.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/ui/tests/zehs_ui_print_fixture.h"
#include "platform/system/version.h"
#include "platform/ui/message_box.h"
#include "platform/ui/raster_dc.h"

namespace {

using BuildFn = DWORD(WINAPI*)(const void*, DWORD, BYTE*, DWORD);
using FlagFn = LONG(WINAPI*)(LPCWSTR);
using VersionFn = void(WINAPI*)(HDC);
using JobInfoFn = void(WINAPI*)(HANDLE, HDC, const PRINTER_INFO_2W*, const StrataDevmode*, DWORD);
using SendFn = int(WINAPI*)(HDC, LPCWSTR);

class ZehsUiEscapeTest : public StrataPrintTest {
 protected:
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
    StrataPrintTest::TearDown();
  }
  void Open() {
    dc_ = CreateDCW(nullptr, kName, nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
    ze::gdi::TakeDeviceEscapes();
  }
  // The one escape the call sent.
  ze::gdi::DeviceEscape Only(int code) {
    std::vector<ze::gdi::DeviceEscape> sent = ze::gdi::TakeDeviceEscapes();
    EXPECT_EQ(sent.size(), 1u);
    if (sent.empty()) return {};
    EXPECT_EQ(sent[0].code, code);
    return sent[0];
  }
  std::string JobInfoText(const char16_t* app) {
    std::vector<BYTE> block(8192);
    DWORD needed = 0;
    EXPECT_TRUE(GetPrinterW(printer_, 2, block.data(), 8192, &needed));
    StrataDevmode dm{};
    dm.pagesPerSheet.set(4);
    dm.appName.set(app);
    Entry<JobInfoFn>("SendJobInfoCommand")(printer_, dc_, reinterpret_cast<PRINTER_INFO_2W*>(block.data()), &dm, 77);
    std::vector<ze::gdi::DeviceEscape> sent = ze::gdi::TakeDeviceEscapes();
    if (sent.empty()) return "(none)";
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 11060);
    return std::string(sent[0].input.begin(), sent[0].input.end());
  }

  HDC dc_ = nullptr;
};

BITMAPINFOHEADER Header(LONG w, LONG h, WORD bits, DWORD used = 0, DWORD compression = BI_RGB) {
  return BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, bits, compression, 0, 0, 0, used, 0};
}

}  // namespace

// The overlay escape carries what the graphics module reads: a 40-byte
// header, the whole colour table of the bit count (a short table filled
// with zero entries, so the rows stand where the reader looks for them),
// the rows; taken from the resource only where the resource has them.
TEST_F(ZehsUiEscapeTest, OverlayInputIsTheWholeTableAndTheRows) {
  Open();
  auto build = Entry<BuildFn>("StrataOverlayEscapeInput");
  struct Case {
    BITMAPINFOHEADER h;
    DWORD headerSize, held, rowBytes, size;
    DWORD expected;  // 0: not sent
  };
  const Case cases[] = {
      {Header(100, -50, 8), 40, 256, 100 * 50, 10000, 6064},  // 40 + 256 x 4 + 100 x 50
      {Header(100, 50, 8), 40, 256, 100 * 50, 10000, 6064},
      {Header(100, -50, 8, 16), 40, 16, 100 * 50, 10000, 6064},  // 16 entries held, 256 sent
      {Header(33, 10, 1), 40, 2, 8 * 10, 1000, 40 + 8 + 8 * 10},  // rows of 33 bits take 8 bytes
      {Header(5, 3, 4, 300), 40, 16, 4 * 3, 1000, 40 + 64 + 4 * 3},  // more than 16 named: 16
      {Header(3, 2, 24), 40, 0, 12 * 2, 1000, 40 + 12 * 2},
      {Header(3, 2, 24, 2), 40, 2, 12 * 2, 1000, 40 + 12 * 2},  // a table a true-colour bitmap need not carry
      {Header(2, 2, 32, 0, 3), 40, 3, 8 * 2, 1000, 40 + 8 * 2},  // three masks skipped
      {Header(4, 2, 8, 4), 124, 4, 4 * 2, 1000, 40 + 1024 + 4 * 2},  // a longer header: 40 bytes of it
      {Header(100, -50, 8), 40, 256, 100 * 50, 5000, 0},  // shorter than its rows
      {Header(100, -50, 8, 16), 40, 16, 100 * 50, 40 + 64 + 4999, 0},
      {Header(0, 10, 8), 40, 256, 0, 1000, 0},
      {Header(10, 10, 0), 40, 0, 0, 1000, 0},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.h.biWidth) + "x" + std::to_string(c.h.biHeight) + "@" +
                             std::to_string(c.h.biBitCount) + "/" + std::to_string(c.h.biClrUsed);
    std::vector<BYTE> dib(std::max<DWORD>(c.size, c.headerSize), 0);
    BITMAPINFOHEADER h = c.h;
    h.biSize = c.headerSize;
    std::memcpy(dib.data(), &h, sizeof h);
    for (size_t i = c.headerSize; i < dib.size(); ++i) dib[i] = static_cast<BYTE>(i * 7 + 1);
    const DWORD length = build(dib.data(), c.size, nullptr, 0);
    ASSERT_EQ(length, c.expected) << what;
    if (!length) continue;
    std::vector<BYTE> out(length, 0xEE);
    ASSERT_EQ(build(dib.data(), c.size, out.data(), length - 1), length) << what << ": too small, not written";
    EXPECT_EQ(out[0], 0xEE);
    ASSERT_EQ(build(dib.data(), c.size, out.data(), length), length) << what;
    BITMAPINFOHEADER sent;
    std::memcpy(&sent, out.data(), sizeof sent);
    EXPECT_EQ(sent.biSize, 40u) << what;
    EXPECT_EQ(sent.biClrUsed, c.h.biBitCount <= 8 ? 0u : c.h.biClrUsed) << what;
    EXPECT_EQ(sent.biBitCount, c.h.biBitCount) << what;
    const DWORD full = c.h.biBitCount <= 8 ? 4u << c.h.biBitCount : 0, copied = std::min(c.held * 4, full);
    EXPECT_TRUE(std::equal(out.begin() + 40, out.begin() + 40 + copied, dib.begin() + c.headerSize)) << what;
    EXPECT_TRUE(std::all_of(out.begin() + 40 + copied, out.begin() + 40 + full, [](BYTE b) { return b == 0; })) << what;
    const size_t rowsAt = c.headerSize + c.held * 4;
    EXPECT_TRUE(std::equal(out.begin() + 40 + full, out.end(), dib.begin() + static_cast<long>(rowsAt))) << what;
  }
  BITMAPINFOHEADER shortHeader = Header(10, 10, 8);
  shortHeader.biSize = 12;
  EXPECT_EQ(build(&shortHeader, sizeof shortHeader, nullptr, 0), 0u);
  EXPECT_EQ(build(nullptr, 100, nullptr, 0), 0u);
}

TEST_F(ZehsUiEscapeTest, KeyCommandFlagNeedsTheExactText) {
  Open();
  auto flag = Entry<FlagFn>("StrataKeyCommandFlag");
  EXPECT_EQ(flag(u"KeyCommandEnable"), 1);
  for (const char16_t* text : {u"keycommandenable", u"KEYCOMMANDENABLE", u"KeyCommandEnable ", u" KeyCommandEnable",
                               u"KeyCommand", u""})
    EXPECT_EQ(flag(text), 0) << std::string(text, text + std::char_traits<char16_t>::length(text));
  EXPECT_EQ(flag(nullptr), 0);
}

// The overlay, its position and the key-command flag reach the graphics
// module from the model's language modules; each call answers what the
// module answered.
TEST_F(ZehsUiEscapeTest, OverlayEscapesCarryTheModulesResources) {
  Open();
  const int overlayResult = Entry<SendFn>("SendPermanentOverlay")(dc_, kModel);
  const ze::gdi::DeviceEscape overlay = Only(11050);
  EXPECT_EQ(overlayResult, overlay.result);
  ASSERT_EQ(overlay.input.size(), 6064u);
  BITMAPINFOHEADER h;
  std::memcpy(&h, overlay.input.data(), sizeof h);
  EXPECT_EQ(h.biWidth, 100);
  EXPECT_EQ(h.biHeight, -50);
  EXPECT_EQ(h.biBitCount, 8);

  const int paramsResult = Entry<SendFn>("SendOverlayParams")(dc_, kModel);
  const ze::gdi::DeviceEscape params = Only(11051);
  EXPECT_EQ(paramsResult, params.result);
  ASSERT_EQ(params.input.size(), 8u);
  int32_t xy[2];
  std::memcpy(xy, params.input.data(), 8);
  EXPECT_EQ(xy[0], -120);
  EXPECT_EQ(xy[1], 45);

  const int keyResult = Entry<SendFn>("SendKeyCommandFlag")(dc_, kModel);
  const ze::gdi::DeviceEscape key = Only(11052);
  EXPECT_EQ(keyResult, key.result);
  ASSERT_EQ(key.input.size(), 4u);
  int32_t flag;
  std::memcpy(&flag, key.input.data(), 4);
  EXPECT_EQ(flag, 1);
}

TEST_F(ZehsUiEscapeTest, VersionEscapeIsTheSystemsVersionRecord) {
  Open();
  Entry<VersionFn>("SendOsVersionEscape")(dc_);
  const ze::gdi::DeviceEscape sent = Only(10200);
  ASSERT_EQ(sent.input.size(), 148u);
  OSVERSIONINFOA os{};
  os.dwOSVersionInfoSize = sizeof os;
  ASSERT_TRUE(GetVersionExA(&os));
  EXPECT_EQ(std::memcmp(sent.input.data(), &os, sizeof os), 0);
}

// An empty application name asks with the short request (no name line);
// a name asks with the long one. The command goes on as the module built it.
TEST_F(ZehsUiEscapeTest, JobInfoCommandTakesTheRequestFormOfTheName) {
  AddCapabilityFile("ZEXAJOBI.DLL");
  Open();
  const std::string plain = JobInfoText(u"");
  EXPECT_NE(plain.find("@JOBID=77\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("@PRNM=strata-print\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("@NUP=4\""), std::string::npos) << plain;
  EXPECT_EQ(plain.find("@APPN"), std::string::npos) << plain;
  EXPECT_EQ(plain.back(), '\n') << "the zero byte after the command stays out";

  const std::string named = JobInfoText(u"Editor");
  EXPECT_NE(named.find("@APPN=Editor\""), std::string::npos) << named;
}

// The application's name goes to the module in the system's ANSI code page:
// German Windows hands it 1252 bytes, and the job carries them.
TEST_F(ZehsUiEscapeTest, JobInfoNamesInTheSystemCodePage) {
  AddCapabilityFile("ZEXAJOBI.DLL");
  Open();
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(1031));
  const std::string named = JobInfoText(u"Gr\u00F6\u00DFe");
  ze::locale::SetSystemDefaultLocale(0);
  EXPECT_NE(named.find("@APPN=Gr\xF6\xDF" "e\""), std::string::npos) << named;
}

// Without the module, or when it gives no size, nothing is sent.
TEST_F(ZehsUiEscapeTest, JobInfoCommandNeedsItsModule) {
  AddCapabilityFile("NOJOBI.DLL");
  Open();
  EXPECT_EQ(JobInfoText(u"Editor"), "(none)");
}

TEST_F(ZehsUiEscapeTest, JobInfoCommandNeedsASize) {
  AddCapabilityFile("ZEXAJOBI.DLL");
  Open();
  setenv("ZE_STANDIN_JOBINFO", "zero-size", 1);
  EXPECT_EQ(JobInfoText(u""), "(none)");
  setenv("ZE_STANDIN_JOBINFO", "fail-fill", 1);
  EXPECT_EQ(JobInfoText(u"Editor"), "(none)");
  unsetenv("ZE_STANDIN_JOBINFO");
}

TEST_F(ZehsUiEscapeTest, RawJobWarningComesFromTheStringModule) {
  Open();
  ze::ui::TakeMessageBoxes();
  Entry<void(WINAPI*)(HANDLE, LPCWSTR)>("WarnRawJobWatermark")(printer_, kModel);
  const std::vector<ze::ui::MessageBoxShown> shown = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Driver Settings");
  EXPECT_NE(shown[0].text.find(u"raw data"), std::u16string::npos);
  EXPECT_EQ(shown[0].type & 0xF0u, 0x30u);  // the warning icon
  EXPECT_TRUE(ze::gdi::TakeDeviceEscapes().empty());
}
