/*
 * Runs two dialogs over one shared OverlayDialogRequest: a chooser that fills the DEVMODE's
 * overlay slots, and a definition dialog, opened from it, that edits the list of overlays. The
 * chooser writes slots and mode to the DEVMODE at once and relies on a snapshot taken at opening
 * to undo them on Cancel. The definition dialog changes the in-memory list and saves it to the
 * store when it closes, whichever button closes it. Rows carry their definition's id, which links
 * list views, slots and definitions. Each dialog's own state is allocated in WM_INITDIALOG and
 * freed in WM_DESTROY.
 */
#include "driver/common/dialogs/overlay_dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_texts.h"
#include "driver/common/dialogs/warning.h"
#include "driver/core/language.h"
#include "platform/ui/controls.h"
#include "platform/ui/paint.h"
#include "platform/ui/help.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"

namespace {

// String id of mode 0; the others follow in mode order, so the text of a mode is 8400 plus its
// number, in the rows as well as in the mode combo box.
constexpr UINT kModeFirstText = 8400;
constexpr DWORD kHelpOverlay = 5450, kHelpDefinitions = 5890;

// The overlay dialog's cancel snapshot: per slot the id and its name.
struct Snapshot {
  // A slot that was empty or had no definition is kept here as 0, with an empty name.
  OverlaySlots ids{};
  std::u16string names[kOverlaySlots];
  WORD mode = 0;
};

// What one dialog keeps, on its window (DWLP_USER) from WM_INITDIALOG to
// WM_DESTROY: the request it was given and its own state, so that a second
// dialog opened over the first leaves the first one's alone.
struct OverlayRun {
  OverlayDialogRequest* r = nullptr;
  Snapshot snapshot;  // the chooser's
  // The definition dialog's: the definition being edited and the button
  // bits (bit 0 a row selected, bit 1 a field changed since).
  OverlayDefinition edited{};
  WORD bits = 0;
  bool showing = false;  // fields set by the dialog, not typed
};

// Null until WM_INITDIALOG has stored a run and again after WM_DESTROY. Dialogs get messages
// outside that span, so the window procedures test the request before using it.
OverlayRun* RunOf(HWND dialog) { return reinterpret_cast<OverlayRun*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
OverlayDialogRequest* RequestOf(HWND dialog) {
  OverlayRun* run = RunOf(dialog);
  return run ? run->r : nullptr;
}
// Without a request no run is made and null is returned; the dialog then does no more than close
// on OK or Cancel. SetWindowLongPtrW hands back the previous pointer, so a run stored earlier is
// freed here.
OverlayRun* OpenRun(HWND dialog, LPARAM lparam) {
  auto* r = reinterpret_cast<OverlayDialogRequest*>(lparam);
  OverlayRun* run = r ? new OverlayRun : nullptr;
  if (run) run->r = r;
  delete reinterpret_cast<OverlayRun*>(SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(run)));
  return run;
}
// The pointer on the window is cleared before the run is deleted, so a message that arrives later
// finds null and not freed memory.
void CloseRun(HWND dialog) { delete reinterpret_cast<OverlayRun*>(SetWindowLongPtrW(dialog, DWLP_USER, 0)); }
void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }
bool IsEnabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }
void Changed(HWND dialog, OverlayDialogRequest* r) {
  if (r->pageChanged) r->pageChanged(dialog, r->context);
}

// Reads a fixed-size field up to its terminator, or up to N characters when it is full and has
// none.
template <size_t N>
std::u16string Field(const WCHAR (&f)[N]) {
  size_t n = 0;
  while (n < N && f[n]) ++n;
  return std::u16string(f, n);
}
// Text that does not fit is cut to N - 1 characters, so the field ends with a terminator whatever
// its length.
template <size_t N>
void SetField(WCHAR (&f)[N], const std::u16string& text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(f, text.data(), n * sizeof(WCHAR));
  f[n] = 0;
}
std::u16string ItemText(HWND d, int id) {
  WCHAR t[512] = {};
  GetDlgItemTextW(d, id, t, 512);
  return t;
}
std::u16string String(OverlayDialogRequest* r, UINT id) {
  WCHAR t[256] = {};
  LoadResString(r->strings, id, t, 256);
  return t;
}
int Ask(HWND d, OverlayDialogRequest* r, UINT text, UINT type) {
  return MessageBoxW(d, String(r, text).c_str(), String(r, 3801).c_str(), type);
}

// List views: two columns made once, name and pages (or the print mode).
void InitColumns(HWND d, OverlayDialogRequest* r, int listId) {
  HWND list = GetDlgItem(d, listId);
  WCHAR heading[64] = {};
  LVCOLUMNW probe{};
  probe.mask = LVCF_TEXT;
  probe.pszText = heading;
  probe.cchTextMax = 64;
  // This runs again on each refresh of the chooser; a first column that already has a heading
  // means the columns exist and must not be inserted twice.
  if (SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&probe)) && heading[0]) return;
  RECT rc{};
  GetClientRect(list, &rc);
  const int width = rc.right - rc.left - 4;
  std::u16string titles[2] = {String(r, 8507), String(r, 8508)};
  // The second column takes what is left after rounding, so no pixel is lost: a width of 201
  // splits into 120 and 81.
  const int widths[2] = {width * 60 / 100, width - width * 60 / 100};
  for (int c = 0; c < 2; ++c) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = titles[c].data();
    col.cx = widths[c];
    col.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
}

void InsertRow(HWND list, OverlayDialogRequest* r, const OverlayDefinition& def) {
  const int at = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::u16string name = Field(def.name);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = at;
  item.pszText = name.data();
  // The id travels with the row, and RowId reads it back. Code that acts on a row must go through
  // it, since a row number says nothing about the definition's place in the list.
  item.lParam = static_cast<LPARAM>(def.id);
  const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  std::u16string second = def.mode == kOverlayPageListMode ? Field(def.pages) : String(r, kModeFirstText + def.mode);
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = second.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
}

// All definitions, or those of the chosen slots in slot order up to the
// first empty one (an id without definition is not shown).
void FillList(HWND d, OverlayDialogRequest* r, int listId, bool all) {
  HWND list = GetDlgItem(d, listId);
  // Emptying the list also drops its selection, so callers update the buttons afterwards.
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  const std::vector<OverlayDefinition> defs = OverlayDefinitionsOf(r->list);
  if (all) {
    for (const OverlayDefinition& def : defs) InsertRow(list, r, def);
    return;
  }
  for (DWORD id : ReadOverlaySlots(r->devmode, r->offsets)) {
    // Slots that start 5, 0, 7 show just overlay 5. An id whose definition is missing is skipped
    // instead, and the slots after it are still read.
    if (!id) break;
    if (const OverlayDefinition* def = FindOverlayDefinition(defs, id)) InsertRow(list, r, *def);
  }
}

std::vector<int> SelectedRows(HWND d, int listId) {
  std::vector<int> rows;
  HWND list = GetDlgItem(d, listId);
  // The search starts before row 0 and each hit is the start of the next search, until the list
  // answers -1. The rows come out in ascending order.
  for (int row = -1; (row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                            LVNI_SELECTED))) >= 0;)
    rows.push_back(row);
  return rows;
}
// Returns 0, the value that stands for no overlay, when the row does not exist, because the item
// is zeroed before the call.
DWORD RowId(HWND d, int listId, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendDlgItemMessageW(d, listId, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return static_cast<DWORD>(item.lParam);
}
// Does nothing when no row has the id. The new selection raises LVN_ITEMCHANGED, so in the
// definition dialog it also runs RowChosen unless the showing flag is set.
void SelectRowById(HWND d, int listId, DWORD id) {
  HWND list = GetDlgItem(d, listId);
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row)
    if (RowId(d, listId, row) == id) {
      LVITEMW state{};
      state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
      SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
      return;
    }
}

void OpenHelp(HWND d, OverlayDialogRequest* r, DWORD topic) {
  if (!r->helpFile.empty()) HtmlHelpW(d, r->helpFile.c_str(), HH_HELP_CONTEXT, topic);
}

// ---- the overlay dialog --------------------------------------------------

void UpdateButtons(HWND d) {
  Enable(d, kOverlayRemove, !SelectedRows(d, kOverlayChosen).empty());
  const bool defined = !SelectedRows(d, kOverlayDefined).empty();
  Enable(d, kOverlayAdd, defined);
  Enable(d, kOverlayTest, defined);
}

// Used at opening, after a reset and as the refresh callback of the settings controls. With
// fromSetting true the settings controls are left as they are and just the overlay controls are
// rebuilt. Both lists are filled before UpdateButtons, which looks at their selection.
void InitOverlayControls(HWND d, OverlayDialogRequest* r, bool fromSetting) {
  if (!fromSetting && r->settings.fill) r->settings.fill(d, r->context);
  InitColumns(d, r, kOverlayChosen);
  InitColumns(d, r, kOverlayDefined);
  SendDlgItemMessageW(d, kOverlayAdd, 1025, reinterpret_cast<WPARAM>(r->dialogs), 290);
  SendDlgItemMessageW(d, kOverlayRemove, 1025, reinterpret_cast<WPARAM>(r->dialogs), 291);
  FillList(d, r, kOverlayChosen, false);
  FillList(d, r, kOverlayDefined, true);
  UpdateButtons(d);
  CheckDlgButton(d, kOverlayPrinting, (ReadOverlayMode(r->devmode, r->offsets) & 1) ? BST_CHECKED : BST_UNCHECKED);
}

// Must run before the user can change anything, since Cancel restores from it. Names are stored
// beside the ids so that RestoreSnapshot can tell whether an id still means the same overlay.
void TakeSnapshot(OverlayDialogRequest* r, Snapshot& snapshot) {
  snapshot = {};
  const std::vector<OverlayDefinition> defs = OverlayDefinitionsOf(r->list);
  const OverlaySlots slots = ReadOverlaySlots(r->devmode, r->offsets);
  for (size_t i = 0; i < kOverlaySlots; ++i) {
    const OverlayDefinition* def = slots[i] ? FindOverlayDefinition(defs, slots[i]) : nullptr;
    snapshot.ids[i] = def ? slots[i] : 0;
    if (def) snapshot.names[i] = Field(def->name);
  }
  snapshot.mode = ReadOverlayMode(r->devmode, r->offsets);
}

// Cancel: the definitions as stored; a remembered slot comes back only when
// its definition still exists under the same name.
void RestoreSnapshot(OverlayDialogRequest* r, const Snapshot& snapshot) {
  // The reload comes first because the slots are checked against the stored definitions. Edits
  // made in the definition dialog were saved when it closed, so they outlast this Cancel.
  LoadOverlayDefinitions(r->store, r->list);
  const std::vector<OverlayDefinition> defs = OverlayDefinitionsOf(r->list);
  OverlaySlots slots{};
  size_t n = 0;
  for (size_t i = 0; i < kOverlaySlots; ++i) {
    const DWORD id = snapshot.ids[i];
    if (!id) continue;
    const OverlayDefinition* def = FindOverlayDefinition(defs, id);
    // Kept ids are packed to the front, as the chooser's list stops at the first 0. With 5, 6, 7
    // remembered and 6 deleted since, the slots become 5, 7, 0. A renamed overlay is dropped as
    // well.
    if (def && Field(def->name) == snapshot.names[i]) slots[n++] = id;
  }
  WriteOverlaySlots(r->devmode, r->offsets, slots);
  WriteOverlayMode(r->devmode, r->offsets, snapshot.mode);
}

void AddChosen(HWND d, OverlayDialogRequest* r) {
  const std::vector<int> picked = SelectedRows(d, kOverlayDefined);
  const int shown = static_cast<int>(SendDlgItemMessageW(d, kOverlayChosen, LVM_GETITEMCOUNT, 0, 0));
  // The whole pick is measured before a slot is touched, so a pick that is too large changes
  // nothing.
  if (shown + static_cast<int>(picked.size()) > static_cast<int>(kOverlaySlots)) {
    ShowDialogWarning(d, r->strings, 8713);
    return;
  }
  OverlaySlots slots = ReadOverlaySlots(r->devmode, r->offsets);
  HWND list = GetDlgItem(d, kOverlayDefined);
  for (int row : picked) {
    const DWORD id = RowId(d, kOverlayDefined, row);
    // An id already in a slot is not added a second time, but its row is still deselected below
    // like the others.
    if (std::find(slots.begin(), slots.end(), id) == slots.end())
      for (DWORD& slot : slots)
        if (!slot) {
          slot = id;
          break;
        }
    LVITEMW clear{};
    clear.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&clear));
  }
  WriteOverlaySlots(r->devmode, r->offsets, slots);
}

void RemoveChosen(HWND d, OverlayDialogRequest* r) {
  OverlaySlots slots = ReadOverlaySlots(r->devmode, r->offsets);
  // Row numbers stay valid through the loop because just the local slots change; the list view is
  // refilled later, in AfterChosenChange.
  for (int row : SelectedRows(d, kOverlayChosen)) RemoveOverlaySlot(slots, RowId(d, kOverlayChosen, row));
  WriteOverlaySlots(r->devmode, r->offsets, slots);
}

void AfterChosenChange(HWND d, OverlayDialogRequest* r) {
  FillList(d, r, kOverlayChosen, false);
  UpdateButtons(d);
  // Refilling the list clears its selection and can disable the button that was just pressed.
  // Moving the focus to OK keeps it off a disabled control.
  SetFocus(GetDlgItem(d, IDOK));
  Changed(d, r);
}

// Hands the starting definition over in r->current, which the definition dialog reads while it
// opens; an id of 0 there means no row is preselected. Both lists are refilled afterwards because
// that dialog can rename or delete overlays and take them out of slots.
void OpenDefinitions(HWND d, OverlayDialogRequest* r, const OverlayDefinition* start) {
  r->current = start ? *start : OverlayDefinition{};
  ResDialogBox(r->dialogs, 1400, d, OverlayDefinitionDlgProc, reinterpret_cast<LPARAM>(r));
  FillList(d, r, kOverlayChosen, false);
  FillList(d, r, kOverlayDefined, true);
  UpdateButtons(d);
}

// Needs exactly one selected row; none or several give a warning. The message at the end appears
// for a result of 1 and for no other.
void TestPrint(HWND d, OverlayDialogRequest* r) {
  const std::vector<int> picked = SelectedRows(d, kOverlayDefined);
  if (picked.size() != 1) {
    ShowDialogWarning(d, r->strings, 8716);
    return;
  }
  if (OverlayTestPrint(r->offsets, r->devmode, RowId(d, kOverlayDefined, picked[0])) == 1)
    MessageBoxW(d, String(r, 8903).c_str(), String(r, 8904).c_str(), MB_OK | MB_ICONINFORMATION);
}

void RefreshOverlayControls(HWND d, void* r, bool keepCombo) {
  InitOverlayControls(d, static_cast<OverlayDialogRequest*>(r), keepCombo);
}

INT_PTR OverlayCommand(HWND d, OverlayDialogRequest* r, int id, int code) {
  // The settings controls get each command first, and just those they do not claim reach the
  // switch below. A reset there also has to be reported as a page change.
  switch (AnswerSettingCommand(d, r->settings, r->context, id, code, RefreshOverlayControls, r)) {
    case SettingCommand::kNotOurs: break;
    case SettingCommand::kReset: Changed(d, r); return TRUE;
    default: return TRUE;
  }
  switch (id) {
    case kOverlayAdd:
      AddChosen(d, r);
      AfterChosenChange(d, r);
      return TRUE;
    case kOverlayRemove:
      RemoveChosen(d, r);
      AfterChosenChange(d, r);
      return TRUE;
    case kOverlayPrinting: {
      // The new state comes from the DEVMODE and not from the check box, which is then set to
      // match. Flipping bit 0 alone keeps the other bits: 4 becomes 5, and 5 becomes 4.
      const WORD mode = static_cast<WORD>(ReadOverlayMode(r->devmode, r->offsets) ^ 1);
      WriteOverlayMode(r->devmode, r->offsets, mode);
      CheckDlgButton(d, kOverlayPrinting, (mode & 1) ? BST_CHECKED : BST_UNCHECKED);
      Changed(d, r);
      return TRUE;
    }
    case kOverlayDefinitions:
      OpenDefinitions(d, r, nullptr);
      Changed(d, r);
      return TRUE;
    case kOverlayTest: TestPrint(d, r); return TRUE;
    case 20:
      // Puts back the mode alone; the chosen slots stay, and the controls are then rebuilt from
      // the DEVMODE.
      WriteOverlayMode(r->devmode, r->offsets, r->defaultMode);
      InitOverlayControls(d, r, false);
      Changed(d, r);
      return TRUE;
    case 50: OpenHelp(d, r, r->chooserTopic ? r->chooserTopic : kHelpOverlay); return TRUE;
    case kOverlayChosen:
    case kOverlayDefined: Changed(d, r); return TRUE;
    case IDOK: EndDialog(d, IDOK); return TRUE;
    case IDCANCEL: {
      const Snapshot& snapshot = RunOf(d)->snapshot;
      // With cancelKeepsChoice the slots and the definition list stay as they now are, and just
      // the mode goes back.
      if (r->cancelKeepsChoice) WriteOverlayMode(r->devmode, r->offsets, snapshot.mode);
      else RestoreSnapshot(r, snapshot);
      EndDialog(d, IDCANCEL);
      return TRUE;
    }
    default: return FALSE;
  }
}

// ---- the definition dialog -----------------------------------------------

void ShowDefinition(HWND d, OverlayDialogRequest* r, const OverlayDefinition& def) {
  OverlayRun& run = *RunOf(d);
  // Setting an edit field's text raises EN_CHANGE. Without the flag, FieldChanged would take these
  // writes for typing, alter the mode to suit the page text and enable Save.
  run.showing = true;
  SetDlgItemTextW(d, kOverlayEditName, Field(def.name).c_str());
  SetDlgItemTextW(d, kOverlayEditForms, Field(def.forms).c_str());
  SetDlgItemTextW(d, kOverlayEditPages, Field(def.pages).c_str());
  SendDlgItemMessageW(d, kOverlayEditMode, CB_RESETCONTENT, 0, 0);
  for (UINT i = 0; i <= kOverlayPageListMode; ++i)
    SendDlgItemMessageW(d, kOverlayEditMode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(String(r, kModeFirstText + i).c_str()));
  // The combo's index is the mode number, since the texts are added in mode order. A stored mode
  // beyond the last one shows as 0.
  SendDlgItemMessageW(d, kOverlayEditMode, CB_SETCURSEL, def.mode <= kOverlayPageListMode ? def.mode : 0, 0);
  run.showing = false;
}

// Clears both button bits and sets bit 0 anew from the selection, so Save stays off until the next
// edit. Bits of 3 become 1 with a row selected and 0 without.
WORD UpdateEditButtons(HWND d, WORD bits) {
  const bool selected = !SelectedRows(d, kOverlayEditList).empty();
  Enable(d, kOverlayEditSave, false);
  Enable(d, kOverlayEditDelete, selected);
  return static_cast<WORD>((bits & ~3) | (selected ? 1 : 0));
}

// An empty selection reads as -1 and gives mode 0.
DWORD ChosenMode(HWND d) {
  const LRESULT m = SendDlgItemMessageW(d, kOverlayEditMode, CB_GETCURSEL, 0, 0);
  return m >= 0 && m <= static_cast<LRESULT>(kOverlayPageListMode) ? static_cast<DWORD>(m) : 0;
}

// The fields into the edited definition; false after a refusal shown.
bool ValidateFields(HWND d, OverlayDialogRequest* r) {
  // Each check answers 0 or the string id of its refusal, and the first refused field gets the
  // focus. Nothing is copied until all three have passed, so a refusal leaves the edited
  // definition unchanged.
  OverlayRun& run = *RunOf(d);
  const std::u16string name = ItemText(d, kOverlayEditName);
  if (UINT m = CheckOverlayName(name.c_str())) {
    MessageBoxW(d, String(r, m).c_str(), String(r, 8700).c_str(), MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(d, kOverlayEditName));
    return false;
  }
  std::u16string forms;
  if (UINT m = CheckOverlayForms(ItemText(d, kOverlayEditForms).c_str(), &forms)) {
    MessageBoxW(d, String(r, m).c_str(), String(r, 8703).c_str(), MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(d, kOverlayEditForms));
    return false;
  }
  const DWORD mode = ChosenMode(d);
  WCHAR pages[256] = {};
  GetDlgItemTextW(d, kOverlayEditPages, pages, 256);
  if (UINT m = CheckOverlayPages(pages, mode)) {
    MessageBoxW(d, String(r, m).c_str(), String(r, 8709).c_str(), MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(d, kOverlayEditPages));
    return false;
  }
  SetField(run.edited.name, name);
  SetField(run.edited.forms, forms);
  // Page text has a meaning in page list mode alone, so it is emptied for the others.
  SetField(run.edited.pages, mode == kOverlayPageListMode ? pages : u"");
  run.edited.mode = mode;
  // The fields are rewritten with what will be stored, such as the forms text returned by its
  // check. The flag keeps this from counting as a new edit.
  run.showing = true;
  SetDlgItemTextW(d, kOverlayEditForms, forms.c_str());
  SetDlgItemTextW(d, kOverlayEditPages, Field(run.edited.pages).c_str());
  run.showing = false;
  return true;
}

// Save (1414) into the selected definition, or add (1412) a new one.
void StoreDefinition(HWND d, OverlayDialogRequest* r, int mode) {
  OverlayRun& run = *RunOf(d);
  std::vector<OverlayDefinition> defs = OverlayDefinitionsOf(r->list);
  DWORD id = 0;
  if (mode == kOverlayEditSave) {
    const std::vector<int> rows = SelectedRows(d, kOverlayEditList);
    if (rows.empty()) return;
    id = RowId(d, kOverlayEditList, rows[0]);
    for (OverlayDefinition& def : defs)
      if (def.id == id) {
        def = run.edited;
        // The edited copy may carry another id, or 0, so the row's id is put back; slots refer to
        // the definition by it.
        def.id = id;
      }
  } else {
    // The limit is tested first, so no id is requested for a full list. An id of 0 means that none
    // could be given and is refused in the same way.
    if (defs.size() >= kMaxOverlayDefinitions || !(id = NewOverlayId(defs))) {
      ShowDialogWarning(d, r->strings, 8714);
      return;
    }
    OverlayDefinition def = run.edited;
    def.id = id;
    defs.push_back(def);
  }
  // The list must be replaced before the row is selected below: that selection runs RowChosen,
  // which looks the id up in r->list and reloads the fields from it.
  ReplaceOverlayDefinitions(r->list, defs);
  FillList(d, r, kOverlayEditList, true);
  SelectRowById(d, kOverlayEditList, id);
  run.bits = UpdateEditButtons(d, run.bits);
  if (mode == kOverlayEditSave) SetFocus(GetDlgItem(d, kOverlayEditName));
}

void DeleteDefinition(HWND d, OverlayDialogRequest* r) {
  OverlayRun& run = *RunOf(d);
  const std::vector<int> rows = SelectedRows(d, kOverlayEditList);
  if (rows.empty()) return;
  const DWORD id = RowId(d, kOverlayEditList, rows[0]);
  OverlaySlots slots = ReadOverlaySlots(r->devmode, r->offsets);
  // The question is asked just for an overlay that is in use by a slot. Answering no returns
  // before anything has changed; answering yes empties the slot in the DEVMODE at once, so no slot
  // is left pointing to a deleted definition.
  if (std::find(slots.begin(), slots.end(), id) != slots.end()) {
    if (Ask(d, r, 8715, MB_YESNO | MB_ICONWARNING) != IDYES) return;
    RemoveOverlaySlot(slots, id);
    WriteOverlaySlots(r->devmode, r->offsets, slots);
  }
  std::vector<OverlayDefinition> defs = OverlayDefinitionsOf(r->list);
  std::erase_if(defs, [id](const OverlayDefinition& def) { return def.id == id; });
  ReplaceOverlayDefinitions(r->list, defs);
  FillList(d, r, kOverlayEditList, true);
  // An empty definition has id 0, so neither the fields nor r->current still refer to the deleted
  // one.
  run.edited = {};
  r->current = {};
  ShowDefinition(d, r, run.edited);
  run.bits = UpdateEditButtons(d, run.bits);
  SetFocus(GetDlgItem(d, kOverlayEditName));
}

void RowChosen(HWND d, OverlayDialogRequest* r) {
  // Selecting a row replaces the fields with the stored definition, including text typed but not
  // saved. When no row is selected the fields stay, so they can still serve for Add. The buttons
  // come last, as the reloaded fields no longer count as changed.
  OverlayRun& run = *RunOf(d);
  const std::vector<int> rows = SelectedRows(d, kOverlayEditList);
  if (!rows.empty()) {
    const std::vector<OverlayDefinition> defs = OverlayDefinitionsOf(r->list);
    if (const OverlayDefinition* def = FindOverlayDefinition(defs, RowId(d, kOverlayEditList, rows[0]))) {
      r->current = *def;
      run.edited = *def;
      ShowDefinition(d, r, run.edited);
    }
  }
  run.bits = UpdateEditButtons(d, run.bits);
}

void FieldChanged(HWND d, int id) {
  OverlayRun& run = *RunOf(d);
  if (run.showing) return;
  // Mode and page text are kept in step from both sides. Leaving page list mode clears the pages;
  // typing pages selects that mode, and emptying them goes back to mode 0. The text change needs
  // the showing flag because it raises EN_CHANGE, while CB_SETCURSEL sends no CBN_SELCHANGE.
  if (id == kOverlayEditMode && ChosenMode(d) != kOverlayPageListMode) {
    run.showing = true;
    SetDlgItemTextW(d, kOverlayEditPages, u"");
    run.showing = false;
  }
  if (id == kOverlayEditPages) {
    const bool typed = !ItemText(d, kOverlayEditPages).empty();
    if (typed) SendDlgItemMessageW(d, kOverlayEditMode, CB_SETCURSEL, kOverlayPageListMode, 0);
    else if (ChosenMode(d) == kOverlayPageListMode) SendDlgItemMessageW(d, kOverlayEditMode, CB_SETCURSEL, 0, 0);
  }
  run.bits |= 2;
  // Save needs both bits: an edit with a row selected gives 1 | 2 = 3, while an edit without one
  // gives 2 and leaves Save off.
  if ((run.bits & 3) == 3) Enable(d, kOverlayEditSave, true);
}

void EndDefinitions(HWND d, OverlayDialogRequest* r, int button) {
  // An enabled Save button is the sign of an unsaved edit. Answering no closes without it, while a
  // refused field keeps the dialog open so that it can be corrected.
  if (IsEnabled(d, kOverlayEditSave) && Ask(d, r, 4313, MB_YESNO | MB_ICONWARNING) == IDYES) {
    if (!ValidateFields(d, r)) return;
    StoreDefinition(d, r, kOverlayEditSave);
  }
  // Reached from OK and Cancel alike, so additions and deletions made earlier in the dialog are
  // stored either way.
  SaveOverlayDefinitions(r->store, r->list);
  EndDialog(d, button);
}

}  // namespace

// Pairs of control id and help topic, used when the request brings no table of its own. The table
// is passed without a length, so the pair of zeros has to stay last.
static const ContextHelpId kOverlayHelp[] = {{1310, 5840}, {1311, 5850}, {1312, 5850}, {1313, 5860}, {1314, 5870}, {1320, 5880}, {1321, 5880}, {1322, 5980}, {1323, 5900}, {20, 5020}, {50, 5640}, {0, 0}};

INT_PTR CALLBACK OverlayChooserDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  OverlayDialogRequest* r = RequestOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      OverlayRun* run = OpenRun(dialog, lparam);
      if (!run) return TRUE;
      r = run->r;
      if (r->font) SendMessageW(dialog, WM_SETFONT, r->font, 0);
      static const DialogItemText kTexts[] = {{1310, 8500}, {1311, 8501}, {1313, 8502}, {1314, 8503}, {1320, 8504},
                                              {1322, 8505}, {1323, 8506}, {140, 9601},  {142, 9602},  {143, 9603},
                                              {20, 2207},   {1, 2210},    {2, 2211},    {50, 2209},   {0, 0}};
      SetDialogItemTexts(dialog, kTexts, r->strings);
      const std::u16string title = String(r, 2010);
      if (!title.empty()) SetWindowTextW(dialog, title.c_str());
      // Taken before the controls are filled, as the settings callback and everything after it may
      // work on the same request.
      TakeSnapshot(r, run->snapshot);
      InitOverlayControls(dialog, r, false);
      // Has to follow InitOverlayControls, which enables buttons by selection. OK, Cancel and the
      // help button are not in the list and stay usable.
      if (!r->mayChange)
        for (int id : {1310, 1312, 1321, 1313, 1314, 1322, 1323, 1311, 1320, 20, 141, 142, 143}) Enable(dialog, id, false);
      return TRUE;
    }
    case WM_COMMAND:
      if (!r) {
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return OverlayCommand(dialog, r, LOWORD(wparam), HIWORD(wparam));
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      if (!r || !n) return FALSE;
      const int from = static_cast<int>(n->idFrom);
      if (from != kOverlayChosen && from != kOverlayDefined) return FALSE;
      if (n->code == LVN_ITEMCHANGED || n->code == NM_CLICK) UpdateButtons(dialog);
      if (n->code == NM_DBLCLK && from == kOverlayDefined) {
        const auto* item = reinterpret_cast<const NMLISTVIEW*>(lparam);
        const std::vector<OverlayDefinition> defs = OverlayDefinitionsOf(r->list);
        // A double click on the blank part of the list reports item -1 and opens nothing.
        // OpenDefinitions copies the definition into the request before the second dialog starts
        // to change the list.
        const OverlayDefinition* def = item->iItem >= 0 ? FindOverlayDefinition(defs, RowId(dialog, kOverlayDefined, item->iItem)) : nullptr;
        if (def) OpenDefinitions(dialog, r, def);
      }
      return TRUE;
    }
    case WM_DESTROY: CloseRun(dialog); return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      return r && AnswerContextHelp(message, wparam, lparam, r->chooserHelp ? r->chooserHelp : kOverlayHelp,
                                    r->helpFile.c_str(), 0);
    default: return FALSE;
  }
}

static const ContextHelpId kDefinitionHelp[] = {{1410, 5880}, {1411, 5880}, {1412, 5910}, {1413, 5930}, {1414, 5920}, {1420, 5940}, {1421, 5940}, {1422, 5950}, {1423, 5950}, {1424, 5960}, {1425, 5960}, {1426, 5970}, {1427, 5970}, {1428, 5970}, {50, 5640}, {0, 0}};

INT_PTR CALLBACK OverlayDefinitionDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  OverlayDialogRequest* r = RequestOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      OverlayRun* run = OpenRun(dialog, lparam);
      if (!run) return TRUE;
      r = run->r;
      const std::u16string title = String(r, 8609);
      if (!title.empty()) SetWindowTextW(dialog, title.c_str());
      if (r->font) SendMessageW(dialog, WM_SETFONT, r->font, 0);
      static const DialogItemText kTexts[] = {{1410, 8600}, {1412, 8601}, {1413, 8602}, {1414, 8608}, {1420, 8603},
                                              {1422, 8604}, {1424, 8605}, {1426, 8606}, {1428, 8610}, {140, 9601},
                                              {142, 9602},  {143, 9603},  {1, 8607},    {50, 2209},   {0, 0}};
      SetDialogItemTexts(dialog, kTexts, r->strings);
      InitColumns(dialog, r, kOverlayEditList);
      run->showing = true;  // the selection below is the dialog's own
      FillList(dialog, r, kOverlayEditList, true);
      SendDlgItemMessageW(dialog, kOverlayEditName, EM_LIMITTEXT, 63, 0);
      SendDlgItemMessageW(dialog, kOverlayEditForms, EM_LIMITTEXT, 31, 0);
      SendDlgItemMessageW(dialog, kOverlayEditPages, EM_LIMITTEXT, 255, 0);
      run->edited = {};
      // The id is set when the dialog was opened by a double click on an overlay; opened by its
      // button, it starts with empty fields and no selected row.
      if (r->current.id) {
        run->edited = r->current;
        SelectRowById(dialog, kOverlayEditList, r->current.id);
      }
      run->showing = false;
      ShowDefinition(dialog, r, run->edited);
      // Comes after the selection, so the bits start at 1 with a preselected row and at 0
      // otherwise, with Save off.
      run->bits = UpdateEditButtons(dialog, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if (!r) {
        if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
        return TRUE;
      }
      if ((id == kOverlayEditName || id == kOverlayEditForms || id == kOverlayEditPages) && code == EN_CHANGE) {
        FieldChanged(dialog, id);
        return TRUE;
      }
      switch (id) {
        case kOverlayEditMode:
          if (code == CBN_SELCHANGE) FieldChanged(dialog, id);
          return TRUE;
        case kOverlayEditAdd:
        case kOverlayEditSave:
          // Add and Save share the same checks, and the id tells StoreDefinition which of the two
          // to do.
          if (ValidateFields(dialog, r)) StoreDefinition(dialog, r, id);
          return TRUE;
        case kOverlayEditDelete: DeleteDefinition(dialog, r); return TRUE;
        case 50: OpenHelp(dialog, r, r->definitionTopic ? r->definitionTopic : kHelpDefinitions); return TRUE;
        case IDOK:
        case IDCANCEL: EndDefinitions(dialog, r, id); return TRUE;
        default: return FALSE;
      }
    }
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      // While the dialog fills its own list, selection messages are dropped here, so RowChosen
      // does not run on a half-built dialog.
      if (!r || !n || static_cast<int>(n->idFrom) != kOverlayEditList || RunOf(dialog)->showing) return FALSE;
      if (n->code == LVN_ITEMCHANGED || n->code == NM_CLICK) RowChosen(dialog, r);
      return TRUE;
    }
    case WM_DESTROY: CloseRun(dialog); return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      return r && AnswerContextHelp(message, wparam, lparam, r->definitionHelp ? r->definitionHelp : kDefinitionHelp,
                                    r->helpFile.c_str(), 0);
    default: return FALSE;
  }
}
