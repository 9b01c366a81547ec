/*
 * Checks the verdict function on its own with a table of measurements, then runs the real dialog
 * procedure over an in-memory DEVMODE block. Free disk and memory are scripted through environment
 * variables set before the dialog opens, so the verdicts do not depend on the machine. A callback
 * queued ahead of the modal box plays the user; checks inside it see the live dialog and its
 * writes to the block, and checks after the box returns see what closing left behind.
 */
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/common/dialogs/pc_environment.h"
#include "driver/core/tests/core_fixture.h"
#include "platform/module/module.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"

namespace {

TEST(PcEnvironment, VerdictsAgainstTheThresholds) {
  struct Case {
    const char* what;
    PcEnvironmentMeasures m;
    WORD disk, memory;
    std::vector<UINT> texts;
  } cases[] = {
      {"equal free space gives no warning", {true, 100, true, 50, 50}, 100, 100, {10200}},
      {"both: disk, memory, then the advice", {true, 99, true, 10, 10}, 100, 100, {10201, 10202, 10204}},
      {"memory only", {true, 500, true, 10, 10}, 100, 100, {10202, 10204}},
      {"a threshold of 0 never warns", {true, 0, true, 0, 0}, 0, 0, {10200}},
      {"what cannot be measured cannot warn", {false, 0, false, 0, 0}, 100, 100, {10200}},
      {"physical and page file count together", {true, 100, true, 60, 40}, 0, 100, {10200}},
  };
  // The comparison is strict: 100 free against a threshold of 100 passes, 99 warns. Memory is the
  // sum of the two last figures, so 10 + 10 = 20 fails against 100 while 60 + 40 just reaches it.
  // Any warning brings the closing advice 10204, and without one the list is 10200 alone.
  for (const Case& c : cases) EXPECT_EQ(PcEnvironmentVerdict(c.m, c.disk, c.memory), c.texts) << c.what;
}

// The dialog on a template of its controls, with scripted measurements.
class PcEnvironmentTest : public ze::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Zeroed afresh for each test, so the kind at 1096 starts as general and the warning at 1098
    // as off unless the test sets them.
    dm_.assign(4424, 0);
    Set(1100, 1000);  // general: disk, memory
    Set(1102, 256);
    Set(1106, 4000);  // DTP
    Set(1108, 2048);
    r_.devmode = dm_.data();
    r_.strings = LoadLibraryW(u"ZEBJSENU.DLL");
    ASSERT_NE(r_.strings, nullptr);
    // The figures lie between the two sets of thresholds: 2000 passes 1000 but not 4000, and 512 +
    // 1024 = 1536 passes 256 but not 2048. Changing the kind alone therefore turns a clean verdict
    // into both warnings.
    setenv("ZE_SCRIPTED_DISK_FREE_MB", "2000", 1);
    setenv("ZE_SCRIPTED_MEMORY_FREE_MB", "512,1024", 1);
  }
  void TearDown() override {
    unsetenv("ZE_SCRIPTED_DISK_FREE_MB");
    unsetenv("ZE_SCRIPTED_MEMORY_FREE_MB");
    // An answer left over from a test that stopped early would otherwise be played to the next
    // test's dialog.
    ze::ui::ClearDialogAnswers();
    FreeLibrary(r_.strings);
    CoreTest::TearDown();
  }
  void Set(size_t at, WORD v) { std::memcpy(dm_.data() + at, &v, 2); }
  // Reads the low byte first, which matches the WORD that Set copies in on a little-endian
  // machine.
  WORD Get(size_t at) const { return static_cast<WORD>(dm_[at] | (dm_[at + 1] << 8)); }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[256] = {};
    GetDlgItemTextW(d, id, t, 256);
    return t;
  }
  INT_PTR Run(std::function<void(HWND)> user) {
    // The answer must be queued before Box, because the modal call does not return until the
    // callback has pressed a button that ends the dialog. The queued lambda holds its own copy of
    // the user's function.
    ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) { user(d.window); });
    return Box(&r_, nullptr);
  }
  // The dialog over `r`, owned by `parent`.
  static INT_PTR Box(PcEnvironmentRequest* r, HWND parent) {
    ze::ui::DialogTemplate t;
    for (DWORD id : {1712u, 1715u, 1718u, 1731u, 1721u, 1722u, 1723u, 1u, 2u}) {
      ze::ui::DialogItem i;
      i.id = id;
      i.window_class.ordinal = id == 1721 || id == 1722 || id == 1723 || id < 3 ? ZE_CLASS_BUTTON : ZE_CLASS_STATIC;
      // 1723 is a plain BS_CHECKBOX, which does not toggle itself when clicked; the dialog
      // procedure has to set its mark. The two radio buttons are automatic.
      i.style = WS_CHILD | WS_VISIBLE | (id == 1723 ? BS_CHECKBOX : id == 1721 || id == 1722 ? BS_AUTORADIOBUTTON : 0);
      t.items.push_back(i);
    }
    const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
    // The procedure receives the bare pointer with WM_INITDIALOG, so the request must live until
    // the box closes. The modal call guarantees that for a caller's local.
    return DialogBoxIndirectParamW(nullptr, bytes.data(), parent, PcEnvironmentCheckDlgProc, reinterpret_cast<LPARAM>(r));
  }
  std::vector<BYTE> dm_;
  PcEnvironmentRequest r_;
};

TEST_F(PcEnvironmentTest, TheKindChoosesTheThresholdsAndCancelPutsBothBack) {
  Set(1098, 1);
  std::u16string general, dtp, afterToggle, disk, physical;
  EXPECT_EQ(Run([&](HWND d) {
              general = Text(d, 1731);
              disk = Text(d, 1712);
              physical = Text(d, 1715);
              ze::ui::PressButton(d, 1722);
              dtp = Text(d, 1731);
              ze::ui::PressButton(d, 1723);  // the verdict stays as it is
              afterToggle = Text(d, 1731);
              // The choices are in the DEVMODE already, before OK is pressed. Cancel therefore
              // cannot simply drop them but has to write the opening values back, as the last two
              // checks confirm.
              EXPECT_EQ(Get(1096), 1);
              EXPECT_EQ(Get(1098), 0);
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(disk, u"2000");
  EXPECT_EQ(physical, u"512");
  EXPECT_EQ(general, u"This computer meets the printing requirements.");
  EXPECT_EQ(dtp, u"The spool drive has too little free space.\r\nThe computer has too little free memory.\r\n"
                 u"Large documents may not print.");
  EXPECT_EQ(afterToggle, dtp);
  EXPECT_EQ(Get(1096), 0);
  EXPECT_EQ(Get(1098), 1);
}

// A second dialog over another DEVMODE, opened over the first and closed
// again, leaves the first what it had at opening: the first one's Cancel puts
// back its own kind and warning, not the other's.
TEST_F(PcEnvironmentTest, ADialogKeepsItsCancelValuesWhileAnotherComesAndGoes) {
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    Set(1096, 0);
    Set(1098, 1);
    // Copied after the thresholds were set, so both blocks judge alike and differ just in kind and
    // warning.
    std::vector<BYTE> other = dm_;
    other[1096] = 1, other[1097] = 0;  // DTP, no warning
    other[1098] = 0, other[1099] = 0;
    PcEnvironmentRequest otherRequest = r_;
    otherRequest.devmode = other.data();
    EXPECT_EQ(Run([&](HWND d) {
                ze::ui::PressButton(d, 1722);
                // Queued from inside the first dialog's answer, so it goes to the next box to
                // open, which is the nested one.
                ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& e) {
                  ze::ui::PressButton(e.window, 1721);
                  ze::ui::PressButton(e.window, secondEnd);
                });
                EXPECT_EQ(Box(&otherRequest, d), secondEnd);
                ze::ui::PressButton(d, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(Get(1096), 0);
    EXPECT_EQ(Get(1098), 1);
    // OK keeps the general kind picked in the second dialog and Cancel returns it to DTP. The
    // warning was not touched there, so it stays 0 either way.
    EXPECT_EQ(other[1096], secondEnd == IDOK ? 0 : 1);
    EXPECT_EQ(other[1098], 0);
  }
}

TEST_F(PcEnvironmentTest, AMeasurementThatFailsLeavesItsItemAndCannotWarn) {
  // Replaces the figure from SetUp before the dialog opens; TearDown removes the variable, so the
  // failure does not reach later tests.
  setenv("ZE_SCRIPTED_DISK_FREE_MB", "fail", 1);
  std::u16string disk;
  Run([&](HWND d) {
    disk = Text(d, 1712);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(disk, u"");
  EXPECT_FALSE(MeasurePcEnvironment().diskKnown);
}

}  // namespace
