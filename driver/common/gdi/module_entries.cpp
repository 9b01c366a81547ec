#include "driver/common/gdi/module_entries.h"

#include <cstring>
#include <mutex>

namespace {

GdiModuleState g_state{};
std::recursive_mutex* g_lock = nullptr;

}  // namespace

BOOL QueryDriverInfo(DWORD query, PVOID buffer, DWORD size, PDWORD needed) {
  if (query != DRVQUERY_USERMODE) return FALSE;
  if (needed) *needed = sizeof(DWORD);
  if (!buffer || size < sizeof(DWORD)) return FALSE;
  const DWORD userMode = 1;
  std::memcpy(buffer, &userMode, sizeof userMode);
  return TRUE;
}

BOOL FillDriverEnableData(ULONG engineVersion, ULONG size, DRVENABLEDATA* data, ULONG entries, DRVFN* table) {
  if (engineVersion < DDI_DRIVER_VERSION_NT4 || size < sizeof(DRVENABLEDATA) || !data) return FALSE;
  data->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  data->c = entries;
  data->pdrvfn = table;
  return TRUE;
}

BOOL DrawEscapeAnswer(ULONG code, ULONG inputSize, const void* input) {
  if (code != 8 || !input || inputSize < 2) return FALSE;
  WORD asked;
  std::memcpy(&asked, input, 2);
  return asked == 8;
}

void GdiModuleAttach(HMODULE module) {
  g_state.module = module;
  g_state.version = {};
  g_state.version.dwOSVersionInfoSize = sizeof g_state.version;
  GetVersionExW(&g_state.version);
  if (!g_lock) g_lock = new std::recursive_mutex;
}

void GdiModuleDetach() {
  delete g_lock;
  g_lock = nullptr;
}

const GdiModuleState& GdiModule() { return g_state; }
void EnterGdiModuleLock() {
  if (g_lock) g_lock->lock();
}
void LeaveGdiModuleLock() {
  if (g_lock) g_lock->unlock();
}

void ReleaseGdiModuleBlock(void** slot, void (*release)(void*)) {
  if (slot && *slot) {
    if (release) release(*slot);
    *slot = nullptr;
  }
}

BOOL WritePjlLine(void* pdev, SpoolAppend append, const char* prefix, const char* suffix, const char* value) {
  for (const char* part : {prefix, value, suffix})
    if (part) append(pdev, part, static_cast<DWORD>(std::strlen(part)));
  return TRUE;
}

void FillDeviceColorInfo(COLORINFO& c) {
  c.Red = {6380, 3350, 0};
  c.Green = {2345, 6075, 0};
  c.Blue = {1410, 932, 0};
  c.Cyan = {2000, 2450, 0};
  c.Magenta = {5210, 2100, 0};
  c.Yellow = {4750, 5100, 0};
  c.AlignmentWhite = {3127, 3290, 0};
  c.RedGamma = c.GreenGamma = c.BlueGamma = 12500;
  c.MagentaInCyanDye = 585;
  c.YellowInCyanDye = 120;
  c.CyanInMagentaDye = c.YellowInMagentaDye = c.CyanInYellowDye = 0;
  c.MagentaInYellowDye = 10000;
}
