#pragma once
// Structured exceptions, as far as this platform has them: RaiseException
// and the C++ exceptions that leave a guarded body become an exception
// record (code, address, parameters) that a filter and a handler see, the
// way a __try/__except block sees them. Nothing here catches a signal or
// jumps over C++ frames: a body's destructors run before its guard answers.

#include <exception>
#include <new>
#include <type_traits>

#include "platform/base/types.h"

#define EXCEPTION_MAXIMUM_PARAMETERS 15
#define EXCEPTION_NONCONTINUABLE 0x1u
#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
#define STATUS_NO_MEMORY 0xC0000017u
// What a C++ exception of another kind is reported as.
#define ZE_CXX_EXCEPTION_CODE 0xE06D7363u

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  EXCEPTION_RECORD* ExceptionRecord;
  PVOID ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
typedef EXCEPTION_RECORD* PEXCEPTION_RECORD;
struct CONTEXT;
struct EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  CONTEXT* ContextRecord;  // always null here
};
typedef EXCEPTION_POINTERS* PEXCEPTION_POINTERS;

// Throws a ze::StructuredException whose address is the caller's.
[[noreturn]] void RaiseException(DWORD code, DWORD flags, DWORD count, const ULONG_PTR* arguments);

namespace ze {

class StructuredException : public std::exception {
 public:
  explicit StructuredException(const EXCEPTION_RECORD& r) : record(r) {}
  const char* what() const noexcept override { return "structured exception"; }
  EXCEPTION_RECORD record;
};

// Runs `body`. An exception out of it is turned into a record: its own for
// a StructuredException, STATUS_NO_MEMORY for std::bad_alloc, otherwise
// ZE_CXX_EXCEPTION_CODE; the address of the latter two lies in the module
// that holds the guard (its own instance of this function). `filter(EXCEPTION_POINTERS*)` answers EXCEPTION_EXECUTE_HANDLER to
// have `handler(const EXCEPTION_RECORD&)` give the result, anything else
// lets the exception go on.
template <typename Body, typename Filter, typename Handler>
inline auto GuardedCall(Body&& body, Filter&& filter, Handler&& handler) -> decltype(body()) {
  EXCEPTION_RECORD record{};
  PVOID here = reinterpret_cast<PVOID>(&GuardedCall<Body, Filter, Handler>);
  try {
    return body();
  } catch (const StructuredException& e) {
    record = e.record;
  } catch (const std::bad_alloc&) {
    record.ExceptionCode = STATUS_NO_MEMORY;
    record.ExceptionAddress = here;
  } catch (...) {
    record.ExceptionCode = ZE_CXX_EXCEPTION_CODE;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = here;
  }
  EXCEPTION_POINTERS pointers{&record, nullptr};
  if (filter(&pointers) != EXCEPTION_EXECUTE_HANDLER) throw StructuredException(record);
  return handler(record);
}

// A module boundary that no exception crosses: the body's answer, or
// `failure` when anything leaves it.
template <typename R, typename Body>
R NoExceptionOut(R failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}
template <typename Body>
void NoExceptionOut(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

// The same for an entry handed out by address (a function table): `F`
// under a function of its own type that answers 0 (FALSE, null) when
// anything leaves it.
template <auto F>
struct NoExceptionEntry;
template <typename R, typename... A, R (*F)(A...)>
struct NoExceptionEntry<F> {
  static R Call(A... a) noexcept {
    if constexpr (std::is_void_v<R>) {
      NoExceptionOut([&] { F(a...); });
    } else {
      return NoExceptionOut(R(), [&] { return F(a...); });
    }
  }
};

}  // namespace ze
