/*
 * Fetches the application name another process left for a print job and hands it to a
 * job-information module, whose text is written into the job. ReadApplicationName loads the
 * module, calls ReadHandedOffName for the name and then asks the module, at most in two forms.
 * ReadHandedOffName builds object names from the printer's properties and the job number, reads
 * shared memory under a mutex when that mutex exists, and turns to ServePipe only when a relay has
 * been announced. A failure on the way to the name yields an empty one and does not stop the job.
 */
#include "psplugin/render/app_name_reader.h"

#include <cstring>
#include <vector>

#include "driver/common/job/job_info.h"
#include "platform/files/paths.h"
#include "platform/files/file_io.h"
#include "platform/ipc/ipc.h"
#include "platform/ipc/pipes.h"
#include "platform/strings/format.h"
#include "platform/system/process.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"
#include "psplugin/common/app_name.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/render/dependent_files.h"
#include "psplugin/render/prolog_values.h"
#include "xpsripfilter/records/job_info_call.h"

namespace {

// The writer holds the mutex only while it copies 122 bytes; a holder that
// keeps it longer is not waited for.
constexpr DWORD kMutexWaitMs = 10000;
// The limit for the converted name in single-byte text.
constexpr size_t kNameBytes = 61;
constexpr DWORD kPipeTimeoutMs = 2000;
constexpr DWORD kConnectWaitMs = 10000;
constexpr DWORD kMaxJobInfoText = (1u << 20) - 1;


// The session of the thread's token (as the thread, else as the process
// when that is refused); 0 without one.
DWORD TokenSession() {
  HANDLE token = nullptr;
  // A refused open is tried again with the access check made against the process instead of the
  // impersonated user. A thread that is not impersonating has no token at all, which is a
  // different error, and gives session 0 without a second try.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token) &&
      (GetLastError() != ERROR_ACCESS_DENIED || !OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)))
    return 0;
  DWORD session = 0, needed = 0;
  if (!GetTokenInformation(token, TokenSessionId, &session, sizeof session, &needed)) session = 0;
  CloseHandle(token);
  return session;
}

// One message from the relay: the pipe takes one client of the job's user
// for at most 10 s, and its one message for at most the pipe's time-out.
std::u16string ServePipe(const std::u16string& pipe_name) {
  // Overlapped mode is what lets the waits below end: a synchronous connect would block until a
  // client came. The time-out passed here is only a default for clients that wait for the pipe; it
  // does not limit the read.
  HANDLE pipe = CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 0, kPipeTimeoutMs, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return std::u16string();
  // Connect and read follow one another, so one manual-reset event serves both; starting an
  // overlapped operation resets it.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Zeroed so that a failure on any path below returns an empty string.
  WCHAR block[kAppNameBlockBytes / sizeof(WCHAR)] = {};
  if (event) {
    OVERLAPPED connect{};
    connect.hEvent = event;
    bool connected = ConnectNamedPipe(pipe, &connect) != 0;
    // The client may arrive between the creation of the pipe and this call. The connect then
    // reports failure although the pipe is ready to read.
    if (!connected && GetLastError() == ERROR_PIPE_CONNECTED) connected = true;
    if (!connected && GetLastError() == ERROR_IO_PENDING) {
      DWORD ignored = 0;
      if (WaitForSingleObject(event, kConnectWaitMs) == WAIT_OBJECT_0)
        connected = GetOverlappedResult(pipe, &connect, &ignored, FALSE) != 0;
      else
        CancelIo(pipe);
    }
    if (connected) {
      OVERLAPPED read{};
      read.hEvent = event;
      DWORD got = 0;
      if (!ReadFile(pipe, block, kAppNameBlockBytes, &got, &read) && GetLastError() == ERROR_IO_PENDING) {
        if (WaitForSingleObject(event, kPipeTimeoutMs) == WAIT_OBJECT_0)
          GetOverlappedResult(pipe, &read, &got, FALSE);
        else
          CancelIo(pipe);
      }
      // A message cut short or longer than the block still ends at 60
      // characters.
      block[kAppNameChars] = 0;
    }
    // Drops whatever part of a long message was not read.
    DisconnectNamedPipe(pipe);
    CloseHandle(event);
  }
  CloseHandle(pipe);
  return std::u16string(block);
}

}  // namespace

std::u16string ReadHandedOffName(HANDLE printer, DWORD job_id) {
  std::vector<BYTE> info = PrinterInfoOf(printer, 2);
  if (info.empty()) return std::u16string();
  // The strings behind `p` lie inside `info`, which therefore has to live until the last name is
  // built.
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  const bool shared = (p->Attributes & PRINTER_ATTRIBUTE_SHARED) != 0;
  const std::u16string object = AppNameObjectName(p->pPrinterName, p->pShareName, shared);
  // For session 7 the prefix is Session\7\, which reaches objects that are local to that session
  // from a process in another one.
  const std::u16string session = ze::FormatW(u"Session\\%u\\", static_cast<unsigned>(TokenSession()));
  HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, AppNameMutexName(u"Local\\", object, job_id).c_str());
  if (!mutex) mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, AppNameMutexName(session, object, job_id).c_str());
  if (!mutex) {
    // Without the writer's announcement no relay is coming: the job is not
    // held for the pipe's window.
    HANDLE announced = OpenMutexW(SYNCHRONIZE, FALSE, AppNameRelayName(u"Local\\", object, job_id).c_str());
    if (!announced) announced = OpenMutexW(SYNCHRONIZE, FALSE, AppNameRelayName(session, object, job_id).c_str());
    if (!announced) return std::u16string();
    // Only the existence of this mutex matters; it is not waited on.
    CloseHandle(announced);
    return ServePipe(AppNameReaderPipe(p->pPrinterName, p->pShareName, p->pServerName, p->pDriverName, shared, job_id));
  }
  std::u16string name;
  // Three outcomes matter. When the wait succeeds the block is read. An abandoned mutex is owned
  // now too and must be released, but its holder ended without releasing it, so the block may be
  // half written and is not read. After a time-out it is not owned, so it is only closed.
  const DWORD wait = WaitForSingleObject(mutex, kMutexWaitMs);
  if (wait == WAIT_OBJECT_0) {
    HANDLE mapping =
        OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, AppNameMappingName(u"Local\\", object, job_id).c_str());
    if (!mapping)
      mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, AppNameMappingName(session, object, job_id).c_str());
    if (const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kAppNameBlockBytes) : nullptr) {
      WCHAR block[kAppNameBlockBytes / sizeof(WCHAR)];
      // Works on a private copy, so the forced terminator does not alter the shared block and the
      // mutex can be released soon.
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
  // The module name comes from the job record and is joined to a directory below, so it has to be
  // a bare file name.
  if (record.jobInfoModule.empty() || !ze::files::IsSafeFileName(record.jobInfoModule)) return 1;
  const std::u16string directory = DriverFileDirectory();
  if (directory.empty()) return 1;
  HMODULE module = LoadLibraryW((directory + u"\\" + record.jobInfoModule).c_str());
  if (!module) return 1;
  // Read only once the module has loaded, because this step can hold the job: up to 10 s for the
  // mutex, or 10 s plus 2 s for the pipe.
  const std::string application = ze::Utf16ToCodePage(CP_ACP, ReadHandedOffName(printer, record.jobId), kNameBytes);
  auto get = reinterpret_cast<PFN_GetJobInfoCmd>(GetProcAddress(module, "GetJobInfoCmd"));
  if (get) {
    const LONG job = static_cast<LONG>(record.jobId), pages = GetNupCount(nup_index);
    // The requests hold bare pointers into `record` and `application`, which must outlive both
    // calls.
    JobInfoRequestWithApp request2{record.printerName.c_str(), record.capabilityPath.c_str(), job, pages,
                                   application.c_str(), 0};
    JobInfoRequest request0{record.printerName.c_str(), record.capabilityPath.c_str(), job, pages, 0};
    // A module without the application's name (answer 3) is asked without it.
    JobInfoCmdText text;
    bool ok = CallJobInfoCmdTwice(get, 2, &request2, kMaxJobInfoText, 0, text);
    if (!ok && text.firstAnswer == 3) ok = CallJobInfoCmdTwice(get, 0, &request0, kMaxJobInfoText, 0, text);
    // The text ends at its first zero byte, or after `asked` bytes when there is none.
    if (ok) WritePsText(out, std::string_view(text.bytes.data(), strnlen(text.bytes.data(), text.asked)));
  }
  FreeLibrary(module);
  return 1;
}
