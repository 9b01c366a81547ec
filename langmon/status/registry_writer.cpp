// The registry write thread: a port's registry writes run on a worker of
// its own, one at a time, and the caller waits for each. The wait is
// bounded: a write that does not finish in time fails the request, and the
// worker, which owns a share of its state, ends on its own later.

#include <memory>

#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kWriteWaitMs = 10000;
constexpr DWORD kStopWaitMs = 10000;

struct RegistryWriteRequest {
  HANDLE root;
  std::u16string subkey;
  DWORD options;
  REGSAM access;
  bool has_value;
  std::u16string value_name;
  std::vector<BYTE> data;
};

}  // namespace

struct RegistryWriteWorker {
  ~RegistryWriteWorker() {
    for (HANDLE h : {request_event, stop_event, done_event})
      if (h) CloseHandle(h);
    DeleteCriticalSection(&lock);
  }
  PMONITORINIT init = nullptr;
  HANDLE thread = nullptr;
  DWORD thread_id = 0;
  HANDLE request_event = nullptr, stop_event = nullptr, done_event = nullptr;
  LONG volatile runs = 0;
  // The request slot, under `lock`.
  CRITICAL_SECTION lock;
  std::unique_ptr<RegistryWriteRequest> request;
  bool pending = false;
  bool busy = false;
  uint64_t sequence = 0;   // of the request in the slot
  uint64_t completed = 0;  // the last request finished
  DWORD result = 0;
};

namespace {

DWORD Perform(PMONITORINIT init, const RegistryWriteRequest& r) {
  PMONITORREG reg = init ? init->pMonitorReg : nullptr;
  if (!reg) return 0;
  HANDLE key = nullptr;
  DWORD disposition = 0;
  if (reg->fpCreateKey(r.root, r.subkey.c_str(), r.options, r.access, nullptr, &key, &disposition, init->hSpooler) !=
      ERROR_SUCCESS)
    return 0;
  DWORD result = 1;
  if (r.has_value)
    result = reg->fpSetValue(key, r.value_name.c_str(), REG_BINARY, r.data.data(), static_cast<DWORD>(r.data.size()),
                             init->hSpooler) == ERROR_SUCCESS;
  reg->fpCloseKey(key, init->hSpooler);
  return result;
}

DWORD WINAPI RegistryWriteThreadProc(LPVOID parameter) {
  std::unique_ptr<std::shared_ptr<RegistryWriteWorker>> hold(static_cast<std::shared_ptr<RegistryWriteWorker>*>(parameter));
  RegistryWriteWorker& w = **hold;
  HANDLE events[2] = {w.request_event, w.stop_event};
  for (;;) {
    DWORD woke = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0 + 1 && __atomic_load_n(&w.runs, __ATOMIC_SEQ_CST) == 0) return 0;
    if (woke == WAIT_FAILED) return 0;
    std::unique_ptr<RegistryWriteRequest> request;
    uint64_t sequence = 0;
    EnterCriticalSection(&w.lock);
    if (w.pending) {
      w.pending = false;
      request = std::move(w.request);
      sequence = w.sequence;
    }
    LeaveCriticalSection(&w.lock);
    if (!request) continue;
    DWORD result = Perform(w.init, *request);
    EnterCriticalSection(&w.lock);
    w.result = result;
    w.completed = sequence;
    w.busy = false;
    LeaveCriticalSection(&w.lock);
    SetEvent(w.done_event);
  }
}

}  // namespace

BOOL StartRegistryWriteThread(StatusLmPort* port) {
  auto w = std::make_shared<RegistryWriteWorker>();
  InitializeCriticalSection(&w->lock);
  w->init = port->monitor->init;
  w->request_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  w->stop_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  w->done_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!w->request_event || !w->stop_event || !w->done_event) return FALSE;
  w->runs = 1;
  auto* share = new std::shared_ptr<RegistryWriteWorker>(w);
  w->thread = CreateThread(nullptr, 16384, RegistryWriteThreadProc, share, 0, &w->thread_id);
  if (!w->thread) {
    delete share;
    return FALSE;
  }
  port->registry_worker = std::move(w);
  return TRUE;
}

void StopRegistryWriteThread(StatusLmPort* port) {
  std::shared_ptr<RegistryWriteWorker> w = std::move(port->registry_worker);
  if (!w) return;
  if (InterlockedExchange(&w->runs, 0) == 1) {
    SetEvent(w->stop_event);
    // A write in progress finishes first; one stuck past the bound is left
    // to end on its own, its worker freed by the thread's share.
    WaitForSingleObject(w->thread, kStopWaitMs);
  }
  if (w->thread) CloseHandle(w->thread);
  w->thread = nullptr;
}

BOOL WriteRegistryValueOnThread(StatusLmPort* port, HANDLE root, const std::string& subkey, DWORD options,
                                REGSAM access, const char16_t* value_name, const BYTE* data, DWORD size) {
  std::shared_ptr<RegistryWriteWorker> w = port->registry_worker;
  if (!w || __atomic_load_n(&w->runs, __ATOMIC_SEQ_CST) == 0) return FALSE;
  auto request = std::make_unique<RegistryWriteRequest>();
  request->root = root;
  request->subkey = ze::Utf8ToUtf16(subkey);
  request->options = options;
  request->access = access;
  request->has_value = value_name != nullptr;
  if (value_name) request->value_name = value_name;
  if (data && size) request->data.assign(data, data + size);
  uint64_t mine;
  EnterCriticalSection(&w->lock);
  if (w->busy) {
    // One slot per port, still held by a write that did not finish.
    LeaveCriticalSection(&w->lock);
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  w->request = std::move(request);
  w->pending = true;
  w->busy = true;
  mine = ++w->sequence;
  LeaveCriticalSection(&w->lock);
  SetEvent(w->request_event);
  ULONGLONG start = GetTickCount64();
  for (;;) {
    ULONGLONG spent = GetTickCount64() - start;
    if (spent >= kWriteWaitMs) break;
    WaitForSingleObject(w->done_event, static_cast<DWORD>(kWriteWaitMs - spent));
    EnterCriticalSection(&w->lock);
    bool done = w->completed == mine;
    DWORD result = w->result;
    LeaveCriticalSection(&w->lock);
    if (done) return result == 1;
  }
  SetLastError(ERROR_TIMEOUT);
  return FALSE;
}
