#include "psplugin/ui/advanced_dialog.h"

#include <string>

#include "platform/module/resource.h"
#include "platform/ui/controls.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_messages.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

enum : int {
  kMirrorIcon = 1803,
  kMirror = 1801,
  kJobSpool = 1806,
  kFineLines = 1808,
  kMaintenance = 1807,
  kCompressionList = 1805,
  kDefaultButton = 10000,
};
constexpr UINT kMirrorOnIcon = 7002, kMirrorOffIcon = 7001;
constexpr UINT kCompressionNames = 6001;  // 6001-6004: none, fast, normal, best

PsUiSheetState* StateOf(HWND dialog) {
  return reinterpret_cast<PsUiSheetState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool Present(const PsUiSheetState& s, int entry) { return s.itemIndex[entry] != kNoItem; }

PsOemDevmode* PartOf(const PsUiSheetState& s) {
  return s.init ? static_cast<PsOemDevmode*>(s.init->pOEMDM) : nullptr;
}

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The two pictures are loaded once and shared, as icons of a module are.
void ShowMirrorIcon(HWND dialog) {
  static HICON icons[2] = {};
  const int on = Checked(dialog, kMirror) ? 1 : 0;
  if (!icons[on]) icons[on] = LoadIconW(UiState().pluginModule, MAKEINTRESOURCEW(on ? kMirrorOnIcon : kMirrorOffIcon));
  SendDlgItemMessageW(dialog, kMirrorIcon, kStmSetIcon, reinterpret_cast<WPARAM>(icons[on]), 0);
}

void Init(HWND dialog, PsUiSheetState& s) {
  const bool hdd = HddAvailable(s);
  if (Present(s, kMapMirror)) {
    Check(dialog, kMirror, s.itemSel[kMapMirror] == 0);
    ShowMirrorIcon(dialog);
  } else {
    DestroyDlgItemRange(dialog, 1800, 1803);
  }
  if (Present(s, kMapCompression)) {
    const PsOemDevmode* part = PartOf(s);
    s.itemSel[kMapCompression] = part ? part->compression.get() : 0;
    for (UINT k = 0; k < 4; ++k) {
      WCHAR name[64] = {};
      LoadStringByLanguage(UiState().pluginModule, kCompressionNames + k, name, 64);
      SendDlgItemMessageW(dialog, kCompressionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    SendDlgItemMessageW(dialog, kCompressionList, CB_SETCURSEL, static_cast<WPARAM>(s.itemSel[kMapCompression]), 0);
  } else {
    DestroyDlgItemRange(dialog, 1804, 1805);
  }
  if (Present(s, kMapHddSpool)) {
    if (!hdd) {
      s.itemSel[kMapHddSpool] = 0;
      EnableWindow(GetDlgItem(dialog, kJobSpool), FALSE);
    }
    Check(dialog, kJobSpool, s.itemSel[kMapHddSpool] == 1);
  } else {
    DestroyDlgItemRange(dialog, kJobSpool, kJobSpool);
  }
  if (Present(s, kMapDrumClean))
    Check(dialog, kMaintenance, s.itemSel[kMapDrumClean] == 1);
  else
    DestroyDlgItemRange(dialog, kMaintenance, kMaintenance);
  if (Present(s, kMapHairLine))
    Check(dialog, kFineLines, s.itemSel[kMapHairLine] == 0);
  else
    DestroyDlgItemRange(dialog, kFineLines, kFineLines);
}

void Reset(HWND dialog, PsUiSheetState& s) {
  Check(dialog, kMirror, false);
  ShowMirrorIcon(dialog);
  Check(dialog, kJobSpool, false);
  if (Present(s, kMapCompression)) {
    const UINT capability =
        ReadCompressionCapability(s.init ? s.init->hPrinter : nullptr, UiState().capabilityFilePath);
    s.itemSel[kMapCompression] = CompressionFromCapability(capability);
    SendDlgItemMessageW(dialog, kCompressionList, CB_SETCURSEL, static_cast<WPARAM>(s.itemSel[kMapCompression]), 0);
  }
  Check(dialog, kMaintenance, false);
  Check(dialog, kFineLines, true);
}

void Accept(HWND dialog, PsUiSheetState& s) {
  if (Present(s, kMapMirror)) s.itemSel[kMapMirror] = Checked(dialog, kMirror) ? 0 : 1;
  if (Present(s, kMapHddSpool)) s.itemSel[kMapHddSpool] = Checked(dialog, kJobSpool) ? 1 : 0;
  if (Present(s, kMapDrumClean)) s.itemSel[kMapDrumClean] = Checked(dialog, kMaintenance) ? 1 : 0;
  if (Present(s, kMapHairLine)) s.itemSel[kMapHairLine] = Checked(dialog, kFineLines) ? 0 : 1;
  if (PsOemDevmode* part = PartOf(s))
    part->compression.set(static_cast<WORD>(Present(s, kMapCompression) ? s.itemSel[kMapCompression] : 0));
  EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK PsAdvancedDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  PsUiSheetState* s = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      ShowTitleHelpButton(dialog);
      if (auto* state = reinterpret_cast<PsUiSheetState*>(lparam)) Init(dialog, *state);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (!s) {
        if (id == IDOK || id == IDCANCEL) EndDialog(dialog, 0);
        return TRUE;
      }
      if (id == kMirror) {
        ShowMirrorIcon(dialog);
      } else if (id == kCompressionList && HIWORD(wparam) == CBN_SELCHANGE) {
        s->itemSel[kMapCompression] = static_cast<LONG>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
      } else if (id == kDefaultButton) {
        Reset(dialog, *s);
      } else if (id == IDOK) {
        Accept(dialog, *s);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      } else {
        return FALSE;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}
