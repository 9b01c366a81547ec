#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace {

// A load in another thread, started while the module's last release is
// detaching it: the load must not return until the release is done, and
// the strings it hands out stay valid while it holds its reference.
struct LateLoad {
  std::mutex m;
  std::condition_variable changed;
  bool loaded = false;      // the other thread's LoadLibrary returned
  bool released = false;    // the first FreeLibrary returned
  std::atomic<bool> detaching{false};
  bool loadedWhileDetaching = false;
  const WCHAR* text = nullptr;
  int length = 0;
  std::u16string seen;
  std::thread thread;
};
LateLoad* g_late = nullptr;

void LoadFromAnotherThread() {
  LateLoad& s = *g_late;
  s.detaching = true;
  s.thread = std::thread([&s] {
    HMODULE m = LoadLibraryW(u"ZePfTest.dll");
    const bool early = s.detaching;
    // Size 0: a pointer to the module's own text, no copy.
    const int n = m ? LoadStringW(m, 7, reinterpret_cast<LPWSTR>(&s.text), 0) : 0;
    std::unique_lock<std::mutex> lock(s.m);
    s.loaded = true;
    s.loadedWhileDetaching = early;
    s.length = n;
    s.changed.notify_all();
    s.changed.wait(lock, [&] { return s.released; });
    if (s.text) s.seen.assign(s.text, static_cast<size_t>(s.length));
    lock.unlock();
    if (m) FreeLibrary(m);
  });
  // Time for the other load to return, which it must not do yet.
  std::unique_lock<std::mutex> lock(s.m);
  s.changed.wait_for(lock, std::chrono::milliseconds(250), [&] { return s.loaded; });
  s.detaching = false;
}

TEST(ModuleLoader, NoLoadReturnsWhileTheLastReleaseDetaches) {
  LateLoad state;
  g_late = &state;
  HMODULE m = LoadLibraryW(u"ZePfTest.dll");
  ASSERT_NE(m, nullptr);
  auto onDetach = reinterpret_cast<void (*)(void (*)())>(GetProcAddress(m, "ZePfTestOnDetach"));
  ASSERT_NE(onDetach, nullptr);
  onDetach(&LoadFromAnotherThread);
  EXPECT_TRUE(FreeLibrary(m));
  {
    std::lock_guard<std::mutex> lock(state.m);
    state.released = true;
    state.changed.notify_all();
  }
  state.thread.join();
  g_late = nullptr;
  EXPECT_FALSE(state.loadedWhileDetaching);
  EXPECT_EQ(state.seen, u"Colour tables");
}

}  // namespace
