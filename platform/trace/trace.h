#pragma once
// Software trace points and the debug console.
//
// A trace point carries a message number and at most one value, no text.
// They cost a load and a branch unless tracing is on: env ZE_TRACE set (to
// anything but "0"), or a test sink installed. Then each point prints
// "trace <provider> <number>[ <value>]" to stderr (or hands it to the sink),
// and each diagnostic line its text.
//
// OutputDebugString text goes to an in-process buffer that tests read, and
// also to stderr when env ZE_DEBUG_OUTPUT is set.

#include <functional>
#include <string>

#include "platform/base/types.h"

namespace ze::trace {

bool Enabled();
void Point(const char* provider, unsigned number);
void Point(const char* provider, unsigned number, uint64_t value);
// A diagnostic line of the rendering code (its fixed text, without the
// newline), shown where the trace points are and only while tracing is on;
// never on standard output, which may carry the job.
void Line(const std::string& text);

// For tests: every trace line (without the newline) goes to `sink` instead
// of stderr, whatever ZE_TRACE says; an empty function restores the default.
void SetSink(std::function<void(const std::string&)> sink);

}  // namespace ze::trace

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

namespace ze::debug {

// The debug-console text written since the last call (UTF-8), then cleared.
// Keeps the newest 1 MiB.
std::string TakeOutput();

}  // namespace ze::debug
