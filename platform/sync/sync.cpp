// Waitable objects share one process-wide lock and condition: waits are
// rare and short here, and one lock makes wait-all atomic without ordering
// rules between objects.

#include "platform/sync/sync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/sync/clock.h"

namespace {

std::mutex& WaitLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::condition_variable& WaitChanged() {
  static auto* c = new std::condition_variable;
  return *c;
}

// The simulated clock (platform/sync/clock.h), all under WaitLock(). A
// thread that takes part is running or waiting; a waiting one has seen the
// current epoch once it has checked its condition since the last change.
// Time moves to the nearest deadline only when every one waits and has seen
// the epoch, so a thread woken by a change counts as running until it has
// looked again.
struct Part {
  bool member = false;
  bool waiting = false;
  bool yielding = false;
  bool idle = false;  // in an IdleScope: nothing to look at again
  bool has_deadline = false;
  ULONGLONG deadline = 0;
  uint64_t seen = 0;
};

struct Sim {
  std::atomic<bool> installed{false};
  ULONGLONG now = 0;
  ULONGLONG tick_at_install = 0;
  LONGLONG unix_at_install = 0;
  uint64_t epoch = 0;
  std::unordered_set<Part*> parts;
  // Threads in the contended path of EnterCriticalSection.
  std::atomic<int> section_waiters{0};
};

Sim& S() {
  static auto* s = new Sim;
  return *s;
}

void Changed() {
  ++S().epoch;
  WaitChanged().notify_all();
}

// Moves time on when every thread waits; true when it did.
bool MaybeAdvance() {
  Sim& s = S();
  if (!s.installed.load(std::memory_order_relaxed)) return false;
  bool any = false;
  ULONGLONG next = 0;
  for (Part* p : s.parts) {
    if (p->idle) continue;
    if (!p->waiting || p->seen != s.epoch) return false;
    if (p->has_deadline && (!any || p->deadline < next)) {
      next = p->deadline;
      any = true;
    }
  }
  if (!any) return false;
  if (next > s.now) s.now = next;
  Changed();
  return true;
}

// A yielding thread goes on once every other thread waits and has looked
// at the current epoch, or is idle: whoever becomes so wakes it to look
// again (without it, the yielder would sleep through the change).
void WakeYielders(const Part* me) {
  for (Part* p : S().parts)
    if (p != me && p->yielding) {
      WaitChanged().notify_all();
      return;
    }
}

void Join(Part* p) {
  if (p->member) return;
  p->member = true;
  p->waiting = false;
  S().parts.insert(p);
}

void Leave(Part* p) {
  if (!p->member) return;
  p->member = false;
  S().parts.erase(p);
  if (!MaybeAdvance()) WakeYielders(p);
}

// The calling thread's record; it leaves the clock when the thread ends.
struct Self {
  Part* part = nullptr;
  ~Self() {
    if (!part) return;
    {
      std::lock_guard<std::mutex> lock(WaitLock());
      Leave(part);
    }
    delete part;
  }
};
thread_local Self t_self;

Part& Me() {
  if (!t_self.part) t_self.part = new Part;
  Join(t_self.part);
  return *t_self.part;
}

// Marks the current epoch seen by `me` (`fresh`: at the start of a wait).
void See(Part& me, bool fresh) {
  Sim& s = S();
  if (me.seen == s.epoch && !fresh) return;
  me.seen = s.epoch;
  WakeYielders(&me);
}

// Waits under `lock` until ready() or `ms` have passed on whichever clock is
// installed; true when ready.
template <typename Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready, DWORD ms) {
  if (ready()) return true;
  if (ms == 0) return false;
  Sim& s = S();
  if (!s.installed.load(std::memory_order_relaxed)) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (ms == INFINITE) {
        WaitChanged().wait(lock);
      } else if (WaitChanged().wait_until(lock, deadline) == std::cv_status::timeout) {
        return ready();
      }
      if (ready()) return true;
    }
  }
  Part& me = Me();
  me.waiting = true;
  me.has_deadline = ms != INFINITE;
  me.deadline = s.now + ms;
  bool result = false;
  // A new deadline is news even when the epoch is one this thread has seen
  // (in a Sleep(0) just before): without a look now, time would never move.
  bool first = true;
  for (;;) {
    if (ready()) {
      result = true;
      break;
    }
    if (!s.installed.load(std::memory_order_relaxed) || (me.has_deadline && s.now >= me.deadline)) break;
    if (first || me.seen != s.epoch) {
      See(me, first);
      first = false;
      if (MaybeAdvance()) continue;
    }
    WaitChanged().wait(lock);
  }
  me.waiting = false;
  me.has_deadline = false;
  return result;
}

// Sleep(0) on the simulated clock: lets every other thread go on, and time
// move to the next deadline when they all wait.
void SimYield(std::unique_lock<std::mutex>& lock) {
  Sim& s = S();
  Part& me = Me();
  const uint64_t start = s.epoch;
  me.waiting = true;
  me.yielding = true;
  for (bool first = true; s.installed.load(std::memory_order_relaxed) && s.epoch == start; first = false) {
    See(me, first);
    if (MaybeAdvance()) break;
    bool others_idle = true;
    for (Part* p : s.parts)
      if (p != &me && !p->idle && (!p->waiting || p->seen != s.epoch || p->has_deadline)) others_idle = false;
    if (others_idle) break;  // nobody else can move: carry on spinning
    WaitChanged().wait(lock);
  }
  me.waiting = false;
  me.yielding = false;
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
  DWORD result = WAIT_TIMEOUT;
  auto ready = [&]() -> bool {
    if (all) {
      for (auto& o : objects)
        if (!o->Signalled()) return false;
      for (auto& o : objects) o->Take();
      result = WAIT_OBJECT_0;
      return true;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i]->Signalled()) {
        objects[i]->Take();
        result = WAIT_OBJECT_0 + static_cast<DWORD>(i);
        return true;
      }
    }
    return false;
  };
  WaitUntil(lock, ready, ms);
  return result;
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

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (pthread_mutex_trylock(&cs->mutex) == 0) return;
  if (!S().installed.load(std::memory_order_relaxed)) {
    pthread_mutex_lock(&cs->mutex);
    return;
  }
  // On the simulated clock a thread waiting for a section waits like any
  // other, so the owner may sleep while holding it.
  std::unique_lock<std::mutex> lock(WaitLock());
  S().section_waiters.fetch_add(1, std::memory_order_seq_cst);
  WaitUntil(lock, [&] { return pthread_mutex_trylock(&cs->mutex) == 0; }, INFINITE);
  S().section_waiters.fetch_sub(1, std::memory_order_seq_cst);
}
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return pthread_mutex_trylock(&cs->mutex) == 0; }
void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutex_unlock(&cs->mutex);
  if (!S().installed.load(std::memory_order_relaxed)) return;
  // Pairs with the waiter's count-then-try: one of the two sees the other.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (S().section_waiters.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard<std::mutex> lock(WaitLock());
  Changed();
}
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
    if (on) Changed();
  }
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
  if (count == 1) {
    if (auto foreign = std::dynamic_pointer_cast<ze::sync::ForeignWaitable>(ze::FindHandle(handles[0])))
      return foreign->Wait(milliseconds);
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
  // On the simulated clock the new thread takes part from now, so time
  // cannot move on before it has started.
  Part* part = nullptr;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    if (S().installed.load(std::memory_order_relaxed)) {
      part = new Part;
      Join(part);
    }
  }
  // The id is known only inside the thread; the creator waits for it.
  std::mutex id_lock;
  std::condition_variable id_ready;
  DWORD id = 0;
  try {
    std::thread([=, &id_lock, &id_ready, &id] {
      t_self.part = part;
      {
        // Notified under the lock: the creator's locals live until it is released.
        std::lock_guard<std::mutex> lock(id_lock);
        id = GetCurrentThreadId();
        id_ready.notify_one();
      }
      DWORD code = start(parameter);
      {
        // Signalled before it leaves the clock: time must not move on past
        // waiters of this thread that have yet to see it end.
        std::lock_guard<std::mutex> lock(WaitLock());
        state->Finish(code);
        Changed();
        if (t_self.part) Leave(t_self.part);
      }
    }).detach();
  } catch (const std::system_error&) {
    if (part) {
      std::lock_guard<std::mutex> lock(WaitLock());
      Leave(part);
      delete part;
    }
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
  if (S().installed.load(std::memory_order_relaxed)) {
    std::unique_lock<std::mutex> lock(WaitLock());
    if (milliseconds == 0)
      SimYield(lock);
    else
      WaitUntil(lock, [] { return false; }, milliseconds);
    return;
  }
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ULONGLONG GetTickCount64() {
  if (S().installed.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(WaitLock());
    if (S().installed.load(std::memory_order_relaxed)) return S().now;
  }
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

namespace ze::sync {

TestClock::TestClock(ULONGLONG tick, LONGLONG unix_ms) {
  std::lock_guard<std::mutex> lock(WaitLock());
  Sim& s = S();
  for (Part* p : s.parts) p->member = false;
  s.parts.clear();
  s.now = tick;
  s.tick_at_install = tick;
  s.unix_at_install = unix_ms;
  s.installed.store(true);
  Me();
  Changed();
}

TestClock::~TestClock() {
  std::lock_guard<std::mutex> lock(WaitLock());
  Sim& s = S();
  for (Part* p : s.parts) p->member = false;
  s.parts.clear();
  s.installed.store(false);
  Changed();
}

ULONGLONG TestClock::Now() const {
  std::lock_guard<std::mutex> lock(WaitLock());
  return S().now;
}

void TestClock::Advance(ULONGLONG ms) {
  std::lock_guard<std::mutex> lock(WaitLock());
  S().now += ms;
  Changed();
}

void TestClock::SetWallClock(LONGLONG unix_ms) {
  std::lock_guard<std::mutex> lock(WaitLock());
  S().unix_at_install = unix_ms - static_cast<LONGLONG>(S().now - S().tick_at_install);
}

IdleScope::IdleScope() {
  std::lock_guard<std::mutex> lock(WaitLock());
  if (!S().installed.load(std::memory_order_relaxed)) return;
  Part& me = Me();
  me.idle = true;
  if (!MaybeAdvance()) WakeYielders(&me);
}

IdleScope::~IdleScope() {
  std::lock_guard<std::mutex> lock(WaitLock());
  if (t_self.part) t_self.part->idle = false;
}

bool TestClockInstalled() { return S().installed.load(std::memory_order_relaxed); }

LONGLONG UnixTimeMs() {
  if (S().installed.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(WaitLock());
    Sim& s = S();
    if (s.installed.load(std::memory_order_relaxed))
      return s.unix_at_install + static_cast<LONGLONG>(s.now - s.tick_at_install);
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace ze::sync
