#pragma once
// A fixture printer's document sheet played by the headless host: the
// plug-in's sheet function adds its pages, a test acts on them as a user
// would, and the DEVMODE they leave is read back by the table-driven
// decoder (xps_devmode_oracle.py), not by the code under test.

#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "driver/common/controls/bitmap_control.h"
#include "platform/memory/memory.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/sheet/xps_sheet.h"

namespace ze::testing {

// The public part and the plug-in's part in one block, as a DEVMODE file.
struct SheetDevmode {
  DEVMODEW pub;
  OemDevmodePart part;
};
static_assert(sizeof(SheetDevmode) == 220 + 1448);

// What a picture control of a page shows, read from the control the sheet
// registered: its bitmap id (0 when the dialog module has no such picture)
// and the adjustment it was last given.
inline BitmapCtlContent Shown(HWND page, int control) {
  BitmapCtlContent c{};
  EXPECT_TRUE(ReadBitmapCtl(GetDlgItem(page, control), &c)) << "control " << control << " is no picture control";
  return c;
}

inline LONG CALLBACK DocumentSheetEntry(PROPSHEETUI_INFO* info, LPARAM lparam) {
  if (FAILED(OemDocumentPropertySheets(info, lparam, nullptr))) return -1;
  return info->Reason == PROPSHEETUI_REASON_INIT ? 1 : static_cast<LONG>(info->Result);
}

class XpsPagesTest : public XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
  }
  // The document sheet's DEVMODE and parameter block for a fixture printer
  // (registered once a test), the defaults built afresh.
  void Open(const std::string& id) {
    if (!printers_.count(id)) printers_[id] = Register(id);
    printer_ = printers_[id];
    folder_ = root_ + "/printer-" + id;
    OEMDMPARAM p{};
    p.cbSize = sizeof p;
    p.hPrinter = printer_;
    p.pPublicDMOut = &dm_.pub;
    p.pOEMDMOut = &dm_.part;
    p.cbBufSize = sizeof dm_.part;
    ASSERT_TRUE(BuildDefaultOemDevmode(&p));
    dm_.pub.dmSize.set(sizeof(DEVMODEW));
    dm_.pub.dmDriverExtra.set(sizeof(OemDevmodePart));
    param_ = {sizeof param_, nullptr,   printer_, nullptr, nullptr, GetProcessHeap(),
              &dm_.pub,      &dm_.part, nullptr,  0,       nullptr};
  }
  void TearDown() override {
    ze::ui::ClearDialogAnswers();
    if (HGLOBAL t = XpsUserPaperList()) {
      XpsSetUserPaperList(nullptr);
      GlobalFree(t);
    }
    XpsTest::TearDown();
  }
  // Plays the sheet: `script` acts on the open pages (the state at hand)
  // and answers OK (true) or Cancel.
  ze::ui::SheetOutcome Play(const std::function<bool(ze::ui::OpenSheet&, XpsSheetState*)>& script) {
    return ze::ui::RunPropertySheetUI(DocumentSheetEntry, reinterpret_cast<LPARAM>(&param_), [&](ze::ui::OpenSheet& s) {
      if (s.pages.empty()) return false;
      return script(s, XpsSheetOf(s.pages[0].window));
    });
  }
  // The decoder's fields of the DEVMODE as it stands.
  std::map<std::string, long> Decode() {
    const std::string file = root_ + "/sheet.dm";
    const BYTE* b = reinterpret_cast<const BYTE*>(&dm_);
    WriteBytes(file, std::vector<BYTE>(b, b + sizeof dm_));
    const std::string cmd = "python3 '" + SourceDir() + "/xpsplugin/com/tests/xps_devmode_oracle.py' '" + file + "'";
    std::map<std::string, long> v;
    FILE* out = popen(cmd.c_str(), "r");
    if (!out) return v;
    char line[512];
    while (fgets(line, sizeof line, out)) {
      std::string l(line);
      const size_t eq = l.find('=');
      if (eq == std::string::npos) continue;
      char* end = nullptr;
      const long x = std::strtol(l.c_str() + eq + 1, &end, 10);
      if (end && (*end == '\n' || *end == 0)) v[l.substr(0, eq)] = x;
    }
    pclose(out);
    return v;
  }
  static HWND PageOf(const ze::ui::OpenSheet& s, int control) { return s.PageWith(control); }
  static LONG_PTR Data(HWND page, int combo) { return XpsSelectedData(page, combo); }
  // The entry of a combo whose item data is `data`, chosen as a user would.
  static bool Choose(HWND page, int combo, LONG_PTR data) {
    const int n = ze::ui::ComboCount(page, combo);
    for (int i = 0; i < n; ++i)
      if (SendDlgItemMessageW(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data)
        return ze::ui::ChooseComboItem(page, combo, i);
    return false;
  }
  static bool HasData(HWND page, int combo, LONG_PTR data) {
    const int n = ze::ui::ComboCount(page, combo);
    for (int i = 0; i < n; ++i)
      if (SendDlgItemMessageW(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) return true;
    return false;
  }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
  static bool Visible(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }
  // The next dialog of a template runs `steps`, then presses `button`.
  static void Answer(UINT templateId, std::function<void(HWND)> steps, int button) {
    ze::ui::QueueDialogAnswerFor(templateId, [steps, button](const ze::ui::ModalDialog& d) {
      if (steps) steps(d.window);
      ze::ui::PressButton(d.window, button);
    });
  }
  std::map<std::string, HANDLE> printers_;
  HANDLE printer_ = nullptr;
  std::string folder_;
  SheetDevmode dm_{};
  OEMUIPSPARAM param_{};
};

}  // namespace ze::testing
