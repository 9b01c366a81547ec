// The setup page's hold on the finisher: the punch setting reconciled with
// the punch unit, the paper and the layout, and the finishing list it
// refills on the job option page's template.

#include "driver/core/language.h"
#include "driver/pcl/ui/setup_finishing.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace {

// Runs tables of cases through the punch choices, the punch reconciliation and the filling of the
// finishing list. The choices are computed from plain arguments; the other two calls work on the
// fixture's shared state_ and dm_, so each case writes its own inputs before the call and does not
// rely on what the case before left. The list test needs real dialogs, so it loads the string and
// dialog modules itself and frees them only after its windows are destroyed.
TEST(SetupPunch, ChoicesFollowTheUnitAndThePapersMask) {
  struct Case {
    BYTE unit;
    DWORD mask;
    std::vector<DWORD> want;
  } cases[] = {
      {0x02, 0x00080000, {0, 0x10000, 0x20000}},  // two- and three-hole unit, a paper that takes both
      {0x04, 0x00000004, {0, 0x10000, 0x20000}},
      {0x02, 0x00010000, {0, 0x40000}},  // the paper takes one kind only
      {0x01, 0x000A0004, {0, 0x10000}},
      {0x21, 0x000A0004, {0, 0x10000}},  // bits above 0x1F are not the unit's
      {0x08, 0x000A0004, {0, 0x40000}},
  };
  for (const Case& c : cases) EXPECT_EQ(SetupPunchChoices(c.unit, c.mask), c.want) << int(c.unit) << " " << c.mask;
}

class SetupFinishingTest : public ze::testing::UiStateTest {};

// The hole setting works as a position in the unit's choices: with unit 0x01, position 1 is
// 0x10000, so 0x00000011 becomes 0x00010011. In the four other cases the high word is cleared and
// the low word kept, as in 0x00310411 to 0x00000411.
TEST_F(SetupFinishingTest, ThePunchBitsFollowTheHoleCountOrTheWholeWordIsCleared) {
  struct Case {
    const char* what;
    BYTE unit, holes;
    LONG layout;
    DWORD before, after;
  } cases[] = {
      {"one kind of punch", 0x01, 1, 0, 0x00000011, 0x00010011},
      {"no holes chosen: the side bits go too", 0x01, 0, 0, 0x00310411, 0x00000411},
      {"a count past the list", 0x01, 5, 0, 0x00210011, 0x00000011},
      {"a booklet takes no punch", 0x01, 1, 1, 0x00210011, 0x00000011},
      {"no punch unit", 0x00, 1, 0, 0x00210011, 0x00000011},
  };
  for (const Case& c : cases) {
    dm_->punchUnit = c.unit;
    dm_->punchHoles = c.holes;
    dm_->layoutMode.set(c.layout);
    dm_->finishing.set(c.before);
    ReconcileSetupPunch(&state_);
    EXPECT_EQ(dm_->finishing.get(), c.after) << c.what;
  }
}

INT_PTR CALLBACK Plain(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(SetupFinishingTest, TheFinishingListTakesTheValuesOfTheFinisherType) {
  state_.strings = LoadResourceLibrary(u"ZEBJSENU.DLL");
  state_.dialogs = LoadResourceLibrary(u"ZEBJRENU.DLL");
  const void* t = FindResDialogResource(state_.dialogs, 200, FindResourceSlot(state_.dialogs));
  ASSERT_NE(t, nullptr);
  HWND page = CreateDialogIndirectParamW(nullptr, t, nullptr, Plain, 0);
  struct Case {
    WORD type;
    DWORD x;
  } cases[] = {{0x08, 0x240000}, {0x10, 0x240000}, {0x04, 0x220000}, {0x01, 0x210000}};
  for (const Case& c : cases) {
    state_.caps.finisherType.set(c.type);
    dm_->finishing.set(c.x);
    // The result is the position selected: the finishing value is the case's x, which stands
    // fourth in the list.
    EXPECT_EQ(FillFinishingCombo(page, &state_), 3) << c.type;
    std::vector<DWORD> data;
    for (int k = 0; k < 5; ++k) data.push_back(static_cast<DWORD>(SendDlgItemMessageW(page, 245, CB_GETITEMDATA, k, 0)));
    // For x = 0x240000 the entries are 0, 1, 0x240001, 0x240000 and 0x140000.
    EXPECT_EQ(data, (std::vector<DWORD>{0, 1, c.x + 1, c.x, c.x - 0x100000})) << c.type;
  }
  dm_->finishing.set(0x12345);
  EXPECT_EQ(FillFinishingCombo(page, &state_), 0) << "a value the list lacks";
  DestroyWindow(page);
  HWND bare = CreateDialogIndirectParamW(nullptr, FindResDialogResource(state_.dialogs, 100, FindResourceSlot(state_.dialogs)),
                                         nullptr, Plain, 0);
  EXPECT_EQ(FillFinishingCombo(bare, &state_), 0) << "the setup page has no list";
  DestroyWindow(bare);
  FreeResourceLibrary(state_.strings);
  FreeResourceLibrary(state_.dialogs);
}

}  // namespace
