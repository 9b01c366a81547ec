// The registry write thread: a port's registry writes run on a worker of
// its own, one at a time, and the caller waits for each until it is done.
// The worker waits on nothing but the registry functions and finishes a
// request it was handed before it heeds a stop, so neither the caller's
// wait nor the stop's can outlast a write.

#include <memory>

#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

namespace {

struct RegistryWriteRequest {
  HANDLE root;
  std::u16string subkey;
  DWORD options;
  REGSAM access;
  bool hasValue;
  std::u16string valueName;
  std::vector<BYTE> data;
};

}  // namespace

struct RegistryWriteWorker {
  ~RegistryWriteWorker() {
    for (HANDLE h : {requestEvent, stopEvent, doneEvent})
      if (h) CloseHandle(h);
    DeleteCriticalSection(&lock);
  }
  PMONITORINIT init = nullptr;
  HANDLE thread = nullptr;
  DWORD threadId = 0;
  HANDLE requestEvent = nullptr, stopEvent = nullptr, doneEvent = nullptr;
  // Under `lock`: whether the thread runs, and the request slot.
  LONG runs = 0;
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
  if (r.hasValue)
    result = reg->fpSetValue(key, r.valueName.c_str(), REG_BINARY, r.data.data(), static_cast<DWORD>(r.data.size()),
                             init->hSpooler) == ERROR_SUCCESS;
  reg->fpCloseKey(key, init->hSpooler);
  return result;
}

DWORD WINAPI RegistryWriteThreadProc(LPVOID parameter) {
  std::unique_ptr<std::shared_ptr<RegistryWriteWorker>> hold(static_cast<std::shared_ptr<RegistryWriteWorker>*>(parameter));
  RegistryWriteWorker& w = **hold;
  HANDLE events[2] = {w.requestEvent, w.stopEvent};
  for (;;) {
    DWORD woke = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (woke == WAIT_FAILED) return 0;
    std::unique_ptr<RegistryWriteRequest> request;
    uint64_t sequence = 0;
    EnterCriticalSection(&w.lock);
    // A stop ends the thread only once no request waits for it.
    if (!w.pending && w.runs == 0) {
      LeaveCriticalSection(&w.lock);
      return 0;
    }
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
    SetEvent(w.doneEvent);
  }
}

}  // namespace

BOOL StartRegistryWriteThread(StatusLmPort* port) {
  auto w = std::make_shared<RegistryWriteWorker>();
  InitializeCriticalSection(&w->lock);
  w->init = port->monitor->init;
  w->requestEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  w->stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  w->doneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!w->requestEvent || !w->stopEvent || !w->doneEvent) return FALSE;
  w->runs = 1;
  auto* share = new std::shared_ptr<RegistryWriteWorker>(w);
  w->thread = CreateThread(nullptr, 16384, RegistryWriteThreadProc, share, 0, &w->threadId);
  if (!w->thread) {
    delete share;
    return FALSE;
  }
  port->registryWorker = std::move(w);
  return TRUE;
}

void StopRegistryWriteThread(StatusLmPort* port) {
  std::shared_ptr<RegistryWriteWorker> w = std::move(port->registryWorker);
  if (!w) return;
  EnterCriticalSection(&w->lock);
  bool ran = w->runs == 1;
  w->runs = 0;
  LeaveCriticalSection(&w->lock);
  if (ran) {
    SetEvent(w->stopEvent);
    // A write in progress finishes first.
    WaitForSingleObject(w->thread, INFINITE);
  }
  if (w->thread) CloseHandle(w->thread);
  w->thread = nullptr;
}

BOOL WriteRegistryValueOnThread(StatusLmPort* port, HANDLE root, const std::string& subkey, DWORD options,
                                REGSAM access, const char16_t* valueName, const BYTE* data, DWORD size) {
  std::shared_ptr<RegistryWriteWorker> w = port->registryWorker;
  if (!w) return FALSE;
  auto request = std::make_unique<RegistryWriteRequest>();
  request->root = root;
  request->subkey = ze::Utf8ToUtf16(subkey);
  request->options = options;
  request->access = access;
  request->hasValue = valueName != nullptr;
  if (valueName) request->valueName = valueName;
  if (data && size) request->data.assign(data, data + size);
  uint64_t mine;
  EnterCriticalSection(&w->lock);
  if (w->runs == 0) {
    LeaveCriticalSection(&w->lock);
    return FALSE;
  }
  if (w->busy) {
    // One slot per port: the callers hand over one write at a time.
    LeaveCriticalSection(&w->lock);
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  w->request = std::move(request);
  w->pending = true;
  w->busy = true;
  mine = ++w->sequence;
  LeaveCriticalSection(&w->lock);
  SetEvent(w->requestEvent);
  for (;;) {
    WaitForSingleObject(w->doneEvent, INFINITE);
    EnterCriticalSection(&w->lock);
    bool done = w->completed == mine;
    DWORD result = w->result;
    LeaveCriticalSection(&w->lock);
    if (done) return result == 1;
  }
}
