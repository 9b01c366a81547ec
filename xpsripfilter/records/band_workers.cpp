#include "xpsripfilter/records/band_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/system/version.h"
#include "platform/system/worker_pool.h"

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
  if (workers == 1 || ze::OnWorkerThread()) {
    for (int band = 0; band < count; ++band) {
      code(0, band);
      if (!take(band)) return;
    }
    return;
  }

  std::mutex mutex;
  std::condition_variable changed;
  int next = 0;   // the next band to claim
  int taken = 0;  // bands taken so far
  bool stop = false;
  std::vector<int> ready(static_cast<size_t>(ahead), -1);  // the band each slot holds, once coded

  const auto claim = [&] { return !stop && next < count && next < taken + ahead; };
  const auto coded = [&](int band) {
    {
      std::lock_guard lock(mutex);
      ready[static_cast<size_t>(band % ahead)] = band;
    }
    changed.notify_all();
  };
  // Helper h is worker h + 1; worker 0 is the calling thread's.
  const std::function<void(int)> work = [&](int helper) {
    for (;;) {
      int band;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || next < taken + ahead; });
        if (!claim()) return;
        band = next++;
      }
      code(helper + 1, band);
      coded(band);
    }
  };
  // Between takes the calling thread codes a band itself while the one it
  // waits for is not ready, so that the bands never wait for a helper.
  const auto own = [&] {
    // However the caller's loop ends, the helpers stop claiming bands.
    struct StopAll {
      std::mutex& mutex;
      std::condition_variable& changed;
      bool& stop;
      ~StopAll() {
        {
          std::lock_guard lock(mutex);
          stop = true;
        }
        changed.notify_all();
      }
    } stopAll{mutex, changed, stop};
    for (int band = 0; band < count; ++band) {
      for (;;) {
        std::unique_lock lock(mutex);
        if (ready[static_cast<size_t>(band % ahead)] == band) break;
        if (!claim()) {
          changed.wait(lock, [&] { return ready[static_cast<size_t>(band % ahead)] == band; });
          break;
        }
        const int mine = next++;
        lock.unlock();
        code(0, mine);
        coded(mine);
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
  };
  ze::RunWithHelpers(workers - 1, work, own);
}

int RowRangeWorkers(long long pixels) {
  if (pixels < 2 * kRowRangePixels) return 1;
  return static_cast<int>(std::min<long long>(PageOutputThreads(), pixels / kRowRangePixels));
}

void RunRowRanges(int rows, int workers, const std::function<void(int, int)>& run) {
  if (rows <= 0) return;
  workers = std::clamp(workers, 1, rows);
  if (workers == 1 || ze::OnWorkerThread()) {
    run(0, rows);
    return;
  }
  // A few ranges a thread, claimed in turn: a helper that wakes late finds
  // its share done by the threads already running.
  const int ranges = std::min(rows, 4 * workers);
  std::atomic<int> next{0};
  const auto first = [&](int r) { return static_cast<int>(static_cast<long long>(rows) * r / ranges); };
  const std::function<void(int)> work = [&](int) {
    for (int r; (r = next.fetch_add(1, std::memory_order_relaxed)) < ranges;) run(first(r), first(r + 1));
  };
  ze::RunWithHelpers(workers - 1, work, [&] { work(0); });
}

}  // namespace zepxps
