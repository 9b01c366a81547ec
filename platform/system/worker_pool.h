// Threads started once per process and lent to work that a caller splits
// over them: the filters' page rows and bands, the colour module's band
// conversions. One pool serves every module of the process, so that two of
// them never each start a thread a core.
#pragma once

#include <functional>

namespace ze {

// Offers helper(0) .. helper(helpers - 1) to the pool's threads while own()
// runs on the calling thread; returns once own() has returned and every
// helper a thread took has returned. Helpers that no thread took by then are
// withdrawn, so own() must be able to finish the work alone (the callers
// hand out their work in turn): a pool slow to wake or short of threads
// costs the parallelism, never progress. On a pool thread, or with no
// helpers, only own() runs.
void RunWithHelpers(int helpers, const std::function<void(int helper)>& helper, const std::function<void()>& own);

// True on one of the pool's threads.
bool OnWorkerThread();

}  // namespace ze
