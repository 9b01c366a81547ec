#pragma once
// The Strata document sheet as the host opens it, on a copy of the sample
// printer in a machine root of its own: a script acts on one page, the
// DEVMODE the sheet hands back is read; every dialog a script does not
// answer fails the test.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/modeldata/strata_devmode.h"
#include "platform/files/paths.h"
#include "platform/memory/test_hooks.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"

namespace {

using SheetFn = LONG(WINAPI*)(PROPSHEETUI_INFO*, LPARAM);
constexpr char16_t kName[] = u"strata-job";  // the printer, unless a test names another

class StrataSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_zehs_job_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    ini_ = root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS/ZEHS.INI";
    std::filesystem::create_directories(root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS");
    ze::locale::SetUserDefaultLocale(1033);
    const char* src = std::getenv("ZE_SOURCE_DIR");
    folder_ = root_ + "/printer";
    std::filesystem::copy(std::string(src && *src ? src : ".") + "/samples/printer-strata-gdi", folder_,
                          std::filesystem::copy_options::recursive);
    ze::ui::ClearDialogAnswers();
    ze::ui::TakeMessageBoxes();
    ze::ui::RequireDialogScripts(scripted_);
    ze::ui::TakeUnscriptedDialogs();
  }
  void TearDown() override {
    ze::ui::RequireDialogScripts(false);
    if (scripted_) {
      EXPECT_TRUE(ze::ui::TakeUnscriptedDialogs().empty()) << "a dialog opened that the test did not script";
    }
    ze::ui::ClearDialogAnswers();
    ze::testing::ClearAllocationFailures();
    for (int key : {VK_CONTROL, VK_MENU, VK_SHIFT}) ze::ui::SetKeyDown(key, false);
    if (printer_) ClosePrinter(printer_);
    if (ui_) FreeLibrary(ui_);
    printer_ = nullptr;
    ui_ = nullptr;
    ze::locale::SetUserDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // The printer (after any edits of its files) and its module.
  void OpenModule() {
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(name(), folder_));
    ASSERT_TRUE(OpenPrinterW(name(), &printer_, nullptr));
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 2, info.data(), 8192, &needed));
    ui_ = LoadLibraryW(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
    ASSERT_NE(ui_, nullptr);
  }
  // Both, and the sheet's DEVMODE over the printer's default.
  void Open() {
    OpenModule();
    if (ui_) dm_ = Run(nullptr, [](HWND) {});
  }
  LPWSTR name() { return const_cast<LPWSTR>(name_.c_str()); }
  template <typename Fn>
  Fn Export(const char* n) {
    auto f = ze::ProcAddress<Fn>(ui_, n);
    EXPECT_NE(f, nullptr) << n;
    return f;
  }
  // The sheet over `in` (the printer's default when null); the script acts
  // on the page holding `pageControl` (0: the fixture's page, the job
  // options page unless a test says otherwise), shown first as the host
  // shows a page when `activate_`; the DEVMODE handed back (the sheet is
  // accepted unless the script says otherwise through `accept`).
  std::vector<BYTE> Run(const std::vector<BYTE>* in, const std::function<void(HWND)>& script, bool accept = true,
                        int pageControl = 0, DWORD extraMode = 0) {
    auto sheet = ze::ProcAddress<SheetFn>(ui_, "DrvDocumentPropertySheets");
    std::vector<BYTE> out(1868, 0), input = in ? *in : std::vector<BYTE>();
    DOCUMENTPROPERTYHEADER h{sizeof h, 0, printer_, name(),
                             in ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr,
                             reinterpret_cast<DEVMODEW*>(out.data()), 1868,
                             static_cast<DWORD>(DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0) | extraMode)};
    const ze::ui::SheetOutcome o =
        ze::ui::RunPropertySheetUI(reinterpret_cast<PFNPROPSHEETUI>(sheet), reinterpret_cast<LPARAM>(&h),
                                   [&](ze::ui::OpenSheet& s) {
                                     page_ = s.PageWith(pageControl ? pageControl : pageControl_);
                                     EXPECT_NE(page_, nullptr);
                                     if (page_) {
                                       if (activate_) SendMessageW(page_, WM_CHILDACTIVATE, 0, 0);
                                       script(page_);
                                     }
                                     return accept;
                                   });
    EXPECT_GT(o.init, 0);
    page_ = nullptr;
    return out;
  }
  void SetPrinterData(const char16_t* name, DWORD value) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void EditDriverFile(const std::string& name, const std::string& from, const std::string& to) {
    EditFile(folder_ + "/driver/" + name, from, to);
  }
  // A text of a file replaced (the first time it stands there).
  static void EditFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string text;
    {
      std::ifstream f(path);
      text.assign(std::istreambuf_iterator<char>(f), {});
    }
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::trunc) << text;
  }
  static StrataDevmode& As(std::vector<BYTE>& b) { return *reinterpret_cast<StrataDevmode*>(b.data()); }
  static const StrataDevmode& As(const std::vector<BYTE>& b) { return *reinterpret_cast<const StrataDevmode*>(b.data()); }

  std::string root_, folder_, ini_;
  HANDLE printer_ = nullptr;
  HMODULE ui_ = nullptr;
  HWND page_ = nullptr;  // while a script runs
  std::vector<BYTE> dm_;
  int pageControl_ = 227;
  bool activate_ = true;
  bool scripted_ = true;  // every dialog the module opens must be scripted
  std::u16string name_ = kName;
};

[[maybe_unused]] bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
[[maybe_unused]] bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
[[maybe_unused]] bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

[[maybe_unused]] void Type(HWND dialog, int id, const std::u16string& text) {
  SendDlgItemMessageW(dialog, id, EM_SETSEL, 0, static_cast<LPARAM>(-1));
  ze::ui::TypeText(dialog, id, text);
}

// The page's answer to leaving it: 1 keeps it.
[[maybe_unused]] LONG_PTR Leave(HWND page) {
  NMHDR n{GetParent(page), 0, static_cast<UINT>(PSN_KILLACTIVE)};
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  return GetWindowLongPtrW(page, DWLP_MSGRESULT);
}

[[maybe_unused]] std::vector<LONG_PTR> Data(HWND page, int id) {
  std::vector<LONG_PTR> out;
  const LRESULT n = SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) out.push_back(SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  return out;
}

}  // namespace
