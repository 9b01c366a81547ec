#include "xpsripfilter/records/band_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system/version.h"

namespace zepxps {

namespace {

std::atomic<int> g_threadCap{0};

}  // namespace

int PageOutputThreads() {
  const int cap = g_threadCap.load(std::memory_order_relaxed);
  const int threads = ZeWorkerThreads();
  return cap > 0 ? std::min(threads, cap) : threads;
}

void SetPageOutputThreadCap(int threads) { g_threadCap.store(std::max(threads, 0), std::memory_order_relaxed); }

void RunBandsInOrder(int count, int workers, int ahead, const std::function<void(int, int)>& code,
                     const std::function<bool(int)>& take) {
  if (count <= 0) return;
  workers = std::clamp(workers, 1, count);
  ahead = std::max(ahead, workers);
  if (workers == 1) {
    for (int band = 0; band < count; ++band) {
      code(0, band);
      if (!take(band)) return;
    }
    return;
  }

  std::mutex mutex;
  std::condition_variable changed;
  int next = 0;   // the next band a worker claims
  int taken = 0;  // bands taken so far
  bool stop = false;
  std::vector<int> ready(static_cast<size_t>(ahead), -1);  // the band each slot holds, once coded

  const auto work = [&](int worker) {
    for (;;) {
      int band;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || next < taken + ahead; });
        if (stop || next >= count) return;
        band = next++;
      }
      code(worker, band);
      {
        std::lock_guard lock(mutex);
        ready[static_cast<size_t>(band % ahead)] = band;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    try {
      threads.emplace_back(work, w);
    } catch (const std::system_error&) {
      break;  // the threads that started share the bands
    }
  }
  if (threads.empty()) {
    for (int band = 0; band < count; ++band) {
      code(0, band);
      if (!take(band)) return;
    }
    return;
  }
  for (int band = 0; band < count; ++band) {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return ready[static_cast<size_t>(band % ahead)] == band; });
    }
    const bool more = take(band);
    {
      std::lock_guard lock(mutex);
      taken = band + 1;
      if (!more) stop = true;
    }
    changed.notify_all();
    if (!more) break;
  }
  for (std::thread& t : threads) t.join();
}

int RowRangeWorkers(long long pixels) {
  if (pixels < 2 * kRowRangePixels) return 1;
  return static_cast<int>(std::min<long long>(PageOutputThreads(), pixels / kRowRangePixels));
}

void RunRowRanges(int rows, int workers, const std::function<void(int, int)>& run) {
  if (rows <= 0) return;
  workers = std::clamp(workers, 1, rows);
  const auto first = [&](int w) { return static_cast<int>(static_cast<long long>(rows) * w / workers); };
  std::vector<std::thread> threads;
  for (int w = 1; w < workers; ++w) {
    try {
      threads.emplace_back([&run, a = first(w), b = first(w + 1)] { run(a, b); });
    } catch (const std::system_error&) {
      run(first(w), first(w + 1));
    }
  }
  run(0, first(1));
  for (std::thread& t : threads) t.join();
}

}  // namespace zepxps
