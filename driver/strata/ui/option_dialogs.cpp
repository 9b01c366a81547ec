/*
 * Binds the shared option dialogs to the Strata sheet state. At WM_INITDIALOG a dialog procedure
 * builds a request out of StrataUiState, and Forward keeps it on the window and hands it to the
 * shared procedure in place of the original parameter; later messages pass straight through.
 * Requests point into the state (working DEVMODE, overlay list, callback context), so the state
 * must outlive the dialog. StrataOptionDialogHost runs two of the same procedures without a sheet,
 * over a temporary state for a bare DEVMODE buffer.
 */
#include "driver/strata/ui/option_dialogs.h"

#include <cstring>
#include <memory>

#include "driver/common/dialogs/device_settings.h"
#include "driver/common/dialogs/overlay_dialog.h"
#include "driver/common/dialogs/support_page.h"
#include "driver/core/language.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/page_controls.h"
#include "driver/strata/ui/page_defaults.h"
#include "driver/strata/ui/setup_page.h"
#include "driver/strata/ui/watermark_dialogs.h"
#include "platform/ui/property_sheet.h"

namespace {

constexpr UINT kStrOverlaySection = 2044;
// Offsets in the model's default block.
constexpr WORD kDefaultOverlayMode = 604, kDefaultDocumentKind = 584, kDefaultEnvironmentWarning = 586;

// Pairs of control id and help id, closed by {0, 0}. Several controls may share one entry's help:
// 1710 to 1719 all lead to 5320.
constexpr ContextHelpId kEnvironmentHelp[] = {
    {1710, 5320}, {1711, 5320}, {1714, 5320}, {1717, 5320}, {1712, 5320}, {1715, 5320}, {1718, 5320},
    {1713, 5320}, {1716, 5320}, {1719, 5320}, {1720, 5321}, {1721, 5321}, {1722, 5321}, {1730, 5323},
    {1723, 5321}, {20, 5027},   {50, 5047},   {1, 5011},    {2, 5012},    {0, 0}};
constexpr DWORD kEnvironmentTopic = 5309;

// Undoes the void* of the shared callbacks; valid because the requests built here set `context` to
// the sheet state.
StrataUiState* StateOf(void* c) { return static_cast<StrataUiState*>(c); }

void Changed(HWND dialog, void*) { StrataNotifyPageChanged(GetParent(dialog)); }

// The font is borrowed from the window two levels up. 0 means no such window, or a window that
// uses the system font, since WM_GETFONT answers 0 for that.
WPARAM SheetFont(HWND dialog) {
  HWND sheet = GetParent(GetParent(dialog));
  return sheet ? static_cast<WPARAM>(SendMessageW(sheet, WM_GETFONT, 0, 0)) : 0;
}

// Needs a working DEVMODE. The result may be null, so callers test it and otherwise leave the
// request's own initial values in place.
const StrataModelDefaults* DefaultsOf(const StrataUiState* s) {
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  return StrataFindModelDefaults(model);
}

// Each shared dialog owns the request it is given for its whole life, on
// its window (GWLP_USERDATA: the shared procedure keeps its own state in
// DWLP_USER), so that two sheets' dialogs or pages live at once apart.
template <typename Request, typename Proc>
INT_PTR Forward(std::unique_ptr<Request> made, Proc proc, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // Ownership moves from `made` to the window. SetWindowLongPtrW returns the value it replaces,
    // so a request left by an earlier WM_INITDIALOG is freed here. With no request made, both the
    // window slot and the parameter become 0.
    delete reinterpret_cast<Request*>(SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get())));
    lparam = reinterpret_cast<LPARAM>(made.release());
  }
  const INT_PTR answer = proc(dialog, message, wparam, lparam);
  // The request is freed after the shared procedure has handled WM_DESTROY, which may still use
  // it; the slot is zeroed so that later messages find no stale pointer.
  if (message == WM_DESTROY) delete reinterpret_cast<Request*>(SetWindowLongPtrW(dialog, GWLP_USERDATA, 0));
  return answer;
}

// Common part of the chooser's and the definition dialog's requests. List, DEVMODE and context are
// borrowed from the state, not owned; OverlayDlgProc adds the chooser's extra fields afterwards.
std::unique_ptr<OverlayDialogRequest> OverlayRequestFor(StrataUiState* s, HWND dialog) {
  auto r = std::make_unique<OverlayDialogRequest>();
  r->store = StrataOverlayStore();
  r->offsets = kStrataOverlayOffsets;
  r->list = s->overlays;
  r->devmode = reinterpret_cast<BYTE*>(s->working);
  r->strings = s->modules.strings;
  r->dialogs = s->modules.dialogs;
  r->font = SheetFont(dialog);
  r->mayChange = s->mayChange;
  r->helpFile = StrataHelpFilePath();
  r->context = s;
  return r;
}

std::u16string SupportAddress(void* c) {
  StrataUiState* s = StateOf(c);
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  return ReadCapabilityValue(s->printer, model, u"AskZepURL");
}

// Applying sets the flag and then writes the state to the DEVMODE; otherwise the flag alone is
// cleared and the DEVMODE is left alone.
void SupportApplied(void* c, bool applied) {
  StrataUiState* s = StateOf(c);
  if (applied) {
    s->flags |= kUiApplied;
    StrataApplyUiStateToDevmode(s, TRUE);
  } else {
    s->flags &= static_cast<WORD>(~kUiApplied);
  }
}

}  // namespace

// Loading, saving and both overlay dialogs take their store from here, so they address the same
// section of the same INI file.
OverlayStore StrataOverlayStore() {
  WCHAR section[64] = {};
  LoadModuleString(kStrOverlaySection, section, 64);
  return {MachineIniPath(), section};
}

int LoadStrataOverlayDefinitions(StrataUiState* s) {
  // A missing state or list gives the same 1 as a failed load, so the caller cannot tell the two
  // apart.
  if (!s || !s->overlays) return 1;
  return LoadOverlayDefinitions(StrataOverlayStore(), s->overlays);
}

bool SaveStrataOverlayDefinitions(StrataUiState* s) {
  return s && s->overlays && SaveOverlayDefinitions(StrataOverlayStore(), s->overlays);
}

int StrataOverlayTestPrint(StrataUiState* s, DWORD id) {
  if (!s || !s->working) return 0;
  return OverlayTestPrint(kStrataOverlayOffsets, reinterpret_cast<BYTE*>(s->working), id);
}

// Every step expects the sheet state as its context. `resetAll` gets no window: it rewrites the
// working DEVMODE, and showing the new values is left to the caller.
DriverSettingSteps StrataDriverSettingSteps() {
  DriverSettingSteps steps;
  steps.fill = [](HWND d, void* c) { StrataFillDriverSettingCombo(d, StateOf(c)); };
  steps.selected = [](HWND d, void* c) { return StrataOnDriverSettingSelected(d, StateOf(c)); };
  steps.save = [](HWND d, void* c) { StrataSaveDriverSettingAs(d, StateOf(c)); };
  steps.remove = [](HWND d, void* c) { StrataDeleteDriverSetting(d, StateOf(c)); };
  steps.resetAll = [](void* c) { StrataResetAllPagesToDefaults(StateOf(c)); };
  return steps;
}

extern "C" ZE_EXPORT INT_PTR CALLBACK OverlayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  std::unique_ptr<OverlayDialogRequest> r;
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<StrataUiState*>(lparam);
    if (s && s->working && s->overlays) {
      r = OverlayRequestFor(s, dialog);
      // Offset 604 is read 4 bytes wide, just as StrataResetAllPagesToDefaults reads it for
      // overlayMode, so the dialog's default and a full reset agree. Change both together.
      if (const StrataModelDefaults* d = DefaultsOf(s))
        r->defaultMode = static_cast<WORD>(StrataDefault(*d, kDefaultOverlayMode, 4));
      r->settings = StrataDriverSettingSteps();
      r->pageChanged = Changed;
      r->cancelKeepsChoice = true;
    }
  }
  return Forward(std::move(r), OverlayChooserDlgProc, dialog, message, wparam, lparam);
}

extern "C" ZE_EXPORT INT_PTR CALLBACK StrataOverlayEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The chooser opens the definition dialog with its own request; this is
  // the dialog opened alone over the sheet's list.
  std::unique_ptr<OverlayDialogRequest> r;
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<StrataUiState*>(lparam);
    if (s && s->working && s->overlays) r = OverlayRequestFor(s, dialog);
  }
  return Forward(std::move(r), OverlayDefinitionDlgProc, dialog, message, wparam, lparam);
}

extern "C" ZE_EXPORT INT_PTR CALLBACK StrataPcEnvironmentDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  std::unique_ptr<PcEnvironmentRequest> r;
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<StrataUiState*>(lparam);
    if (s && s->working) {
      r = std::make_unique<PcEnvironmentRequest>();
      r->offsets = kStrataPcEnvironmentOffsets;
      r->devmode = reinterpret_cast<BYTE*>(s->working);
      r->strings = s->modules.strings;
      r->font = SheetFont(dialog);
      r->mayChange = s->mayChange;
      if (const StrataModelDefaults* d = DefaultsOf(s)) {
        r->defaultKind = static_cast<WORD>(StrataDefault(*d, kDefaultDocumentKind));
        r->defaultWarning = static_cast<WORD>(StrataDefault(*d, kDefaultEnvironmentWarning));
      }
      r->helpFile = StrataHelpFilePath();
      r->helpIds = kEnvironmentHelp;
      r->helpTopic = kEnvironmentTopic;
      r->context = s;
      r->settings = StrataDriverSettingSteps();
      r->pageChanged = Changed;
    }
  }
  return Forward(std::move(r), PcEnvironmentCheckDlgProc, dialog, message, wparam, lparam);
}

extern "C" ZE_EXPORT INT_PTR CALLBACK StrataSupportPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  std::unique_ptr<SupportPageRequest> r;
  if (message == WM_INITDIALOG) {
    // A sheet page gets its PROPSHEETPAGEW here, not the state itself; the state is in that
    // structure's lParam.
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    auto* s = sheetPage ? reinterpret_cast<StrataUiState*>(sheetPage->lParam) : nullptr;
    if (s && s->working) {
      r = std::make_unique<SupportPageRequest>();
      r->support = s->support;
      r->mayChange = s->mayChange;
      r->helpFile = StrataHelpFilePath();
      r->context = s;
      r->address = SupportAddress;
      r->applied = SupportApplied;
    }
  }
  return Forward(std::move(r), SupportPictureDlgProc, page, message, wparam, lparam);
}

// Dialog `templateId` (1300 the overlays, 1700 the PC environment check) of
// the model's language module over `dm` (1868 bytes) for `printer`, as the
// hosts open it without a sheet; `dm` as the dialog left it. The dialog's
// answer, or -1 when the model is not loaded or the template unknown.
extern "C" ZE_EXPORT int WINAPI StrataOptionDialogHost(BYTE* dm, WORD templateId, HWND owner, HANDLE printer) {
  DLGPROC procedure = templateId == 1300 ? OverlayDlgProc : templateId == 1700 ? StrataPcEnvironmentDlgProc : nullptr;
  if (!dm || !procedure) return -1;
  auto s = HostState(dm);
  if (!s) return -1;
  WCHAR model[33] = {};
  s->workCopy.modelName.copy(model, 33);
  s->printer = printer;
  s->modules = LoadStrataResourceModules(model, true);
  s->mayChange = true;
  // The list head lives inside the state. It has to be set before loading, because the loader
  // refuses a null list, and OverlayDlgProc builds no request without one.
  s->overlays = &s->overlayHead;
  LoadStrataOverlayDefinitions(s.get());
  // Modal: the dialog and the request that points into `s` are gone before the cleanup below frees
  // the list and modules.
  const INT_PTR answer = ResDialogBox(s->modules.dialogs, templateId, owner, procedure, reinterpret_cast<LPARAM>(s.get()));
  // Copied back whatever the answer was, so a cancelled dialog also writes to the caller's buffer.
  std::memcpy(dm, &s->workCopy, sizeof s->workCopy);
  HandleListClear(s->overlays);
  FreeStrataResourceModules(s->modules);
  return static_cast<int>(answer);
}
