/*
 * Drives the watermark list and edit dialogs without a user and checks what they leave in the
 * DEVMODE part, the INI entries and the edited definition. Each test first queues a callback for a
 * dialog id and then runs the dialog; the callback receives the window, works its controls and
 * ends it with a button. A dialog opened from within another needs its answer queued before the
 * action that opens it. The list tests start from stored definitions, the edit tests from one
 * entry passed in directly, and the last test reads the preview's data block.
 */
#include <functional>

#include "driver/common/controls/watermark_preview.h"
#include "driver/common/dialogs/watermark_dialog.h"
#include "platform/memory/memory.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/spin.h"
#include "xpsplugin/watermark/tests/xps_watermark_fixture.h"
#include "xpsplugin/watermark/xps_watermark_dialog.h"

namespace {

using Dialog = std::function<void(HWND)>;

// Helpers for both dialogs: id 901 is the list dialog and id 1000 the edit dialog. The sheet
// state, DEVMODE part and INI access come from the base fixture, so consecutive runs within one
// test see what the earlier run left behind.
class XpsWatermarkDialogTest : public ze::testing::XpsWatermarkTest {
 protected:
  // Two stored definitions; the sheet open on them.
  void Stored() {
    Open();
    // The fields the tests rely on are size 40, angle 30, colour 255, offsets 5 and 6, weight 700,
    // italic 1, the face name, the text, and near the end position 1 and trim 2.
    WriteIni(u"W0000100", u"40,30,255,5,6,700,1,0,Arial,,Mark A,,,1,2,0");
    WriteIni(u"W0000200", u"50,-30,65280,0,0,400,0,1,Arial,,Mark B,,,3,0,0");
  }
  // Returns the dialog's own result, true after OK and false after Cancel. The callback is copied
  // into the queue, but what it captures by reference must outlive the run.
  bool RunList(Dialog answer) {
    ze::ui::QueueDialogAnswerFor(901, [answer](const ze::ui::ModalDialog& d) { answer(d.window); });
    return XpsRunWatermarkDialog(nullptr, state_.get());
  }
  // Only queues; the dialog appears when New or Edit is pressed. It therefore has to be called
  // inside the list dialog's answer, before that button press.
  static void QueueEdit(Dialog answer) {
    ze::ui::QueueDialogAnswerFor(1000, [answer](const ze::ui::ModalDialog& d) { answer(d.window); });
  }
  static LRESULT Selected(HWND d) { return SendDlgItemMessageW(d, kWatermarkList, LB_GETCURSEL, 0, 0); }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[128] = {};
    GetDlgItemTextW(d, id, t, 128);
    return t;
  }
  // Reads the text from the DEVMODE part rather than from a control, so it shows what a dialog has
  // really stored.
  std::u16string PartText() {
    WCHAR t[64] = {};
    part_.watermarkText.copy(t, 64);
    return t;
  }
};

TEST_F(XpsWatermarkDialogTest, ChoosingADefinitionWritesEveryWatermarkField) {
  Stored();
  EXPECT_TRUE(RunList([&](HWND d) {
    EXPECT_EQ(Text(d, 913), u"New...");
    // Three lines: the "no watermark" entry at index 0 and the two stored definitions after it.
    EXPECT_EQ(SendDlgItemMessageW(d, kWatermarkList, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Selected(d), 0);
    // Entry 0 is not a definition, so there is nothing to edit until another line is chosen.
    EXPECT_FALSE(Enabled(d, kWatermarkEdit));
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, 1));
    EXPECT_TRUE(Enabled(d, kWatermarkEdit));
    EXPECT_TRUE(Enabled(d, kWatermarkDelete));
    ze::ui::PressButton(d, kWatermarkFirstPage);
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(PartText(), u"Mark A");
  WCHAR name[20] = {};
  part_.watermarkName.copy(name, 20);
  EXPECT_EQ(std::u16string(name), u"W0000100");
  EXPECT_EQ(part_.watermarkSize.get(), 40);
  EXPECT_EQ(part_.watermarkAngle.get(), 30);
  EXPECT_EQ(part_.watermarkColor.get(), 255u);
  EXPECT_EQ(part_.watermarkOffsetX.get(), 5);
  EXPECT_EQ(part_.watermarkOffsetY.get(), 6);
  EXPECT_EQ(part_.watermarkWeight.get(), 700);
  EXPECT_EQ(part_.watermarkItalic, 1);
  EXPECT_EQ(part_.watermarkPosition.get(), 1);
  EXPECT_EQ(part_.watermarkTrim.get(), 2);
  // Bit 0 says that a watermark is on, bit 1 that it is for the first page only; the press on the
  // first-page button accounts for the second.
  EXPECT_EQ(part_.watermarkFlags.get() & 0x3, 0x3);
  // Opened again on it; entry 0 means no watermark: bit 0 goes, the other
  // fields get the default entry's values (empty name and text).
  EXPECT_TRUE(RunList([&](HWND d) {
    EXPECT_EQ(Selected(d), 1);
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, 0));
    EXPECT_FALSE(Enabled(d, kWatermarkDelete));
    EXPECT_FALSE(Enabled(d, kWatermarkFirstPage));
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(part_.watermarkFlags.get() & 0x1, 0);
  EXPECT_EQ(PartText(), u"");
  part_.watermarkName.copy(name, 20);
  EXPECT_EQ(name[0], 0);
}

// Another sheet's list dialog opened over the first and closed again, by OK
// or Cancel, leaves the first its own sheet: the first one's choice and
// first-page switch after it reach its own DEVMODE part, never the other's.
TEST_F(XpsWatermarkDialogTest, AListDialogKeepsItsSheetWhileAnotherComesAndGoes) {
  Stored();
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    // Resets what the previous pass stored, so the second pass does not begin with both bits
    // already set.
    part_.watermarkFlags.set(0);
    OemDevmodePart otherPart = part_;
    DEVMODEW otherPub = pub_;
    OEMUIPSPARAM otherParam = param_;
    // The copied parameter block still points at the first sheet's DEVMODE. Without redirecting
    // both pointers the two dialogs would write to the same part and the test could not tell them
    // apart.
    otherParam.pOEMDM = &otherPart;
    otherParam.pPublicDM = &otherPub;
    XpsSheetState other = *state_;
    // The second sheet starts with an empty list instead of the copied one, so that it fills its
    // own, which is cleared at the end of the pass.
    other.watermarkList = {};
    other.psParam = &otherParam;
    EXPECT_TRUE(RunList([&](HWND d) {
      ze::ui::QueueDialogAnswerFor(901, [&](const ze::ui::ModalDialog& e) {
        ASSERT_TRUE(ze::ui::ChooseListItem(e.window, kWatermarkList, 2));
        ze::ui::PressButton(e.window, secondEnd);
      });
      EXPECT_EQ(XpsRunWatermarkDialog(d, &other), secondEnd == IDOK);
      // The first dialog makes its choice only after the second has closed. Had the second run
      // replaced the first one's sheet, this choice would end up in otherPart.
      ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, 1));
      ze::ui::PressButton(d, kWatermarkFirstPage);
      ze::ui::PressButton(d, IDOK);
    }));
    EXPECT_EQ(PartText(), u"Mark A");
    EXPECT_EQ(part_.watermarkFlags.get() & 0x3, 0x3);
    WCHAR otherText[64] = {};
    otherPart.watermarkText.copy(otherText, 64);
    EXPECT_EQ(std::u16string(otherText), secondEnd == IDOK ? u"Mark B" : u"");
    // The second dialog chose a definition but did not press the first-page button, so OK sets bit
    // 0 alone.
    EXPECT_EQ(otherPart.watermarkFlags.get() & 0x3, secondEnd == IDOK ? 0x1 : 0x0);
    HandleListClear(&other.watermarkList);
  }
}

TEST_F(XpsWatermarkDialogTest, NewRunsTheEditDialogAndIsRefusedAtSeventeen) {
  Stored();
  EXPECT_TRUE(RunList([&](HWND d) {
    // The edit answer has to be waiting before New is pressed, because the press runs the edit
    // dialog to its end before it returns.
    QueueEdit([&](HWND e) {
      EXPECT_FALSE(Enabled(e, IDOK));  // entry 0 has no text
      ASSERT_TRUE(ze::ui::TypeText(e, 1011, u"Draft"));
      EXPECT_TRUE(Enabled(e, IDOK));
      ze::ui::PressButton(e, IDOK);
    });
    ze::ui::PressButton(d, kWatermarkNew);
    EXPECT_EQ(SendDlgItemMessageW(d, kWatermarkList, LB_GETCOUNT, 0, 0), 4);
    // The new definition is appended after the three existing lines and selected at once, so OK
    // takes it without a further choice.
    EXPECT_EQ(Selected(d), 3);
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(PartText(), u"Draft");
  // 'D' 'r' 'a' 'f' 't' = 68 + 114 + 97 + 102 + 116.
  EXPECT_EQ(IniValue(u"W0000497").substr(0, 3), u"72,");

  // Seventeen entries (the default entry and sixteen): New warns, no edit.
  for (int i = 0; i < 13; ++i)
    WriteIni(ze::FormatW(u"W%07d", 3000 + i), u"72,45,0,0,0,400,0,1,Arial,,more,,,3,0,0");
  // The sheet state already holds a loaded list, so the thirteen entries just written become
  // visible only after clearing and loading again. The default entry, Mark A, Mark B, Draft and
  // these thirteen make seventeen.
  HandleListClear(&state_->watermarkList);
  XpsLoadWatermarkList(state_.get());
  ASSERT_EQ(state_->watermarkList.count, 17);
  // Discards boxes recorded earlier, so that the count below covers only this run.
  ze::ui::TakeMessageBoxes();
  RunList([&](HWND d) {
    ze::ui::PressButton(d, kWatermarkNew);
    ze::ui::PressButton(d, IDCANCEL);
  });
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"No more watermarks can be added.");
}

TEST_F(XpsWatermarkDialogTest, CancelReloadsTheListButKeepsTheEditedChoice) {
  Stored();
  // The first run makes entry 2 the sheet's current watermark; the second part depends on editing
  // the definition that is in use.
  EXPECT_TRUE(RunList([&](HWND d) {
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, 2));
    ze::ui::PressButton(d, IDOK);
  }));
  // The chosen entry edited, then the dialog cancelled.
  EXPECT_FALSE(RunList([&](HWND d) {
    EXPECT_EQ(Selected(d), 2);
    QueueEdit([&](HWND e) {
      EXPECT_EQ(Text(e, 1011), u"Mark B");
      EXPECT_EQ(Text(e, 1013), u"50");
      SetDlgItemTextW(e, 1011, u"Mark C");
      ze::ui::PressButton(e, IDOK);
    });
    ze::ui::PressButton(d, kWatermarkEdit);
    WCHAR line[64] = {};
    SendDlgItemMessageW(d, kWatermarkList, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(std::u16string(line), u"Mark C");
    ze::ui::PressButton(d, IDCANCEL);
  }));
  // The INI and the list are as they were; the DEVMODE keeps the edit.
  EXPECT_EQ(IniValue(u"W0000200"), u"50,-30,65280,0,0,400,0,1,Arial,,Mark B,,,3,0,0");
  // Cancel does not take back everything: editing the chosen definition has already changed the
  // DEVMODE part, while the INI and the reloaded list still say "Mark B".
  EXPECT_EQ(PartText(), u"Mark C");
  const auto list = Entries();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(std::u16string(list[2].text), u"Mark B");
}

TEST_F(XpsWatermarkDialogTest, DeleteAsksAndTheConfirmedListIsWritten) {
  Stored();
  // Delete asks for confirmation while the button press is being handled, so the answer must be
  // queued before the dialog runs.
  ze::ui::QueueMessageBoxAnswer(IDYES);
  EXPECT_TRUE(RunList([&](HWND d) {
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, 1));
    ze::ui::PressButton(d, kWatermarkDelete);
    EXPECT_EQ(SendDlgItemMessageW(d, kWatermarkList, LB_GETCOUNT, 0, 0), 2);
    // The selection falls back to entry 0 once the chosen line is gone, which is why the watermark
    // bit is clear after OK.
    EXPECT_EQ(Selected(d), 0);
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(IniValue(u"W0000100"), u"");
  EXPECT_NE(IniValue(u"W0000200"), u"");
  EXPECT_EQ(part_.watermarkFlags.get() & 0x1, 0);
}

// Runs the edit dialog alone, on an entry owned by the test. The dialog works on that entry
// directly, so the tests can inspect it afterwards, even after Cancel.
class XpsWatermarkEditTest : public XpsWatermarkDialogTest {
 protected:
  // The edit dialog on `entry`, answered by `answer`; its result.
  bool RunEdit(WatermarkListEntry& entry, Dialog answer) {
    QueueEdit(answer);
    return XpsRunWatermarkEditDialog(nullptr, state_.get(), &entry);
  }
};

// Each edit run keeps its own definition: a second one opened and closed
// over the first leaves the first editing its own.
TEST_F(XpsWatermarkEditTest, AnEditRunKeepsItsEntryWhileAnotherComesAndGoes) {
  Open();
  WatermarkListEntry outer = Definition(u"Outer"), inner = Definition(u"Inner");
  EXPECT_TRUE(RunEdit(outer, [&](HWND d) {
    // Queued while the outer dialog is open, so the nested run takes it. It changes the size and
    // cancels, to show that neither step touches the outer entry.
    QueueEdit([](HWND n) {
      SetDlgItemTextW(n, 1013, u"20");
      ze::ui::PressButton(n, IDCANCEL);
    });
    EXPECT_FALSE(XpsRunWatermarkEditDialog(d, state_.get(), &inner));
    SetDlgItemTextW(d, 1011, u"Kept");
    SetDlgItemTextW(d, 1013, u"99");
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(std::u16string(outer.text), u"Kept");
  EXPECT_EQ(outer.size, 99);
  EXPECT_EQ(std::u16string(inner.text), u"Inner");
  EXPECT_EQ(inner.size, 20);  // what its controls wrote before Cancel
}

TEST_F(XpsWatermarkEditTest, TypedValuesAreCheckedAndSpinsWrap) {
  Open();
  WatermarkListEntry e = Definition(u"Top");
  // Size and angle start at their limits, 600 and -180, so that a single spin step is enough to
  // wrap each of them.
  e.size = 600;
  e.angle = -180;
  EXPECT_TRUE(RunEdit(e, [&](HWND d) {
    // A comma is refused as it is typed.
    ze::ui::TakeBeeps();
    ASSERT_TRUE(ze::ui::TypeText(d, 1011, u","));
    EXPECT_EQ(Text(d, 1011), u"Top");
    EXPECT_EQ(ze::ui::TakeBeeps(), 1);
    // Above the maximum: the spin wraps to the minimum.
    ASSERT_TRUE(ze::ui::Scroll(d, 2717, SB_LINEUP));
    EXPECT_EQ(Text(d, 1013), u"1");
    ASSERT_TRUE(ze::ui::Scroll(d, 2718, SB_LINEDOWN));
    EXPECT_EQ(Text(d, 1016), u"180");
    // The size left empty gets 72 back.
    SetDlgItemTextW(d, 1013, u"");
    // The empty size is replaced when the field loses the focus, not while it is being typed in,
    // so the test has to leave the field explicitly.
    ASSERT_TRUE(ze::ui::LeaveEdit(d, 1013));
    EXPECT_EQ(Text(d, 1013), u"72");
    // Clearing the text disables confirmation.
    SetDlgItemTextW(d, 1011, u"");
    EXPECT_FALSE(Enabled(d, IDOK));
    SetDlgItemTextW(d, 1011, u"Top");
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(e.size, 72);
  EXPECT_EQ(e.angle, 180);
}

TEST_F(XpsWatermarkEditTest, RepeatedPlacementDisablesOffsetsAndFrames) {
  Open();
  WatermarkListEntry e = Definition(u"Copy");
  e.offsetX = 40;
  e.trim = 2;
  EXPECT_TRUE(RunEdit(e, [&](HWND d) {
    EXPECT_EQ(SendDlgItemMessageW(d, 1031, CB_GETCOUNT, 0, 0), 7);  // no job-information entry here
    EXPECT_EQ(IsDlgButtonChecked(d, 2720), BST_CHECKED);             // an offset is set
    // Choosing another position resets the offset from 40 to 0, but for position 6 the offset
    // fields stay usable.
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 1031, 6));
    EXPECT_EQ(Text(d, 1034), u"0");
    EXPECT_TRUE(Enabled(d, 1034));
    ze::ui::PressButton(d, 1023);
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(e.basePosition, 6);
  EXPECT_EQ(e.offsetX, 0);
  EXPECT_EQ(e.trim, 2);
  // Position 7, offered with the job-information entry, turns them off.
  SetKey("ZEXW9600.CUS", "WATERMARK", "UDJobInfo", "1");
  // The dialog goes by loaded model data, so the changed key has an effect only after this reload;
  // the position list then grows from 7 to 8 entries.
  XpsLoadModelData(ze::testing::kA3Model, nullptr, TRUE);
  EXPECT_TRUE(RunEdit(e, [&](HWND d) {
    ASSERT_EQ(SendDlgItemMessageW(d, 1031, CB_GETCOUNT, 0, 0), 8);
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 1031, 7));
    for (int id : {1033, 1034, 1035, 1036, 1037, 1038, 1021, 1024}) EXPECT_FALSE(Enabled(d, id)) << id;
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(e.basePosition, 7);
}

TEST_F(XpsWatermarkEditTest, FontSizesAreBoundedAndTheLastInformationItemStays) {
  Open();
  WatermarkListEntry e = Definition(u"Info");
  // One item bit is set beside 0x1000, so exactly one box is ticked, as the check on the last
  // remaining item needs.
  e.infoItems = 0x1001;
  // The font chooser reports tenths of a point: 7000 means 700 points and is held at 600, 5 means
  // half a point and is raised to 1.
  for (auto [tenths, size] : {std::pair{7000, 600}, {5, 1}}) {
    ze::ui::QueueFontAnswer([tenths = tenths](CHOOSEFONTW& c) {
      EXPECT_EQ(c.Flags, 0x40043u);
      lstrcpynW(c.lpLogFont->lfFaceName, u"DejaVu Sans", 32);
      c.lpLogFont->lfWeight = 700;
      c.iPointSize = tenths;
      return true;
    });
    EXPECT_TRUE(RunEdit(e, [&](HWND d) {
      EXPECT_FALSE(Enabled(d, 1011));   // the job-information entry's text is not edited
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 1041)));
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1021)));
      ze::ui::PressButton(d, 1018);
      // The only item ticked: unticking it is undone.
      ze::ui::PressButton(d, 1041);
      EXPECT_EQ(IsDlgButtonChecked(d, 1041), BST_CHECKED);
      ze::ui::PressButton(d, 1043);
      ze::ui::PressButton(d, IDOK);
    }));
    EXPECT_EQ(e.size, size);
    EXPECT_EQ(std::u16string(e.faceName), u"DejaVu Sans");
    EXPECT_EQ(e.weight, 700);
    // Goes back to a single ticked item before the second pass, because the run has worked the
    // item boxes.
    e.infoItems = 0x1001;
  }
  // The colour chooser: the choice taken, the custom colours written back
  // even when cancelled.
  ze::ui::QueueColorAnswer([](CHOOSECOLORW& c) {
    c.rgbResult = 0x00336699;
    c.lpCustColors[3] = 0x010203;
    return true;
  });
  // The button is pressed twice, so two answers are queued and taken in order: the first accepts a
  // colour, the second cancels and must leave that colour in place.
  ze::ui::QueueColorAnswer([](CHOOSECOLORW&) { return false; });
  EXPECT_FALSE(RunEdit(e, [&](HWND d) {
    ze::ui::PressButton(d, 1019);
    ze::ui::PressButton(d, 1019);
    ze::ui::PressButton(d, IDCANCEL);
  }));
  // The chosen colour remains although the edit dialog was cancelled, since its controls write to
  // the entry as they change.
  EXPECT_EQ(e.color, 0x00336699u);
  DWORD colors[16];
  XpsLoadCustomColors(colors);
  EXPECT_EQ(colors[3], 0x010203u);
}

}  // namespace

namespace {

// Builds on the base fixture directly and stores no definitions, so the built-in information entry
// is at index 1 of the list.
class XpsWatermarkPreviewTextTest : public ze::testing::XpsWatermarkTest {};

TEST_F(XpsWatermarkPreviewTextTest, TheJobInformationEntryShowsItsItemNames) {
  // Set before the sheet is opened, so no separate reload of the model data is needed here.
  SetKey("ZEXW9600.CUS", "WATERMARK", "UDJobInfo", "1");
  Open();
  ze::ui::QueueDialogAnswerFor(901, [](const ze::ui::ModalDialog& m) {
    HWND d = m.window;
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, 1));
    // The built-in information entry cannot be deleted.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kWatermarkDelete)));
    HWND preview = GetDlgItem(d, kWatermarkPreviewItem);
    // The preview control keeps a global memory handle in its extra window bytes at offset 0. The
    // block is only read here, and it has to be unlocked again before OK is pressed.
    HGLOBAL h = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(preview, 0));
    ASSERT_NE(h, nullptr);
    const auto* block = static_cast<const WatermarkPreviewData*>(GlobalLock(h));
    EXPECT_EQ(std::u16string(block->text), u"User Name Print Date Print Time");
    EXPECT_EQ(block->size, 50);
    // A4 is 210 by 297 mm, or 595.28 by 841.89 points; both are cut to whole points, so the height
    // is 841 and not 842.
    EXPECT_EQ(block->paperWidth, 595);  // A4 in points
    EXPECT_EQ(block->paperHeight, 841);
    GlobalUnlock(h);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_TRUE(XpsRunWatermarkDialog(nullptr, state_.get()));
  // 0x1007 is 0x1000 with three low bits set, in line with the three item names in the preview
  // text.
  EXPECT_EQ(part_.watermarkOptions.get(), 0x1007);
}

}  // namespace
