/*
 * Gathers what the shared watermark store needs for the current model, its section, defaults and
 * strings, and hands it over to load or save the list kept in the UI state. The table is built
 * afresh on each call from the working settings, so a save follows the model name set at that
 * moment.
 */
#include "driver/pcl/ui/watermark_list.h"

#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "platform/files/paths.h"

WatermarkStoreTable PclWatermarkTable(UiState* s) {
  WatermarkStoreTable t{};
  t.iniFile = MachineIniPath();
  WCHAR section[64] = {};
  LoadModuleString(kStrWatermarkSection, section, 64);
  t.section = section;
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  WCHAR path[MAX_PATH] = {};
  GetJobInfoWmkPath(s->printer, model, path, MAX_PATH);
  t.infoModulePresent = path[0] && FileExists(path);
  WatermarkListEntry& d = t.defaults;
  if (const ModelDefaults* m = GetModelDefaults(model)) {
    t.jobInfoDefault = m->UDJobInfo.get() != 0;
    d.size = static_cast<WORD>(m->UDwFontSize.get());
    d.angle = m->UDwAngle.get();
    d.color = static_cast<DWORD>(m->UDdwColor.get());
    d.offsetX = m->UDxOffset.get();
    d.offsetY = m->UDyOffset.get();
    d.basePosition = m->UDBasePos.get();
    d.trim = m->UDTrim.get();
    d.weight = m->UDlfWeight.get();
    d.italic = static_cast<BYTE>(m->UDlfItalic.get());
  }
  // These two strings stand outside the model block, so they are filled even when the model has no
  // defaults.
  LoadResString(s->strings, 1704, d.faceName, 32);
  WCHAR text[64] = {};
  LoadResString(s->strings, 1706, text, 64);
  t.jobInfoText = text;
  return t;
}

BOOL LoadWatermarkList(UiState* s) {
  if (!s || !s->working) return FALSE;
  s->watermarks = &s->watermarkHead;
  WCHAR named[21] = {};
  s->working->watermarkName.copy(named, 21);
  // The store's loader signals success with 0, turned into TRUE here.
  return LoadWatermarkList(PclWatermarkTable(s), s->watermarks, named, s->namedWatermark) == 0 ? TRUE : FALSE;
}

bool SavePclWatermarkList(UiState* s) { return s && SaveWatermarkList(PclWatermarkTable(s), s->watermarks); }
