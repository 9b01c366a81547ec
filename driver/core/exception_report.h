#pragma once
// The guard of the driver's entry points: a fault inside a guarded body is
// written to the event log with the module that holds its address, and the
// entry answers failure instead of ending its host.

#include "platform/base/exceptions.h"
#include "platform/base/types.h"

// The categories and ids of the guarded exports of the user-interface module.
constexpr WORD kCategoryDocumentEvent = 1006;
constexpr WORD kCategoryDocumentPropertySheets = 1002;
constexpr WORD kCategoryDeviceCapabilities = 1019;
constexpr int kIdDocumentEvent = 1;
constexpr int kIdDocumentPropertySheets = 2;
constexpr int kIdDeviceCapabilities = 3;

// One error event from the module's event source (DriverConfig().eventSource):
// "CODE 0x%08X / DLL %s / BASEADDR 0x%016I64X / EXCEPTIONADDR 0x%016I64X /ID %d"
// with the exception code, the path and base of the first of the process's
// modules (1024 at most are searched) whose range holds the exception address
// (this module's when none does), the address and `id`. The result of
// closing the source; 0 when it cannot be registered.
BOOL ReportExceptionToEventLog(WORD category, const EXCEPTION_RECORD* record, int id);

// Runs `body` under the guard: an exception of any kind is reported and the
// entry answers `failure`.
template <typename R, typename Body>
R GuardedEntry(WORD category, int id, R failure, Body&& body) {
  return ze::GuardedCall(
      body, [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; },
      [&](const EXCEPTION_RECORD& record) -> R {
        ReportExceptionToEventLog(category, &record, id);
        return failure;
      });
}
