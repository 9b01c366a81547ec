/*
 * Connects the shared font substitution dialog to this driver's UiState. A request gathers the
 * state's data and a set of callbacks, through which the dialog loads and saves the substitution
 * list, handles saved settings and resets defaults. The list is kept in the INI under a section
 * named after the model.
 */
#include "driver/common/dialogs/window_request.h"
#include "driver/pcl/ui/font_substitutions.h"

#include <cstddef>
#include <string>

#include "driver/core/module_state.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/printer_events.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/summaries.h"

namespace {

constexpr ContextHelpId kFontHelp[] = {{1610, 6210}, {1611, 6210}, {1612, 6210}, {1614, 6210}, {1613, 6220},
                                       {1620, 6230}, {1621, 6230}, {1622, 6230}, {1623, 6230}, {1624, 6230},
                                       {50, 5640},   {140, 5100},  {141, 5100},  {142, 5100},  {143, 5100},
                                       {20, 5020},   {0, 0}};

// Loading and saving both take their section name from here, so they meet the same entries. The
// model comes from the state's capability record.
std::u16string SectionName(const UiState& s) {
  WCHAR model[66] = {};
  s.caps.modelName.copy(model, 66);
  WCHAR suffix[64] = {};
  LoadModuleString(kStrFontSubstSection, suffix, 64);
  return std::u16string(model) + u"," + suffix;
}

UiState* StateOf(void* context) { return static_cast<UiState*>(context); }

FontDialogRequest RequestFor(UiState* s) {
  FontDialogRequest r;
  r.table = &kPclFontDialog;
  r.devmode = s->working->bytes();
  r.strings = s->strings;
  r.dialogs = s->dialogs;
  r.font = s->dialogFont;
  r.helpFile = SheetHelpFile();
  r.fonts = s->fontDirectory;
  // The list pointer starts at the head stored inside the state. LoadFontSubstitutions does the
  // same, so it does not matter which of them runs first.
  if (!s->fontSubstitutions) s->fontSubstitutions = &s->fontSubstitutionHead;
  r.list = s->fontSubstitutions;
  r.substitution = (s->caps.flags.get() & kCapFontSubstitution) != 0;
  r.context = s;
  // The callbacks capture nothing; the state reaches them through the context pointer set above.
  // It must therefore outlive the request.
  r.load = [](void* c) { return LoadFontSubstitutions(StateOf(c)) != FALSE; };
  r.save = [](void* c) { SaveFontSubstitutions(StateOf(c)); };
  r.mark = [](HWND d, void* c) { MarkDriverSettingModified(d, StateOf(c)); };
  r.settings = [](HWND d, void* c) { FillDriverSettingCombo(d, StateOf(c)); };
  r.settingChosen = [](HWND d, void* c) { return OnDriverSettingSelected(d, StateOf(c)) != FALSE; };
  r.saveSetting = [](HWND d, void* c) { SaveDriverSettingAs(d, StateOf(c)); };
  r.deleteSetting = [](HWND d, void* c) { DeleteDriverSetting(d, StateOf(c)); };
  r.fontDefaults = [](void* c) { ResetFontDefaults(StateOf(c), 0); };
  r.allDefaults = [](void* c) { ResetAllPagesToDefaults(StateOf(c)); };
  // Refreshes both the layout preview and the paper size text.
  r.summaries = [](HWND d, void* c) {
    UpdateLayoutPreview(d, StateOf(c));
    ShowPaperSizeSummary(d, StateOf(c));
  };
  r.apply = [](void* c) { ApplyUiStateToDevmode(StateOf(c), TRUE); };
  return r;
}

// The dialog owns its request on its window (GWLP_USERDATA: the shared
// procedure keeps its own state in DWLP_USER) from WM_INITDIALOG to
// WM_DESTROY, so that two sheets' dialogs live at once apart.
}  // namespace

// Fields are given as offsets and not as pointers, so one constant table serves every working
// copy.
const FontDialogTable kPclFontDialog = {
    offsetof(DEVMODEW, dmTTOption), offsetof(DriverDevmode, usePrinterFonts), offsetof(DriverDevmode, fontMode), 6160,
    kFontHelp, 256,
};

BOOL LoadFontSubstitutions(UiState* s) {
  // Without a font directory nothing is loaded and the list is left untouched.
  if (!s || !s->fontDirectory) return FALSE;
  if (!s->fontSubstitutions) s->fontSubstitutions = &s->fontSubstitutionHead;
  const std::u16string section = SectionName(*s);
  return LoadFontSubstitutionList(s->fontSubstitutions, s->fontDirectory, section.c_str(), MachineIniPath()) ? TRUE
                                                                                                             : FALSE;
}

BOOL SaveFontSubstitutions(UiState* s) {
  if (!s || !s->fontSubstitutions) return FALSE;
  const std::u16string section = SectionName(*s);
  SaveFontSubstitutionList(s->fontSubstitutions, section.c_str(), MachineIniPath());
  // TRUE tells only that there was a list to hand to the writer.
  return TRUE;
}

INT_PTR CALLBACK FontDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The function passed last turns the dialog's creation parameter, a UiState pointer, into a
  // request on the heap, which has to stay valid after this call. A null state gives no request.
  return ForwardWithRequest<FontDialogRequest>(dialog, message, wparam, lparam, FontSubstitutionDlgProc, [](LPARAM p) {
    auto* s = reinterpret_cast<UiState*>(p);
    return s ? new FontDialogRequest(RequestFor(s)) : nullptr;
  });
}

// Sets up the font controls from outside the dialog procedure, as OnDriverSettingSelected does
// after a reset to the model defaults. This request lives only for the call, but it refers to the
// same state as the one owned by the dialog, so both work on the same list.
void InitFontDlgControls(HWND dialog, UiState* s, int fromSetting) {
  if (!s) return;
  FontDialogRequest r = RequestFor(s);
  InitFontSubstitutionControls(dialog, &r, fromSetting);
}
