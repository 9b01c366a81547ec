// The conflict dialog procedure the families share: the reason from the
// family's strings, the list filled once, OK applying the proposal and
// Cancel or an empty dialog applying nothing.

#include "driver/common/dialogs/conflict_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/dialogs/change_list.h"
#include "driver/common/dialogs/tests/dialog_fixture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"

namespace {

// Stands in for a family's dialog state. The callbacks count here, so a test can tell a skipped
// fill or apply from a repeated one.
struct Family {
  bool ready = true;
  int fills = 0, applies = 0;
};

// The callbacks get the Family back as an untyped pointer, so the dialog's LPARAM must point to
// one. Text 9200 is the pattern and 9204 gives "the paper", which together make "Cannot change the
// paper."
const ConflictDialogFamily kFamily = {
    [](const void* s) { return static_cast<const Family*>(s)->ready; },
    [](const void*) { return HMODULE{}; },
    [](const void*) { return HMODULE{}; },
    [](HWND, const void*) { return WPARAM{0}; },
    [](const void*, UINT id) { return id == 9200 ? std::u16string(u"Cannot change %s.") : std::u16string(u"the paper"); },
    [](const void*) { return UINT{9200}; },
    [](const void*) { return UINT{9204}; },
    [](HWND d, void* s) {
      ++static_cast<Family*>(s)->fills;
      // One row per fill, so the row count in the list must equal the number of fills.
      AddChangeListRowText(d, nullptr, 1, u"A4", u"A3");
    },
    [](void* s) { ++static_cast<Family*>(s)->applies; },
};

INT_PTR CALLBACK Procedure(HWND d, UINT m, WPARAM w, LPARAM l) { return ConflictDialogProc(kFamily, d, m, w, l); }

std::vector<BYTE> Template() {
  ze::ui::DialogTemplate t;
  t.items = {ze::testing::TestItem(2210, ZE_CLASS_STATIC), ze::testing::TestItem(2211, ZE_CLASS_STATIC),
             ze::testing::TestItem(kChangeList, WC_LISTVIEWW), ze::testing::TestItem(IDOK, ZE_CLASS_BUTTON),
             ze::testing::TestItem(IDCANCEL, ZE_CLASS_BUTTON)};
  return ze::ui::BuildDialogTemplate(t);
}

TEST(ConflictDialog, ReasonRowsAndAnswers) {
  const struct {
    bool ready;
    int button;
    // With ready false the dialog stays empty, and OK ends it without an apply.
    const char16_t* reason;
    int rows, fills, applies;
  } cases[] = {
      {true, IDOK, u"Cannot change the paper.", 1, 1, 1},
      {true, IDCANCEL, u"Cannot change the paper.", 1, 1, 0},
      {false, IDOK, u"", 0, 0, 0},
  };
  static const std::vector<BYTE> t = Template();
  for (const auto& c : cases) {
    Family family;
    family.ready = c.ready;
    std::u16string reason;
    // Starts at -1 so that an answer that never ran cannot pass for an empty list.
    int rows = -1;
    ze::ui::ClearDialogAnswers();
    // Queued before the box opens, because DialogBoxIndirectParamW returns only once the dialog
    // has ended. The text and rows are read before the button closes the window.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      WCHAR text[128] = {};
      GetDlgItemTextW(d.window, 2211, text, 128);
      reason = text;
      rows = static_cast<int>(SendDlgItemMessageW(d.window, kChangeList, LVM_GETITEMCOUNT, 0, 0));
      ze::ui::PressButton(d.window, c.button);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.data(), nullptr, Procedure, reinterpret_cast<LPARAM>(&family)),
              c.button);
    EXPECT_EQ(reason, c.reason) << c.ready << c.button;
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(family.fills, c.fills);
    EXPECT_EQ(family.applies, c.applies);
  }
}

}  // namespace
