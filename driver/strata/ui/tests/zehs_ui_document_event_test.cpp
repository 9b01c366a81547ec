// DrvDocumentEvent of ZEHS_UI, raised by an application DC on a copy of the
// sample printer that prints through the graphics module: the escapes that
// reach it in a document, and the records of the DCs.

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/modeldata/strata_devmode.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_dc.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/message_box.h"

namespace {

constexpr char16_t kName[] = u"strata-events";

class ZehsUiDocumentEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_zehs_doc_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    std::filesystem::create_directories(root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS");
    ze::locale::SetUserDefaultLocale(1033);
    const char* src = std::getenv("ZE_SOURCE_DIR");
    folder_ = root_ + "/printer";
    std::filesystem::copy(std::string(src && *src ? src : ".") + "/samples/printer-strata-gdi", folder_,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(kName, folder_));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kName), &printer_, nullptr));
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 2, info.data(), 8192, &needed));
    ui_ = LoadLibraryW(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
    ASSERT_NE(ui_, nullptr);
    inUse_ = reinterpret_cast<int(WINAPI*)()>(GetProcAddress(ui_, "StrataDcRecordsInUse"));
    ASSERT_NE(inUse_, nullptr);
    ze::gdi::RecordDeviceEscapes(true);
    ze::gdi::TakeDeviceEscapes();
    ze::gdi::TakeDocumentEvents();
  }
  void TearDown() override {
    unsetenv("ZE_STANDIN_WMK");
    ze::gdi::RecordDeviceEscapes(false);
    if (printer_) ClosePrinter(printer_);
    if (ui_) FreeLibrary(ui_);
    ze::locale::SetUserDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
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

  void EditDriverFile(const std::string& name, const std::string& from, const std::string& to) {
    const std::string path = folder_ + "/driver/" + name;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::trunc) << text;
  }
  // The capability file naming the job-information module.
  void AddJobInfoModule(const char* extra = "") {
    const std::string ini = folder_ + "/printer.ini";
    std::ifstream in(ini);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    text.insert(text.find("DependentFiles=") + 15, "ZEHS.CAP;");
    std::ofstream(ini, std::ios::trunc) << text;
    std::ofstream(folder_ + "/driver/ZEHS.CAP")
        << "[Capability]\nCORALTYPE S7200 STRATA=S7200\n\n[S7200]\nJobInfoDll=ZEXAJOBI.DLL\n" << extra;
  }
  std::u16string Parameters(DWORD job) {
    DWORD needed = 0;
    GetJobW(printer_, job, 2, nullptr, 0, &needed);
    std::vector<BYTE> b(needed ? needed : 1);
    if (!needed || !GetJobW(printer_, job, 2, b.data(), needed, &needed)) return u"?";
    auto* j = reinterpret_cast<JOB_INFO_2W*>(b.data());
    return j->pParameters ? j->pParameters : u"";
  }
  void SetDword(const char16_t* name, DWORD value) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                              sizeof value),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  std::string root_, folder_;
  HANDLE printer_ = nullptr;
  HMODULE ui_ = nullptr;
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
  // (version, the id for the job-information command), the size unit.
  EXPECT_EQ(codes, (std::vector<int>{11300, 11023, 10200, 11023, 11100, 11037, 11037}));
  for (const auto& e : sent) {
    if (e.code == 10200) EXPECT_EQ(e.input.size(), 148u);
    if (e.code == 11300) EXPECT_EQ(e.input.size(), 0u) << "the sample printer's jobs are raw";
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
      {-1, -1, {11300, 11023, 10200, 11023, 11050, 11051, 11052, 11100, 11037}},
      {0, -1, {11300, 11023, 10200, 11023, 11052, 11100, 11037}},
      {1, 0, {11300, 11023, 10200, 11023, 11050, 11051, 11100, 11037}},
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
  AddJobInfoModule();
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
      if (e.code == 11300) EXPECT_EQ(e.input.size(), c.typeFlagBytes);
      if (e.code == 11060) command.assign(e.input.begin(), e.input.end());
    }
    ASSERT_FALSE(command.empty());
    if (c.nameLine) EXPECT_NE(command.find(c.nameLine), std::string::npos) << command;
    else EXPECT_EQ(command.find("@APPN"), std::string::npos) << command;
    EXPECT_EQ(Parameters(static_cast<DWORD>(job)), c.parameters);
    EXPECT_TRUE(DeleteDC(dc));
  }
  unsetenv("ZE_STANDIN_APPLICATION");
}

// A raw job on a printer whose watermark is on is aborted with the warning;
// with the watermark off the spooler's job is named "WMオフ/" and the
// document's name, and the application's DOCINFOW gets its own name back.
TEST_F(ZehsUiDocumentEventTest, WatermarkModuleDecidesTheRawJob) {
  AddJobInfoModule("JobInfoWMK=ZEBJWMK.DLL\n");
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
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  EXPECT_TRUE(DeleteDC(dc));
}
