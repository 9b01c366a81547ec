/*
 * Looks up a control's help topic by its id in a table and opens it as a popup, checked through
 * the recorded help calls. A dialog with three combo boxes supplies the windows. One lookup
 * succeeds and two fail, so exactly one call must remain.
 */
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/dialogs/context_help.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/help.h"

namespace {

INT_PTR CALLBACK Plain(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

TEST(ContextHelp, TheControlsTopicAsAPopupOrNothing) {
  ze::ui::DialogTemplate t;
  for (DWORD id : {112u, 113u, 999u}) {
    ze::ui::DialogItem i;
    i.id = id;
    i.window_class.ordinal = ZE_CLASS_COMBOBOX;
    i.style = WS_CHILD | WS_VISIBLE;
    t.items.push_back(i);
  }
  const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
  HWND dialog = CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr, Plain, 0);
  ASSERT_NE(dialog, nullptr);
  // The row {0, 0} ends the table, so 999 behind it is not found although it has a topic.
  static const ContextHelpId kTable[] = {{110, 5020}, {112, 5020}, {113, 5021}, {0, 0}, {999, 1}};
  // Drops calls recorded earlier, or the count below would include them.
  ze::ui::TakeHelpCalls();
  EXPECT_NE(ShowContextHelpPopup(GetDlgItem(dialog, 113), kTable, u"C:\\help\\zebj.chm"), nullptr);
  // Past the end of the table, and without a help file: nothing.
  EXPECT_EQ(ShowContextHelpPopup(GetDlgItem(dialog, 999), kTable, u"C:\\help\\zebj.chm"), nullptr);
  EXPECT_EQ(ShowContextHelpPopup(GetDlgItem(dialog, 112), kTable, u""), nullptr);
  const auto calls = ze::ui::TakeHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"C:\\help\\zebj.chm>popup");
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_HELP_CONTEXT));
  // Control 113 leads to topic 5021, not to its neighbour's 5020.
  EXPECT_EQ(calls[0].data, 5021u);
  EXPECT_EQ(calls[0].caller, GetDesktopWindow());
  DestroyWindow(dialog);
}
