/*
 * Connects the common watermark store to this module. XpsWatermarkTable gathers the INI path and
 * section, the model's defaults and the job-information settings, and it is built anew for each
 * call that needs it. Loading, saving and making definitions pass that table on to the store,
 * together with the sheet's list or one entry. Loading then goes over the list a second time to
 * correct the sizes. Storing a definition changes only the list in memory; saving is a separate
 * call.
 */
#include "xpsplugin/watermark/xps_watermarks.h"

#include <algorithm>
#include <cstring>

#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/module_state.h"
#include "platform/files/file_io.h"
#include "platform/files/profile.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

// A string that is missing or empty in the module gives the fallback, so a section name is not
// lost to a missing resource.
std::u16string ModuleString(UINT id, const char16_t* fallback) {
  WCHAR text[64] = {};
  return LoadModuleString(id, text, 64) > 0 ? std::u16string(text) : std::u16string(fallback);
}

// Opens the file for real, so one that exists but cannot be read counts as absent.
bool Readable(LPCWSTR path) {
  if (!path || !path[0]) return false;
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  CloseHandle(f);
  return true;
}

// Stops at the terminator or after n characters, whichever comes first, so an unterminated field
// is not overrun.
bool Splits(const WCHAR* field, size_t n) {
  for (size_t i = 0; i < n && field[i]; ++i)
    if (field[i] == u',' || field[i] == u'\r' || field[i] == u'\n') return true;
  return false;
}

LONG Named(const XpsModelDefaults& d, const char16_t* key, LONG fallback) { return XpsNamedDefault(d, key, fallback); }

}  // namespace

LONG XpsNamedDefault(const XpsModelDefaults& d, const char16_t* key, LONG fallback) {
  size_t n = 0;
  const XpsDefaultKey* keys = XpsDefaultKeys(&n);
  for (size_t i = 0; i < n; ++i)
    if (std::u16string_view(keys[i].key) == key) return XpsDefault(d, keys[i].offset, keys[i].width);
  return fallback;
}

WatermarkStoreTable XpsWatermarkTable(const XpsSheetState* s) {
  WatermarkStoreTable t{};
  t.iniFile = XpsIniPath();
  t.section = ModuleString(kStrWatermarkSection, u"Watermark");
  // Without a sheet the table holds just the INI file and section; the rest stays zero or empty.
  if (!s) return t;
  const HANDLE printer = s->psParam ? s->psParam->hPrinter : nullptr;
  WCHAR path[260] = {};
  XpsGetJobInfoWmkPath(printer, s->modelName, path);
  t.infoModulePresent = Readable(path);
  WatermarkListEntry& d = t.defaults;
  // Set before the model is looked up, so it also holds for an unknown model, whose other defaults
  // stay zero.
  d.charSet = 1;
  if (const XpsModelDefaults* m = XpsGetModelDefaults(s->modelName)) {
    t.jobInfoDefault = Named(*m, u"UDJobInfo", 0) != 0;
    d.size = static_cast<WORD>(Named(*m, u"UDwFontSize", 72));
    d.angle = static_cast<SHORT>(Named(*m, u"UDwAngle", 45));
    d.color = static_cast<DWORD>(Named(*m, u"UDdwColor", 0xC0C0C0));
    d.offsetX = Named(*m, u"UDxOffset", 0);
    d.offsetY = Named(*m, u"UDyOffset", 0);
    d.basePosition = static_cast<SHORT>(Named(*m, u"UDBasePos", 3));
    d.trim = static_cast<SHORT>(Named(*m, u"UDTrim", 0));
    d.weight = Named(*m, u"UDlfWeight", 400);
    d.italic = static_cast<BYTE>(Named(*m, u"UDlfItalic", 0));
    // The face: 32 characters at its field, not keyed by number.
    const BYTE* face = reinterpret_cast<const BYTE*>(m) + xdef::watermarkFont;
    // Characters are two bytes, low byte first: 0x41 0x00 gives "A". Copying ends at a zero or
    // after 31.
    for (size_t i = 0; i < 31; ++i) {
      d.faceName[i] = static_cast<WCHAR>(face[2 * i] | (face[2 * i + 1] << 8));
      if (!d.faceName[i]) break;
    }
    d.faceName[31] = 0;
  }
  WCHAR text[32] = {};
  LoadResString(s->stringModule, 1706, text, 32);
  t.jobInfoText = text;
  return t;
}

int XpsLoadWatermarkList(XpsSheetState* s) {
  if (!s) return 1;
  const WatermarkStoreTable table = XpsWatermarkTable(s);
  const int result = LoadWatermarkList(table, &s->watermarkList, nullptr, nullptr);
  // This module reads a stored size as an unsigned 16-bit number: a
  // negative one is far above the range and loads as 600.
  HandleList* list = &s->watermarkList;
  if (!HandleListBeginIteration(list)) return result;
  for (void* p = HandleListFirst(list); p; p = HandleListNext(list)) {
    auto* e = static_cast<WatermarkListEntry*>(p);
    // The id is the INI key, so an entry without one has no stored record to read.
    if (!e->id[0]) continue;
    WCHAR value[32] = {};
    // 31 characters are enough because the size is the record's first field. A missing key gives
    // an empty value, and the size already loaded then stays.
    GetPrivateProfileStringW(table.section.c_str(), e->id, u"", value, 32, table.iniFile.c_str());
    const WCHAR* field = value;
    // The narrowing does the wrap: "-5" becomes 65531 and is capped at 600, while a 0 is raised to
    // 1.
    const WORD size = static_cast<WORD>(ParseIntW(GetCommaField(field).c_str()));
    if (value[0]) e->size = size == 0 ? 1 : std::min<WORD>(size, 600);
  }
  HandleListEndIteration(list);
  return result;
}

bool XpsSaveWatermarkList(XpsSheetState* s) {
  return s && SaveWatermarkList(XpsWatermarkTable(s), &s->watermarkList);
}

void XpsMakeDefaultWatermark(const XpsSheetState* s, WatermarkListEntry* e) {
  if (e) DefaultWatermarkDefinition(XpsWatermarkTable(s), e);
}

void XpsMakeJobInfoWatermark(const XpsSheetState* s, WatermarkListEntry* e) {
  if (e) BuildJobInfoWatermarkDefinition(XpsWatermarkTable(s), e);
}

int XpsStoreWatermarkDefinition(XpsSheetState* s, WatermarkListEntry* d) {
  if (!s || !d || Splits(d->text, 64) || Splits(d->faceName, 32)) return 0;
  return StoreWatermarkDefinition(&s->watermarkList, d);
}

void XpsLoadCustomColors(DWORD (&colors)[16]) {
  // Filled before loading, so each slot has a defined colour whatever the INI holds.
  for (DWORD& c : colors) c = 0xC0C0C0;
  LoadCustomColors(XpsIniPath(), ModuleString(kStrCustomColorsSection, u"Custom Colors"), colors);
}

bool XpsSaveCustomColors(const DWORD (&colors)[16]) {
  return SaveCustomColors(XpsIniPath(), ModuleString(kStrCustomColorsSection, u"Custom Colors"), colors);
}
