#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/sync/clock.h"
#include "platform/sync/sync.h"

using ze::sync::TestClock;

namespace {

struct Ticker {
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> cycles{0};
  ~Ticker() { CloseHandle(stop); }
};

// Counts 300 ms cycles until told to stop.
DWORD WINAPI TickEvery300(LPVOID p) {
  auto* t = static_cast<Ticker*>(p);
  while (WaitForSingleObject(t->stop, 300) == WAIT_TIMEOUT) ++t->cycles;
  return 0;
}

}  // namespace

TEST(TestClock, LongSleepsAndTimedWaitsEndAtOnceOnSimulatedTime) {
  TestClock clock(5000);
  EXPECT_EQ(GetTickCount64(), 5000u);
  Sleep(120000);
  EXPECT_EQ(GetTickCount64(), 125000u);
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 10000), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(GetTickCount(), 135000u);
  Sleep(0);  // alone: nothing to wait for
  EXPECT_EQ(GetTickCount64(), 135000u);
  clock.Advance(65);
  EXPECT_EQ(GetTickCount64(), 135065u);
  EXPECT_EQ(ze::sync::UnixTimeMs(), 1'700'000'000'000LL + 130065);
  clock.SetWallClock(5000);  // the date changed; the tick count goes on
  Sleep(10);
  EXPECT_EQ(ze::sync::UnixTimeMs(), 5010);
  EXPECT_EQ(GetTickCount64(), 135075u);
  CloseHandle(e);
}

TEST(TestClock, ThreadsSeeOneTimelineInDeadlineOrder) {
  TestClock clock(0);
  Ticker ticker;
  HANDLE t = CreateThread(nullptr, 0, TickEvery300, &ticker, 0, nullptr);
  ASSERT_NE(t, nullptr);
  // The ticker wakes at 300, 600 and 900 before this sleep ends at 1000,
  // however the machine schedules the two threads.
  Sleep(1000);
  EXPECT_EQ(ticker.cycles.load(), 3);
  Sleep(700);
  EXPECT_EQ(ticker.cycles.load(), 5);
  SetEvent(ticker.stop);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(GetTickCount64(), 1700u);  // the stop took no simulated time
  CloseHandle(t);
}

namespace {
struct Shared {
  CRITICAL_SECTION cs;
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> flag{false};
  ULONGLONG entered_at = 0;
};

// Holds the section across a long sleep, then raises the flag.
DWORD WINAPI HoldAndSleep(LPVOID p) {
  auto* s = static_cast<Shared*>(p);
  EnterCriticalSection(&s->cs);
  SetEvent(s->go);
  Sleep(3000);
  s->flag = true;
  LeaveCriticalSection(&s->cs);
  return 0;
}
}  // namespace

TEST(TestClock, WaitingForASectionLetsItsOwnerSleep) {
  TestClock clock(0);
  Shared s;
  InitializeCriticalSection(&s.cs);
  HANDLE t = CreateThread(nullptr, 0, HoldAndSleep, &s, 0, nullptr);
  WaitForSingleObject(s.go, INFINITE);
  EnterCriticalSection(&s.cs);  // waits for the owner's 3 s
  s.entered_at = GetTickCount64();
  EXPECT_TRUE(s.flag.load());
  LeaveCriticalSection(&s.cs);
  EXPECT_EQ(s.entered_at, 3000u);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  CloseHandle(s.go);
  DeleteCriticalSection(&s.cs);
}

namespace {
DWORD WINAPI RaiseAfter500(LPVOID p) {
  Sleep(500);
  static_cast<std::atomic<bool>*>(p)->store(true);
  return 0;
}
}  // namespace

TEST(TestClock, ASpinLoopThatYieldsLetsOtherThreadsSleepOnward) {
  TestClock clock(0);
  std::atomic<bool> raised{false};
  HANDLE t = CreateThread(nullptr, 0, RaiseAfter500, &raised, 0, nullptr);
  int spins = 0;
  while (!raised.load() && GetTickCount64() < 5000) {
    Sleep(0);
    ++spins;
  }
  EXPECT_TRUE(raised.load());
  EXPECT_EQ(GetTickCount64(), 500u);
  EXPECT_LT(spins, 1000);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
}

TEST(TestClock, AWaitOutsideTheLayerHoldsTimeUnlessMarkedIdle) {
  TestClock clock(0);
  Ticker ticker;
  HANDLE t = CreateThread(nullptr, 0, TickEvery300, &ticker, 0, nullptr);
  // A plain join stands for any foreign wait: while this thread runs, the
  // ticker's 300 ms never pass.
  std::thread([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }).join();
  EXPECT_EQ(ticker.cycles.load(), 0);
  EXPECT_EQ(GetTickCount64(), 0u);
  {
    ze::sync::IdleScope idle;
    std::thread([&] {
      while (ticker.cycles.load() < 2) std::this_thread::yield();
    }).join();
  }
  EXPECT_GE(ticker.cycles.load(), 2);
  SetEvent(ticker.stop);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
}

namespace {

DWORD WINAPI WaitForever(LPVOID event) {
  WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
  return 0;
}

}  // namespace

// A yield goes on once every other thread waits and has looked at the last
// change. The looking thread must wake the yielder: before, a yield that
// came between a change and the other thread's look slept for good.
TEST(TestClock, AYieldGoesOnOnceTheOthersHaveLookedAgain) {
  TestClock clock(0);
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE poke = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE waiter = CreateThread(nullptr, 0, WaitForever, never, 0, nullptr);
  ASSERT_NE(waiter, nullptr);
  std::atomic<bool> done{false};
  std::thread yielder([&] {
    for (int i = 0; i < 2000; ++i) {
      SetEvent(poke);  // a change the waiter must look at
      Sleep(0);
    }
    done = true;
  });
  {
    ze::sync::IdleScope idle;
    for (int i = 0; i < 1000 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(done.load()) << "a yield slept through the other thread's look";
  SetEvent(never);  // frees both threads either way
  yielder.join();
  WaitForSingleObject(waiter, INFINITE);
  CloseHandle(waiter);
  CloseHandle(poke);
  CloseHandle(never);
}
