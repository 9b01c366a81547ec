/*
 * Runs the two overlay dialogs on one shared sheet state, whose pointer each dialog keeps in its
 * DWLP_USER slot. Opening the first dialog loads a fresh overlay set from the plug-in's ini file
 * and takes the active ids from the DEVMODE part. Its buttons change that set in memory, then the
 * lists are refilled and the button states worked out again. New and Edit run the second dialog
 * modally on the record that definingOverlay names; it is edited in place, so the caller undoes
 * the changes on Cancel. OK writes ids and records back, and both OK and Cancel free the set.
 */
#include "psplugin/ui/overlay_dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/spooler/spooler.h"
#include "platform/strings/format.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/ui/overlay_records.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_messages.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

constexpr UINT kColumnOverlay = 8010, kColumnPage = 8011, kMaxFormat = 8012, kPageModeNames = 8030,
               kNewOverlayName = 8035, kCreateFormNotice = 10022, kPointRefused = 10024, kInformation = 30010;
#ifndef NM_SETFOCUS
// NM_SETFOCUS is seven below NM_FIRST, which is 0, in unsigned arithmetic (4294967289), the type
// NMHDR's code has.
constexpr UINT kListFocus = 0u - 7u;
#else
constexpr UINT kListFocus = NM_SETFOCUS;
#endif

PsUiSheetState* StateOf(HWND dialog) {
  return reinterpret_cast<PsUiSheetState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

std::u16string Text(UINT id) {
  WCHAR text[600] = {};
  LoadStringByLanguage(UiState().pluginModule, id, text, 600);
  return text;
}

std::u16string ItemText(HWND dialog, int id, int capacity) {
  // The extra element is for the terminating zero, which GetWindowTextW counts in its size; longer
  // text is cut.
  std::vector<WCHAR> text(static_cast<size_t>(capacity) + 1, 0);
  GetWindowTextW(GetDlgItem(dialog, id), text.data(), capacity + 1);
  return text.data();
}

bool NoPermission(const PsUiSheetState& s) { return s.init && (s.init->dwFlags & DM_NOPERMISSION); }

void Changed(HWND dialog) { SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0); }

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// Every state but 1 goes to 1: 0 gives 1, 1 gives 2 and 2 gives 1.
DWORD Flip(DWORD state) { return state == 1 ? 2 : 1; }

// ---- the Overlays dialog -------------------------------------------------

std::u16string PageText(const PsOverlayRecord& r) {
  return r.pageMode <= kPagesEven ? Text(kPageModeNames + r.pageMode) : std::u16string(r.customPages);
}

std::vector<int> SelectedRows(HWND dialog, int id) {
  std::vector<int> rows;
  for (LRESULT row = -1;;) {
    row = SendDlgItemMessageW(dialog, id, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED);
    if (row < 0) break;
    rows.push_back(static_cast<int>(row));
  }
  return rows;
}

void ClearSelection(HWND dialog, int id) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  SendDlgItemMessageW(dialog, id, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

// The list views' own procedure (one class, one procedure for both).
WNDPROC g_listViewProcedure = nullptr;

// Every paint of a list reaches across its whole width: a row repainted in
// part would leave the rest of its selection bar behind.
LRESULT CALLBACK WholeWidthPaintProc(HWND list, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    RECT update{}, client{};
    // The area must be widened before the list's own procedure handles WM_PAINT, since BeginPaint
    // clips to it. A dirty strip from x 40 to 80 in a 200 wide list becomes 0 to 200 at the same
    // height.
    if (GetUpdateRect(list, &update, FALSE) && GetClientRect(list, &client)) {
      update.left = client.left;
      update.right = client.right;
      InvalidateRect(list, &update, FALSE);
    }
  }
  return CallWindowProcW(g_listViewProcedure, list, message, wparam, lparam);
}

void PrepareList(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  // A list that already has this procedure is skipped: saving WholeWidthPaintProc as the list's
  // own procedure would make it call itself without end.
  if (list && GetWindowLongPtrW(list, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(WholeWidthPaintProc)) {
    const LONG_PTR own = SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WholeWidthPaintProc));
    if (own) g_listViewProcedure = reinterpret_cast<WNDPROC>(own);
  }
  RECT r{};
  GetClientRect(list, &r);
  // A client width of 300 gives two columns of 148, 296 together, so they stay inside the list.
  const int width = (r.right - r.left) / 2 - 2;
  for (int column = 0; column < 2; ++column) {
    std::u16string heading = Text(column ? kColumnPage : kColumnOverlay);
    LVCOLUMNW c{};
    c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    c.cx = width;
    c.pszText = heading.data();
    c.iSubItem = column;
    SendDlgItemMessageW(dialog, id, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
  }
}

void AddRow(HWND dialog, int id, int row, int overlay, const PsOverlayRecord& record) {
  std::u16string name = record.name, pages = PageText(record);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  item.pszText = name.data();
  item.lParam = overlay;
  SendDlgItemMessageW(dialog, id, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  item.mask = LVIF_TEXT;
  item.iSubItem = 1;
  item.pszText = pages.data();
  SendDlgItemMessageW(dialog, id, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Rebuilds both lists, which also drops their selections. Other methods use row numbers as
// indexes: row n of the active list is activeIds[n], and row n of the defined list is overlay id
// n. That holds while the defined records have no gaps and each active id names one of them.
void FillLists(HWND dialog, const PsUiSheetState& s) {
  const PsOverlaySet& set = *s.overlays;
  SendDlgItemMessageW(dialog, kActiveOverlays, LVM_DELETEALLITEMS, 0, 0);
  SendDlgItemMessageW(dialog, kDefinedOverlays, LVM_DELETEALLITEMS, 0, 0);
  int row = 0;
  for (int i = 0; i < set.list.activeCount; ++i) {
    const int id = set.list.activeIds[i];
    if (id < set.list.definedCount && set.records[id]) AddRow(dialog, kActiveOverlays, row++, id, *set.records[id]);
  }
  for (int id = 0; id < set.list.definedCount; ++id)
    if (set.records[id]) AddRow(dialog, kDefinedOverlays, id, id, *set.records[id]);
  if (NoPermission(s)) RestrictDlgItemRange(dialog, kOverlayChoice, kDeleteOverlay, FALSE);
}

void SetButtons(HWND dialog, const PsUiSheetState& s) {
  if (NoPermission(s)) return;
  const PsOverlayList& list = s.overlays->list;
  const std::vector<int> active = SelectedRows(dialog, kActiveOverlays);
  const std::vector<int> defined = SelectedRows(dialog, kDefinedOverlays);
  bool already = false;
  for (int id : defined)
    for (int i = 0; i < list.activeCount; ++i) already = already || list.activeIds[i] == id;
  Enable(dialog, kDeleteActive, list.activeCount > 0 && !active.empty());
  Enable(dialog, kNewOverlay, list.definedCount < kMaxOverlays);
  // The whole selection must fit into the free active places. One selected overlay that is already
  // active blocks the button, which keeps duplicates out of activeIds.
  Enable(dialog, kAddActive,
         list.definedCount > 0 && !defined.empty() && list.activeCount + defined.size() <= kMaxActiveOverlays && !already);
  Enable(dialog, kEditOverlay, defined.size() == 1);
  Enable(dialog, kDeleteOverlay, !defined.empty());
}

void FreeOverlays(PsUiSheetState& s) {
  // The null pointer tells the dialog procedure that there is no set left to handle commands and
  // notifications with.
  delete s.overlays;
  s.overlays = nullptr;
}

void InitOverlays(HWND dialog, PsUiSheetState& s) {
  const bool writable = UiState().printerDataWritable;
  if (s.itemIndex[kMapOverlay] != kNoItem && s.param && s.itemIndex[kMapOverlay] < s.param->cDrvOptItems) {
    const OPTITEM& item = s.param->pDrvOptItems[s.itemIndex[kMapOverlay]];
    const WORD count = item.pOptType && item.pOptType->pOptParam ? item.pOptType->Count : 0;
    // With writable printer data the last choice is left out: of three choices two are added,
    // otherwise all three.
    for (WORD k = 0; k + (writable ? 1 : 0) < count; ++k)
      SendDlgItemMessageW(dialog, kOverlayChoice, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(item.pOptType->pOptParam[k].pData));
  }
  PrepareList(dialog, kActiveOverlays);
  PrepareList(dialog, kDefinedOverlays);
  const std::u16string max = Text(kMaxFormat);
  SetDlgItemTextW(dialog, kActiveMax, ze::FormatW(max.c_str(), kMaxActiveOverlays).c_str());
  SetDlgItemTextW(dialog, kDefinedMax, ze::FormatW(max.c_str(), kMaxOverlays).c_str());
  FreeOverlays(s);
  s.overlays = new PsOverlaySet;
  // State 1 selects the shadow sections, other states the plain ones. Loading must come before the
  // active ids are read, because ActiveOverlaysFromSlots checks them against definedCount.
  if (s.pluginIniPath) LoadPsOverlays(s.pluginIniPath, s.overlayEditState == 1, *s.overlays);
  // Cancel undoes this flip. Opened at 2 the state goes to 1 and back to 2; opened at 1 it goes to
  // 2 and back to 1.
  s.overlayEditState = Flip(s.overlayEditState);
  if (const auto* part = s.init ? static_cast<const PsOemDevmode*>(s.init->pOEMDM) : nullptr) {
    WORD slots[kMaxActiveOverlays];
    for (int i = 0; i < kMaxActiveOverlays; ++i) slots[i] = part->overlayIds[i].get();
    ActiveOverlaysFromSlots(s.overlays->list, slots);
  }
  if (!writable) DestroyDlgItemRange(dialog, kNewOverlay, kDeleteOverlay);
  SendDlgItemMessageW(dialog, kOverlayChoice, CB_SETCURSEL, static_cast<WPARAM>(s.itemSel[kMapOverlay]), 0);
  FillLists(dialog, s);
  SetButtons(dialog, s);
  UiState().uiStateFlags |= kUiPageInitialised;
}

// Rows of the defined list are ids, so they are appended as they come until the active list is
// full. Duplicates are not looked for here; SetButtons disables the button for them.
void AddSelectedToActive(HWND dialog, PsUiSheetState& s) {
  PsOverlayList& list = s.overlays->list;
  for (int id : SelectedRows(dialog, kDefinedOverlays)) {
    if (list.activeCount >= kMaxActiveOverlays) break;
    list.activeIds[list.activeCount++] = static_cast<WORD>(id);
  }
}

void DeleteActive(HWND dialog, PsUiSheetState& s) {
  PsOverlayList& list = s.overlays->list;
  const std::vector<int> rows = SelectedRows(dialog, kActiveOverlays);
  // Closes the gaps in place; kept never passes i, so no unread id is overwritten. Active ids 4,
  // 7, 2 with row 1 selected become 4, 2 and the count 2.
  int kept = 0;
  for (int i = 0; i < list.activeCount; ++i)
    if (std::find(rows.begin(), rows.end(), i) == rows.end()) list.activeIds[kept++] = list.activeIds[i];
  list.activeCount = static_cast<WORD>(kept);
}

INT_PTR Define(HWND dialog, PsUiSheetState& s, int id) {
  // DefineOverlayDlgProc finds its record through this id, so it must be set before the dialog
  // opens.
  s.definingOverlay = static_cast<DWORD>(id);
  return DialogBoxByLanguage(kDefineOverlayDialog, dialog, DefineOverlayDlgProc, reinterpret_cast<LPARAM>(&s));
}

void NewOverlay(HWND dialog, PsUiSheetState& s) {
  PsOverlaySet& set = *s.overlays;
  const int id = set.list.definedCount;
  if (id >= kMaxOverlays) return;
  // While it is edited the new record sits just past the counted ones; OK raises the count and
  // Cancel drops the record. If the allocation failed, the dialog finds no record and ends with 0,
  // which leads to the same cleanup.
  set.records[id] = NewOverlayRecord(Text(kNewOverlayName));
  if (Define(dialog, s, id) == 1) {
    ++set.list.definedCount;
    FillLists(dialog, s);
  } else {
    set.records[id].reset();
  }
}

void EditOverlay(HWND dialog, PsUiSheetState& s) {
  const std::vector<int> rows = SelectedRows(dialog, kDefinedOverlays);
  if (rows.empty() || !s.overlays->records[rows[0]]) return;
  PsOverlayRecord& record = *s.overlays->records[rows[0]];
  // The dialog changes the record directly, for example when a form is added, so Cancel needs a
  // full copy to go back to. The form history is outside the copy and keeps names added meanwhile.
  const PsOverlayRecord copy = record;
  if (Define(dialog, s, rows[0]) == 1) {
    FillLists(dialog, s);
    ClearSelection(dialog, kDefinedOverlays);
  } else {
    record = copy;
  }
}

void DeleteDefined(HWND dialog, PsUiSheetState& s) {
  // The selection is gathered into one mask and deleted in one call, because a deletion renumbers
  // the records behind it and the remaining row numbers would no longer match.
  std::vector<bool> selected(kMaxOverlays, false);
  for (int id : SelectedRows(dialog, kDefinedOverlays)) selected[id] = true;
  DeleteDefinedOverlays(*s.overlays, selected);
  FillLists(dialog, s);
  ClearSelection(dialog, kActiveOverlays);
}

void AcceptOverlays(HWND dialog, PsUiSheetState& s) {
  if (s.itemIndex[kMapOverlay] != kNoItem) {
    const LRESULT chosen = SendDlgItemMessageW(dialog, kOverlayChoice, CB_GETCURSEL, 0, 0);
    if (chosen >= 0) s.itemSel[kMapOverlay] = static_cast<LONG>(chosen);
    ApplyFeatureSelections(s);
  }
  if (auto* part = s.init ? static_cast<PsOemDevmode*>(s.init->pOEMDM) : nullptr) {
    WORD slots[kMaxActiveOverlays];
    ActiveOverlaysToSlots(s.overlays->list, slots);
    for (int i = 0; i < kMaxActiveOverlays; ++i) part->overlayIds[i].set(slots[i]);
  }
  // From here InitOverlays reads the shadow sections and ApplyPsOverlayEdits copies them to the
  // plain ones.
  s.overlayEditState = 1;
  if (UiState().printerDataWritable && s.pluginIniPath) SavePsOverlays(s.pluginIniPath, true, *s.overlays, true);
}

bool OverlayCommand(HWND dialog, PsUiSheetState& s, int id, UINT code) {
  switch (id) {
    case kOverlayChoice:
      if (code != CBN_SELCHANGE) return false;
      if (SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0) == 2)
        ShowResourceMessage(dialog, kCreateFormNotice, kInformation, MB_ICONINFORMATION);
      Changed(dialog);
      return true;
    case kAddActive:
      AddSelectedToActive(dialog, s);
      FillLists(dialog, s);
      ClearSelection(dialog, kDefinedOverlays);
      break;
    case kDeleteActive:
      DeleteActive(dialog, s);
      FillLists(dialog, s);
      ClearSelection(dialog, kActiveOverlays);
      break;
    case kNewOverlay: NewOverlay(dialog, s); break;
    case kEditOverlay: EditOverlay(dialog, s); break;
    case kDeleteOverlay: DeleteDefined(dialog, s); break;
    case IDOK:
      // The set is written out before it is freed. The window outlives EndDialog for a while and
      // its lists can still send notifications; with the set gone, the procedure ignores them.
      AcceptOverlays(dialog, s);
      FreeOverlays(s);
      EndDialog(dialog, 1);
      return true;
    case IDCANCEL:
      s.overlayEditState = Flip(s.overlayEditState);
      FreeOverlays(s);
      EndDialog(dialog, 0);
      return true;
    default: return false;
  }
  SetButtons(dialog, s);
  Changed(dialog);
  SetFocus(GetDlgItem(dialog, kNewOverlay));
  return true;
}

bool OverlayNotify(HWND dialog, PsUiSheetState& s, const NMHDR& header) {
  const int id = static_cast<int>(header.idFrom);
  if (id != kActiveOverlays && id != kDefinedOverlays) return false;
  if (header.code == LVN_ITEMCHANGED) {
    SetButtons(dialog, s);
  } else if (header.code == kListFocus) {
    // Entering one list clears the selection in the other, so the selected rows are in one list at
    // a time.
    ClearSelection(dialog, id == kActiveOverlays ? kDefinedOverlays : kActiveOverlays);
  } else if (header.code == NM_DBLCLK && id == kDefinedOverlays) {
    if (!SelectedRows(dialog, id).empty() && UiState().printerDataWritable)
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kEditOverlay, 0), 0);
  } else {
    return false;
  }
  return true;
}

// ---- the Define Overlays dialog ----------------------------------------

// Set while the dialog puts texts in its own fields, whose notifications
// are not the user's.
bool g_filling = false;

PsOverlayRecord* Defining(const PsUiSheetState& s) {
  // Null when there is no set, the id is out of range or the slot is empty, so callers must test
  // the result.
  return s.overlays && s.definingOverlay < kMaxOverlays ? s.overlays->records[s.definingOverlay].get() : nullptr;
}

void PutText(HWND dialog, int id, const std::u16string& text) {
  g_filling = true;
  // The control sends its change notifications before this call returns, so the flag is still set
  // when DefineCommand gets them.
  SetDlgItemTextW(dialog, id, text.c_str());
  g_filling = false;
}

void FillHistory(HWND dialog, const PsOverlayList& list) {
  // CB_RESETCONTENT empties the edit field of the combo box too, so the typed text is kept and put
  // back after the refill.
  const std::u16string kept = ItemText(dialog, kOverlayFormName, 64);
  SendDlgItemMessageW(dialog, kOverlayFormName, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < std::min<int>(list.historyCount, kMaxFormHistory); ++i)
    SendDlgItemMessageW(dialog, kOverlayFormName, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.history[i]));
  PutText(dialog, kOverlayFormName, kept);
}

void FillForms(HWND dialog, const PsOverlayRecord& r, int selected) {
  SendDlgItemMessageW(dialog, kOverlayForms, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < std::min<int>(r.formCount, kMaxOverlayForms); ++i)
    SendDlgItemMessageW(dialog, kOverlayForms, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.forms[i]));
  // An index of -1 leaves no form selected. LB_SETCURSEL sends no selection notification, so
  // callers set the buttons themselves.
  SendDlgItemMessageW(dialog, kOverlayForms, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int SelectedForm(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, kOverlayForms, LB_GETCURSEL, 0, 0)); }

void SetFormButtons(HWND dialog, const PsOverlayRecord& r) {
  const std::u16string text = ItemText(dialog, kOverlayFormName, kOverlayNameChars);
  Enable(dialog, kAddForm, CanAddOverlayForm(r, text));
  Enable(dialog, kRenameForm, CanRenameOverlayForm(r, text, SelectedForm(dialog) >= 0));
}

void InitDefine(HWND dialog, PsUiSheetState& s, PsOverlayRecord& r) {
  SendDlgItemMessageW(dialog, kOverlayName, EM_LIMITTEXT, 64, 0);
  SendDlgItemMessageW(dialog, kOverlayCustomPages, EM_LIMITTEXT, 255, 0);
  SendDlgItemMessageW(dialog, kOverlayFormName, CB_LIMITTEXT, 64, 0);
  // Modes are added in ascending order because the position in the list is used as pageMode, both
  // when it is shown and when the user picks one.
  for (UINT mode = kPagesAll; mode <= kPagesCustom; ++mode)
    SendDlgItemMessageW(dialog, kOverlayPageMode, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(Text(kPageModeNames + mode).c_str()));
  FillHistory(dialog, s.overlays->list);
  PutText(dialog, kOverlayName, r.name);
  SendDlgItemMessageW(dialog, kOverlayPageMode, CB_SETCURSEL, r.pageMode, 0);
  PutText(dialog, kOverlayCustomPages, r.customPages);
  FillForms(dialog, r, -1);
  PutText(dialog, kOverlayFormName, r.formCount ? r.forms[0] : u"");
  // The field now holds the first form, which is already listed, or nothing, and no form is
  // selected, so there is nothing to add, rename or delete.
  for (int id : {kAddForm, kRenameForm, kDeleteForm}) Enable(dialog, id, false);
}

// The filtered text back in the field with the caret moved back by the
// characters taken out; one beep.
void PutFiltered(HWND dialog, int id, const std::u16string& text, int removed, bool combo) {
  DWORD start = 0, end = 0;
  if (combo) {
    const LRESULT sel = SendDlgItemMessageW(dialog, id, CB_GETEDITSEL, 0, 0);
    start = LOWORD(sel);
  } else {
    SendDlgItemMessageW(dialog, id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  }
  MessageBeep(0xFFFFFFFFu);
  PutText(dialog, id, text);
  // Setting the text loses the caret, so it is put back, less the characters removed and within
  // the text. In "1,,2" with the caret at 3 one comma goes, the text becomes "1,2" and the caret
  // 2.
  const DWORD caret = std::min<DWORD>(start > static_cast<DWORD>(removed) ? start - removed : 0,
                                      static_cast<DWORD>(text.size()));
  if (combo)
    SendDlgItemMessageW(dialog, id, CB_SETEDITSEL, 0, MAKELPARAM(caret, caret));
  else
    SendDlgItemMessageW(dialog, id, EM_SETSEL, caret, static_cast<LPARAM>(caret));
}

void CustomPagesTyped(HWND dialog, PsOverlayRecord& r) {
  int removed = 0;
  const std::u16string filtered = FilterCustomPages(ItemText(dialog, kOverlayCustomPages, 255), removed);
  if (removed) PutFiltered(dialog, kOverlayCustomPages, filtered, removed, false);
  // Typing a page list selects custom mode. Emptying the field goes back to all pages just when
  // the mode was custom, so another chosen mode such as kPagesEven is not lost.
  if (!filtered.empty())
    r.pageMode = kPagesCustom;
  else if (r.pageMode == kPagesCustom)
    r.pageMode = kPagesAll;
  SendDlgItemMessageW(dialog, kOverlayPageMode, CB_SETCURSEL, r.pageMode, 0);
}

bool PointRefused(HWND dialog, const std::u16string& text) {
  // A point is allowed inside a name, so the filter lets it be typed. At the end it is refused
  // here, because SavePsOverlays would leave such a name out.
  if (text.empty() || text.back() != u'.') return false;
  MessageBeep(0xFFFFFFFFu);
  ShowResourceMessage(dialog, kPointRefused, 0, MB_ICONERROR);
  return true;
}

void AddForm(HWND dialog, PsUiSheetState& s, PsOverlayRecord& r) {
  const std::u16string text = ItemText(dialog, kOverlayFormName, kOverlayNameChars);
  // CanAddOverlayForm also makes sure that formCount is below kMaxOverlayForms, so the row written
  // below exists.
  if (!CanAddOverlayForm(r, text) || PointRefused(dialog, text)) return;
  UpdateFormHistory(s.overlays->list, text);
  FillHistory(dialog, s.overlays->list);
  // Cleared first because std::copy adds no terminating zero, and a shorter name would leave old
  // characters behind it.
  std::memset(r.forms[r.formCount], 0, sizeof r.forms[r.formCount]);
  std::copy(text.begin(), text.end(), r.forms[r.formCount]);
  ++r.formCount;
  FillForms(dialog, r, r.formCount - 1);
  Enable(dialog, kAddForm, false);
  Enable(dialog, kRenameForm, false);
  Enable(dialog, kDeleteForm, true);
  SetFocus(GetDlgItem(dialog, kOverlayFormName));
}

void RenameForm(HWND dialog, PsUiSheetState& s, PsOverlayRecord& r) {
  const int at = SelectedForm(dialog);
  const std::u16string text = ItemText(dialog, kOverlayFormName, kOverlayNameChars);
  // The selection has just been checked, hence the fixed true. A name already in the list, the
  // form's own included, is refused.
  if (at < 0 || at >= r.formCount || !CanRenameOverlayForm(r, text, true) || PointRefused(dialog, text)) return;
  UpdateFormHistory(s.overlays->list, text);
  FillHistory(dialog, s.overlays->list);
  std::memset(r.forms[at], 0, sizeof r.forms[at]);
  std::copy(text.begin(), text.end(), r.forms[at]);
  FillForms(dialog, r, at);
  Enable(dialog, kAddForm, false);
  Enable(dialog, kRenameForm, false);
}

void DeleteForm(HWND dialog, PsOverlayRecord& r) {
  const int at = SelectedForm(dialog);
  if (at < 0 || at >= r.formCount) return;
  // Moves the later forms up one place: A, B, C without A becomes B, C, C, and the spare last row
  // is then cleared.
  for (int i = at; i + 1 < r.formCount; ++i) std::memcpy(r.forms[i], r.forms[i + 1], sizeof r.forms[i]);
  --r.formCount;
  std::memset(r.forms[r.formCount], 0, sizeof r.forms[r.formCount]);
  FillForms(dialog, r, -1);
  // The deleted name may still be in the field and is free again, or the list was full until now,
  // so Add is decided anew.
  Enable(dialog, kAddForm, CanAddOverlayForm(r, ItemText(dialog, kOverlayFormName, kOverlayNameChars)));
  Enable(dialog, kRenameForm, false);
  Enable(dialog, kDeleteForm, false);
}

void AcceptDefinition(HWND dialog, PsUiSheetState& s, PsOverlayRecord& r) {
  const std::u16string name = ItemText(dialog, kOverlayName, kOverlayNameChars);
  const std::u16string pages = ItemText(dialog, kOverlayCustomPages, kCustomPageChars);
  // A refusal comes back as the string id of the message to show and leaves the record's name and
  // pages as they were.
  const UINT refused = AcceptOverlayDefinition(*s.overlays, static_cast<int>(s.definingOverlay), name, pages, r);
  if (!refused) {
    EndDialog(dialog, 1);
    return;
  }
  MessageBeep(0xFFFFFFFFu);
  ShowResourceMessage(dialog, refused, 0, MB_ICONERROR);
  if (refused == kOverlayNoForms) return;
  HWND field = GetDlgItem(dialog, kOverlayName);
  SetFocus(field);
  if (refused == kOverlayNameTaken) SendMessageW(field, EM_SETSEL, 0, -1);
}

bool DefineCommand(HWND dialog, PsUiSheetState& s, PsOverlayRecord& r, int id, UINT code) {
  switch (id) {
    case kOverlayPageMode: {
      const LRESULT mode = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
      if (mode >= 0) r.pageMode = static_cast<WORD>(mode);
      if (r.pageMode != kPagesCustom) PutText(dialog, kOverlayCustomPages, u"");
      return true;
    }
    case kOverlayCustomPages:
      ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
      if (code == EN_UPDATE && !g_filling) CustomPagesTyped(dialog, r);
      return true;
    case kOverlayFormName:
      ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
      if (g_filling) return true;
      if (code == CBN_EDITUPDATE) {
        int removed = 0;
        const std::u16string filtered = FilterFormName(ItemText(dialog, id, 64), removed);
        if (removed) PutFiltered(dialog, id, filtered, removed, true);
      } else if (code == CBN_SELCHANGE || code == CBN_SELENDOK) {
        // At CBN_SELCHANGE the edit field does not show the new choice yet, so the text is taken
        // from the list and put there for SetFormButtons to read. CB_GETLBTEXT takes no buffer
        // size, hence the length check.
        const LRESULT chosen = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
        WCHAR text[65] = {};
        if (chosen >= 0 && SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0) <= 64) {
          SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text));
          PutText(dialog, id, text);
        }
      } else {
        return true;
      }
      SetFormButtons(dialog, r);
      return true;
    case kAddForm: AddForm(dialog, s, r); return true;
    case kRenameForm: RenameForm(dialog, s, r); return true;
    case kOverlayForms: {
      const int at = SelectedForm(dialog);
      if (at >= 0 && at < r.formCount) PutText(dialog, kOverlayFormName, r.forms[at]);
      Enable(dialog, kAddForm, false);
      Enable(dialog, kRenameForm, false);
      Enable(dialog, kDeleteForm, r.formCount > 0);
      return true;
    }
    case kDeleteForm: DeleteForm(dialog, r); return true;
    case IDOK: AcceptDefinition(dialog, s, r); return true;
    case IDCANCEL: EndDialog(dialog, 0); return true;
    default: return false;
  }
}

}  // namespace

INT_PTR CALLBACK PsOverlayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  PsUiSheetState* s = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      s = reinterpret_cast<PsUiSheetState*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      ShowTitleHelpButton(dialog);
      if (s) InitOverlays(dialog, *s);
      return TRUE;
    case WM_COMMAND:
      // Without a set, before InitOverlays has made one or after FreeOverlays, commands are
      // dropped, but Cancel can still close the dialog.
      if (!s || !s->overlays) {
        if (LOWORD(wparam) == IDCANCEL) EndDialog(dialog, 0);
        return FALSE;
      }
      return OverlayCommand(dialog, *s, LOWORD(wparam), HIWORD(wparam));
    case WM_NOTIFY:
      // The set is checked too, because lists can send notifications while they are being prepared
      // and when they are destroyed.
      return s && s->overlays && lparam && OverlayNotify(dialog, *s, *reinterpret_cast<const NMHDR*>(lparam));
    case WM_HELP:
    case WM_CONTEXTMENU: return AnswerPsContextHelp(message, wparam, lparam);
    default: return FALSE;
  }
}

INT_PTR CALLBACK DefineOverlayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  PsUiSheetState* s = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      s = reinterpret_cast<PsUiSheetState*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      ShowTitleHelpButton(dialog);
      if (s && Defining(*s)) InitDefine(dialog, *s, *Defining(*s));
      return TRUE;
    case WM_COMMAND: {
      PsOverlayRecord* r = s ? Defining(*s) : nullptr;
      // With no record to work on, OK ends with 0 as well, so NewOverlay and EditOverlay treat it
      // like Cancel.
      if (!r) {
        if (LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == IDOK) EndDialog(dialog, 0);
        return FALSE;
      }
      return DefineCommand(dialog, *s, *r, LOWORD(wparam), HIWORD(wparam));
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return AnswerPsContextHelp(message, wparam, lparam);
    default: return FALSE;
  }
}
