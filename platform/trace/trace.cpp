/*
 * Runs two separate text channels: trace lines, gated by a cached on/off state, and debug-console
 * text, which is collected whether tracing is on or not. Point and Line ask Enabled first, then
 * hand their text to Emit, which writes to the sink or stderr under one mutex. The debug half has
 * its own mutex and a bounded buffer that TakeOutput empties.
 */
#include "platform/trace/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/strings/wide.h"

namespace ze::trace {
namespace {

std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
std::function<void(const std::string&)>& Sink() {
  static auto* s = new std::function<void(const std::string&)>;
  return *s;
}
// 0 unknown, 1 off, 2 on; the sink forces it on.
int g_state = 0;

bool EnvOn(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

// The sink runs with the mutex held, so lines reach it one at a time; it must not call Point, Line
// or SetSink itself, as the mutex is not recursive.
void Emit(const std::string& line) {
  std::lock_guard<std::mutex> lock(Lock());
  if (Sink())
    Sink()(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

bool Enabled() {
  int s = __atomic_load_n(&g_state, __ATOMIC_ACQUIRE);
  // The environment is read while the state is 0 and the answer is cached, so a later change of
  // ZE_TRACE shows only after SetSink with an empty function has put the state back to 0.
  if (s == 0) {
    s = EnvOn("ZE_TRACE") ? 2 : 1;
    __atomic_store_n(&g_state, s, __ATOMIC_RELEASE);
  }
  return s == 2;
}

void Point(const char* provider, unsigned number) {
  if (!Enabled()) return;
  Emit(std::string("trace ") + (provider ? provider : "-") + " " + std::to_string(number));
}

void Point(const char* provider, unsigned number, uint64_t value) {
  if (!Enabled()) return;
  Emit(std::string("trace ") + (provider ? provider : "-") + " " + std::to_string(number) + " " +
       std::to_string(value));
}

void Line(const std::string& text) {
  if (!Enabled()) return;
  Emit(text);
}

void SetSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(Lock());
  // Tested before the move, which leaves `sink` in an unspecified state.
  bool on = static_cast<bool>(sink);
  Sink() = std::move(sink);
  __atomic_store_n(&g_state, on ? 2 : 0, __ATOMIC_RELEASE);
}

}  // namespace ze::trace

namespace {

constexpr size_t kKeep = 1u << 20;

std::mutex& DebugLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::string& DebugBuffer() {
  static auto* s = new std::string;
  return *s;
}

void DebugWrite(const std::string& text) {
  static const bool to_stderr = [] {
    const char* v = std::getenv("ZE_DEBUG_OUTPUT");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  std::lock_guard<std::mutex> lock(DebugLock());
  std::string& buf = DebugBuffer();
  buf += text;
  // Drops the oldest bytes: a full buffer that gets 10 more loses its first 10.
  if (buf.size() > kKeep) buf.erase(0, buf.size() - kKeep);
  if (to_stderr) std::fputs(text.c_str(), stderr);
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (text) DebugWrite(text);
}

void OutputDebugStringW(LPCWSTR text) {
  if (text) DebugWrite(ze::Utf16ToUtf8(text));
}

namespace ze::debug {

std::string TakeOutput() {
  std::lock_guard<std::mutex> lock(DebugLock());
  std::string out;
  out.swap(DebugBuffer());
  return out;
}

}  // namespace ze::debug
