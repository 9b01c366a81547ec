#include "psplugin/ui/doc_event.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "driver/common/job/job_info.h"
#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/ipc/ipc.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/system/process.h"
#include "platform/system/version.h"
#include "psplugin/common/app_name.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_state.h"

namespace {

// What the application keeps open so that the rendering side still finds
// the objects after the event has returned.
std::mutex g_keptLock;
std::vector<HANDLE> g_kept;

BOOL MappingRoute(const std::u16string& object, DWORD job_id, const std::u16string& name) {
  const std::u16string mutex_name = AppNameMutexName(u"Local\\", object, job_id);
  const std::u16string mapping_name = AppNameMappingName(u"Local\\", object, job_id);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, mutex_name.c_str());
  if (!mutex) return FALSE;
  // Someone else's object of that name is not ours to fill.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return FALSE;
  }
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kAppNameBlockBytes,
                                      mapping_name.c_str());
  void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kAppNameBlockBytes) : nullptr;
  if (!view) {
    if (mapping) CloseHandle(mapping);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return FALSE;
  }
  BYTE block[kAppNameBlockBytes] = {};
  std::memcpy(block, name.c_str(), std::min<size_t>(name.size(), kAppNameChars) * sizeof(WCHAR));
  std::memcpy(view, block, sizeof block);
  UnmapViewOfFile(view);
  ReleaseMutex(mutex);
  std::lock_guard<std::mutex> hold(g_keptLock);
  g_kept.push_back(mutex);
  g_kept.push_back(mapping);
  return TRUE;
}

bool ClientSideRendering(HANDLE printer) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version) || version.dwMajorVersion < 6) return false;
  DWORD type = 0, value = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"EMFDespoolingSetting"), &type, reinterpret_cast<LPBYTE>(&value),
                      sizeof value, &needed) != ERROR_SUCCESS)
    return true;
  return value == 0;
}

// One argument between double quotes: the name is data, so quotes of its
// own go (they would end the argument) and backslashes before the closing
// quote are doubled.
std::u16string Quoted(const std::u16string& text) {
  std::u16string out = u"\"";
  size_t slashes = 0;
  for (char16_t c : text) {
    if (c == u'"') continue;
    slashes = c == u'\\' ? slashes + 1 : 0;
    out.push_back(c);
  }
  out.append(slashes, u'\\');
  return out + u"\"";
}

BOOL PipeRoute(HANDLE printer, const std::u16string& object, DWORD job_id, const std::u16string& pipe,
               const std::u16string& name) {
  std::u16string ini = UiState().pluginIniPath;
  if (!FindDriverIniFiles(printer, ini)) return FALSE;
  UiState().pluginIniPath = ini;
  const std::u16string relay = ReadCapabilityString(printer, UiState().capabilityFilePath, u"COLORAPEXE");
  WCHAR path[MAX_PATH + 1] = {};
  DWORD capacity = sizeof path;
  if (relay.empty() || !ze::files::IsSafeFileName(relay) || !BuildDriverFilePath(path, &capacity, relay.c_str()))
    return FALSE;
  std::u16string command = u"0 " + Quoted(name) + u" " + Quoted(pipe);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
  PROCESS_INFORMATION started{};
  // The announcement goes first: a reader that finds it waits for the pipe.
  HANDLE announced = CreateMutexW(nullptr, FALSE, AppNameRelayName(u"Local\\", object, job_id).c_str());
  if (!CreateProcessW(path, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &started)) {
    if (announced) CloseHandle(announced);
    return FALSE;
  }
  if (announced) {
    std::lock_guard<std::mutex> hold(g_keptLock);
    g_kept.push_back(announced);
  }
  // Not waited for: the relay ends on its own.
  CloseHandle(started.hProcess);
  if (started.hThread) CloseHandle(started.hThread);
  return TRUE;
}

}  // namespace

std::u16string PrintingApplicationName(HANDLE printer) {
  if (UiState().capabilityFilePath.empty()) {
    std::u16string ini = UiState().pluginIniPath;
    if (FindDriverIniFiles(printer, ini)) UiState().pluginIniPath = ini;
  }
  const std::u16string module = ReadCapabilityString(printer, UiState().capabilityFilePath, u"JobInfoDLL");
  WCHAR path[MAX_PATH + 1] = {};
  DWORD capacity = sizeof path;
  char record[kPrintingApplicationBytes] = {};
  if (module.empty() || !ze::files::IsSafeFileName(module) || !BuildDriverFilePath(path, &capacity, module.c_str()))
    return std::u16string();
  CallJobInfoModule(path, record);
  const char* text = record[0] ? record : record + kPrintingExecutableAt;
  const std::string_view ansi(text, strnlen(text, kPrintingExecutableAt));
  return ze::CodePageToUtf16(CP_ACP, ansi).substr(0, kAppNameChars);
}

BOOL HandOffApplicationName(HANDLE printer, DWORD job_id) {
  const std::u16string name = PrintingApplicationName(printer);
  std::vector<BYTE> info = PrinterInfoOf(printer, 2);
  if (info.empty()) return FALSE;
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  const bool shared = (p->Attributes & PRINTER_ATTRIBUTE_SHARED) != 0;
  const bool server = p->pServerName && *p->pServerName;
  bool raw = false;
  std::vector<BYTE> job = JobInfoOf(printer, job_id, 2);
  if (!job.empty()) {
    const LPCWSTR type = reinterpret_cast<const JOB_INFO_2W*>(job.data())->pDatatype;
    raw = type && std::u16string_view(type) == u"RAW";
  }
  const std::u16string object = AppNameObjectName(p->pPrinterName, p->pShareName, shared);
  if (!(shared && server && !raw) && MappingRoute(object, job_id, name)) return TRUE;
  const AppNamePipeTarget target{p->pPrinterName, p->pShareName, p->pServerName, p->pDriverName,
                                 shared, raw, server && !raw && ClientSideRendering(printer)};
  return PipeRoute(printer, object, job_id, AppNameWriterPipe(target, job_id), name);
}

void ReleaseHandedOffNames() {
  std::lock_guard<std::mutex> hold(g_keptLock);
  for (HANDLE h : g_kept) CloseHandle(h);
  g_kept.clear();
}

HRESULT HandlePsDocumentEvent(HANDLE printer, HDC, INT event, ULONG, PVOID in, ULONG out_size, PVOID out,
                              ULONG* result) {
  switch (static_cast<UINT>(event)) {
    case DOCUMENTEVENT_QUERYFILTER: {
      auto* filter = static_cast<DOCEVENT_FILTER*>(out);
      if (filter && out_size >= sizeof(DOCEVENT_FILTER)) {
        if (filter->cElementsAllocated >= 1) {
          filter->aDocEventCall[0] = DOCUMENTEVENT_STARTDOCPOST;
          filter->cElementsReturned = 1;
        } else {
          filter->cElementsNeeded = 1;
        }
      }
      if (result) *result = 1;
      break;
    }
    case DOCUMENTEVENT_CREATEDCPRE:
      if (result) *result = 1;
      break;
    case DOCUMENTEVENT_STARTDOCPOST:
      if (in) HandOffApplicationName(printer, *static_cast<const DWORD*>(in));
      break;
    default:
      break;
  }
  return S_OK;
}
