// Finished bands of a rendered page halftoned and coded on worker threads,
// their output taken on the calling thread in band order; the renderer uses
// the same workers for bands of rows that it computes independently. The
// threads are the platform's worker pool.
#pragma once

#include <functional>

namespace zepxps {

// Threads the page output and the renderer's row bands may use: the
// platform's worker count (the cores, capped by ZE_THREADS; 1: the page
// output runs on the calling thread alone), capped further by the printer's
// setting when the filter has set one.
int PageOutputThreads();
// The printer's cap on those threads for this process (0: none).
void SetPageOutputThreadCap(int threads);

// Bands 0 .. count - 1: code(worker, band) runs on up to `workers` threads
// (worker 0 .. workers - 1, each worker one band at a time; worker 0 is the
// calling thread, which codes a band whenever the next to take is not
// ready), never more than `ahead` bands beyond the next band to take;
// take(band) runs on the calling thread in band order once the band is
// coded. A band's result lives in slot band % ahead of the caller's. A take
// that answers false stops the run: no later band is taken. With one worker,
// or when called from a worker thread, everything runs on the calling thread.
void RunBandsInOrder(int count, int workers, int ahead, const std::function<void(int worker, int band)>& code,
                     const std::function<bool(int band)>& take);

// Threads worth starting for `pixels` pixels of work split by rows: one per
// kRowRangePixels, at most PageOutputThreads(), at least 1.
inline constexpr long long kRowRangePixels = 1 << 17;
int RowRangeWorkers(long long pixels);

// Rows 0 .. rows - 1 cut into contiguous ranges of rows that up to `workers`
// threads (the calling thread among them) take in turn: run(first, end) runs
// once for each, and all have run when this returns. The ranges must touch
// disjoint memory and give the same result wherever the rows are cut. With
// one worker, or when called from a worker thread, run(0, rows) runs on the
// calling thread.
void RunRowRanges(int rows, int workers, const std::function<void(int first, int end)>& run);

}  // namespace zepxps
