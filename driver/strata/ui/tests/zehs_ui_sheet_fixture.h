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
constexpr char16_t kName[] = u"strata-job";

class StrataSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_zehs_job_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    std::filesystem::create_directories(root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS");
    ze::locale::SetUserDefaultLocale(1033);
    const char* src = std::getenv("ZE_SOURCE_DIR");
    folder_ = root_ + "/printer";
    std::filesystem::copy(std::string(src && *src ? src : ".") + "/samples/printer-strata-gdi", folder_,
                          std::filesystem::copy_options::recursive);
    ze::ui::ClearDialogAnswers();
    ze::ui::TakeMessageBoxes();
    ze::ui::RequireDialogScripts(true);
    ze::ui::TakeUnscriptedDialogs();
  }
  void TearDown() override {
    ze::ui::RequireDialogScripts(false);
    EXPECT_TRUE(ze::ui::TakeUnscriptedDialogs().empty()) << "a dialog opened that the test did not script";
    ze::ui::ClearDialogAnswers();
    for (int key : {VK_CONTROL, VK_MENU, VK_SHIFT}) ze::ui::SetKeyDown(key, false);
    if (printer_) ClosePrinter(printer_);
    if (ui_) FreeLibrary(ui_);
    ze::locale::SetUserDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  void Open() {
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(kName, folder_));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kName), &printer_, nullptr));
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 2, info.data(), 8192, &needed));
    ui_ = LoadLibraryW(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
    ASSERT_NE(ui_, nullptr);
    dm_ = Run(nullptr, [](HWND) {});
  }
  // The sheet over `in`; the script acts on the job options page, shown
  // first as the host shows a page; the DEVMODE handed back (the sheet is
  // accepted unless the script says otherwise through `accept`).
  std::vector<BYTE> Run(const std::vector<BYTE>* in, const std::function<void(HWND)>& script, bool accept = true,
                        int pageControl = 227) {
    auto sheet = reinterpret_cast<SheetFn>(GetProcAddress(ui_, "DrvDocumentPropertySheets"));
    std::vector<BYTE> out(1868, 0), input = in ? *in : std::vector<BYTE>();
    DOCUMENTPROPERTYHEADER h{sizeof h, 0, printer_, const_cast<LPWSTR>(kName),
                             in ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr,
                             reinterpret_cast<DEVMODEW*>(out.data()), 1868,
                             static_cast<DWORD>(DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0))};
    const ze::ui::SheetOutcome o =
        ze::ui::RunPropertySheetUI(reinterpret_cast<PFNPROPSHEETUI>(sheet), reinterpret_cast<LPARAM>(&h),
                                   [&](ze::ui::OpenSheet& s) {
                                     HWND page = s.PageWith(pageControl);
                                     EXPECT_NE(page, nullptr);
                                     if (page) {
                                       SendMessageW(page, WM_CHILDACTIVATE, 0, 0);
                                       script(page);
                                     }
                                     return accept;
                                   });
    EXPECT_GT(o.init, 0);
    return out;
  }
  void SetPrinterData(const char16_t* name, DWORD value) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void EditDriverFile(const std::string& name, const std::string& from, const std::string& to) {
    const std::string path = folder_ + "/driver/" + name;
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

  std::string root_, folder_;
  HANDLE printer_ = nullptr;
  HMODULE ui_ = nullptr;
  std::vector<BYTE> dm_;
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
