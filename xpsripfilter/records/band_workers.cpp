#include "xpsripfilter/records/band_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system/version.h"

namespace zepxps {

namespace {

std::atomic<int> g_threadCap{0};

// A call's offer of work to the pool: body(0) .. body(helpers - 1), each
// taken by a pool thread that comes free, or withdrawn by the caller once it
// has done the work itself.
struct Offer {
  const std::function<void(int helper)>* body = nullptr;
  int helpers = 0;
  int taken = 0;    // helpers handed to threads
  int running = 0;  // taken and not yet returned
  std::condition_variable done;
};

thread_local bool t_poolThread = false;

// Threads started once per process as the work first needs them, instead
// of a start and a join at every call: a page makes hundreds of calls. The
// callers never wait for a helper that has not started, so a pool that is
// slow to wake (a loaded machine) or short of threads only costs the
// parallelism, never progress. A call from a pool thread runs on it alone.
class WorkerPool {
 public:
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) {
      if (t.get_id() == std::this_thread::get_id())
        t.detach();
      else
        t.join();
    }
  }

  void Post(Offer& offer) {
    if (offer.helpers <= 0) return;
    {
      std::lock_guard lock(mutex_);
      Grow(offer.helpers);
      offers_.push_back(&offer);
    }
    if (offer.helpers == 1)
      wake_.notify_one();
    else
      wake_.notify_all();
  }

  // Withdraws what no thread took, then waits for the taken helpers.
  void Finish(Offer& offer) {
    std::unique_lock lock(mutex_);
    if (offer.taken < offer.helpers) {
      offers_.erase(std::find(offers_.begin(), offers_.end(), &offer));
      offer.helpers = offer.taken;
    }
    offer.done.wait(lock, [&] { return offer.running == 0; });
  }

 private:
  static constexpr size_t kMaxThreads = 256;

  // Under mutex_. A thread that cannot start leaves the work to the others.
  void Grow(int wanted) {
    const size_t target = std::min(static_cast<size_t>(wanted), kMaxThreads);
    while (threads_.size() < target) {
      try {
        threads_.emplace_back([this] { Loop(); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  void Loop() {
    t_poolThread = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !offers_.empty(); });
      if (stop_) return;
      Offer* offer = offers_.front();
      const int helper = offer->taken++;
      if (offer->taken == offer->helpers) offers_.pop_front();
      ++offer->running;
      lock.unlock();
      (*offer->body)(helper);
      lock.lock();
      // The caller may free the offer as soon as it sees this, under the lock.
      if (--offer->running == 0) offer->done.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Offer*> offers_;  // offers with helpers left to take, oldest first
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

WorkerPool& Pool() {
  static WorkerPool pool;
  return pool;
}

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
  if (workers == 1 || t_poolThread) {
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
  Offer offer;
  offer.body = &work;
  offer.helpers = workers - 1;
  Pool().Post(offer);

  // Between takes the calling thread codes a band itself while the one it
  // waits for is not ready, so that the bands never wait for a helper.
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
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  Pool().Finish(offer);
}

int RowRangeWorkers(long long pixels) {
  if (pixels < 2 * kRowRangePixels) return 1;
  return static_cast<int>(std::min<long long>(PageOutputThreads(), pixels / kRowRangePixels));
}

void RunRowRanges(int rows, int workers, const std::function<void(int, int)>& run) {
  if (rows <= 0) return;
  workers = std::clamp(workers, 1, rows);
  if (workers == 1 || t_poolThread) {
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
  Offer offer;
  offer.body = &work;
  offer.helpers = workers - 1;
  Pool().Post(offer);
  work(0);
  Pool().Finish(offer);
}

}  // namespace zepxps
