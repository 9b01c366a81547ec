// DrvDocumentEvent of ZEHS_UI, raised by an application DC on a copy of the
// sample printer that prints through the graphics module: the escapes that
// reach it in a document, and the records of the DCs.

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/ui/tests/zehs_ui_print_fixture.h"
#include "platform/spooler/jobs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace {

class ZehsUiDocumentEventTest : public StrataPrintTest {
 protected:
  void SetUp() override {
    StrataPrintTest::SetUp();
    inUse_ = Entry<int(WINAPI*)()>("StrataDcRecordsInUse");
    ASSERT_NE(inUse_, nullptr);
  }
  // A document of `pages` pages; its job id.
  int Print(HDC dc, int pages, LPCWSTR datatype = nullptr) {
    DOCINFOW doc{sizeof doc, u"events", nullptr, datatype, 0};
    const int job = StartDocW(dc, &doc);
    EXPECT_GT(job, 0);
    for (int i = 0; i < pages; ++i) {
      EXPECT_GT(StartPage(dc), 0);
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    return job;
  }
  // The job-level and page escapes, in order.
  static std::vector<int> JobCodes(const std::vector<ze::gdi::DeviceEscape>& sent) {
    std::vector<int> codes;
    for (const auto& e : sent)
      if (e.code >= 10200) codes.push_back(e.code);
    return codes;
  }

  std::u16string Parameters(DWORD job) {
    DWORD needed = 0;
    GetJobW(printer_, job, 2, nullptr, 0, &needed);
    std::vector<BYTE> b(needed ? needed : 1);
    if (!needed || !GetJobW(printer_, job, 2, b.data(), needed, &needed)) return u"?";
    auto* j = reinterpret_cast<JOB_INFO_2W*>(b.data());
    return j->pParameters ? j->pParameters : u"";
  }

  int(WINAPI* inUse_)() = nullptr;
};

}  // namespace

// The job-level escapes go out once, at the start of the document (the
// graphics module knows the job by then), and every page ends with 11037.
TEST_F(ZehsUiDocumentEventTest, TwoPagesSendTheJobLevelEscapesOnce) {
  HDC dc = CreateDCW(nullptr, kName, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  ze::gdi::TakeDeviceEscapes();
  Print(dc, 2);
  const std::vector<ze::gdi::DeviceEscape> sent = ze::gdi::TakeDeviceEscapes();
  const std::vector<int> codes = JobCodes(sent);
  ASSERT_FALSE(codes.empty());
  // The start: the data type, the job-id check, then the job-level data
  // (version, the id for the job-information command, the colour tables
  // and curves), the size unit.
  EXPECT_EQ(codes, (std::vector<int>{11300, 11023, 10200, 11023, 11046, 11040, 11041, 11044, 11045, 11100, 11037,
                                     11037}));
  for (const auto& e : sent) {
    if (e.code == 10200) { EXPECT_EQ(e.input.size(), 148u); }
    if (e.code == 11300) { EXPECT_EQ(e.input.size(), 0u) << "the sample printer's jobs are raw"; }
  }
  EXPECT_TRUE(DeleteDC(dc));
}

// A live DC keeps its record (and its DEVMODE) between documents while
// another DC prints; each deletion frees exactly its own.
TEST_F(ZehsUiDocumentEventTest, TwoLiveDcsKeepTheirRecordsAcrossDocuments) {
  const int before = inUse_();
  HDC first = CreateDCW(nullptr, kName, nullptr, nullptr);
  HDC second = CreateDCW(nullptr, kName, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(inUse_(), before + 2);
  Print(first, 1);
  Print(second, 1);
  EXPECT_EQ(inUse_(), before + 2);
  ze::gdi::TakeDeviceEscapes();
  Print(first, 1);
  // Its next document is a document of its own: the job-level escapes again.
  const std::vector<int> again = JobCodes(ze::gdi::TakeDeviceEscapes());
  EXPECT_EQ(std::count(again.begin(), again.end(), 10200), 1);
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_EQ(inUse_(), before + 1);
  EXPECT_TRUE(DeleteDC(second));
  EXPECT_EQ(inUse_(), before);
}

// On a model with a permanent overlay the overlay, its position and the
// key-command flag follow the job-information step, unless the printer's
// values turn them off.
TEST_F(ZehsUiDocumentEventTest, PermanentOverlayFollowsThePrintersValues) {
  EditDriverFile("ZEHS7200.DEF", "Monochrome=No", "Monochrome=No\nPermanentOverlay=Yes");
  struct Case {
    LONG overlay;  // -1: value absent
    LONG keyCommand;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {-1, -1, {11300, 11023, 10200, 11023, 11046, 11040, 11041, 11044, 11045, 11050, 11051, 11052, 11100, 11037}},
      {0, -1, {11300, 11023, 10200, 11023, 11046, 11040, 11041, 11044, 11045, 11052, 11100, 11037}},
      {1, 0, {11300, 11023, 10200, 11023, 11046, 11040, 11041, 11044, 11045, 11050, 11051, 11100, 11037}},
  };
  for (const Case& c : cases) {
    if (c.overlay >= 0) SetDword(u"StrataPermanentOverlay", static_cast<DWORD>(c.overlay));
    if (c.keyCommand >= 0) SetDword(u"StrataKeyCommand", static_cast<DWORD>(c.keyCommand));
    HDC dc = CreateDCW(nullptr, kName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    ze::gdi::TakeDeviceEscapes();
    Print(dc, 1);
    const std::vector<ze::gdi::DeviceEscape> sent = ze::gdi::TakeDeviceEscapes();
    EXPECT_EQ(JobCodes(sent), c.expected) << c.overlay << " " << c.keyCommand;
    for (const auto& e : sent) {
      if (e.code == 11050) {
        EXPECT_EQ(e.input.size(), 6064u);
        EXPECT_EQ(e.result, 1);
      }
    }
    EXPECT_TRUE(DeleteDC(dc));
  }
}

// The printing application's name: a raw job hands it to the job-information
// command; an EMF job carries it, escaped, in front of its parameters.
TEST_F(ZehsUiDocumentEventTest, ApplicationNameGoesWhereTheDataTypeWants) {
  AddCapabilityFile("ZEXAJOBI.DLL");
  setenv("ZE_STANDIN_APPLICATION", "Sheet;Calc=1.exe", 1);
  struct Case {
    LPCWSTR datatype;
    size_t typeFlagBytes;
    const char* nameLine;  // null: none in the command
    std::u16string parameters;
  };
  const Case cases[] = {
      {nullptr, 0, "@APPN=Sheet;Calc=1\"", u""},
      {u"NT EMF 1.008", 1, nullptr, u"APPNAME=Sheet\\4Calc\\31;"},
  };
  for (const Case& c : cases) {
    HDC dc = CreateDCW(nullptr, kName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    ze::gdi::TakeDeviceEscapes();
    const int job = Print(dc, 1, c.datatype);
    std::string command;
    for (const auto& e : ze::gdi::TakeDeviceEscapes()) {
      if (e.code == 11300) { EXPECT_EQ(e.input.size(), c.typeFlagBytes); }
      if (e.code == 11060) command.assign(e.input.begin(), e.input.end());
    }
    ASSERT_FALSE(command.empty());
    if (c.nameLine) EXPECT_NE(command.find(c.nameLine), std::string::npos) << command;
    else EXPECT_EQ(command.find("@APPN"), std::string::npos) << command;
    EXPECT_EQ(Parameters(static_cast<DWORD>(job)), c.parameters);
    EXPECT_TRUE(DeleteDC(dc));
  }
}

// A raw job on a printer whose watermark is on is aborted with the warning;
// with the watermark off the spooler's job is named "WMオフ/" and the
// document's name, and the application's DOCINFOW gets its own name back.
TEST_F(ZehsUiDocumentEventTest, WatermarkModuleDecidesTheRawJob) {
  AddCapabilityFile("ZEXAJOBI.DLL", "JobInfoWMK=ZEBJWMK.DLL\n");
  ze::ui::TakeMessageBoxes();
  setenv("ZE_STANDIN_WMK", "on", 1);
  HDC dc = CreateDCW(nullptr, kName, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof doc, u"report", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
  const std::vector<ze::ui::MessageBoxShown> shown = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(u"raw data"), std::u16string::npos);

  setenv("ZE_STANDIN_WMK", "off", 1);
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  EXPECT_EQ(std::u16string(doc.lpszDocName), u"report");
  DWORD needed = 0;
  GetJobW(printer_, static_cast<DWORD>(job), 1, nullptr, 0, &needed);
  std::vector<BYTE> b(needed ? needed : 1);
  ASSERT_TRUE(GetJobW(printer_, static_cast<DWORD>(job), 1, b.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(b.data())->pDocument), u"WMオフ/report");
  EXPECT_GT(EndDoc(dc), 0);
  // A long name keeps the prefix and is cut to 255 characters.
  const std::u16string longName(300, u'x');
  DOCINFOW longDoc{sizeof longDoc, longName.c_str(), nullptr, nullptr, 0};
  const int second = StartDocW(dc, &longDoc);
  ASSERT_GT(second, 0);
  needed = 0;
  GetJobW(printer_, static_cast<DWORD>(second), 1, nullptr, 0, &needed);
  b.assign(needed ? needed : 1, 0);
  ASSERT_TRUE(GetJobW(printer_, static_cast<DWORD>(second), 1, b.data(), needed, &needed));
  const std::u16string named = reinterpret_cast<JOB_INFO_1W*>(b.data())->pDocument;
  EXPECT_EQ(named.size(), 255u);
  EXPECT_EQ(named.substr(0, 5), u"WMオフ/");
  EXPECT_EQ(longDoc.lpszDocName, longName.c_str());
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  EXPECT_TRUE(DeleteDC(dc));
}

// GDI creates and resets the DC with the record's whole Strata DEVMODE: the
// printer's default with the application's fields merged in.
TEST_F(ZehsUiDocumentEventTest, CreationAndResetUseTheRecordsDevmode) {
  DEVMODEW app{};
  app.dmSize.set(sizeof app);
  app.dmFields.set(DM_COPIES);
  app.dmCopies.set(3);
  HDC dc = CreateDCW(nullptr, kName, nullptr, &app);
  ASSERT_NE(dc, nullptr);
  const DEVMODEW* used = ze::gdi::PrinterDcDevmode(dc);
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(ze::spooler::DevmodeSize(used), 1868u);
  EXPECT_EQ(used->dmCopies.get(), 3);
  app.dmCopies.set(5);
  ASSERT_NE(ResetDCW(dc, &app), nullptr);
  used = ze::gdi::PrinterDcDevmode(dc);
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(ze::spooler::DevmodeSize(used), 1868u);
  EXPECT_EQ(used->dmCopies.get(), 5);
  EXPECT_TRUE(DeleteDC(dc));
}

// A proof job of 3 uncollated copies that asks for the job type at print
// time shows the dialog once, at the start of the document; a later reset
// with other copies asks no more.
TEST_F(ZehsUiDocumentEventTest, ProofCopiesAskTheJobTypeOnce) {
  HDC probe = CreateDCW(nullptr, kName, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  std::vector<BYTE> bytes(1868);
  std::memcpy(bytes.data(), ze::gdi::PrinterDcDevmode(probe), bytes.size());
  EXPECT_TRUE(DeleteDC(probe));
  auto& dm = *reinterpret_cast<StrataDevmode*>(bytes.data());
  dm.jobType.set(1);
  dm.jobTypeOption.set(1);
  dm.pub.dmCopies.set(3);
  dm.pub.dmCollate.set(0);
  int asked = 0;
  LRESULT font = 0;
  for (int i = 0; i < 2; ++i)
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      ++asked;
      font = SendMessageW(d.window, WM_GETFONT, 0, 0);
      EndDialog(d.window, IDCANCEL);
    });
  HDC dc = CreateDCW(nullptr, kName, nullptr, reinterpret_cast<const DEVMODEW*>(bytes.data()));
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(asked, 0);
  DOCINFOW doc{sizeof doc, u"proof", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_NE(font, 0) << "no sheet lends its font: the dialog takes the icon-title font";
  dm.pub.dmCopies.set(4);
  ASSERT_NE(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(bytes.data())), nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(asked, 1);
  ze::ui::ClearDialogAnswers();
  EXPECT_TRUE(DeleteDC(dc));
}

// A job without a data type (as a job to an internet printer starts) hands
// the application's name on only when the printer's port belongs to the
// "Internet Port" monitor.
TEST_F(ZehsUiDocumentEventTest, JobWithoutDataTypeNamesItsApplicationOnInternetPorts) {
  AddCapabilityFile("ZEXAJOBI.DLL");
  setenv("ZE_STANDIN_APPLICATION", "Browser.exe", 1);
  std::ofstream(root_ + "/machine/ports.ini") << "[Ports]\nIP_10.0.0.5=Internet Port\n";
  auto event = Entry<int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID)>("DrvDocumentEvent");
  for (const bool internet : {false, true}) {
    if (internet) EditDriverFile("../printer.ini", "PortName=FILE:", "PortName=IP_10.0.0.5");
    HDC dc = CreateDCW(nullptr, kName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof doc, u"web", nullptr, nullptr, 0};
    DWORD job = static_cast<DWORD>(StartDocW(dc, &doc));
    ASSERT_GT(job, 0u);
    JOB_INFO_2W info{};
    info.pDatatype = const_cast<LPWSTR>(u"");
    info.Position = JOB_POSITION_UNSPECIFIED;
    ASSERT_TRUE(SetJobW(printer_, job, 2, reinterpret_cast<LPBYTE>(&info), 0));
    ze::gdi::TakeDeviceEscapes();
    EXPECT_EQ(event(printer_, dc, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job, 0, nullptr), 1);
    std::string command;
    for (const auto& e : ze::gdi::TakeDeviceEscapes())
      if (e.code == 11060) command.assign(e.input.begin(), e.input.end());
    ASSERT_FALSE(command.empty()) << internet;
    EXPECT_EQ(command.find("@APPN=Browser\"") != std::string::npos, internet) << command;
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
  }
}

// An event no record serves (a DC the table does not know) is served by the
// process's fallback record, which switches the printer to the driver's
// print processor once, when that processor is installed.
TEST_F(ZehsUiDocumentEventTest, FallbackRecordSelectsThePrintProcessorOnce) {
  const std::string folder = root_ + "/machine/drives/c/Windows/System32/spool/prtprocs/x64";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/processors.ini") << "[Processors]\nZEHSPP3=zehspp3.dll\n";
  auto event = Entry<int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID)>("DrvDocumentEvent");
  auto processor = [&] {
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> b(needed ? needed : 1);
    if (!needed || !GetPrinterW(printer_, 2, b.data(), needed, &needed)) return std::u16string(u"?");
    return std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(b.data())->pPrintProcessor);
  };
  EXPECT_EQ(processor(), u"winprint");
  HDC unknown = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x5150));
  DEVMODEW* out = nullptr;
  DEVMODEW* none = nullptr;
  EXPECT_EQ(event(printer_, unknown, DOCUMENTEVENT_RESETDCPRE, sizeof none, &none, sizeof out, &out), 1);
  EXPECT_EQ(processor(), u"ZEHSPP3");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ze::spooler::DevmodeSize(out), 1868u);
  // Back to the system's processor: the fallback record does not ask again.
  std::vector<BYTE> b(8192);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(printer_, 2, b.data(), 8192, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(b.data());
  info->pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  info->pDevMode = nullptr;
  ASSERT_TRUE(SetPrinterW(printer_, 2, b.data(), 0));
  EXPECT_EQ(event(printer_, unknown, DOCUMENTEVENT_RESETDCPRE, sizeof none, &none, sizeof out, &out), 1);
  EXPECT_EQ(processor(), u"winprint");
}
