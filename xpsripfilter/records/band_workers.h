// Finished bands of a rendered page halftoned and coded on worker threads,
// their output taken on the calling thread in band order; the renderer uses
// the same workers for bands of rows that it computes independently.
#pragma once

#include <functional>

namespace zepxps {

// Threads the page output and the renderer's row bands may use: the
// platform's worker count (the cores, capped by ZE_THREADS; 1: the page
// output runs on the calling thread alone).
int PageOutputThreads();

// Bands 0 .. count - 1: code(worker, band) runs on up to `workers` threads
// (worker 0 .. workers - 1, each worker one band at a time), never more than
// `ahead` bands beyond the next band to take; take(band) runs on the calling
// thread in band order once the band is coded. A band's result lives in slot
// band % ahead of the caller's. A take that answers false stops the run: no
// later band is taken. With one worker everything runs on the calling thread.
void RunBandsInOrder(int count, int workers, int ahead, const std::function<void(int worker, int band)>& code,
                     const std::function<bool(int band)>& take);

}  // namespace zepxps
