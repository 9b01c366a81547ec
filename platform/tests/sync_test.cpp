/*
 * Exercises the Win32-style critical section, event, thread and tick-count calls, and the owning
 * handle wrapper, by their return values and last-error codes. A wait with a timeout of 0 serves
 * as a probe of the current state, but on an auto-reset event a successful probe also takes the
 * signal, so the order of waits matters. Threads are used where ownership or wake-up must be seen
 * from outside the calling thread.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/sync/sync.h"

TEST(CriticalSection, IsRecursiveAndExcludesOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // the owner enters again
  std::atomic<bool> other_got_it{false};
  // The try must come from another thread: on the owning thread it would succeed as one more
  // recursive entry.
  std::thread t([&] { other_got_it = TryEnterCriticalSection(&cs); });
  t.join();
  EXPECT_FALSE(other_got_it);
  LeaveCriticalSection(&cs);
  std::thread t2([&] { other_got_it = TryEnterCriticalSection(&cs); });
  t2.join();
  EXPECT_FALSE(other_got_it);  // still held once
  LeaveCriticalSection(&cs);
  // Ownership belongs to a thread, so the one that gets the section must also leave it before it
  // ends; the section is then free when it is deleted.
  std::thread t3([&] {
    other_got_it = TryEnterCriticalSection(&cs);
    if (other_got_it) LeaveCriticalSection(&cs);
  });
  t3.join();
  EXPECT_TRUE(other_got_it);
  DeleteCriticalSection(&cs);
}

TEST(Event, AutoResetSetBeforeWaitIsNotLost) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(e);
  SetEvent(e);  // sets do not count up
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 10), static_cast<DWORD>(WAIT_TIMEOUT));  // taken by the first wait
  EXPECT_TRUE(CloseHandle(e));
  EXPECT_FALSE(CloseHandle(e));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
}

TEST(Event, ManualResetWakesEveryWaiterUntilReset) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> woke{0};
  // The comparison adds 1 for a signalled wait and 0 otherwise, so two woken threads give 2. The
  // 5000 ms limit turns a lost wake-up into a failure instead of a hang.
  std::thread a([&] { woke += WaitForSingleObject(e, 5000) == WAIT_OBJECT_0; });
  std::thread b([&] { woke += WaitForSingleObject(e, 5000) == WAIT_OBJECT_0; });
  // Gives both threads time to be waiting already. A late one still passes, because the event
  // stays set until ResetEvent.
  Sleep(20);
  SetEvent(e);
  a.join();
  b.join();
  EXPECT_EQ(woke, 2);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  ResetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(e);
}

TEST(Event, WaitAllTakesAutoResetEventsOnlyTogether) {
  // The first event starts signalled and the second does not, so a wait for both cannot be met
  // yet.
  HANDLE events[2] = {CreateEventW(nullptr, FALSE, TRUE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
  // The first one was not taken by the failed wait-all.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0);
  SetEvent(events[0]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(events[1]);
  // A wait for any one reports the index of the event it took, here 1.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  CloseHandle(events[0]);
  CloseHandle(events[1]);
}

TEST(Event, NamesAreSharedInTheProcess) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"ZeTestEvent");
  // No SetLastError comes before this, so the creating call itself must leave the code at success
  // for a new name.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateEventW(nullptr, TRUE, FALSE, u"ZeTestEvent");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(a, b);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  CloseHandle(a);
  CloseHandle(b);
}

namespace {
DWORD WINAPI Worker(LPVOID p) {
  auto* e = static_cast<HANDLE*>(p);
  WaitForSingleObject(*e, INFINITE);
  return 77;
}
}  // namespace

TEST(Thread, HandleSignalsAtTheEndWithTheExitCode) {
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, Worker, &go, 0, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  // The worker cannot finish before go is set, so this check does not race with its end.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 10), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // stays signalled
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 77u);
  CloseHandle(t);
  CloseHandle(go);
}

TEST(Time, SleepAndTickCount) {
  ULONGLONG start = GetTickCount64();
  Sleep(30);
  // One millisecond below the 30 slept leaves room for the rounding of the tick count.
  EXPECT_GE(GetTickCount64() - start, 29u);
}

// One owner closes the handle once; a move hands it on; an invalid value
// holds nothing.
TEST(Handle, UniqueHandleClosesOnce) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    ze::UniqueHandle a(raw);
    ze::UniqueHandle b(std::move(a));
    // The moved-from wrapper must be empty, or both destructors would close the same handle at the
    // end of the block.
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
  }
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(raw));  // already closed by its owner
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ze::UniqueHandle(INVALID_HANDLE_VALUE));
  HANDLE kept = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ze::UniqueHandle c(kept);
  // After release the wrapper no longer owns the handle, so the close below succeeds and the
  // destructor has nothing to close.
  EXPECT_EQ(c.release(), kept);
  EXPECT_TRUE(CloseHandle(kept));
}
