#pragma once
// Trace points of the filter: a message number and at most one value, sent
// only while tracing is enabled. Tests install a sink to watch them.

#include "platform/base/types.h"

namespace zepxps {

// Where a trace point sits; numbers are per source.
enum class TraceSource {
  kClassObject,    // DllGetClassObject entry
  kPageRun,        // page skips (10 no halftones, 11 no dither information)
  kOutputFlush,    // value: bytes flushed
  kColorTable,     // colour data-table module load (10, 11)
  kJbigModule,     // 12-17
  kDcsModule,      // 18-20
  kDcsTables,      // density-table request result
  kBandWriter,     // raster band writers
};

constexpr TraceSource kTraceOutputFlush = TraceSource::kOutputFlush;

using TraceSink = void (*)(TraceSource source, int number, DWORD value);
// Null disables tracing (the default).
void SetFilterTraceSink(TraceSink sink);
void FilterTrace(TraceSource source, int number, DWORD value = 0);
inline void FilterTrace(TraceSource source, DWORD value) { FilterTrace(source, 0, value); }

}  // namespace zepxps
