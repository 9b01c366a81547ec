#include "driver/pcl/ui/watermark_dialog.h"

#include "driver/common/dialogs/watermark_dialog.h"
#include "driver/common/dialogs/watermark_edit.h"
#include "driver/core/cap_ini.h"
#include "driver/core/module_state.h"
#include "driver/core/language.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "driver/pcl/ui/watermark_list.h"

namespace {

UiState* StateOf(void* c) { return static_cast<UiState*>(c); }

void Apply(void* c, const WatermarkListEntry& e, bool) {
  DriverDevmode& dm = *StateOf(c)->working;
  dm.watermarkName.set(e.id);
  dm.watermarkText.set(e.text);
  dm.watermarkFace.set(e.faceName);
  dm.watermarkText2.b[0] = dm.watermarkText2.b[1] = 0;
  dm.watermarkSize.set(static_cast<SHORT>(e.size));
  dm.watermarkAngle.set(e.angle);
  dm.watermarkColor.set(e.color);
  dm.watermarkX.set(static_cast<SHORT>(e.offsetX));
  dm.watermarkY.set(static_cast<SHORT>(e.offsetY));
  dm.watermarkItalic.set(e.italic);
  dm.watermarkWeight.set(e.weight);
  dm.watermarkCharSet.set(e.charSet);
  dm.watermarkPosition.set(e.basePosition);
  dm.watermarkFrame.set(e.trim);
  dm.jobInfoTextFlags.set(e.infoItems);
}

void PageChanged(HWND dialog, void*) { NotifyPageChanged(GetParent(dialog)); }

constexpr UINT kStrCustomColorSection = 2045;

bool Edit(HWND owner, void* c, WatermarkListEntry* entry) {
  UiState* s = StateOf(c);
  WatermarkEditRequest r;
  r.entry = entry;
  r.strings = s->strings;
  r.font = s->dialogFont;
  r.mayChange = s->mayChange != 0;
  r.helpFile = SheetHelpFile();
  r.iniFile = MachineIniPath();
  WCHAR section[64] = {};
  LoadModuleString(kStrCustomColorSection, section, 64);
  r.colorSection = section;
  r.numericEdit = HandleNumericEditNotify;
  r.textEdit = HandleTextEditNotify;
  return ResDialogBox(s->dialogs, 1000, owner, WatermarkEditDlgProc, reinterpret_cast<LPARAM>(&r)) == IDOK;
}

const ContextHelpId kListHelp[] = {{910, 5700}, {1010, 5700}, {911, 5700}, {912, 5710}, {913, 5720}, {914, 5730},
                                   {915, 5740}, {916, 5750}, {20, 5020},   {50, 5640},  {0, 0}};

}  // namespace

bool RunWatermarkListDialog(HWND owner, UiState* s) {
  if (!s->watermarks || !s->watermarks->itemSize) LoadWatermarkList(s);
  WatermarkDialogRequest r;
  r.table = PclWatermarkTable(s);
  r.list = s->watermarks;
  r.strings = s->strings;
  r.font = s->dialogFont;
  SetWatermarkSheet(r, s);
  r.apply = Apply;
  r.pageChanged = PageChanged;
  r.edit = Edit;
  r.defaults = [](void* c, bool allPages) {
    if (allPages) ResetAllPagesToDefaults(StateOf(c));
    else ResetWatermarkDefaults(StateOf(c), kModelDefaultsSource);
  };
  // The dialog keeps the path for its life: a copy of the driver's.
  const std::u16string helpFile = GetDriverHelpFile(s->printer);
  r.helpFile = helpFile.c_str();
  r.helpTopic = 5440;
  r.help = kListHelp;
  return ResDialogBox(s->dialogs, 901, owner, WatermarkDlg, reinterpret_cast<LPARAM>(&r)) == IDOK;
}
