#include "psplugin/render/app_name_reader.h"

#include <cstring>
#include <vector>

#include "platform/files/paths.h"
#include "platform/ipc/ipc.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"
#include "driver/common/job/pjl_text.h"
#include "psplugin/common/app_name.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/render/dependent_files.h"
#include "psplugin/render/prolog_values.h"

namespace {

// The writer holds the mutex only while it copies 122 bytes; a holder that
// keeps it longer is not waited for.
constexpr DWORD kMutexWaitMs = 10000;
constexpr size_t kNameBytes = 61;

typedef int (*GetJobInfoCmdFn)(int level, const void* request, char* buffer, DWORD* size);

std::string ToAnsi(const std::u16string& text, size_t max) {
  std::string out = WideToCodePageText(CP_ACP, text);
  out.resize(FitPjlText(out, max));
  return out;
}

}  // namespace

std::u16string ReadHandedOffName(HANDLE printer, DWORD job_id) {
  std::vector<BYTE> info = PrinterInfoOf(printer, 2);
  if (info.empty()) return std::u16string();
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  const std::u16string object =
      AppNameObjectName(p->pPrinterName, p->pShareName, (p->Attributes & PRINTER_ATTRIBUTE_SHARED) != 0);
  // One session namespace here: the Local names are the session's own.
  HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, AppNameMutexName(u"Local\\", object, job_id).c_str());
  if (!mutex) return std::u16string();
  std::u16string name;
  const DWORD wait = WaitForSingleObject(mutex, kMutexWaitMs);
  if (wait == WAIT_OBJECT_0) {
    HANDLE mapping =
        OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, AppNameMappingName(u"Local\\", object, job_id).c_str());
    if (const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kAppNameBlockBytes) : nullptr) {
      WCHAR block[kAppNameBlockBytes / sizeof(WCHAR)];
      std::memcpy(block, view, sizeof block);
      block[kAppNameChars] = 0;
      name = block;
      UnmapViewOfFile(view);
    }
    if (mapping) CloseHandle(mapping);
    ReleaseMutex(mutex);
  } else if (wait == WAIT_ABANDONED) {
    ReleaseMutex(mutex);
  }
  CloseHandle(mutex);
  return name;
}

BOOL ReadApplicationName(PsOutput& out, HANDLE printer, const PsJobInfoRecord& record, int nup_index) {
  if (record.jobInfoModule.empty() || !ze::files::IsSafeFileName(record.jobInfoModule)) return 1;
  const std::u16string directory = DriverFileDirectory();
  if (directory.empty()) return 1;
  HMODULE module = LoadLibraryW((directory + u"\\" + record.jobInfoModule).c_str());
  if (!module) return 1;
  const std::string application = ToAnsi(ReadHandedOffName(printer, record.jobId), kNameBytes);
  auto get = reinterpret_cast<GetJobInfoCmdFn>(GetProcAddress(module, "GetJobInfoCmd"));
  if (get) {
    PsJobInfoRequest2 request2{record.printerName.c_str(), record.capabilityPath.c_str(), record.jobId,
                               GetNupCount(nup_index), application.c_str(), 0};
    PsJobInfoRequest0 request0{record.printerName.c_str(), record.capabilityPath.c_str(), record.jobId,
                               GetNupCount(nup_index), 0};
    int level = 2;
    const void* request = &request2;
    DWORD size = 0;
    int answer = get(level, request, nullptr, &size);
    if (answer == 3) {
      level = 0;
      request = &request0;
      size = 0;
      answer = get(level, request, nullptr, &size);
    }
    if (answer == 1 && size > 0 && size < (1u << 20)) {
      std::vector<char> text(size, '\0');
      DWORD filled = size;
      if (get(level, request, text.data(), &filled) == 0) WritePsText(out, std::string_view(text.data(), strnlen(text.data(), size)));
    }
  }
  FreeLibrary(module);
  return 1;
}
