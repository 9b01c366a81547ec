#include "standins/stratacolour/row_workers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace stratacolour {

namespace {

// One call's pieces, handed out by `next`; `inside` counts the pool threads
// still running pieces of it.
struct Batch {
  const std::function<void(size_t)>* piece = nullptr;
  size_t pieces = 0;
  std::atomic<size_t> next{0};
  int inside = 0;
};

// Threads started as the conversions first ask for them and kept until the
// module unloads: a page makes about a hundred calls. The caller takes
// pieces itself and never waits for a thread that has not woken, so a slow
// pool (a loaded machine) costs only the parallelism.
class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard hold(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Run(size_t pieces, int helpers, const std::function<void(size_t)>& piece) {
    Batch b;
    b.piece = &piece;
    b.pieces = pieces;
    bool shared = false;
    if (helpers > 0 && pieces > 1) {
      std::lock_guard hold(lock_);
      if (!batch_) {
        Grow(helpers);
        if (!threads_.empty()) {
          batch_ = &b;
          ++generation_;
          shared = true;
        }
      }
    }
    if (shared) wake_.notify_all();
    Take(b);
    if (!shared) return;
    std::unique_lock hold(lock_);
    batch_ = nullptr;  // a thread waking from here on finds nothing to join
    done_.wait(hold, [&] { return b.inside == 0; });
  }

 private:
  static void Take(Batch& b) {
    for (size_t i; (i = b.next.fetch_add(1, std::memory_order_relaxed)) < b.pieces;) (*b.piece)(i);
  }

  // Under lock_.
  void Grow(int helpers) {
    while (static_cast<int>(threads_.size()) < helpers) {
      try {
        threads_.emplace_back(&Pool::Serve, this, generation_);
      } catch (const std::system_error&) {
        return;  // fewer threads: the pieces still all run
      }
    }
  }

  // `seen`: the generation before the call that starts the thread, so that
  // it joins that call.
  void Serve(unsigned seen) {
    std::unique_lock hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return stop_ || (batch_ && generation_ != seen); });
      if (stop_) return;
      seen = generation_;
      Batch& b = *batch_;
      ++b.inside;
      hold.unlock();
      Take(b);
      hold.lock();
      if (--b.inside == 0) done_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  Batch* batch_ = nullptr;
  unsigned generation_ = 0;
  bool stop_ = false;
};

}  // namespace

void RunPieces(size_t pieces, int helpers, const std::function<void(size_t)>& piece) {
  static Pool pool;
  pool.Run(pieces, helpers, piece);
}

}  // namespace stratacolour
