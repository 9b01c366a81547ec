// The shared watermark list dialog over two sheets at once: each dialog
// acts on its own sheet's flags word and chosen definition.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/dialogs/tests/dialog_fixture.h"
#include "driver/common/dialogs/watermark_dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"

namespace {

// One sheet's side of the dialog: its list and the DEVMODE words it writes.
struct Sheet {
  HandleList list{};
  WORD flags = 0;
  std::u16string chosen;  // the id the DEVMODE names
};

class WatermarkDialogTest : public ze::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    table_.iniFile = MachineIniPath();
    table_.section = u"Watermark";
    table_.infoModulePresent = true;
    table_.jobInfoDefault = false;
    std::ofstream(MachineIni(), std::ios::trunc) << "[Watermark]\n"
                                                    "W0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,0\n"
                                                    "W0000002=72,45,0,0,0,400,0,0,Arial,,Copy,,,3,0,0\n";
  }
  WatermarkDialogRequest Request(Sheet& s) {
    HandleListInit(&s.list, sizeof(WatermarkListEntry));
    EXPECT_EQ(LoadWatermarkList(table_, &s.list, nullptr, nullptr), 0);
    WatermarkDialogRequest r;
    r.table = table_;
    r.list = &s.list;
    r.context = &s;
    r.namedId = s.chosen;
    r.apply = [](void* c, const WatermarkListEntry& e, bool selected) {
      static_cast<Sheet*>(c)->chosen = selected ? e.id : u"";
    };
    r.flags = [](void* c) { return static_cast<Sheet*>(c)->flags; };
    r.setFlags = [](void* c, WORD f) { static_cast<Sheet*>(c)->flags = f; };
    return r;
  }
  // The dialog over `r`, owned by `parent`.
  static INT_PTR Box(WatermarkDialogRequest& r, HWND parent) {
    static const std::vector<BYTE> t = [] {
      ze::ui::DialogTemplate d;
      using ze::testing::TestItem;
      d.items = {TestItem(kWatermarkList, ZE_CLASS_LISTBOX),
                 TestItem(kWatermarkNew, ZE_CLASS_BUTTON),
                 TestItem(kWatermarkDelete, ZE_CLASS_BUTTON),
                 TestItem(kWatermarkEdit, ZE_CLASS_BUTTON),
                 TestItem(kWatermarkFirstPage, ZE_CLASS_BUTTON, BS_CHECKBOX),
                 TestItem(IDOK, ZE_CLASS_BUTTON),
                 TestItem(IDCANCEL, ZE_CLASS_BUTTON)};
      return ze::ui::BuildDialogTemplate(d);
    }();
    return DialogBoxIndirectParamW(nullptr, t.data(), parent, WatermarkDlg, reinterpret_cast<LPARAM>(&r));
  }

  WatermarkStoreTable table_;
};

}  // namespace

// A second sheet's dialog opened over the first and closed again leaves the
// first its request: the first one's first-page switch after it reaches its
// own sheet, and its Cancel puts back its own definition and flags.
TEST_F(WatermarkDialogTest, ADialogKeepsItsSheetWhileAnotherComesAndGoes) {
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    Sheet first, other;
    first.flags = 0x1;  // Draft chosen, every page
    first.chosen = u"W0000001";
    WatermarkDialogRequest firstRequest = Request(first), otherRequest = Request(other);
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      EXPECT_EQ(SendDlgItemMessageW(d.window, kWatermarkList, LB_GETCURSEL, 0, 0), 1);
      ze::ui::ChooseListItem(d.window, kWatermarkList, 2);
      ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& e) {
        ze::ui::ChooseListItem(e.window, kWatermarkList, 1);
        ze::ui::PressButton(e.window, kWatermarkFirstPage);
        ze::ui::PressButton(e.window, secondEnd);
      });
      EXPECT_EQ(Box(otherRequest, d.window), secondEnd);
      ze::ui::PressButton(d.window, kWatermarkFirstPage);
      EXPECT_EQ(first.chosen, u"W0000002");
      EXPECT_EQ(first.flags, 0x3);
      ze::ui::PressButton(d.window, IDCANCEL);
    });
    EXPECT_EQ(Box(firstRequest, nullptr), IDCANCEL);
    EXPECT_EQ(first.chosen, u"W0000001");
    EXPECT_EQ(first.flags, 0x1);
    EXPECT_EQ(other.chosen, secondEnd == IDOK ? u"W0000001" : u"");
    EXPECT_EQ(other.flags, secondEnd == IDOK ? 0x3 : 0x0);
    HandleListClear(&first.list);
    HandleListClear(&other.list);
  }
}
