#pragma once
// What the user paper and long paper list dialogs share: the pending store
// of one opening, the list box of papers (their ids as item data, a new
// paper's negative), and the add, replace, delete and OK steps around each
// dialog's own checks and display. A dialog derives, names its controls and
// supplies the parts that differ.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/common/dialogs/paper_store.h"
#include "driver/common/dialogs/user_paper_dialog.h"
#include "driver/common/dialogs/warning.h"
#include "driver/core/language.h"
#include "driver/core/user_papers.h"
#include "platform/memory/memory.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"

// An edit's text, at most `chars` characters.
inline std::u16string DialogItemText(HWND dialog, int id, int chars) {
  std::u16string t(static_cast<size_t>(chars) + 1, u'\0');
  const int n = GetDlgItemTextW(dialog, id, t.data(), chars + 1);
  t.resize(static_cast<size_t>(std::max(0, n)));
  return t;
}

// The window procedure of a list dialog `Dialog` made from its request at
// WM_INITDIALOG (none when `usable` refuses the request) and gone
// at WM_DESTROY.
template <class Dialog, class Request>
INT_PTR PaperListDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam,
                            bool (*usable)(const Request& request)) {
  auto* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      auto* q = reinterpret_cast<Request*>(lparam);
      if (!q || !usable(*q)) return FALSE;
      d = new Dialog(q);
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
      d->Init(dialog);
      return FALSE;
    }
    case WM_COMMAND: return d && d->OnCommand(dialog, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    case WM_DESTROY:
      delete d;
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}

template <class Record>
class PaperListDialog {
 public:
  struct Controls {
    int list, name, add, replace, del;
  };
  // `nameBit` is the modified-mask bit of the name edit; `addChecks` the
  // fields a new paper is checked on.
  PaperListDialog(Controls controls, HMODULE strings, PaperListResult* result, size_t maxPapers, unsigned nameBit,
                  unsigned addChecks)
      : c_(controls), strings_(strings), result_(result), maxPapers_(maxPapers), nameBit_(nameBit),
        addChecks_(addChecks) {}
  virtual ~PaperListDialog() = default;
  PaperListDialog(const PaperListDialog&) = delete;
  PaperListDialog& operator=(const PaperListDialog&) = delete;

  // The list's own commands; false for the dialog's other controls.
  bool Command(HWND dialog, int id, int code) {
    if (id == c_.list) {
      if (code == LBN_SELCHANGE) {
        const LRESULT at = SendDlgItemMessageW(dialog, c_.list, LB_GETCURSEL, 0, 0);
        if (at >= 0) SelectEntry(dialog, at);
      }
    } else if (id == c_.add) {
      OnAdd(dialog);
    } else if (id == c_.replace) {
      OnReplace(dialog);
    } else if (id == c_.del) {
      OnDelete(dialog);
    } else if (id == IDOK) {
      OnOk(dialog);
    } else if (id == IDCANCEL) {
      EndDialog(dialog, IDCANCEL);
    } else {
      return false;
    }
    return true;
  }

 protected:
  // The paper list's query (its operations 1, 2 and 7).
  virtual WORD Query(WORD operation, WORD* out, WORD id) const = 0;
  virtual std::u16string DisplayText(const Record& r) const = 0;
  virtual void ShowRecord(HWND dialog) = 0;
  // 0 when the fields of `flags` pass; `working` takes them only then.
  virtual int Validate(HWND dialog, unsigned flags) = 0;
  // The working and backup records and the fields once the last paper is
  // deleted.
  virtual void ShowNoPaper(HWND dialog) = 0;
  // The names of the model's own paper rows, which a user paper may not take.
  virtual std::vector<std::u16string> ModelRows() const = 0;
  virtual void ShowWarning(HWND dialog, UINT text, int focus) { ShowDialogWarning(dialog, strings_, text, focus); }
  // Whether Replace keeps its state when a deletion selects the next paper.
  virtual bool KeepReplaceOnDelete() const { return false; }

  static std::u16string NameOf(const Record& r) {
    WCHAR text[40] = {};
    r.name.copy(text, 40);
    return text;
  }
  static std::u16string Text(HWND dialog, int id, int chars) { return DialogItemText(dialog, id, chars); }

  LRESULT ListCount(HWND dialog) const { return SendDlgItemMessageW(dialog, c_.list, LB_GETCOUNT, 0, 0); }

  void EnableEdits(HWND dialog, bool add, bool replace) const {
    EnableWindow(GetDlgItem(dialog, c_.add), add ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, c_.replace), replace ? TRUE : FALSE);
  }

  // The opening's list: its first paper shown, or, when it is empty, what
  // `showNoPaper` shows, with Delete off.
  template <class ShowNoPaper>
  void OpenList(HWND dialog, ShowNoPaper showNoPaper) {
    FillList(dialog);
    if (ListCount(dialog) > 0) {
      SelectEntry(dialog, 0);
      return;
    }
    showNoPaper();
    EnableWindow(GetDlgItem(dialog, c_.del), FALSE);
  }

  // The opening's end: Add and Replace off until the user types, nothing
  // typed yet, the name focused.
  void EndOpening(HWND dialog) {
    EnableEdits(dialog, false, false);
    backup_ = working_;
    mask_ = 0;
    SetFocus(GetDlgItem(dialog, c_.name));
  }

  // A name typed: Add with any name, Replace as well while the list holds one.
  void NameChanged(HWND dialog) const {
    const bool any = !Text(dialog, c_.name, 37).empty();
    EnableEdits(dialog, any, any && ListCount(dialog) > 0);
  }

  // Pending edits first, then the stored list.
  bool LoadPaper(SHORT id, Record& out) {
    if (store_.Find(reinterpret_cast<BYTE*>(&out), id) == 0) return true;
    WORD words[(sizeof(Record) + 1) / 2] = {};
    if (Query(7 | kQueryNoFilter, words, static_cast<WORD>(id)) == 0xFFFF) return false;
    std::memcpy(&out, words, sizeof out);
    return true;
  }

  // The stored papers within the model's limits, in list order.
  void FillList(HWND dialog) {
    WORD count[2] = {};
    Query(1, count, 0);
    std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
    const WORD n = Query(2, ids.data(), 0);
    ids.resize(std::min<size_t>({n == 0xFFFF ? 0u : n, count[0], maxPapers_}));
    for (WORD id : ids) {
      Record r{};
      if (!LoadPaper(static_cast<SHORT>(id), r)) continue;
      AddRow(dialog, DisplayText(r), static_cast<SHORT>(id));
    }
  }

  void SelectEntry(HWND dialog, LRESULT at) {
    SendDlgItemMessageW(dialog, c_.list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    const auto id = static_cast<SHORT>(SendDlgItemMessageW(dialog, c_.list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    if (LoadPaper(id, working_)) backup_ = working_;
    ShowRecord(dialog);
    mask_ = 0;
    EnableEdits(dialog, false, false);
    EnableWindow(GetDlgItem(dialog, c_.del), TRUE);
  }

  // Taken by a model row (up to its first space), a pending paper or a
  // stored one not deleted in this opening.
  bool NameTaken(const std::u16string& name) const {
    for (const std::u16string& row : ModelRows())
      if (row.substr(0, row.find(u' ')) == name) return true;
    for (const auto& r : store_.Held())
      if (NameOf(*reinterpret_cast<const Record*>(r.data())) == name) return true;
    WORD count[2] = {};
    Query(1 | kQueryNoFilter, count, 0);
    std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
    const WORD n = Query(2 | kQueryNoFilter, ids.data(), 0);
    for (size_t k = 0; k < std::min<size_t>(n == 0xFFFF ? 0 : n, count[0]); ++k) {
      if (std::find(deleted_.begin(), deleted_.end(), ids[k]) != deleted_.end()) continue;
      Record r{};
      WORD words[(sizeof(Record) + 1) / 2] = {};
      if (Query(7 | kQueryNoFilter, words, ids[k]) == 0xFFFF) continue;
      std::memcpy(&r, words, sizeof r);
      if (NameOf(r) == name) return true;
    }
    return false;
  }

  // A warning while it shows: a unit switch it causes is not taken again.
  int Warn(HWND dialog, UINT text, int focus, int result) {
    warning_ = true;
    ShowWarning(dialog, text, focus);
    warning_ = false;
    return result;
  }

  Record working_{}, backup_{};
  unsigned mask_ = 0;  // the fields the user typed in since the paper was loaded or stored
  bool warning_ = false;

 private:
  void AddRow(HWND dialog, const std::u16string& text, SHORT id) {
    const LRESULT at = SendDlgItemMessageW(dialog, c_.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessageW(dialog, c_.list, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
  }

  void AfterStore(HWND dialog) {
    backup_ = working_;
    mask_ = 0;
    EnableEdits(dialog, false, false);
    EnableWindow(GetDlgItem(dialog, c_.del), TRUE);
    SetFocus(GetDlgItem(dialog, IDOK));
  }

  void OnAdd(HWND dialog) {
    if (static_cast<size_t>(std::max<LRESULT>(ListCount(dialog), 0)) >= maxPapers_) {
      Warn(dialog, 1916, 0, 0);
      return;
    }
    const LRESULT was = SendDlgItemMessageW(dialog, c_.list, LB_GETCURSEL, 0, 0);
    const Record keep = working_;
    if (Validate(dialog, addChecks_) != 0) {
      working_ = keep;
      if (was >= 0) SendDlgItemMessageW(dialog, c_.list, LB_SETCURSEL, static_cast<WPARAM>(was), 0);
      return;
    }
    const SHORT id = store_.Op(2, reinterpret_cast<BYTE*>(&working_));
    if (id == 0) {  // the store could not grow: nothing added
      Warn(dialog, 1916, 0, 0);
      working_ = keep;
      return;
    }
    working_.id.set(static_cast<WORD>(id));
    const std::u16string text = DisplayText(working_);
    const LRESULT at = SendDlgItemMessageW(dialog, c_.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessageW(dialog, c_.list, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
    SendDlgItemMessageW(dialog, c_.list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    AfterStore(dialog);
  }

  void OnReplace(HWND dialog) {
    const LRESULT at = SendDlgItemMessageW(dialog, c_.list, LB_GETCURSEL, 0, 0);
    if (at < 0) return;
    // Only what the user typed is read again: a size shown rounded in the
    // other unit would otherwise come back a little off.
    unsigned flags = mask_ & ~nameBit_;
    if ((mask_ & nameBit_) && Text(dialog, c_.name, 37) != NameOf(backup_)) flags |= nameBit_;
    const Record keep = working_;
    if (Validate(dialog, flags) != 0) {
      working_ = keep;
      SendDlgItemMessageW(dialog, c_.list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
      return;
    }
    if (std::memcmp(&working_, &backup_, sizeof working_) != 0 &&
        store_.Op(1, reinterpret_cast<BYTE*>(&working_)) == 0) {
      Warn(dialog, 1916, 0, 0);
      working_ = keep;
      return;
    }
    const std::u16string text = DisplayText(working_);
    SendDlgItemMessageW(dialog, c_.list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
    SendDlgItemMessageW(dialog, c_.list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessageW(dialog, c_.list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<SHORT>(working_.id.get()));
    SendDlgItemMessageW(dialog, c_.list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    AfterStore(dialog);
  }

  // A pending paper leaves the store; a stored one is listed for deletion.
  void OnDelete(HWND dialog) {
    const LRESULT at = SendDlgItemMessageW(dialog, c_.list, LB_GETCURSEL, 0, 0);
    if (at < 0) return;
    WCHAR ask[256] = {}, caption[128] = {};
    if (LoadResString(strings_, 3800, ask, 256) > 0) {
      LoadResString(strings_, 3801, caption, 128);
      if (MessageBoxW(dialog, ask, caption, MB_YESNO | MB_ICONWARNING) != IDYES) return;
    }
    const auto id = static_cast<SHORT>(SendDlgItemMessageW(dialog, c_.list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    SendDlgItemMessageW(dialog, c_.list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
    if (id < 0) {
      Record r{};
      r.id.set(static_cast<WORD>(id));
      store_.Op(3, reinterpret_cast<BYTE*>(&r));
    } else {
      deleted_.push_back(static_cast<WORD>(id));
    }
    const LRESULT left = ListCount(dialog);
    if (left <= 0) {
      ShowNoPaper(dialog);
      EnableWindow(GetDlgItem(dialog, c_.del), FALSE);
      EnableWindow(GetDlgItem(dialog, c_.replace), FALSE);
      SendDlgItemMessageW(dialog, c_.list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SetFocus(GetDlgItem(dialog, IDOK));
    } else {
      const bool replace = IsWindowEnabled(GetDlgItem(dialog, c_.replace));
      SelectEntry(dialog, std::min(at, left - 1));
      if (KeepReplaceOnDelete()) EnableWindow(GetDlgItem(dialog, c_.replace), replace ? TRUE : FALSE);
    }
    EnableWindow(GetDlgItem(dialog, c_.add), FALSE);
    mask_ = 0;
  }

  // The list order, the pending records and the deleted ids for the caller
  // to store.
  void OnOk(HWND dialog) {
    const LRESULT n = ListCount(dialog);
    // Without room for the order list the caller would store nothing: the
    // dialog stays open.
    if (!ze::GlobalBlock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(4 * (std::max<LRESULT>(n, 0) + 1))))) {
      ShowDialogWarning(dialog, strings_, 1917);
      return;
    }
    PaperListResult& r = *result_;
    r.finalIds.clear();
    for (LRESULT i = 0; i < n; ++i)
      r.finalIds.push_back(
          static_cast<SHORT>(SendDlgItemMessageW(dialog, c_.list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    r.edited = store_.Held();
    r.deleted = deleted_;
    EndDialog(dialog, IDOK);
  }

  Controls c_;
  HMODULE strings_;
  PaperListResult* result_;
  size_t maxPapers_;
  unsigned nameBit_, addChecks_;
  UserPaperStore store_{sizeof(Record)};
  std::vector<WORD> deleted_;
};
