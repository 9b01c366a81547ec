#include "driver/common/dialogs/watermark_dialog.h"

#include <cstring>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/warning.h"
#include "driver/core/language.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"

namespace {

// What one list dialog keeps on its window (DWLP_USER) from WM_INITDIALOG
// to WM_DESTROY, so that a second one opened over it (another sheet's)
// leaves it its request and the values its Cancel puts back.
struct ListRun {
  WatermarkDialogRequest* r = nullptr;
  WatermarkListEntry working{};
  WORD flagsAtStart = 0;  // bits 0 and 1
  std::u16string idAtStart;
  bool refreshing = false;
  bool edited = false;  // a definition made or edited since the last selection
};
ListRun& RunOf(HWND dialog) { return *reinterpret_cast<ListRun*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

constexpr WORD kSelected = 0x1, kFirstPage = 0x2;

WORD Flags(const WatermarkDialogRequest& r) { return r.flags ? r.flags(r.context) : 0; }
void SetFlags(const WatermarkDialogRequest& r, WORD f) {
  if (r.setFlags) r.setFlags(r.context, f);
}

bool SameId(LPCWSTR a, LPCWSTR b, bool foldCase) {
  for (;; ++a, ++b) {
    WCHAR x = *a, y = *b;
    if (foldCase) {
      if (x >= u'a' && x <= u'z') x = static_cast<WCHAR>(x - 32);
      if (y >= u'a' && y <= u'z') y = static_cast<WCHAR>(y - 32);
    }
    if (x != y) return false;
    if (!x) return true;
  }
}

// The list's entry at `index` copied out; false past the end.
bool EntryAt(HandleList* list, LONG index, WatermarkListEntry* out) {
  if (!list || !HandleListBeginIteration(list)) return false;
  LONG i = 0;
  for (void* p = HandleListFirst(list); p; p = HandleListNext(list), ++i)
    if (i == index) {
      std::memcpy(reinterpret_cast<BYTE*>(out) + sizeof(HandleListLinks), static_cast<BYTE*>(p) + sizeof(HandleListLinks),
                  sizeof(WatermarkListEntry) - sizeof(HandleListLinks));
      HandleListEndIteration(list);
      return true;
    }
  return false;
}

void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }

void Changed(HWND dialog) {
  const WatermarkDialogRequest& r = *RunOf(dialog).r;
  if (r.pageChanged) r.pageChanged(dialog, r.context);
}

// The selection (or entry 0) made the working entry and the job's watermark.
void ApplySelection(HWND dialog, bool useSelection) {
  ListRun& o = RunOf(dialog);
  WatermarkDialogRequest& r = *o.r;
  LRESULT index = 0;
  if (useSelection) {
    index = SendDlgItemMessageW(dialog, kWatermarkList, LB_GETCURSEL, 0, 0);
    if (index < 0) return;
  }
  WatermarkListEntry e{};
  if (!EntryAt(r.list, static_cast<LONG>(index), &e)) return;
  CorrectWatermarkEntry(&e);
  o.working = e;
  if (r.apply) r.apply(r.context, e, index != 0);
  const bool on = index != 0 && r.mayChange;
  Enable(dialog, kWatermarkDelete, on);
  Enable(dialog, kWatermarkFirstPage, on);
  Enable(dialog, kWatermarkEdit, on);
  SetFlags(r, static_cast<WORD>(index != 0 ? (Flags(r) | kSelected) : (Flags(r) & ~kSelected)));
  if (index == 1 && !r.table.infoModulePresent && (e.infoItems & kJobInfoMark)) Enable(dialog, kWatermarkDelete, false);
  if (r.show) r.show(dialog, r.context, e);
}

void FillListBox(HWND dialog) {
  ListRun& o = RunOf(dialog);
  WatermarkDialogRequest& r = *o.r;
  DefaultWatermarkDefinition(r.table, &o.working);
  SendDlgItemMessageW(dialog, kWatermarkList, LB_RESETCONTENT, 0, 0);
  WCHAR none[64] = {};
  LoadResString(r.strings, 1702, none, 64);
  LONG selected = 0;
  WatermarkListEntry e{};
  for (LONG i = 0; EntryAt(r.list, i, &e); ++i) {
    SendDlgItemMessageW(dialog, kWatermarkList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.id[0] ? e.text : none));
    if (i && (Flags(r) & kSelected) && SameId(e.id, r.namedId.c_str(), true) && !selected) selected = i;
  }
  SendDlgItemMessageW(dialog, kWatermarkList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  Enable(dialog, kWatermarkDelete, selected != 0 && r.mayChange);
}

void Refresh(HWND dialog) {
  ListRun& o = RunOf(dialog);
  const WatermarkDialogRequest& r = *o.r;
  o.refreshing = true;
  FillListBox(dialog);
  ApplySelection(dialog, true);
  CheckDlgButton(dialog, kWatermarkFirstPage, (Flags(r) & kFirstPage) ? BST_CHECKED : BST_UNCHECKED);
  o.refreshing = false;
}

void NewDefinition(HWND dialog) {
  ListRun& o = RunOf(dialog);
  WatermarkDialogRequest& r = *o.r;
  if (r.list && r.list->count >= kWatermarkListLimit) {
    ShowDialogWarning(dialog, r.strings, 3905);
    return;
  }
  if (!r.edit) return;
  const LRESULT was = SendDlgItemMessageW(dialog, kWatermarkList, LB_GETCURSEL, 0, 0);
  ApplySelection(dialog, false);
  WatermarkListEntry e = o.working;
  if (r.edit(dialog, r.context, &e)) {
    e.id[0] = 0;
    if (StoreWatermarkDefinition(r.list, &e) == 1) {
      const LRESULT at = SendDlgItemMessageW(dialog, kWatermarkList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text));
      SendDlgItemMessageW(dialog, kWatermarkList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    ApplySelection(dialog, true);
    Changed(dialog);
    o.edited = true;
  } else {
    SendDlgItemMessageW(dialog, kWatermarkList, LB_SETCURSEL, static_cast<WPARAM>(was < 0 ? 0 : was), 0);
    ApplySelection(dialog, true);
  }
  SetFocus(GetDlgItem(dialog, kWatermarkList));
}

// An edited definition stored under its key, its list line following.
void UpdateListEntry(HWND dialog, WatermarkListEntry* e) {
  if (!e->id[0] || StoreWatermarkDefinition(RunOf(dialog).r->list, e) != 1) return;
  const LRESULT at = SendDlgItemMessageW(dialog, kWatermarkList, LB_GETCURSEL, 0, 0);
  SendDlgItemMessageW(dialog, kWatermarkList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendDlgItemMessageW(dialog, kWatermarkList, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(e->text));
  SendDlgItemMessageW(dialog, kWatermarkList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void EditDefinition(HWND dialog) {
  ListRun& o = RunOf(dialog);
  WatermarkDialogRequest& r = *o.r;
  if (!r.edit) return;
  WatermarkListEntry e = o.working;
  if (r.edit(dialog, r.context, &e)) {
    UpdateListEntry(dialog, &e);
    ApplySelection(dialog, true);
    Changed(dialog);
    o.edited = true;
  }
  SetFocus(GetDlgItem(dialog, kWatermarkList));
}

// A host leaving the dialog (WM_USER): the check box into the flags word;
// an edited definition with text may be stored first.
void Leave(HWND dialog) {
  ListRun& o = RunOf(dialog);
  WatermarkDialogRequest& r = *o.r;
  const bool checked = IsDlgButtonChecked(dialog, kWatermarkFirstPage) == BST_CHECKED;
  SetFlags(r, static_cast<WORD>(checked ? (Flags(r) | kFirstPage) : (Flags(r) & ~kFirstPage)));
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, 1011, text, 64);
  if (!r.leaveQuestion || !o.edited || !text[0] || !IsWindowEnabled(GetDlgItem(dialog, kWatermarkChanged))) return;
  WCHAR question[256] = {}, caption[128] = {};
  if (LoadResString(r.strings, r.leaveQuestion, question, 256) <= 0) return;
  LoadResString(r.strings, 3801, caption, 128);
  if (MessageBoxW(dialog, question, caption, MB_YESNO) != IDYES) return;
  WatermarkListEntry e = o.working;
  std::memcpy(e.text, text, sizeof text);
  UpdateListEntry(dialog, &e);
  ApplySelection(dialog, true);
}

void DeleteDefinition(HWND dialog) {
  ListRun& o = RunOf(dialog);
  WatermarkDialogRequest& r = *o.r;
  WCHAR question[256] = {}, caption[128] = {};
  if (LoadResString(r.strings, 3802, question, 256) > 0) {
    LoadResString(r.strings, 3801, caption, 128);
    if (MessageBoxW(dialog, question, caption, MB_YESNO | MB_ICONWARNING) == IDNO) return;
  }
  HGLOBAL doomed = nullptr;
  if (r.list && o.working.id[0] && HandleListBeginIteration(r.list)) {
    for (void* p = HandleListFirst(r.list); p; p = HandleListNext(r.list))
      if (SameId(static_cast<WatermarkListEntry*>(p)->id, o.working.id, false)) {
        doomed = r.list->iterators->item;
        HandleListEndIteration(r.list);
        break;
      }
  }
  if (!doomed) return;
  HandleListDeleteItem(r.list, doomed);
  const LRESULT at = SendDlgItemMessageW(dialog, kWatermarkList, LB_GETCURSEL, 0, 0);
  SendDlgItemMessageW(dialog, kWatermarkList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendDlgItemMessageW(dialog, kWatermarkList, LB_SETCURSEL, 0, 0);
  ApplySelection(dialog, true);
  Changed(dialog);
  o.edited = false;
  SetFocus(GetDlgItem(dialog, kWatermarkList));
}

// The DEVMODE changed under the dialog (defaults, a saved setting): the
// entry it names now chosen.
void Reselect(HWND dialog) {
  ListRun& o = RunOf(dialog);
  WatermarkDialogRequest& r = *o.r;
  if (r.namedIdOf) r.namedId = r.namedIdOf(r.context);
  Refresh(dialog);
}
void Reselected(HWND dialog, void*, bool) { Reselect(dialog); }

void Cancel(HWND dialog) {
  ListRun& o = RunOf(dialog);
  WatermarkDialogRequest& r = *o.r;
  if (r.list) {
    HandleListClear(r.list);
    LoadWatermarkList(r.table, r.list, nullptr, nullptr);
  }
  // The first-page bit as it was; the definition chosen at the start again
  // (none when it is no longer listed).
  SetFlags(r, static_cast<WORD>((Flags(r) & ~(kFirstPage | kSelected)) | o.flagsAtStart));
  if (!SameId(o.working.id, o.idAtStart.c_str(), false)) {
    r.namedId = o.idAtStart;
    Refresh(dialog);
  }
  SetFlags(r, static_cast<WORD>((Flags(r) & ~kFirstPage) | (o.flagsAtStart & kFirstPage)));
  EndDialog(dialog, IDCANCEL);
}

}  // namespace

void CorrectWatermarkEntry(WatermarkListEntry* e) {
  if (e->size == 0 || e->size > 600) e->size = 72;
  if (e->angle < -180 || e->angle > 180) e->angle = 45;
  if (e->offsetX < -1000 || e->offsetX > 1000) e->offsetX = 0;
  if (e->offsetY < -1000 || e->offsetY > 1000) e->offsetY = 0;
  if (e->basePosition < 0 || e->basePosition > 7) e->basePosition = 3;
  if (e->infoItems || e->basePosition == 7) e->trim = 0;
}

INT_PTR CALLBACK WatermarkDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* run = reinterpret_cast<ListRun*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      auto* r = reinterpret_cast<WatermarkDialogRequest*>(lparam);
      // A caller's value there before this is not ours to free.
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(r ? new ListRun{r} : nullptr));
      if (!r) return TRUE;
      run = &RunOf(dialog);
      WCHAR title[128] = {};
      if (LoadResString(r->strings, 2006, title, 128) > 0) SetWindowTextW(dialog, title);
      if (r->font) SendMessageW(dialog, WM_SETFONT, r->font, 0);
      if (r->settings.fill) r->settings.fill(dialog, r->context);
      Refresh(dialog);
      run->flagsAtStart = static_cast<WORD>(Flags(*r) & (kFirstPage | kSelected));
      run->idAtStart = run->working.id;
      for (int id : {kWatermarkList, kWatermarkNew, 20, 21, 141, 142, 143})
        if (!r->mayChange) Enable(dialog, id, false);
      return TRUE;
    }
    case WM_DESTROY:
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      delete run;
      return FALSE;
    case WM_COMMAND: {
      if (!run) {
        if (LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == IDOK) EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      WatermarkDialogRequest& r = *run->r;
      if (id != 21 &&
          AnswerSettingCommand(dialog, r.settings, r.context, id, code, Reselected, &r) != SettingCommand::kNotOurs)
        return TRUE;
      switch (id) {
        case 20:
        case 21:
          if (!r.defaults || !r.mayChange) return TRUE;
          r.defaults(r.context, id == 21);
          Reselect(dialog);
          Changed(dialog);
          return TRUE;
        case 50:
          if (r.helpFile && *r.helpFile && r.helpTopic) HtmlHelpW(dialog, r.helpFile, HH_HELP_CONTEXT, r.helpTopic);
          return TRUE;
        case kWatermarkList:
          if (code == LBN_SELCHANGE) {
            ApplySelection(dialog, true);
            if (!run->refreshing) {
              run->edited = false;
              Changed(dialog);
            }
          } else if (code == LBN_DBLCLK && SendDlgItemMessageW(dialog, kWatermarkList, LB_GETCURSEL, 0, 0) > 0) {
            EditDefinition(dialog);
          }
          return TRUE;
        case kWatermarkNew: NewDefinition(dialog); return TRUE;
        case kWatermarkDelete: DeleteDefinition(dialog); return TRUE;
        case kWatermarkEdit: EditDefinition(dialog); return TRUE;
        case kWatermarkFirstPage:
          SetFlags(r, static_cast<WORD>(Flags(r) ^ kFirstPage));
          CheckDlgButton(dialog, kWatermarkFirstPage, (Flags(r) & kFirstPage) ? BST_CHECKED : BST_UNCHECKED);
          Changed(dialog);
          return TRUE;
        case IDOK:
          if (r.list && !SaveWatermarkList(r.table, r.list) && r.notSaved) ShowDialogWarning(dialog, r.strings, r.notSaved);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: Cancel(dialog); return TRUE;
        default: return FALSE;
      }
    }
    case WM_USER:
      if (!run) return FALSE;
      Leave(dialog);
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (!run || !run->r->help) return FALSE;
      ShowContextHelpPopup(HelpTarget(message, wparam, lparam), run->r->help, run->r->helpFile);
      return TRUE;
    default: return FALSE;
  }
}
