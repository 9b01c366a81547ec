#include "driver/core/exception_report.h"

#include <vector>

#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/module/process_modules.h"
#include "platform/strings/format.h"
#include "platform/trace/event_log.h"

namespace {

constexpr DWORD kModuleRoom = 1024;
constexpr size_t kReportChars = 386;

}  // namespace

BOOL ReportExceptionToEventLog(WORD category, const EXCEPTION_RECORD* record, int id) {
  HANDLE log = RegisterEventSourceW(nullptr, DriverConfig().eventSource);
  if (!log) return FALSE;
  const uintptr_t address = record ? reinterpret_cast<uintptr_t>(record->ExceptionAddress) : 0;

  HMODULE module = DriverModule() ? DriverModule() : ZE_THIS_MODULE();
  MODULEINFO info{};
  GetModuleInformation(GetCurrentProcess(), module, &info, sizeof info);
  std::vector<HMODULE> modules(kModuleRoom);
  DWORD needed = 0;
  if (EnumProcessModules(GetCurrentProcess(), modules.data(), kModuleRoom * sizeof(HMODULE), &needed)) {
    DWORD count = needed / sizeof(HMODULE) < kModuleRoom ? needed / sizeof(HMODULE) : kModuleRoom;
    for (DWORD i = 0; i < count; ++i) {
      MODULEINFO m{};
      if (!GetModuleInformation(GetCurrentProcess(), modules[i], &m, sizeof m)) continue;
      const auto base = reinterpret_cast<uintptr_t>(m.lpBaseOfDll);
      if (address >= base && address - base < m.SizeOfImage) {
        module = modules[i];
        info = m;
        break;
      }
    }
  }
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);

  WCHAR text[kReportChars + 1];
  StringCchPrintfW(text, kReportChars + 1, u"CODE 0x%08X / DLL %s / BASEADDR 0x%016I64X / EXCEPTIONADDR 0x%016I64X /ID %d",
                   record ? record->ExceptionCode : 0u, path,
                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(info.lpBaseOfDll)),
                   static_cast<unsigned long long>(address), id);
  LPCWSTR strings[] = {text};
  ReportEventW(log, EVENTLOG_ERROR_TYPE, category, record ? record->ExceptionCode : 0, nullptr, 1, 0, strings, nullptr);
  return DeregisterEventSource(log);
}
