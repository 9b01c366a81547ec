// The user paper list dialog reads again only what the user typed: a
// stored paper shown in inches keeps its exact size when another field
// is replaced.

#include <cstring>

#include "driver/common/dialogs/user_paper_dialog.h"
#include "driver/core/language.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "driver/pcl/ui/user_paper_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace {

class UserPaperMaskTest : public ze::testing::UiStateTest {
 protected:
  void SetUp() override {
    UiStateTest::SetUp();
    state_.strings = LoadResourceLibrary(u"ZEBJSENU.DLL");
    state_.dialogs = LoadResourceLibrary(u"ZEBJRENU.DLL");
    ReloadUserPaperList();
    ze::ui::ClearDialogAnswers();
    // Taking the boxes empties the record, so the later check for none sees just those raised by
    // this test.
    ze::ui::TakeMessageBoxes();
  }
  void TearDown() override {
    FreeResourceLibrary(state_.strings);
    FreeResourceLibrary(state_.dialogs);
    UiStateTest::TearDown();
  }
  // One stored paper of 210.0 x 297.0 mm, shown in inches (8.27 x 11.69).
  WORD StoreInchPaper() {
    PaperListResult r;
    BeginPaperListResult(&state_, false, r);
    for (WORD id : r.startIds) r.finalIds.push_back(id);
    // The stored papers keep their ids, and the new one goes last under -1, the same id its record
    // carries below.
    r.finalIds.push_back(-1);
    UserPaperRecord p{};
    p.id.set(static_cast<WORD>(-1));
    p.name.set(u"Sheet", 40);
    // Sizes are in tenths of a millimetre: 2100 is 210.0 mm.
    p.width.set(2100);
    p.length.set(2970);
    p.inch.set(1);
    std::vector<BYTE> bytes(sizeof p);
    std::memcpy(bytes.data(), &p, sizeof p);
    r.edited.push_back(bytes);
    EXPECT_EQ(StoreUserPaperList(nullptr, &state_, r), PaperStoreStatus::kStored);
    WORD count[2] = {};
    // The first query gives the count that sizes the id buffer for the second. The new paper was
    // appended last, so its real id is read from the last place.
    QueryUserPaperList(&state_.caps, 1 | kQueryNoFilter, count, 0, state_.strings);
    std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
    QueryUserPaperList(&state_.caps, 2 | kQueryNoFilter, ids.data(), 0, state_.strings);
    return ids[count[0] - 1];
  }
};

// 11.69 inches read back is 11.69 x 254 = 2969.26 tenths, not 2970, and 8.27 gives 2100.58. The
// length therefore exposes a reread text even if the width were truncated to 2100.
TEST_F(UserPaperMaskTest, ARenameKeepsTheSizeAnInchTextWouldRound) {
  const WORD id = StoreInchPaper();
  PaperListResult result;
  BeginPaperListResult(&state_, false, result);
  UserPaperRequest q;
  q.caps = &state_.caps;
  q.strings = state_.strings;
  q.maxPapers = 32;
  q.result = &result;
  // Queued before the dialog opens, because ResDialogBox returns only after the dialog has ended.
  ze::ui::QueueDialogAnswerFor(2000, [&](const ze::ui::ModalDialog& m) {
    HWND d = m.window;
    const LRESULT n = SendDlgItemMessageW(d, 2010, LB_GETCOUNT, 0, 0);
    // The row is found by the paper id in its item data, since the list position is not the id.
    for (LRESULT i = 0; i < n; ++i)
      if (SendDlgItemMessageW(d, 2010, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == id)
        ze::ui::ChooseListItem(d, 2010, static_cast<int>(i));
    WCHAR shown[16] = {};
    GetDlgItemTextW(d, 2014, shown, 16);
    EXPECT_EQ(std::u16string(shown), u"8.27");
    // Selects the whole old name, so the typed text replaces it instead of adding to it.
    SendDlgItemMessageW(d, 2012, EM_SETSEL, 0, -1);
    ze::ui::TypeText(d, 2012, u"Renamed");
    ze::ui::PressButton(d, 2051);
    EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
    ze::ui::PressButton(d, IDOK);
  });
  ASSERT_EQ(ResDialogBox(state_.dialogs, 2000, nullptr, DialogDm_UdefPaper, reinterpret_cast<LPARAM>(&q)), IDOK);
  ASSERT_EQ(result.edited.size(), 1u);
  UserPaperRecord out{};
  std::memcpy(&out, result.edited[0].data(), sizeof out);
  WCHAR name[40] = {};
  out.name.copy(name, 40);
  EXPECT_EQ(std::u16string(name), u"Renamed");
  EXPECT_EQ(out.width.get(), 2100);
  EXPECT_EQ(out.length.get(), 2970);
}

}  // namespace
