#include "platform/system/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ze {

namespace {

// A call's offer of work: body(0) .. body(helpers - 1), each taken by a pool
// thread that comes free, or withdrawn once the caller has done the work.
struct Offer {
  const std::function<void(int helper)>* body = nullptr;
  int helpers = 0;
  int taken = 0;    // helpers handed to threads
  int running = 0;  // taken and not yet returned
  std::condition_variable done;
};

thread_local bool t_poolThread = false;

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
    if (offer.helpers <= 0) return;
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

bool OnWorkerThread() { return t_poolThread; }

void RunWithHelpers(int helpers, const std::function<void(int)>& helper, const std::function<void()>& own) {
  if (helpers <= 0 || t_poolThread) {
    own();
    return;
  }
  Offer offer;
  offer.body = &helper;
  offer.helpers = helpers;
  Pool().Post(offer);
  // The offer must be withdrawn even when own() throws: a pool thread
  // could otherwise take it after this frame is gone.
  struct Withdraw {
    Offer& offer;
    ~Withdraw() { Pool().Finish(offer); }
  } withdraw{offer};
  own();
}

}  // namespace ze
