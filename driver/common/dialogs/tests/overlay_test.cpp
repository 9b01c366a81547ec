/*
 * Exercises overlay definitions from their INI section up to the dialogs that choose and edit
 * them, and a test print that uses one. Three stores have to agree: the section, the in-memory
 * list loaded from it, and the devmode, which holds four slots of chosen ids and a mode. The
 * dialog tests fill what they need, open a dialog modally and let a queued callback act as the
 * user, then check the slots and the text of the INI. An answer to a message box has to be queued
 * before the button press that raises it. The print tests use a fixture of their own, with a
 * recording device in place of the real driver.
 */
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/common/dialogs/overlay_dialog.h"
#include "driver/core/tests/oracle.h"
#include "driver/core/tests/printer_fixture.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_dc.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"

namespace {

using ze::testing::ReadIni;
using ze::testing::ValueOf;

// Each copy takes size + 1 units so that the terminator goes along. The lengths are not checked,
// so the strings must fit the fixed fields of the struct.
OverlayDefinition Definition(DWORD id, const std::u16string& name, const std::u16string& forms, DWORD mode,
                             const std::u16string& pages = u"") {
  OverlayDefinition d{};
  d.id = id;
  std::memcpy(d.name, name.c_str(), (name.size() + 1) * 2);
  std::memcpy(d.forms, forms.c_str(), (forms.size() + 1) * 2);
  d.mode = mode;
  std::memcpy(d.pages, pages.c_str(), (pages.size() + 1) * 2);
  return d;
}

ze::ui::DialogItem Item(DWORD id, WORD atom, DWORD style = 0) {
  ze::ui::DialogItem i;
  i.id = id;
  i.window_class.ordinal = atom;
  i.style = WS_CHILD | WS_VISIBLE | style;
  i.cx = 100;
  i.cy = 60;
  return i;
}
// A list view is registered by class name and has no predefined atom, so the atom 0 given to Item
// is replaced by the name. Report style is what gives the rows their columns, which Cell reads.
ze::ui::DialogItem List(DWORD id) {
  ze::ui::DialogItem i = Item(id, 0, LVS_REPORT);
  i.window_class = {WC_LISTVIEWW, 0};
  return i;
}

std::vector<BYTE> ChooserTemplate() {
  ze::ui::DialogTemplate t;
  t.items = {Item(kOverlayPrinting, ZE_CLASS_BUTTON, BS_CHECKBOX), List(kOverlayChosen), List(kOverlayDefined),
             Item(kOverlayAdd, ZE_CLASS_BUTTON), Item(kOverlayRemove, ZE_CLASS_BUTTON),
             Item(kOverlayDefinitions, ZE_CLASS_BUTTON), Item(kOverlayTest, ZE_CLASS_BUTTON), Item(20, ZE_CLASS_BUTTON),
             Item(IDOK, ZE_CLASS_BUTTON), Item(IDCANCEL, ZE_CLASS_BUTTON)};
  return ze::ui::BuildDialogTemplate(t);
}

std::vector<BYTE> EditorTemplate() {
  ze::ui::DialogTemplate t;
  t.items = {List(kOverlayEditList),         Item(kOverlayEditAdd, ZE_CLASS_BUTTON),
             Item(kOverlayEditDelete, ZE_CLASS_BUTTON), Item(kOverlayEditSave, ZE_CLASS_BUTTON),
             Item(kOverlayEditName, ZE_CLASS_EDIT),     Item(kOverlayEditForms, ZE_CLASS_EDIT),
             Item(kOverlayEditMode, ZE_CLASS_COMBOBOX), Item(kOverlayEditPages, ZE_CLASS_EDIT),
             Item(IDOK, ZE_CLASS_BUTTON),               Item(IDCANCEL, ZE_CLASS_BUTTON)};
  return ze::ui::BuildDialogTemplate(t);
}

std::u16string Text(HWND d, int id) {
  WCHAR t[300] = {};
  GetDlgItemTextW(d, id, t, 300);
  return t;
}
// An empty text is typed as a backspace over the selection, since typing nothing would leave the
// old text standing.
void Retype(HWND d, int id, const std::u16string& text) {
  SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
  ze::ui::TypeText(d, id, text.empty() ? u"\b" : text);
}
int Rows(HWND d, int id) { return static_cast<int>(SendDlgItemMessageW(d, id, LVM_GETITEMCOUNT, 0, 0)); }
// The row travels in wParam and the column in iSubItem. The buffer starts zeroed, so a cell
// without text comes back as an empty string.
std::u16string Cell(HWND d, int id, int row, int column) {
  WCHAR t[300] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = t;
  item.cchTextMax = 300;
  SendDlgItemMessageW(d, id, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return t;
}
void SelectRow(HWND d, int id, int row, bool on = true) {
  LVITEMW s{};
  // The mask limits the change to the selection bit, so the focus and other states of the row stay
  // as they are.
  s.stateMask = LVIS_SELECTED;
  s.state = on ? LVIS_SELECTED : 0;
  SendDlgItemMessageW(d, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&s));
}

// Gives each test an empty definition list, a zeroed devmode buffer and no message boxes left from
// before. An id of 0 in a slot means the slot is empty.
class OverlayTest : public ze::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    store_ = {MachineIniPath(), u"Defined Overlay"};
    HandleListInit(&list_, sizeof(OverlayDefinition));
    dm_.assign(4424, 0);
    ze::ui::TakeMessageBoxes();
  }
  void TearDown() override {
    HandleListClear(&list_);
    // Drops an answer whose dialog never opened, so that it cannot play in a dialog of the next
    // test.
    ze::ui::ClearDialogAnswers();
    CoreTest::TearDown();
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before the next call reads it.
  void WriteIni(const std::string& text) { std::ofstream(MachineIni(), std::ios::trunc) << text; }
  OverlaySlots Slots() { return ReadOverlaySlots(dm_.data(), kPclOverlayOffsets); }
  // Brings the list, the INI section and the devmode into step. Saving to the section matters as
  // much as filling the list, because the dialogs work from the stored definitions too: the
  // chooser's Cancel, for one, goes by what the INI holds at that moment.
  void Use(const std::vector<OverlayDefinition>& defs, const OverlaySlots& slots, WORD mode = 1) {
    ASSERT_TRUE(ReplaceOverlayDefinitions(&list_, defs));
    ASSERT_TRUE(SaveOverlayDefinitions(store_, &list_));
    WriteOverlaySlots(dm_.data(), kPclOverlayOffsets, slots);
    WriteOverlayMode(dm_.data(), kPclOverlayOffsets, mode);
  }
  // The request points into the fixture, so what a dialog writes can be read through Slots() and
  // list_ while it is still open. Do not resize dm_ while a request is in use, as that would leave
  // its pointer dangling.
  OverlayDialogRequest Request() {
    OverlayDialogRequest r;
    r.store = store_;
    r.list = &list_;
    r.devmode = dm_.data();
    return r;
  }
  INT_PTR Run(DLGPROC procedure, const std::vector<BYTE>& t, OverlayDialogRequest& r, std::function<void(HWND)> user) {
    // Queued before the modal call, which blocks until the dialog ends. A callback may call Run
    // again: its own answer has been taken by then, so the newly queued one goes to the inner
    // dialog.
    ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) { user(d.window); });
    return DialogBoxIndirectParamW(nullptr, t.data(), nullptr, procedure, reinterpret_cast<LPARAM>(&r));
  }
  INT_PTR RunChooser(OverlayDialogRequest& r, std::function<void(HWND)> user) {
    static const std::vector<BYTE> t = ChooserTemplate();
    return Run(OverlayChooserDlgProc, t, r, std::move(user));
  }
  INT_PTR RunEditor(OverlayDialogRequest& r, std::function<void(HWND)> user) {
    static const std::vector<BYTE> t = EditorTemplate();
    return Run(OverlayDefinitionDlgProc, t, r, std::move(user));
  }

  OverlayStore store_;
  HandleList list_{};
  std::vector<BYTE> dm_;
};

TEST_F(OverlayTest, DefinitionsRoundTripThroughTheSectionAsPythonReadsIt) {
  // A hand-edited section: one without a page field, one with a name past
  // its field, one whose key is the top bit.
  const std::string longName(600, 'N');
  // A line reads id=name!forms!mode!pages with the id in decimal. 2147483648 is 0x80000000, which
  // would not fit a signed 32-bit integer.
  WriteIni("[Defined Overlay]\n1=Letterhead!3,12,40!0!\n2=Invoice!7!4!1-3,5\n4=" + longName +
           "!1!2\n2147483648=Top!9!1!\n");
  ASSERT_EQ(LoadOverlayDefinitions(store_, &list_), 0);
  const std::vector<OverlayDefinition> defs = OverlayDefinitionsOf(&list_);
  ASSERT_EQ(defs.size(), 4u);
  EXPECT_EQ(std::u16string(defs[0].forms), u"3,12,40");
  EXPECT_EQ(std::u16string(defs[1].pages), u"1-3,5");
  EXPECT_EQ(defs[1].mode, 4u);
  EXPECT_EQ(std::u16string(defs[2].name), std::u16string(63, u'N'));  // cut at its field
  EXPECT_EQ(defs[2].pages[0], 0);
  EXPECT_EQ(defs[3].id, 0x80000000u);

  // Saving brings the entries to one shape: the entry for 4 had no page field and gains the
  // closing bang of an empty one, and its name is written with the 63 letters that were kept.
  ASSERT_TRUE(SaveOverlayDefinitions(store_, &list_));
  // Looks at the text in the file instead of loading it again, so a mistake made alike in saving
  // and loading would still show.
  const auto ini = ReadIni(MachineIni(), "\"Defined Overlay\"");
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "1"), "Letterhead!3,12,40!0!");
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "2"), "Invoice!7!4!1-3,5");
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "4"), std::string(63, 'N') + "!1!2!");
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "2147483648"), "Top!9!1!");
}

TEST_F(OverlayTest, AnOverlayNameWithABangIsNeverWrittenAndTheSectionStays) {
  WriteIni("[Defined Overlay]\n1=Kept!1!0!\n");
  // The bang separates the fields, so Bad!Name would read back as the name Bad with Name as its
  // forms. One such name makes the whole save fail, and the entry that was already in the section
  // is still there afterwards.
  ASSERT_TRUE(ReplaceOverlayDefinitions(&list_, {Definition(1, u"Kept", u"1", 0), Definition(2, u"Bad!Name", u"2", 0)}));
  EXPECT_FALSE(SaveOverlayDefinitions(store_, &list_));
  const auto ini = ReadIni(MachineIni(), "\"Defined Overlay\"");
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "1"), "Kept!1!0!");
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "2"), "<missing>");
}

TEST_F(OverlayTest, ReadingStopsAtThirtyTwoDefinitions) {
  std::string text = "[Defined Overlay]\n";
  // The keys run from 100 to 139, so loading also accepts ids that are not a single bit. The limit
  // of 32 equals the number of single-bit ids a DWORD can hold.
  for (int i = 0; i < 40; ++i) text += std::to_string(i + 100) + "=O" + std::to_string(i) + "!1!0!\n";
  WriteIni(text);
  ASSERT_EQ(LoadOverlayDefinitions(store_, &list_), 0);
  EXPECT_EQ(OverlayDefinitionsOf(&list_).size(), 32u);
}

TEST(OverlayChecks, FormNumbersNamesAndPages) {
  // Message 0 means accepted, and only then is there a canonical text to compare. Spaces and
  // commas both separate numbers and come out as single commas. Three numbers pass and a fourth
  // gives 8707; 32767 passes and 40000 gives 8706. Separators without a number (8708) are told
  // apart from an empty text (8704).
  struct Forms {
    const char16_t* text;
    UINT message;
    const char16_t* canonical;
  } forms[] = {
      {u" 3, 12 40", 0, u"3,12,40"}, {u"7", 0, u"7"},        {u"3,12,40,7", 8707, nullptr},
      {u"12a", 8705, nullptr},       {u"40000", 8706, nullptr}, {u" , ,", 8708, nullptr},
      {u"", 8704, nullptr},          {u"32767", 0, u"32767"},
  };
  for (const Forms& f : forms) {
    std::u16string canonical;
    EXPECT_EQ(CheckOverlayForms(f.text, &canonical), f.message) << ze::Utf16ToUtf8(f.text);
    if (f.canonical) { EXPECT_EQ(canonical, f.canonical); }
  }
  EXPECT_EQ(CheckOverlayName(u""), 8701u);
  EXPECT_EQ(CheckOverlayName(u"A!B"), 8702u);
  EXPECT_EQ(CheckOverlayName(u"Logo"), 0u);
  // The mode decides whether an empty page text is allowed: mode 4 refuses it with 8712, mode 2
  // accepts it. Accepted pages are put in order, so 5,1-3 becomes 1-3,5.
  struct Pages {
    const char16_t* text;
    DWORD mode;
    UINT message;
    const char16_t* shown;
  } pages[] = {
      {u"5,1-3", 4, 0, u"1-3,5"}, {u"1000", 4, 8711, nullptr}, {u"", 4, 8712, nullptr},
      {u"", 2, 0, u""},           {u"3-x", 4, 8710, nullptr},
  };
  for (const Pages& p : pages) {
    // CheckOverlayPages rewrites the text in place, so each literal is first copied, terminator
    // included, into a writable buffer.
    WCHAR text[256] = {};
    std::memcpy(text, p.text, (std::char_traits<char16_t>::length(p.text) + 1) * 2);
    EXPECT_EQ(CheckOverlayPages(text, p.mode), p.message) << ze::Utf16ToUtf8(p.text);
    if (p.shown) { EXPECT_EQ(std::u16string(text), p.shown); }
  }
}

TEST(OverlayChecks, NewIdsTakeTheLowestFreeBitAndSlotsMoveUp) {
  std::vector<OverlayDefinition> defs;
  // Each new id is the lowest bit not yet in use, so an empty list gives 1 and every further
  // definition doubles it.
  for (DWORD want : {1u, 2u, 4u, 8u}) {
    EXPECT_EQ(NewOverlayId(defs), want);
    defs.push_back(Definition(want, u"x", u"1", 0));
  }
  // Takes out the definition with id 2. The gap is filled before a higher bit is used, so the next
  // id is 2 and not 16.
  defs.erase(defs.begin() + 1);
  EXPECT_EQ(NewOverlayId(defs), 2u);
  OverlaySlots slots{1, 2, 4, 8};
  // The argument is an id and not a position: 2 takes out the second slot, the later ids move up
  // and a 0 fills the end. An id that is in no slot returns false.
  EXPECT_TRUE(RemoveOverlaySlot(slots, 2));
  EXPECT_EQ(slots, (OverlaySlots{1, 4, 8, 0}));
  EXPECT_FALSE(RemoveOverlaySlot(slots, 16));
}

TEST_F(OverlayTest, AFifthOverlayIsRefusedAndRemovingTheSecondMovesTheRestUp) {
  // All four slots are taken, and the fifth definition has mode 4 with a page text, so its row has
  // something to show in the second column.
  Use({Definition(1, u"A", u"1", 0), Definition(2, u"B", u"2", 0), Definition(4, u"C", u"3", 0),
       Definition(8, u"D", u"4", 0), Definition(16, u"E", u"5", 4, u"2")},
      {1, 2, 4, 8});
  OverlayDialogRequest r = Request();
  std::vector<std::u16string> shown;
  EXPECT_EQ(RunChooser(r, [&](HWND d) {
              EXPECT_EQ(Rows(d, kOverlayChosen), 4);
              EXPECT_EQ(Cell(d, kOverlayDefined, 4, 1), u"2");  // the pages of mode 4
              SelectRow(d, kOverlayDefined, 4);
              ze::ui::PressButton(d, kOverlayAdd);
              EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);  // 8713
              EXPECT_EQ(Slots(), (OverlaySlots{1, 2, 4, 8}));
              // A selection in the list of defined overlays does not enable Remove; it takes a row
              // in the chosen list.
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kOverlayRemove)));
              ze::ui::ClickListRow(d, kOverlayChosen, 1);
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kOverlayRemove)));
              ze::ui::PressButton(d, kOverlayRemove);
              // Now the fifth fits.
              SelectRow(d, kOverlayDefined, 4);
              ze::ui::PressButton(d, kOverlayAdd);
              for (int row = 0; row < Rows(d, kOverlayChosen); ++row) shown.push_back(Cell(d, kOverlayChosen, row, 0));
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  // Removing 2 from {1, 2, 4, 8} leaves {1, 4, 8, 0}, and 16 then goes into the free last slot.
  EXPECT_EQ(Slots(), (OverlaySlots{1, 4, 8, 16}));
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"A", u"C", u"D", u"E"}));
  // The one refusal was taken from the queue inside the callback, so an empty queue here shows
  // that the second Add went through without a message.
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
}

TEST_F(OverlayTest, CancelPutsBackOnlyTheDefinitionsThatStillExistUnderTheirNames) {
  Use({Definition(1, u"A", u"1", 0), Definition(2, u"B", u"2", 0), Definition(4, u"C", u"3", 0)}, {1, 2, 4, 0}, 1);
  OverlayDialogRequest r = Request();
  EXPECT_EQ(RunChooser(r, [&](HWND d) {
              ze::ui::PressButton(d, kOverlayPrinting);  // mode 1 -> 0
              ze::ui::ClickListRow(d, kOverlayChosen, 2);
              ze::ui::PressButton(d, kOverlayRemove);
              // Meanwhile the definitions change in the INI: 1 renamed, 2 deleted.
              WriteIni("[Defined Overlay]\n1=A2!1!0!\n4=C!3!0!\n");
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
  // Cancel starts from the original {1, 2, 4, 0} and checks each id against the INI as it is now.
  // 1 is dropped because its name is A2 instead of A, 2 because it is gone, and 4 still matches C,
  // so it comes back although it had been removed in the dialog.
  EXPECT_EQ(Slots(), (OverlaySlots{4, 0, 0, 0}));
  EXPECT_EQ(ReadOverlayMode(dm_.data(), kPclOverlayOffsets), 1);
  // The list follows the INI as well: it now holds A2 and C, not the three definitions it was
  // seeded with.
  EXPECT_EQ(OverlayDefinitionsOf(&list_).size(), 2u);
}

TEST_F(OverlayTest, DefinitionDialogStoresCanonicalFieldsAndRefusesBadOnes) {
  OverlayDialogRequest r = Request();
  std::u16string formsShown;
  EXPECT_EQ(RunEditor(r, [&](HWND d) {
              Retype(d, kOverlayEditName, u"Logo");
              Retype(d, kOverlayEditForms, u" 3, 12 40");
              ze::ui::PressButton(d, kOverlayEditAdd);
              // Read straight after Add, which has already replaced the typed text in the box with
              // its canonical form.
              formsShown = Text(d, kOverlayEditForms);
              EXPECT_EQ(Rows(d, kOverlayEditList), 1);
              // Typing pages chooses the page list; mode 4 without pages is refused.
              Retype(d, kOverlayEditName, u"Pages");
              // The forms are not typed again, so the second definition takes over the 3,12,40
              // that the first Add left in the box.
              Retype(d, kOverlayEditPages, u"5,1-3");
              EXPECT_EQ(SendDlgItemMessageW(d, kOverlayEditMode, CB_GETCURSEL, 0, 0), 4);
              ze::ui::PressButton(d, kOverlayEditAdd);
              EXPECT_EQ(Text(d, kOverlayEditPages), u"1-3,5");
              Retype(d, kOverlayEditPages, u"");
              // Emptying the pages takes the mode back from 4 to 0, so mode 4 has to be chosen by
              // hand to reach the refusal.
              EXPECT_EQ(SendDlgItemMessageW(d, kOverlayEditMode, CB_GETCURSEL, 0, 0), 0);
              ze::ui::ChooseComboItem(d, kOverlayEditMode, 4);
              ze::ui::PressButton(d, kOverlayEditAdd);
              // Choosing mode 2 empties the pages.
              Retype(d, kOverlayEditPages, u"7");
              ze::ui::ChooseComboItem(d, kOverlayEditMode, 2);
              EXPECT_EQ(Text(d, kOverlayEditPages), u"");
              Retype(d, kOverlayEditForms, u"3,12,40,7");
              ze::ui::PressButton(d, kOverlayEditAdd);
              // Both refused Adds left the list alone: it still has Logo and Pages.
              EXPECT_EQ(Rows(d, kOverlayEditList), 2);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(formsShown, u"3,12,40");
  // 8712, 8707, then the question whether to save the unsaved edits
  // (answered No: the refused edits stay out).
  const auto boxes = ze::ui::TakeMessageBoxes();
  // Stops the test here if the count is wrong, since the next line indexes the third box.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
  const auto ini = ReadIni(MachineIni(), "\"Defined Overlay\"");
  // The list started empty, so the two definitions were given the ids 1 and 2.
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "1"), "Logo!3,12,40!0!");
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "2"), "Pages!3,12,40!4!1-3,5");
}

TEST_F(OverlayTest, DeletingAChosenDefinitionAsksAndFreesItsIdAndSlot) {
  Use({Definition(1, u"A", u"1", 0), Definition(2, u"B", u"2", 0), Definition(4, u"C", u"3", 0)}, {2, 4, 0, 0});
  OverlayDialogRequest r = Request();
  // The editor opens on this definition without a click: its name is in the box and Delete is
  // enabled from the start.
  r.current = Definition(2, u"B", u"2", 0);
  EXPECT_EQ(RunEditor(r, [&](HWND d) {
              EXPECT_EQ(Text(d, kOverlayEditName), u"B");  // the sheet's current definition shown
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kOverlayEditDelete)));
              // The press on Delete raises the question and returns only after it is answered, so
              // the answer must already be waiting. No keeps all three rows.
              ze::ui::QueueMessageBoxAnswer(IDNO);
              ze::ui::PressButton(d, kOverlayEditDelete);
              EXPECT_EQ(Rows(d, kOverlayEditList), 3);
              ze::ui::QueueMessageBoxAnswer(IDYES);
              ze::ui::PressButton(d, kOverlayEditDelete);
              EXPECT_EQ(Rows(d, kOverlayEditList), 2);
              // After Yes the fields are cleared along with the row, so the next definition is
              // typed into empty boxes.
              EXPECT_EQ(Text(d, kOverlayEditName), u"");
              Retype(d, kOverlayEditName, u"New");
              Retype(d, kOverlayEditForms, u"9");
              ze::ui::PressButton(d, kOverlayEditAdd);
              ze::ui::PressButton(d, IDCANCEL);  // IDCANCEL writes the INI too
            }),
            IDCANCEL);
  EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 2u);
  // Deleting 2 turned {2, 4, 0, 0} into {4, 0, 0, 0}. The new definition gets id 2 again, but it
  // does not get the old slot back: an added definition is not chosen by itself.
  EXPECT_EQ(Slots(), (OverlaySlots{4, 0, 0, 0}));
  const auto ini = ReadIni(MachineIni(), "\"Defined Overlay\"");
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "2"), "New!9!0!");  // the freed id reused
}

TEST_F(OverlayTest, AnEditedDefinitionIsSavedWhenTheUserSaysSoOnClosing) {
  Use({Definition(1, u"A", u"1", 0)}, {1, 0, 0, 0});
  OverlayDialogRequest r = Request();
  EXPECT_EQ(RunEditor(r, [&](HWND d) {
              // Save needs a selected row and a changed field. Nothing is selected yet, so it is
              // off.
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kOverlayEditSave)));
              ze::ui::ClickListRow(d, kOverlayEditList, 0);
              Retype(d, kOverlayEditName, u"Renamed");
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kOverlayEditSave)));
              // A bad field keeps the dialog open, nothing stored.
              Retype(d, kOverlayEditForms, u"12a");
              ze::ui::QueueMessageBoxAnswer(IDYES);
              ze::ui::PressButton(d, IDOK);
              EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 2u);  // 4313, then 8705
              // The refused attempt kept the edited name in its box, so only the forms need
              // correcting and the second Yes stores both changes.
              Retype(d, kOverlayEditForms, u"5");
              ze::ui::QueueMessageBoxAnswer(IDYES);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  const auto ini = ReadIni(MachineIni(), "\"Defined Overlay\"");
  EXPECT_EQ(ValueOf(ini, "Defined Overlay", "1"), "Renamed!5!0!");
}

// A second chooser or definition dialog, over another DEVMODE, opened over
// the first and closed again leaves the first one's state to it: the
// chooser's Cancel puts back its own DEVMODE's choice, and the definition
// dialog still knows its row is selected when a field is typed afterwards.
TEST_F(OverlayTest, ADialogKeepsItsStateWhileAnotherComesAndGoes) {
  Use({Definition(1, u"A", u"1", 0), Definition(2, u"B", u"2", 0), Definition(4, u"C", u"3", 0)}, {1, 2, 4, 0}, 1);
  std::vector<BYTE> other_dm(4424, 0);
  // Differs from the first devmode in slots and mode. If the second chooser's state replaced the
  // first one's, Cancel would put back {2, 0, 0, 0} and mode 0 instead of {1, 2, 4, 0} and mode 1.
  WriteOverlaySlots(other_dm.data(), kPclOverlayOffsets, {2, 0, 0, 0});
  WriteOverlayMode(other_dm.data(), kPclOverlayOffsets, 0);
  OverlayDialogRequest r = Request();
  OverlayDialogRequest other = Request();
  other.devmode = other_dm.data();
  // Closes the second dialog once with OK and once with Cancel. The second pass needs no new
  // setup, because the first chooser's Cancel has restored the slots and the mode.
  for (const int second_end : {IDOK, IDCANCEL}) {
    EXPECT_EQ(RunChooser(r, [&](HWND d) {
                ze::ui::PressButton(d, kOverlayPrinting);  // mode 1 -> 0
                ze::ui::ClickListRow(d, kOverlayChosen, 0);
                ze::ui::PressButton(d, kOverlayRemove);
                RunChooser(other, [&](HWND e) { ze::ui::PressButton(e, second_end); });
                ze::ui::PressButton(d, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(Slots(), (OverlaySlots{1, 2, 4, 0})) << second_end;
    EXPECT_EQ(ReadOverlayMode(dm_.data(), kPclOverlayOffsets), 1) << second_end;
    EXPECT_EQ(ReadOverlaySlots(other_dm.data(), kPclOverlayOffsets), (OverlaySlots{2, 0, 0, 0})) << second_end;
    EXPECT_EQ(ReadOverlayMode(other_dm.data(), kPclOverlayOffsets), 0) << second_end;

    bool save_enabled = false;
    RunEditor(r, [&](HWND d) {
      ze::ui::ClickListRow(d, kOverlayEditList, 0);
      RunEditor(other, [&](HWND e) { ze::ui::PressButton(e, second_end); });
      // Save turns on only if the first editor still knows its selected row after the inner one
      // has closed.
      Retype(d, kOverlayEditName, u"Renamed");
      save_enabled = IsWindowEnabled(GetDlgItem(d, kOverlayEditSave));
      // No leaves A under its old name in the section, so both passes work on the same
      // definitions.
      ze::ui::QueueMessageBoxAnswer(IDNO);
      ze::ui::PressButton(d, IDCANCEL);
    });
    EXPECT_TRUE(save_enabled) << second_end;
    ze::ui::TakeMessageBoxes();
  }
}

// The test page on the colour sample printer, printed by a small device
// that answers every escape.
class OverlayTestPrintTest : public ze::testing::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    const std::string ini = printerFolder_ + "/printer.ini";
    std::string text = ze::testing::Slurp(ini);
    // 22 is the length of the text searched for; the replacement may be longer. If the entry is
    // not found, find returns npos and replace throws, so a changed printer.ini fails here at
    // once.
    text.replace(text.find("DriverPath=ZEBJ_UM.DLL"), 22, "DriverPath=ZeUiDevice.DLL");
    text.replace(text.find("ConfigFile=ZEBJ_UI.DLL"), 22, "ConfigFile=ZeNoUi.DLL");
    std::ofstream(ini, std::ios::trunc) << text;
    dm_.assign(4424, 0);
    std::memcpy(dm_.data(), kPrinterName, sizeof kPrinterName);
    const char16_t model[] = u"CORALTYPE C8850 PCL";
    std::memcpy(dm_.data() + 816, model, sizeof model);
    dm_[68] = 220;  // dmSize
    // dmDriverExtra, low byte first. 220 + 4204 = 4424, the full size of the buffer, so the model
    // name at 816 lies in the private part behind the public fields.
    dm_[70] = static_cast<BYTE>(4204 & 0xFF);
    dm_[71] = static_cast<BYTE>(4204 >> 8);
    WriteOverlaySlots(dm_.data(), kPclOverlayOffsets, {1, 4, 0, 0});
    WriteOverlayMode(dm_.data(), kPclOverlayOffsets, 1);
    dm_[472] = 3;
    ze::gdi::RecordDeviceEscapes(true);
    // The id of this job is the baseline: a job started by the test print is expected at first_ +
    // 1.
    first_ = ze::spooler::AddJob(kPrinterName, u"before");
  }
  // The first call only asks for the size, which stays 0 when there is no such job; that case and
  // a failed read both return a question mark. The name points into the local buffer, so it is
  // returned as a string of its own.
  std::u16string JobName(DWORD id) {
    DWORD needed = 0;
    GetJobW(printer_, id, 1, nullptr, 0, &needed);
    std::vector<BYTE> b(needed ? needed : 1);
    if (!needed || !GetJobW(printer_, id, 1, b.data(), needed, &needed)) return u"?";
    return reinterpret_cast<JOB_INFO_1W*>(b.data())->pDocument;
  }
  void TearDown() override {
    ze::gdi::RecordDeviceEscapes(false);
    // Cleared here as well, so the forced failure cannot reach a later test.
    unsetenv("ZE_FIXTURE_FAIL_SEND_PAGE");
    PrinterTest::TearDown();
  }
  std::vector<BYTE> dm_;
  DWORD first_ = 0;
};

TEST_F(OverlayTestPrintTest, OneJobWithOnlyTheTestedOverlayAndTheDevmodeUnchanged) {
  const std::vector<BYTE> before = dm_;
  // The devmode has 1 and 4 chosen, while the overlay under test is 8. The call returns 1 on
  // success and must leave the caller's buffer byte for byte as it was, its own choice included.
  EXPECT_EQ(OverlayTestPrint(kPclOverlayOffsets, dm_.data(), 8), 1);
  EXPECT_EQ(dm_, before);
  const auto escapes = ze::gdi::TakeDeviceEscapes();
  ASSERT_EQ(escapes.size(), 1u);
  EXPECT_EQ(escapes[0].code, 19);
  // Escape 19 is PASSTHROUGH, whose data starts with a 16-bit byte count. 2, 0 is the count 2, low
  // byte first, and the two bytes 0x1B follow.
  EXPECT_EQ(escapes[0].input, (std::vector<BYTE>{2, 0, 0x1B, 0x1B}));
  // One job, the next after a job of our own.
  EXPECT_EQ(JobName(first_ + 1), u"Overlay Test Print");
  // No job has the id after that, so the page was sent as a single job.
  EXPECT_EQ(JobName(first_ + 2), u"?");
}

TEST_F(OverlayTestPrintTest, AFailingPageOrNoPrinterIsReported) {
  const std::vector<BYTE> before = dm_;
  setenv("ZE_FIXTURE_FAIL_SEND_PAGE", "1", 1);
  EXPECT_EQ(OverlayTestPrint(kPclOverlayOffsets, dm_.data(), 8), 0);
  EXPECT_EQ(dm_, before);
  // Cleared so that the next failure comes from the printer name alone.
  unsetenv("ZE_FIXTURE_FAIL_SEND_PAGE");
  // 14 bytes are the six letters and the terminator, which cuts off whatever is left of the longer
  // name behind it.
  std::memcpy(dm_.data(), u"Nobody", 14);
  EXPECT_EQ(OverlayTestPrint(kPclOverlayOffsets, dm_.data(), 8), 0);
}

}  // namespace
