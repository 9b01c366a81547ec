/*
 * Runs a modal dialog that compares free spool-drive space and free memory with thresholds stored
 * in a DEVMODE, and lets the user edit two 16-bit words there, the document kind and the warning
 * flag. WM_INITDIALOG hangs a small heap record on the window with the caller's request and the
 * two words as they were. Clicks write to the DEVMODE at once, so OK has nothing left to store and
 * Cancel writes the old words back. InitControls loads the controls from the DEVMODE on opening
 * and after a reset or a newly picked saved setting.
 */
#include "driver/common/dialogs/pc_environment.h"

#include <vector>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_texts.h"
#include "driver/core/environment.h"
#include "driver/core/language.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"

#ifndef WM_CHILDACTIVATE
#define WM_CHILDACTIVATE 0x0022u
#endif

namespace {

constexpr DWORD kHelpEnvironment = 6150;

struct Snapshot {
  WORD kind = 0, warning = 0;
};
// What one dialog keeps, on its window (DWLP_USER) from WM_INITDIALOG to
// WM_DESTROY: its request and the values Cancel puts back.
struct EnvironmentRun {
  PcEnvironmentRequest* request = nullptr;
  Snapshot snapshot;
};
EnvironmentRun* RunOf(HWND d) { return reinterpret_cast<EnvironmentRun*>(GetWindowLongPtrW(d, DWLP_USER)); }
// Null while no run is stored: a new dialog's DWLP_USER starts at 0, and CloseRun puts 0 back.
PcEnvironmentRequest* RequestOf(HWND d) {
  const EnvironmentRun* run = RunOf(d);
  return run ? run->request : nullptr;
}
// SetWindowLongPtrW returns the previous value, so the slot is cleared before the record goes; a
// second call deletes null, which does nothing.
void CloseRun(HWND d) { delete reinterpret_cast<EnvironmentRun*>(SetWindowLongPtrW(d, DWLP_USER, 0)); }
// Low byte first and byte by byte, so an odd offset needs no alignment: bytes 0x34, 0x12 give
// 0x1234.
WORD Get16(const BYTE* b, size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); }
void Set16(BYTE* b, size_t at, WORD v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}
void Changed(HWND d, PcEnvironmentRequest* r) {
  if (r->pageChanged) r->pageChanged(d, r->context);
}

// Measures afresh on each call. `radio` picks the pair of thresholds to compare with; an id other
// than the two kinds shows plain 10200. A measure that is not known leaves its number field as it
// was.
void CheckEnvironment(HWND d, PcEnvironmentRequest* r, int radio) {
  const PcEnvironmentMeasures m = MeasurePcEnvironment();
  if (m.diskKnown) SetDlgItemInt(d, kEnvironmentDisk, m.diskMb, FALSE);
  if (m.memoryKnown) {
    SetDlgItemInt(d, kEnvironmentPhysical, m.physicalMb, FALSE);
    SetDlgItemInt(d, kEnvironmentPageFile, m.pageFileMb, FALSE);
  }
  std::vector<UINT> texts;
  if (radio == kEnvironmentGeneral || radio == kEnvironmentDtp) {
    const PcEnvironmentOffsets& o = r->offsets;
    const bool dtp = radio == kEnvironmentDtp;
    texts = PcEnvironmentVerdict(m, Get16(r->devmode, dtp ? o.dtpDisk : o.generalDisk),
                                 Get16(r->devmode, dtp ? o.dtpMemory : o.generalMemory));
  } else {
    texts = {10200};
  }
  std::u16string verdict;
  for (size_t i = 0; i < texts.size(); ++i) {
    // The summary text may be long; the warnings are single lines.
    const bool last = i + 1 == texts.size();
    std::u16string t(last ? 1151 : 255, u'\0');
    // The returned count trims the buffer to the text loaded; a count of 0 leaves `t` empty, and
    // then no line break is added for it.
    t.resize(static_cast<size_t>(LoadResString(r->strings, texts[i], t.data(), static_cast<int>(t.size()))));
    verdict += t;
    if (!last && !t.empty()) verdict += u"\r\n";
  }
  SetDlgItemTextW(d, kEnvironmentVerdict, verdict.c_str());
}

// keepCombo skips the module's fill step, for a refresh that a selection in that same combo set
// off. A document kind other than 1 is shown as general.
void InitControls(HWND d, PcEnvironmentRequest* r, bool keepCombo) {
  if (!keepCombo && r->settings.fill) r->settings.fill(d, r->context);
  const bool dtp = Get16(r->devmode, r->offsets.documentKind) == 1;
  CheckDlgButton(d, kEnvironmentDtp, dtp ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kEnvironmentGeneral, dtp ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(d, kEnvironmentWarning, Get16(r->devmode, r->offsets.warning) ? BST_CHECKED : BST_UNCHECKED);
  CheckEnvironment(d, r, dtp ? kEnvironmentDtp : kEnvironmentGeneral);
}

void RefreshControls(HWND d, void* r, bool keepCombo) { InitControls(d, static_cast<PcEnvironmentRequest*>(r), keepCombo); }

}  // namespace

// A failed query only leaves its Known flag false; the verdict then skips that check instead of
// comparing a 0.
PcEnvironmentMeasures MeasurePcEnvironment() {
  PcEnvironmentMeasures m;
  DWORD flag = 0;
  m.diskKnown = GetSpoolDriveFreeMB(&m.diskMb, &flag) != FALSE;
  m.memoryKnown = GetFreeMemoryMB(&m.physicalMb, &m.pageFileMb) != FALSE;
  return m;
}

// With thresholds 200 and 64, 150 MB of disk and 40 + 30 MB of memory give {10201, 10204}: 150 is
// below 200, but 70 is not below 64.
std::vector<UINT> PcEnvironmentVerdict(const PcEnvironmentMeasures& m, WORD diskThreshold, WORD memoryThreshold) {
  std::vector<UINT> texts;
  if (m.diskKnown && m.diskMb < diskThreshold) texts.push_back(10201);
  // Added in 64 bits, because two DWORDs can wrap: 4294967295 + 1 would come out as 0 and raise a
  // false warning.
  if (m.memoryKnown && static_cast<ULONGLONG>(m.physicalMb) + m.pageFileMb < memoryThreshold) texts.push_back(10202);
  // Still empty here means that no check failed. Either way one id is added, so the list is never
  // empty and its last entry is the summary.
  texts.push_back(texts.empty() ? 10200 : 10204);
  return texts;
}

// Used when the request brings no helpIds. It is handed on as a bare pointer, so the pair of zeros
// has to stay last to mark the end.
static const ContextHelpId kEnvironmentHelp[] = {{1710, 6170}, {1711, 6170}, {1714, 6170}, {1717, 6170}, {1712, 6170}, {1715, 6170}, {1718, 6170}, {1713, 6170}, {1716, 6170}, {1719, 6170}, {1720, 6180}, {1721, 6180}, {1722, 6180}, {1730, 6200}, {1723, 6180}, {20, 5020}, {50, 5640}, {0, 0}};

INT_PTR CALLBACK PcEnvironmentCheckDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  PcEnvironmentRequest* r = RequestOf(d);
  switch (message) {
    case WM_INITDIALOG: {
      r = reinterpret_cast<PcEnvironmentRequest*>(lparam);
      // A caller's value there before this is not ours to free.
      SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(r ? new EnvironmentRun{r, {}} : nullptr));
      if (!r) return TRUE;
      if (r->font) SendMessageW(d, WM_SETFONT, r->font, 0);
      static const DialogItemText kTexts[] = {{1710, 9902}, {1711, 9903}, {1714, 9904}, {1717, 9905}, {1713, 9900},
                                              {1716, 9900}, {1719, 9900}, {1720, 9906}, {1721, 9907}, {1722, 9908},
                                              {1730, 9909}, {1723, 9910}, {20, 2207},   {50, 2209},   {1, 2210},
                                              {2, 2211},    {0, 0}};
      SetDialogItemTexts(d, kTexts, r->strings);
      WCHAR title[128] = {};
      if (LoadResString(r->strings, 2012, title, 128) > 0) SetWindowTextW(d, title);
      // Taken before a control can change the DEVMODE, since Cancel writes exactly these two words
      // back.
      RunOf(d)->snapshot = {Get16(r->devmode, r->offsets.documentKind), Get16(r->devmode, r->offsets.warning)};
      InitControls(d, r, false);
      // OK, Cancel and help button 50 are not in the list, so a read-only dialog can still be read
      // and closed.
      if (!r->mayChange)
        for (int id : {1721, 1722, 1723, 141, 142, 143, 21, 20}) EnableWindow(GetDlgItem(d, id), FALSE);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      // Without a request the dialog still opens; OK and Cancel close it and other commands are
      // swallowed.
      if (!r) {
        if (id == IDOK || id == IDCANCEL) EndDialog(d, id);
        return TRUE;
      }
      // The shared controls get the command first. kNotOurs leads on to this dialog's own ids, and
      // kReset is the one result reported through pageChanged.
      switch (AnswerSettingCommand(d, r->settings, r->context, id, code, RefreshControls, r)) {
        case SettingCommand::kNotOurs: break;
        case SettingCommand::kReset: Changed(d, r); return TRUE;
        default: return TRUE;
      }
      switch (id) {
        case kEnvironmentGeneral:
        case kEnvironmentDtp:
          Set16(r->devmode, r->offsets.documentKind, id == kEnvironmentDtp ? 1 : 0);
          CheckEnvironment(d, r, id);
          Changed(d, r);
          return TRUE;
        case kEnvironmentWarning: {
          // The stored word is toggled and the box set from it, so a nonzero value other than 1
          // also counts as on and becomes 0.
          const WORD on = Get16(r->devmode, r->offsets.warning) ? 0 : 1;
          Set16(r->devmode, r->offsets.warning, on);
          CheckDlgButton(d, kEnvironmentWarning, on ? BST_CHECKED : BST_UNCHECKED);
          Changed(d, r);
          return TRUE;
        }
        // Puts back the defaults of this dialog's two words only; the wider reset, button 21, was
        // already answered above.
        case 20:
          Set16(r->devmode, r->offsets.documentKind, r->defaultKind);
          Set16(r->devmode, r->offsets.warning, r->defaultWarning);
          InitControls(d, r, false);
          Changed(d, r);
          return TRUE;
        case 50:
          if (!r->helpFile.empty()) HtmlHelpW(d, r->helpFile.c_str(), HH_HELP_CONTEXT, r->helpTopic ? r->helpTopic : kHelpEnvironment);
          return TRUE;
        case IDOK: EndDialog(d, IDOK); return TRUE;
        // A request implies a stored run, so RunOf(d) is not null here.
        case IDCANCEL:
          Set16(r->devmode, r->offsets.documentKind, RunOf(d)->snapshot.kind);
          Set16(r->devmode, r->offsets.warning, RunOf(d)->snapshot.warning);
          EndDialog(d, IDCANCEL);
          return TRUE;
        default: return FALSE;
      }
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return r && AnswerContextHelp(message, wparam, lparam, r->helpIds ? r->helpIds : kEnvironmentHelp,
                                   r->helpFile.c_str(), 0);
    case WM_DESTROY: CloseRun(d); return FALSE;
    default: return FALSE;
  }
}
