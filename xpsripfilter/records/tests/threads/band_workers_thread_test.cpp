// The page output's worker threads: row ranges and ordered bands cover their
// work once, and the printer's cap holds them to fewer threads. These run
// under ThreadSanitizer too (scripts/test.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "xpsripfilter/records/band_workers.h"

namespace {

using namespace zepxps;

class ThreadCap {
 public:
  explicit ThreadCap(const char* value) {
    if (const char* old = std::getenv("ZE_THREADS")) old_ = old, had_ = true;
    setenv("ZE_THREADS", value, 1);
  }
  ~ThreadCap() { had_ ? setenv("ZE_THREADS", old_.c_str(), 1) : unsetenv("ZE_THREADS"); }

 private:
  std::string old_;
  bool had_ = false;
};

// Every row is run once, by ranges that follow each other, on no more
// threads than asked for (nor than there are rows).
TEST(RowRangesTest, EveryRowRunsOnceInContiguousRanges) {
  struct Case {
    int rows, workers;
  };
  for (const Case c : {Case{0, 4}, Case{1, 4}, Case{7, 1}, Case{7, 3}, Case{8, 8}, Case{5, 16}, Case{1000, 6}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.workers) + " workers");
    std::vector<std::atomic<int>> seen(static_cast<size_t>(c.rows));
    std::mutex lock;
    std::vector<std::pair<int, int>> ranges;
    std::set<std::thread::id> threads;
    RunRowRanges(c.rows, c.workers, [&](int first, int end) {
      for (int r = first; r < end; ++r) seen[static_cast<size_t>(r)].fetch_add(1);
      std::lock_guard hold(lock);
      ranges.emplace_back(first, end);
      threads.insert(std::this_thread::get_id());
    });
    for (int r = 0; r < c.rows; ++r) EXPECT_EQ(seen[static_cast<size_t>(r)].load(), 1) << "row " << r;
    if (c.rows == 0) {
      EXPECT_TRUE(ranges.empty());
      continue;
    }
    const int expected = std::min(c.rows, c.workers);
    EXPECT_GE(ranges.size(), static_cast<size_t>(expected));
    EXPECT_LE(threads.size(), static_cast<size_t>(expected));
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges.front().first, 0);
    EXPECT_EQ(ranges.back().second, c.rows);
    for (size_t i = 1; i < ranges.size(); ++i) {
      EXPECT_EQ(ranges[i].first, ranges[i - 1].second);
      EXPECT_LT(ranges[i].first, ranges[i].second);
    }
  }
}

// The kept threads really work at once: every range waits until as many
// threads as asked for are inside one, which only ends if they all run
// together. Done twice, so that the second call runs on the threads the
// first one started.
TEST(RowRangesTest, AllWorkersRunTogether) {
  for (const int workers : {5, 5, 9}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    std::mutex lock;
    std::condition_variable arrived;
    std::set<std::thread::id> inside;
    RunRowRanges(workers * 10, workers, [&](int, int) {
      std::unique_lock hold(lock);
      inside.insert(std::this_thread::get_id());
      arrived.notify_all();
      arrived.wait(hold, [&] { return inside.size() >= static_cast<size_t>(workers); });
    });
    EXPECT_EQ(inside.size(), static_cast<size_t>(workers));
  }
}

// A call made from one of the worker threads runs there alone instead of
// waiting for threads that are busy with the outer call, and still covers
// its work once. The outer ranges first gather on four threads, so that
// three of them are workers.
TEST(RowRangesTest, CallsFromWorkersRunOnTheirThread) {
  constexpr int kWorkers = 4, kOuter = 12, kInner = 50;
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::atomic<int>> seen(kOuter * kInner);
  std::atomic<int> strayed{0}, onWorkers{0};
  std::mutex lock;
  std::condition_variable arrived;
  std::set<std::thread::id> inside;
  RunRowRanges(kOuter, kWorkers, [&](int first, int end) {
    const std::thread::id here = std::this_thread::get_id();
    {
      std::unique_lock hold(lock);
      inside.insert(here);
      arrived.notify_all();
      arrived.wait(hold, [&] { return inside.size() >= static_cast<size_t>(kWorkers); });
    }
    if (here != caller) onWorkers.fetch_add(1);
    const auto check = [&] {
      if (here != caller && std::this_thread::get_id() != here) strayed.fetch_add(1);
    };
    for (int outer = first; outer < end; ++outer) {
      RunRowRanges(kInner, kWorkers, [&](int a, int b) {
        check();
        for (int r = a; r < b; ++r) seen[static_cast<size_t>(outer * kInner + r)].fetch_add(1);
      });
      RunBandsInOrder(
          kInner, kWorkers, kWorkers, [&](int, int) { check(); },
          [&](int) {
            check();
            return true;
          });
    }
  });
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].load(), 1) << "row " << i;
  EXPECT_GE(onWorkers.load(), kWorkers - 1);
  EXPECT_EQ(strayed.load(), 0);
}

// Small work stays on the calling thread; large work takes one thread per
// share, at most the cores that ZE_THREADS and the printer's cap allow.
TEST(RowRangesTest, WorkersFollowTheWorkAndTheCaps) {
  ThreadCap cap("6");
  SetPageOutputThreadCap(0);
  EXPECT_EQ(RowRangeWorkers(0), 1);
  EXPECT_EQ(RowRangeWorkers(2 * kRowRangePixels - 1), 1);
  const int cores = PageOutputThreads();
  EXPECT_LE(cores, 6);
  EXPECT_EQ(RowRangeWorkers(3 * kRowRangePixels), std::min(cores, 3));
  EXPECT_EQ(RowRangeWorkers(1000 * kRowRangePixels), cores);
  SetPageOutputThreadCap(2);
  EXPECT_EQ(PageOutputThreads(), std::min(cores, 2));
  EXPECT_EQ(RowRangeWorkers(1000 * kRowRangePixels), std::min(cores, 2));
  SetPageOutputThreadCap(0);
  EXPECT_EQ(PageOutputThreads(), cores);
}

// Bands are taken in order on the calling thread whatever order the workers
// finish them in, and a take that answers false stops the run.
TEST(BandsInOrderTest, TakesFollowBandOrderAndStopEarly) {
  for (const int stop_after : {-1, 0, 9}) {
    SCOPED_TRACE("stop after " + std::to_string(stop_after));
    const int count = 40;
    std::vector<int> coded(count, 0);
    std::vector<int> taken;
    const std::thread::id caller = std::this_thread::get_id();
    RunBandsInOrder(
        count, 4, 6,
        [&](int, int band) {
          // Later bands finish first now and then.
          if (band % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
          coded[static_cast<size_t>(band)] = band + 1;
        },
        [&](int band) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          EXPECT_EQ(coded[static_cast<size_t>(band)], band + 1);
          taken.push_back(band);
          return band != stop_after;
        });
    const int expected = stop_after < 0 ? count : stop_after + 1;
    ASSERT_EQ(taken.size(), static_cast<size_t>(expected));
    for (int i = 0; i < expected; ++i) EXPECT_EQ(taken[static_cast<size_t>(i)], i);
  }
}

}  // namespace
