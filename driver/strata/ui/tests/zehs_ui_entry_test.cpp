// The spooler's calls into ZEHS_UI: the document DEVMODE without a sheet,
// the printer default rebuilt, conversion, capabilities and the sheets'
// reasons, through the module's exports on a copy of the sample printer.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/ui/tests/zehs_ui_sheet_fixture.h"

#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/memory/test_hooks.h"
#include "platform/base/last_error.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"

namespace {

using ConvertFn = BOOL(WINAPI*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using CapsFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);

// The module's exports without a sheet: dialogs are not scripted here.
class ZehsUiEntryTest : public StrataSheetTest {
 protected:
  ZehsUiEntryTest() {
    scripted_ = false;
    name_ = u"strata-entry";
  }
  void Open() { OpenModule(); }

  // DocumentPropertiesW's path: the module without sheet information.
  LONG NoSheet(DWORD mode, DEVMODEW* in, std::vector<BYTE>* out, DWORD* cbOut = nullptr) {
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.hPrinter = printer_;
    h.pszPrinterName = name();
    h.pdmIn = in;
    if (out) out->assign(kStrataDevmodeSize, 0);
    h.pdmOut = out ? reinterpret_cast<DEVMODEW*>(out->data()) : nullptr;
    h.cbOut = out ? kStrataDevmodeSize : 0;
    h.fMode = mode;
    const LONG r = Export<SheetFn>("DrvDocumentPropertySheets")(nullptr, reinterpret_cast<LPARAM>(&h));
    if (cbOut) *cbOut = h.cbOut;
    return r;
  }
  std::vector<BYTE> Default() {
    std::vector<BYTE> d;
    EXPECT_EQ(NoSheet(DM_OUT_BUFFER, nullptr, &d), 1);
    return d;
  }
  // The printer's stored default, `bytes` long (0: none).
  size_t StoredDefaultSize() {
    std::vector<BYTE> info(16384);
    DWORD needed = 0;
    EXPECT_TRUE(GetPrinterW(printer_, 2, info.data(), 16384, &needed));
    const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    return dm ? ze::spooler::DevmodeSize(dm) : 0;
  }
  void StoreDefault(std::vector<BYTE> dm) {
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(dm.data())};
    ASSERT_TRUE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&info), 0));
  }
};

// Another driver's 4424-byte DEVMODE as the printer default.
std::vector<BYTE> ForeignDevmode() {
  std::vector<BYTE> d(4424, 0);
  auto* p = reinterpret_cast<DEVMODEW*>(d.data());
  p->dmSpecVersion.set(0x401);
  p->dmSize.set(220);
  p->dmDriverExtra.set(4424 - 220);
  p->dmFields.set(DM_COPIES);
  p->dmCopies.set(9);
  return d;
}

TEST_F(ZehsUiEntryTest, NoSheetSizeAndDefaults) {
  Open();
  DWORD cb = 0;
  EXPECT_EQ(NoSheet(0, nullptr, nullptr, &cb), 1868);
  EXPECT_EQ(cb, 1868u);
  EXPECT_EQ(NoSheet(DM_OUT_BUFFER, nullptr, nullptr, &cb), 1868);  // no output: the size again
  std::vector<BYTE> d = Default();
  EXPECT_EQ(ze::spooler::DevmodeSize(reinterpret_cast<DEVMODEW*>(d.data())), 1868u);
  EXPECT_EQ(As(d).installedOptions.get() & 0x9, 0x9);  // the sample's finisher and duplex unit
  EXPECT_NE(As(d).dataStamp[2].get(), 0);
  EXPECT_EQ(As(d).dataStamp[4].get(), 0);
  EXPECT_EQ(As(d).dataStamp[5].get(), 0);
}

// An input's private part comes over only from a whole 220-byte header with
// 664 private bytes or more; its public part always.
TEST_F(ZehsUiEntryTest, InputPrivatePartFrom664Bytes) {
  Open();
  const std::vector<BYTE> base = Default();
  for (WORD extra : {WORD{663}, WORD{664}}) {
    std::vector<BYTE> in = base;
    As(in).pub.dmDriverExtra.set(extra);
    As(in).pub.dmCopies.set(3);
    As(in).landDirect.set(As(in).landDirect.get() ? 0 : 1);
    in.resize(220 + extra);
    std::vector<BYTE> out;
    ASSERT_EQ(NoSheet(DM_IN_BUFFER | DM_OUT_BUFFER, reinterpret_cast<DEVMODEW*>(in.data()), &out), 1) << extra;
    EXPECT_EQ(As(out).pub.dmCopies.get(), 3) << extra;
    const bool carried = As(out).landDirect.get() != As(base).landDirect.get();
    EXPECT_EQ(carried, extra == 664) << extra;
    // The output keeps the input's sizes.
    EXPECT_EQ(As(out).pub.dmDriverExtra.get(), extra);
  }
}

// A foreign printer default is rebuilt as soon as a caller wants a DEVMODE;
// an input identical to it is dropped; without DM_OUT_BUFFER it stays.
TEST_F(ZehsUiEntryTest, ForeignPrinterDefaultRebuilt) {
  Open();
  const SHORT modelCopies = As(Default()).pub.dmCopies.get();
  std::vector<BYTE> foreign = ForeignDevmode();
  StoreDefault(foreign);
  EXPECT_EQ(NoSheet(0, nullptr, nullptr), 1868);
  EXPECT_EQ(StoredDefaultSize(), 4424u);
  std::vector<BYTE> out;
  ASSERT_EQ(NoSheet(DM_IN_BUFFER | DM_OUT_BUFFER, reinterpret_cast<DEVMODEW*>(foreign.data()), &out), 1);
  EXPECT_EQ(StoredDefaultSize(), 1868u);
  EXPECT_EQ(As(out).pub.dmCopies.get(), modelCopies);  // the dropped input's 9 never came in
  EXPECT_EQ(ze::spooler::DevmodeSize(reinterpret_cast<DEVMODEW*>(out.data())), 1868u);
}

// A store that fails keeps the old default and the call goes on with it.
TEST_F(ZehsUiEntryTest, FailingStoreKeepsTheOldDefault) {
  std::string ini;
  {
    std::ifstream f(folder_ + "/printer.ini");
    ini.assign(std::istreambuf_iterator<char>(f), {});
  }
  ini.replace(ini.find("[Printer]\n"), 10, "[Printer]\nPrintProcessor=NOSUCHPP\n");
  std::ofstream(folder_ + "/printer.ini") << ini;
  Open();
  const SHORT modelCopies = As(Default()).pub.dmCopies.get();
  std::vector<BYTE> foreign = ForeignDevmode();
  StoreDefault(foreign);
  std::vector<BYTE> out;
  ASSERT_EQ(NoSheet(DM_OUT_BUFFER, nullptr, &out), 1);
  EXPECT_EQ(StoredDefaultSize(), 4424u);
  EXPECT_EQ(ze::spooler::DevmodeSize(reinterpret_cast<DEVMODEW*>(out.data())), 1868u);
  EXPECT_EQ(As(out).pub.dmCopies.get(), modelCopies);
}

// A host of our own that records what the sheet asks of it.
struct Host {
  std::vector<LPARAM> results;
  int pages = 0;
};
Host* g_host = nullptr;
LONG_PTR CALLBACK HostFunction(HANDLE, UINT function, LPARAM lparam1, LPARAM lparam2) {
  if (function == CPSFUNC_SET_RESULT) g_host->results.push_back(lparam2);
  if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
    DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(lparam1));
    return ++g_host->pages;
  }
  return 1;
}

// A stale Strata printer default opened with a prompt and an input, without
// DM_OUT_BUFFER: not rebuilt; the sheet starts from the model default plus
// the installed options, ignoring both; DESTROY reports the applied bit.
TEST_F(ZehsUiEntryTest, StaleDefaultSheetStartsFromTheModel) {
  Open();
  std::vector<BYTE> stale = Default(), in = stale;
  const SHORT modelCopies = As(stale).pub.dmCopies.get();
  As(stale).dataStamp[0].set(static_cast<int16_t>(As(stale).dataStamp[0].get() + 1));
  As(stale).pub.dmCopies.set(7);
  StoreDefault(stale);
  As(in).pub.dmCopies.set(5);
  std::vector<BYTE> out(1868, 0);
  DOCUMENTPROPERTYHEADER h{};
  h.cbSize = sizeof h;
  h.hPrinter = printer_;
  h.pszPrinterName = name();
  h.pdmIn = reinterpret_cast<DEVMODEW*>(in.data());
  h.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
  h.cbOut = 1868;
  h.fMode = DM_IN_PROMPT | DM_IN_BUFFER | DM_UPDATE;
  Host host;
  g_host = &host;
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.pfnComPropSheet = HostFunction;
  info.lParamInit = reinterpret_cast<LPARAM>(&h);
  auto sheet = Export<SheetFn>("DrvDocumentPropertySheets");
  info.Reason = PROPSHEETUI_REASON_INIT;
  ASSERT_EQ(sheet(&info, 0), 1);
  EXPECT_EQ(host.pages, 3);  // setup, job options, image; no support module
  PROPSHEETUI_INFO_HEADER header{};
  info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  ASSERT_EQ(sheet(&info, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(header.Flags, 6);
  EXPECT_EQ(header.IconID, 13u);
  SETRESULT_INFO result{sizeof result, 0, nullptr, 1};
  info.Reason = PROPSHEETUI_REASON_SET_RESULT;
  ASSERT_EQ(sheet(&info, reinterpret_cast<LPARAM>(&result)), 1);
  EXPECT_EQ(info.Result, 1u);
  EXPECT_EQ(As(out).pub.dmCopies.get(), modelCopies);
  EXPECT_EQ(As(out).installedOptions.get() & 0x9, 0x9);
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  ASSERT_EQ(sheet(&info, 0), 1);
  EXPECT_EQ(host.results, std::vector<LPARAM>{0});  // never applied
  info.Reason = 7;
  EXPECT_EQ(sheet(&info, 0), -1);
  g_host = nullptr;
}

// The sheet reads the machine's overlay and watermark definitions when it
// opens. Memory failing anywhere on the way either refuses the sheet (-1)
// or leaves every list whole: never a sheet with definitions missing.
TEST_F(ZehsUiEntryTest, AnOpeningSheetHoldsEveryListOrFails) {
  std::ofstream(ini_) << "[Defined Overlay]\n1=Letterhead!1!0!\n2=Form!2,3!1!\n4=Back!4!4!2-3\n"
                      << "[Watermark]\nW0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,0\n"
                      << "W0000002=72,45,0,0,0,400,0,0,Arial,,Copy,,,3,0,0\n";
  Open();
  auto sheet = Export<SheetFn>("DrvDocumentPropertySheets");
  std::vector<BYTE> out(1868, 0);
  DOCUMENTPROPERTYHEADER h{sizeof h, 0, printer_, name(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), 1868,
                           DM_IN_PROMPT | DM_OUT_BUFFER};
  int refused = 0, opened = 0;
  for (int skip = 0; skip < 2000; ++skip) {
    ze::testing::FailAllocations(ze::testing::kGlobalAlloc, 1, skip);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.lParamInit = reinterpret_cast<LPARAM>(&h);
    info.Reason = PROPSHEETUI_REASON_INIT;
    const LONG r = sheet(&info, 0);
    const bool failed = ze::testing::PendingAllocationFailures() == 0;
    ze::testing::ClearAllocationFailures();
    if (r == 1) {
      ++opened;
      const auto* s = reinterpret_cast<const StrataUiState*>(info.UserData);
      EXPECT_EQ(s->overlayHead.count, 3) << "allocation " << skip;
      EXPECT_EQ(s->watermarks.count, 3) << "allocation " << skip << ": none, Draft and Copy";
      info.Reason = PROPSHEETUI_REASON_DESTROY;
      EXPECT_EQ(sheet(&info, 0), 1);
    } else {
      ++refused;
      EXPECT_EQ(r, -1) << "allocation " << skip;
    }
    if (!failed) break;  // the sheet opened with no allocation left to fail
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(opened, 0);
}

// Accepting the sheet applies it and reports 1; cancelling reports 0.
TEST_F(ZehsUiEntryTest, SheetsReportTheAppliedBit) {
  Open();
  auto sheet = Export<SheetFn>("DrvDocumentPropertySheets");
  for (bool accept : {true, false}) {
    std::vector<BYTE> out(1868, 0);
    DOCUMENTPROPERTYHEADER h{sizeof h, 0, printer_, name(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), 1868,
                             DM_IN_PROMPT | DM_OUT_BUFFER};
    const ze::ui::SheetOutcome o = ze::ui::RunPropertySheetUI(
        reinterpret_cast<PFNPROPSHEETUI>(sheet), reinterpret_cast<LPARAM>(&h), [&](ze::ui::OpenSheet&) { return accept; });
    EXPECT_EQ(o.pages, 3u);
    EXPECT_EQ(o.result, accept ? 1 : 0);
    EXPECT_EQ(ze::spooler::DevmodeSize(reinterpret_cast<DEVMODEW*>(out.data())), 1868u) << accept;
  }
  auto device = Export<SheetFn>("DrvDevicePropertySheets");
  DEVICEPROPERTYHEADER dh{sizeof dh, 0, printer_, name()};
  const ze::ui::SheetOutcome o = ze::ui::RunPropertySheetUI(reinterpret_cast<PFNPROPSHEETUI>(device),
                                                            reinterpret_cast<LPARAM>(&dh),
                                                            [](ze::ui::OpenSheet&) { return true; });
  EXPECT_EQ(o.pages, 1u);
  EXPECT_EQ(o.icon, 64082u);
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(device(nullptr, 0), -1);
}

// The support module named by the capability file gives the sheet a fourth
// page with the module's icon; the icon goes when the sheet goes.
TEST_F(ZehsUiEntryTest, TheSupportPagesIconGoesWithTheSheet) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_TRUE(bin && *bin);
  std::ofstream(folder_ + "/driver/ZEHS.CAP") << "[Capability]\nCORALTYPE S7200 STRATA=S7200\n[S7200]\n"
                                                 "AskZepURL=https://support.example/s7200\nAskZepRES=ZEHSASK.DLL\n";
  std::filesystem::copy_file(std::string(bin) + "/ZEBJASK.so", folder_ + "/driver/ZEHSASK.so");
  EditDriverFile("../printer.ini", "DependentFiles=ZEHS.DAT;", "DependentFiles=ZEHS.CAP;ZEHS.DAT;");
  Open();
  auto sheet = Export<SheetFn>("DrvDocumentPropertySheets");
  const size_t icons = ze::ui::LiveIcons();
  for (int round = 0; round < 2; ++round) {
    std::vector<BYTE> out(1868, 0);
    DOCUMENTPROPERTYHEADER h{sizeof h, 0, printer_, name(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), 1868,
                             DM_IN_PROMPT | DM_OUT_BUFFER};
    const ze::ui::SheetOutcome o = ze::ui::RunPropertySheetUI(
        reinterpret_cast<PFNPROPSHEETUI>(sheet), reinterpret_cast<LPARAM>(&h), [](ze::ui::OpenSheet&) { return false; });
    EXPECT_EQ(o.pages, 4u) << round;
    EXPECT_EQ(ze::ui::LiveIcons(), icons) << round;
  }
}

TEST_F(ZehsUiEntryTest, ConvertDevmode) {
  Open();
  auto convert = Export<ConvertFn>("DrvConvertDevMode");
  std::vector<BYTE> ours = Default(), foreign = ForeignDevmode();
  const std::vector<BYTE> before = foreign;
  LONG size = 4424;
  // Other sizes: nothing converted, and that is no failure.
  EXPECT_TRUE(convert(name(), reinterpret_cast<DEVMODEW*>(ours.data()), reinterpret_cast<DEVMODEW*>(foreign.data()),
                      &size, CDM_CONVERT));
  EXPECT_EQ(foreign, before);
  SetLastError(0);
  EXPECT_FALSE(convert(name(), nullptr, nullptr, nullptr, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  size = 0;
  EXPECT_FALSE(convert(name(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 1868);
  std::vector<BYTE> built(1868, 0);
  ASSERT_TRUE(convert(name(), nullptr, reinterpret_cast<DEVMODEW*>(built.data()), &size, CDM_DRIVER_DEFAULT));
  // The driver's default carries no installed options of the printer.
  StrataDevmode& a = As(built);
  EXPECT_EQ(ze::spooler::DevmodeSize(&a.pub), 1868u);
  EXPECT_EQ(std::memcmp(a.dataStamp, As(ours).dataStamp, sizeof a.dataStamp), 0);
}

struct CapsCase {
  const char* name;
  DWORD deviceOption, sourceOption;
  WORD code;
  std::vector<WORD> ids;  // DC_PAPERS / DC_BINS in order; empty: the answer alone
  LONG answer;
};

// Answers by code on the sample model (colour A3 with finisher, duplex unit
// and trays 259-262 by the optional-tray count).
TEST_F(ZehsUiEntryTest, Capabilities) {
  const CapsCase cases[] = {
      {"bins, two trays", 9, 2, DC_BINS, {7, 1, 259, 260, 4, 512, 513, 514}, 8},
      {"bins, source 258, no trays", 9, 0x100, DC_BINS, {7, 1, 4, 512, 513, 514}, 6},
      {"papers with the finisher", 9, 2, DC_PAPERS, {1, 5, 7, 9, 8, 12, 20, 256, 285}, 9},
      {"duplex", 9, 2, DC_DUPLEX, {}, 1},
      {"no duplex", 1, 2, DC_DUPLEX, {}, 0},
      {"staple", 9, 2, DC_STAPLE, {}, 1},
      {"no staple", 8, 2, DC_STAPLE, {}, 0},
      {"copies", 9, 2, DC_COPIES, {}, 999},
      {"size", 9, 2, DC_SIZE, {}, 220},
      {"extra", 9, 2, DC_EXTRA, {}, 1648},
      {"unknown code", 9, 2, 99, {}, -1},
      {"binadjust", 9, 2, DC_BINADJUST, {}, -1},
      {"nup", 9, 2, DC_NUP, {}, 0},
  };
  for (const CapsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::ofstream(folder_ + "/data.ini") << "[PrinterDriverData]\nDeviceOption=DWORD:" << c.deviceOption
                                         << "\nSourceOption=DWORD:" << c.sourceOption << "\n";
    Open();
    auto caps = Export<CapsFn>("DrvDeviceCapabilities");
    const LONG n = static_cast<LONG>(caps(printer_, name(), c.code, nullptr, nullptr));
    EXPECT_EQ(n, c.answer);
    if (c.ids.empty()) continue;
    std::vector<BYTE> out(2 * n + 2, 0xEE);
    EXPECT_EQ(static_cast<LONG>(caps(printer_, name(), c.code, out.data(), nullptr)), n);
    std::vector<WORD> got;
    for (LONG i = 0; i < n; ++i) got.push_back(ze::LoadLe<WORD>(out.data() + 2 * i));
    EXPECT_EQ(got, c.ids);
    EXPECT_EQ(out[2 * n], 0xEE);  // nothing past the count
    for (WORD id : got) EXPECT_NE(id, 264);
  }
}

// DC_ORIENTATION follows the DEVMODE's landscape direction; the three paper
// codes agree on the count.
TEST_F(ZehsUiEntryTest, CapabilitiesFollowTheDevmode) {
  Open();
  auto caps = Export<CapsFn>("DrvDeviceCapabilities");
  std::vector<BYTE> dm = Default();
  for (int direction : {0, 1}) {
    As(dm).landDirect.set(static_cast<WORD>(direction));
    EXPECT_EQ(caps(printer_, name(), DC_ORIENTATION, nullptr, reinterpret_cast<DEVMODEW*>(dm.data())),
              direction ? 90u : 270u);
  }
  const DWORD papers = caps(printer_, name(), DC_PAPERS, nullptr, nullptr);
  EXPECT_EQ(caps(printer_, name(), DC_PAPERSIZE, nullptr, nullptr), papers);
  EXPECT_EQ(caps(printer_, name(), DC_PAPERNAMES, nullptr, nullptr), papers);
  std::vector<LONG> sizes(2 * papers);
  ASSERT_EQ(caps(printer_, name(), DC_PAPERSIZE, sizes.data(), nullptr), papers);
  EXPECT_EQ(sizes[6], 2100);  // A4, 0.1 mm
  EXPECT_EQ(sizes[7], 2970);
  std::vector<LONG> res(4);
  EXPECT_EQ(caps(printer_, name(), DC_ENUMRESOLUTIONS, res.data(), nullptr), 2u);
  EXPECT_EQ(res[0], res[1]);
}

}  // namespace

namespace {

using InitFn = int(WINAPI*)(HANDLE);
using EventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LONG_PTR);
using JobAttrsFn = BOOL(WINAPI*)(HANDLE, DEVMODEW*, DWORD, LPBYTE);

bool HasData(HANDLE printer, LPCWSTR name, DWORD* value = nullptr, std::u16string* text = nullptr) {
  BYTE data[256] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, data, sizeof data, &needed) != ERROR_SUCCESS)
    return false;
  if (value) std::memcpy(value, data, sizeof *value);
  if (text) text->assign(reinterpret_cast<const char16_t*>(data), needed / 2);
  return true;
}

// The installer's options become DeviceOption and SourceOption; the table
// of module names goes in once per printer, without a terminating NUL.
TEST_F(ZehsUiEntryTest, PrinterInitialisation) {
  struct Case {
    int installed;
    DWORD device, source;  // 0: not written
  };
  for (const Case& c : {Case{0x47, 9, 3}, Case{0x0F, 8, 4}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.installed);
    TearDown();
    SetUp();
    std::ofstream(folder_ + "/data.ini") << "[PrinterDriverData]\n";
    Open();
    WCHAR windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    std::string native;
    ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(windows), native));
    std::filesystem::create_directories(native);
    std::ofstream(native + "/ZEPOPT.DAT") << "[strata-entry]\nInstalled=" << c.installed << "\n";
    ASSERT_TRUE(Export<EventFn>("DrvPrinterEvent")(name(), PRINTER_EVENT_INITIALIZE, 0, 0));
    DWORD device = 0, source = 0;
    EXPECT_EQ(HasData(printer_, u"DeviceOption", &device), c.device != 0);
    EXPECT_EQ(HasData(printer_, u"SourceOption", &source), c.device != 0);
    if (c.device) {
      EXPECT_EQ(device, c.device);
      EXPECT_EQ(source, c.source);
    }
    DWORD flag = 0;
    EXPECT_TRUE(HasData(printer_, u"PrinterData", &flag));
    EXPECT_EQ(flag, 1u);
    std::u16string module;
    EXPECT_TRUE(HasData(printer_, u"ColorModule3", nullptr, &module));
    EXPECT_EQ(module, u"ZEHSCMSU.DLL");
    EXPECT_TRUE(HasData(printer_, u"CompressModule3", nullptr, &module));
    EXPECT_FALSE(HasData(printer_, u"SuperColor3"));  // the model's capability section has no SuperColor
    EXPECT_FALSE(HasData(printer_, u"SuperColor2"));
  }
  // Once per printer: a second initialisation writes nothing.
  ASSERT_TRUE(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"ColorModule3"), REG_SZ,
                              reinterpret_cast<BYTE*>(const_cast<char16_t*>(u"X")), 2) == ERROR_SUCCESS);
  EXPECT_EQ(Export<InitFn>("InitStrataPrinterData")(printer_), 0);
  std::u16string module;
  EXPECT_TRUE(HasData(printer_, u"ColorModule3", nullptr, &module));
  EXPECT_EQ(module, u"X");
}

TEST_F(ZehsUiEntryTest, JobAttributes) {
  Open();
  auto query = Export<JobAttrsFn>("DrvQueryJobAttributes");
  std::vector<BYTE> dm = Default();
  As(dm).pub.dmCopies.set(4);
  ATTRIBUTE_INFO_3 a{};
  ASSERT_TRUE(query(printer_, reinterpret_cast<DEVMODEW*>(dm.data()), 3, reinterpret_cast<LPBYTE>(&a)));
  EXPECT_EQ(a.dwJobNumberOfCopies, 4u);
  EXPECT_EQ(a.dwDrvNumberOfCopies, 999u);
  EXPECT_EQ(a.dmPrintQuality, As(dm).pub.dmPrintQuality.get());
  EXPECT_FALSE(query(printer_, reinterpret_cast<DEVMODEW*>(dm.data()), 4, reinterpret_cast<LPBYTE>(&a)));
  EXPECT_FALSE(query(printer_, nullptr, 3, reinterpret_cast<LPBYTE>(&a)));
}

}  // namespace

namespace {

// A huge "numDefine" allocates for the ids listed, no more (the driver's own
// paper 285 merged in). The capability lists take the user papers after the
// model's rows.
TEST_F(ZehsUiEntryTest, UserPapersFromTheMachineIni) {
  std::ofstream(root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS/ZEHS.INI")
      << "[UserDefPaper]\nnumDefine=100000\nUpdateNo=3\nPaperEntry=300,301,302\n"
      << "Paper300=Card,1000,1500,0,0\nPaper301=Strip,1200,2000,0,0\nPaper302=Late,1300,2100,0,0\n";
  Open();
  auto caps = Export<CapsFn>("DrvDeviceCapabilities");
  const DWORD n = caps(printer_, name(), DC_PAPERS, nullptr, nullptr);
  std::vector<WORD> ids(n);
  ASSERT_EQ(caps(printer_, name(), DC_PAPERS, ids.data(), nullptr), n);
  const auto at = [&](WORD id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  EXPECT_LT(at(300), static_cast<long>(n));
  EXPECT_LT(at(301), static_cast<long>(n));
  EXPECT_LT(at(302), static_cast<long>(n));
  EXPECT_EQ(n, 8u + 4u);
  EXPECT_GT(at(300), at(256));                // after the model's rows
  std::vector<WCHAR> names(64 * n);
  ASSERT_EQ(caps(printer_, name(), DC_PAPERNAMES, names.data(), nullptr), n);
  EXPECT_EQ(std::u16string(names.data() + 64 * at(300)).rfind(u"Card", 0), 0u);
}

}  // namespace
