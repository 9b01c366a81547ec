// Waitable objects share one process-wide lock and condition: waits are
// rare and short here, and one lock makes wait-all atomic without ordering
// rules between objects.

#include "platform/sync/sync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"

namespace {

std::mutex& WaitLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::condition_variable& WaitChanged() {
  static auto* c = new std::condition_variable;
  return *c;
}

class Waitable : public ze::KernelObject {
 public:
  // Both under WaitLock().
  virtual bool Signalled() const = 0;
  virtual void Take() {}
};

class Event final : public Waitable {
 public:
  Event(bool manual, bool set) : manual_(manual), set_(set) {}
  bool Signalled() const override { return set_; }
  void Take() override {
    if (!manual_) set_ = false;
  }
  void Set(bool on) { set_ = on; }

 private:
  bool manual_;
  bool set_;
};

class Thread final : public Waitable {
 public:
  bool Signalled() const override { return done_; }
  void Finish(DWORD code) {
    code_ = code;
    done_ = true;
  }
  bool done_ = false;
  DWORD code_ = STILL_ACTIVE;
};

// Named events of this process.
std::map<std::u16string, std::weak_ptr<Event>>& EventNames() {
  static auto* names = new std::map<std::u16string, std::weak_ptr<Event>>;
  return *names;
}

DWORD Wait(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD ms) {
  std::unique_lock<std::mutex> lock(WaitLock());
  auto ready = [&]() -> DWORD {
    if (all) {
      for (auto& o : objects)
        if (!o->Signalled()) return WAIT_TIMEOUT;
      for (auto& o : objects) o->Take();
      return WAIT_OBJECT_0;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i]->Signalled()) {
        objects[i]->Take();
        return WAIT_OBJECT_0 + static_cast<DWORD>(i);
      }
    }
    return WAIT_TIMEOUT;
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    DWORD r = ready();
    if (r != WAIT_TIMEOUT || ms == 0) return r;
    if (ms == INFINITE) {
      WaitChanged().wait(lock);
    } else if (WaitChanged().wait_until(lock, deadline) == std::cv_status::timeout) {
      return ready();
    }
  }
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&cs->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_lock(&cs->mutex); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return pthread_mutex_trylock(&cs->mutex) == 0; }
void LeaveCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_unlock(&cs->mutex); }
void DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(&cs->mutex); }

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCWSTR name) {
  std::shared_ptr<Event> event;
  bool existed = false;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    if (name && *name) {
      auto& names = EventNames();
      auto& slot = names[std::u16string(name)];
      event = slot.lock();
      existed = event != nullptr;
      if (!event) {
        event = std::make_shared<Event>(manual_reset != FALSE, initial_state != FALSE);
        slot = event;
      }
    } else {
      event = std::make_shared<Event>(manual_reset != FALSE, initial_state != FALSE);
    }
  }
  HANDLE h = ze::AddHandle(event);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

namespace {
BOOL SetEventState(HANDLE handle, bool on) {
  auto event = ze::FindHandleAs<Event>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    event->Set(on);
  }
  if (on) WaitChanged().notify_all();
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) { return WaitForMultipleObjects(1, &handle, FALSE, milliseconds); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto o = ze::FindHandleAs<Waitable>(handles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(o));
  }
  return Wait(objects, wait_all != FALSE, milliseconds);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD thread_id) {
  if (!start || (flags & CREATE_SUSPENDED)) {
    SetLastError(start ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_shared<Thread>();
  HANDLE h = ze::AddHandle(state);
  // The id is known only inside the thread; the creator waits for it.
  std::mutex id_lock;
  std::condition_variable id_ready;
  DWORD id = 0;
  try {
    std::thread([=, &id_lock, &id_ready, &id] {
      {
        // Notified under the lock: the creator's locals live until it is released.
        std::lock_guard<std::mutex> lock(id_lock);
        id = GetCurrentThreadId();
        id_ready.notify_one();
      }
      DWORD code = start(parameter);
      {
        std::lock_guard<std::mutex> lock(WaitLock());
        state->Finish(code);
      }
      WaitChanged().notify_all();
    }).detach();
  } catch (const std::system_error&) {
    ze::RemoveHandle(h);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::unique_lock<std::mutex> lock(id_lock);
  id_ready.wait(lock, [&] { return id != 0; });
  if (thread_id) *thread_id = id;
  return h;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
  auto t = ze::FindHandleAs<Thread>(thread);
  if (!t || !exit_code) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(WaitLock());
  *exit_code = t->code_;
  return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ULONGLONG GetTickCount64() {
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
