/*
 * Passes trace points to one atomic sink, loaded once per call so that clearing it meanwhile
 * cannot cause a null call.
 */
#include "xpsripfilter/records/filter_trace.h"

#include <atomic>

namespace zepxps {

namespace {
std::atomic<TraceSink> g_sink{nullptr};
}

void SetFilterTraceSink(TraceSink sink) { g_sink.store(sink); }

void FilterTrace(TraceSource source, int number, DWORD value) {
  if (TraceSink sink = g_sink.load()) sink(source, number, value);
}

}  // namespace zepxps
