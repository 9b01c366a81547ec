/*
 * Joins one Strata sheet to the shared font substitution dialog. FontDlgProc forwards messages to
 * the shared procedure along with a request built from the sheet's state: DEVMODE offsets,
 * modules, the substitution list and a set of callbacks. The callbacks get the StrataUiState back
 * as an untyped context, so that state must outlive the dialog. The list is read from the machine
 * INI section that the model's flags choose and is saved to the same section. An itemSize of zero
 * marks a list not read yet, which is why the dialog can open before the sheet has loaded its
 * fonts.
 */
#include "driver/strata/ui/font_dialog.h"

#include <cstddef>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/font_substitution.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/data_items.h"
#include "driver/core/model_layout.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/strata/ui/page_defaults.h"
#include "driver/strata/ui/setup_page.h"
#include "driver/strata/ui/summaries.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace {

// String resource ids; the section names themselves come from the module's string table.
constexpr UINT kStrSectionPlain = 2041, kStrSectionHeisei = 2042, kStrSectionZr = 2043;

// Pairs of control id and help context; the zero pair ends the table.
constexpr ContextHelpId kFontHelp[] = {{1610, 5330}, {1611, 5330}, {1612, 5330}, {1614, 5330}, {1613, 5331},
                                       {1620, 5332}, {1621, 5332}, {1622, 5332}, {1623, 5332}, {1624, 5332},
                                       {50, 5047},   {140, 5026},  {141, 5026},  {142, 5026},  {143, 5026},
                                       {20, 5027},   {1, 5011},    {2, 5012},    {0, 0}};

// Offsets rather than members, so that the shared dialog can reach the Strata fields through a
// plain byte pointer to the DEVMODE.
const FontDialogTable kStrataFontDialog = {
    offsetof(DEVMODEW, dmTTOption), offsetof(StrataDevmode, fontSubstitution), offsetof(StrataDevmode, printModeClass),
    5310, kFontHelp, 128,
};

// The dialog owns its request on its window (GWLP_USERDATA: the shared
// procedure keeps its own state in DWLP_USER) from WM_INITDIALOG to
// WM_DESTROY, so that two sheets' dialogs live at once apart.
StrataUiState* StateOf(void* context) { return static_cast<StrataUiState*>(context); }

// The request borrows everything it points to: working DEVMODE, fonts and list stay the sheet's.
// The lambdas capture nothing and find the sheet through the context argument, which is `s`.
FontDialogRequest RequestFor(StrataUiState* s, HWND dialog) {
  FontDialogRequest r;
  r.table = &kStrataFontDialog;
  r.devmode = reinterpret_cast<BYTE*>(s->working);
  r.strings = s->modules.strings;
  r.dialogs = s->modules.dialogs;
  // The sheet is looked for two levels up from the dialog; without one the font stays 0.
  HWND sheet = GetParent(GetParent(dialog));
  r.font = sheet ? static_cast<WPARAM>(SendMessageW(sheet, WM_GETFONT, 0, 0)) : 0;
  r.helpFile = StrataHelpFilePath();
  r.fonts = s->fonts;
  r.list = &s->fontSubstitutions;
  r.substitution = (s->caps.flags.get() & kCapFontSubstitution) != 0;
  r.context = s;
  r.load = [](void* c) {
    // The shared dialog's load fills the sheet's own list, the same one that `r.list` points to.
    StrataUiState* s = StateOf(c);
    return StrataLoadFontSubstitutions(s, &s->fontSubstitutions, s->fonts) != FALSE;
  };
  r.save = [](void* c) { StrataSaveFontSubstitutions(StateOf(c), &StateOf(c)->fontSubstitutions); };
  r.mark = [](HWND d, void* c) { StrataMarkDriverSettingModified(d, StateOf(c)); };
  r.settings = [](HWND d, void* c) { StrataFillDriverSettingCombo(d, StateOf(c)); };
  r.settingChosen = [](HWND d, void* c) { return StrataOnDriverSettingSelected(d, StateOf(c)); };
  r.saveSetting = [](HWND d, void* c) { StrataSaveDriverSettingAs(d, StateOf(c)); };
  r.deleteSetting = [](HWND d, void* c) { StrataDeleteDriverSetting(d, StateOf(c)); };
  r.fontDefaults = [](void* c) { StrataResetFontDefaults(StateOf(c), kStrataModelSource); };
  r.allDefaults = [](void* c) { StrataResetAllPagesToDefaults(StateOf(c)); };
  r.summaries = [](HWND d, void* c) {
    StrataUpdateLayoutPreview(d, StateOf(c));
    StrataShowPaperSizeSummary(d, StateOf(c));
  };
  r.apply = [](void* c) { StrataApplyUiStateToDevmode(StateOf(c), TRUE); };
  return r;
}

// The length test comes first because `size() - 3` would wrap round for a shorter name.
bool EndsWithDll(const std::u16string& file) {
  return file.size() >= 3 && ze::EqualsNoCase(std::u16string_view(file).substr(file.size() - 3), u"DLL");
}

}  // namespace

std::u16string StrataFontSubstitutionSection(const StrataUiState* s) {
  const DWORD flags = s->caps.flags.get();
  const UINT id = !(flags & kCapJapan) ? kStrSectionZr : (flags & kCapHeiseFont) ? kStrSectionHeisei : kStrSectionPlain;
  WCHAR name[64] = {};
  LoadModuleString(id, name, 64);
  return name;
}

// The list is emptied and set up before the first success return, so a model without resident
// fonts ends with a valid empty list. The font directory is loaded once and kept in the state,
// while the substitutions are read anew on each call.
bool StrataLoadSheetFonts(StrataUiState* s) {
  if (!s || !s->working) return false;
  HandleListClear(&s->fontSubstitutions);
  HandleListInit(&s->fontSubstitutions, sizeof(FontSubstEntry));
  if (!(s->caps.flags.get() & kCapResidentFont)) return true;
  if (!s->fonts) {
    WCHAR data[MAX_PATH] = {}, model[33] = {};
    s->working->modelName.copy(model, 33);
    // The directory is loaded only when the data file's name ends in DLL; otherwise `s->fonts`
    // stays null and the return below counts that as success.
    if (GetDriverDataFilePath(s->printerName, data, MAX_PATH) && EndsWithDll(data))
      s->fonts = StrataLoadUiFontDirectory(s->printerName, StrataFindModelCaps(model));
  }
  // Without printer fonts there is nothing to substitute: an empty list.
  return !s->fonts || StrataLoadFontSubstitutions(s, &s->fontSubstitutions, s->fonts);
}

BOOL StrataLoadFontSubstitutions(StrataUiState* s, HandleList* list, const UiFontDirectory* fonts) {
  if (!s || !list || !fonts) return FALSE;
  const std::u16string section = StrataFontSubstitutionSection(s);
  return LoadFontSubstitutionList(list, fonts, section.c_str(), MachineIniPath()) ? TRUE : FALSE;
}

BOOL StrataSaveFontSubstitutions(StrataUiState* s, HandleList* list) {
  if (!s || !list) return FALSE;
  const std::u16string section = StrataFontSubstitutionSection(s);
  SaveFontSubstitutionList(list, section.c_str(), MachineIniPath());
  return TRUE;
}

INT_PTR CALLBACK FontDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return ForwardWithRequest<FontDialogRequest>(dialog, message, wparam, lparam, FontSubstitutionDlgProc, [dialog](LPARAM p) {
    auto* s = reinterpret_cast<StrataUiState*>(p);
    if (!s || !s->working) return static_cast<FontDialogRequest*>(nullptr);
    // The printer's sheet reads no lists when it opens: they are read here.
    if (!s->fontSubstitutions.itemSize) StrataLoadSheetFonts(s);
    return new FontDialogRequest(RequestFor(s, dialog));
  });
}
