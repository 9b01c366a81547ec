#include "xpsripfilter/records/band_workers.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system/version.h"

namespace zepxps {

int PageOutputThreads() { return ZeWorkerThreads(); }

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

}  // namespace zepxps
