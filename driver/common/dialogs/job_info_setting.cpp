/*
 * Loads the job-information watermark module, calls its settings entry with the printer's name and
 * unloads it again, answering 0 when a step before the call fails.
 */
#include "driver/common/dialogs/job_info_setting.h"

#include <vector>

#include "driver/core/cap_ini.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"

namespace {

using SettingEntry = int(WINAPI*)(HWND owner, LPCWSTR printerName);

}  // namespace

int CallJobInfoWmkSetting(HWND owner, HANDLE printer, LPCWSTR model) {
  WCHAR path[MAX_PATH] = {};
  GetJobInfoWmkPath(printer, model, path, MAX_PATH);
  return CallJobInfoWmkSettingAt(owner, printer, path);
}

int CallJobInfoWmkSettingAt(HWND owner, HANDLE printer, LPCWSTR path) {
  if (!path || !path[0]) return 0;
  HMODULE module = LoadLibraryW(path);
  if (!module) return 0;
  int answer = 0;
  if (auto entry = ze::ProcAddress<SettingEntry>(module, "JobInfoWMK_SettingW")) {
    DWORD needed = 0;
    // The first call only asks for the size. The name then points into the buffer, which has to
    // live until the entry returns.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
      const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
      if (p->pPrinterName) answer = entry(owner, p->pPrinterName);
    }
  }
  FreeLibrary(module);
  return answer;
}
