#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/system/worker_pool.h"

namespace {

// Opens once `expected` threads have arrived; until then each waits.
class Gathering {
 public:
  explicit Gathering(int expected) : expected_(expected) {}
  void Arrive() {
    std::unique_lock lock(mutex_);
    if (++arrived_ == expected_) opened_.notify_all();
    opened_.wait(lock, [&] { return arrived_ >= expected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  int arrived_ = 0;
  const int expected_;
};

}  // namespace

TEST(WorkerPool, TakenHelpersRunOnPoolThreadsBesideTheCaller) {
  // Three helpers and the caller meet inside one call: each helper ran on a
  // pool thread of its own while own() still ran.
  Gathering all(4);
  std::atomic<int> onPool{0};
  std::atomic<int> seen{0};
  ze::RunWithHelpers(
      3,
      [&](int helper) {
        EXPECT_TRUE(ze::OnWorkerThread());
        seen.fetch_or(1 << helper);
        ++onPool;
        all.Arrive();
      },
      [&] {
        EXPECT_FALSE(ze::OnWorkerThread());
        all.Arrive();
      });
  EXPECT_EQ(onPool.load(), 3);
  EXPECT_EQ(seen.load(), 0b111);
}

TEST(WorkerPool, ACallFromAPoolThreadRunsOnlyItsOwnPart) {
  std::atomic<int> nestedHelpers{0}, nestedOwn{0};
  ze::RunWithHelpers(
      1,
      [&](int) {
        ze::RunWithHelpers(
            4, [&](int) { ++nestedHelpers; }, [&] { ++nestedOwn; });
      },
      [] {});
  // The helper may have been withdrawn before a thread took it; if it ran,
  // its nested call ran own() alone.
  EXPECT_EQ(nestedHelpers.load(), 0);
  EXPECT_LE(nestedOwn.load(), 1);
}

TEST(WorkerPool, AThrowingCallerStillWaitsForTheHelpersTaken) {
  // The helper holds the call open until own() has thrown; the call must not
  // return (and free its offer) before the helper has returned.
  std::atomic<bool> helperDone{false};
  std::mutex mutex;
  std::condition_variable cv;
  bool started = false, thrown = false;
  EXPECT_THROW(ze::RunWithHelpers(
                   1,
                   [&](int) {
                     std::unique_lock lock(mutex);
                     started = true;
                     cv.notify_all();
                     cv.wait(lock, [&] { return thrown; });
                     helperDone = true;
                   },
                   [&] {
                     std::unique_lock lock(mutex);
                     cv.wait(lock, [&] { return started; });
                     thrown = true;
                     cv.notify_all();
                     throw std::runtime_error("stop");
                   }),
               std::runtime_error);
  EXPECT_TRUE(helperDone.load());
}

TEST(WorkerPool, HelpersNoThreadTookAreWithdrawn) {
  // A caller whose helpers are all kept busy elsewhere finishes alone.
  Gathering busy(3);
  std::atomic<bool> release{false};
  std::thread other([&] {
    ze::RunWithHelpers(
        2,
        [&](int) {
          busy.Arrive();
          while (!release) std::this_thread::yield();
        },
        [&] { busy.Arrive(); });
  });
  busy.Arrive();  // both of the other call's helpers are running now
  std::atomic<int> own{0};
  ze::RunWithHelpers(
      64, [&](int) {}, [&] { ++own; });
  EXPECT_EQ(own.load(), 1);
  release = true;
  other.join();
}
