/*
 * Packs a raise into a record and throws it as a C++ exception.
 */
#include "platform/base/exceptions.h"

void RaiseException(DWORD code, DWORD flags, DWORD count, const ULONG_PTR* arguments) {
  EXCEPTION_RECORD r{};
  r.ExceptionCode = code;
  r.ExceptionFlags = flags & EXCEPTION_NONCONTINUABLE;
  r.ExceptionAddress = __builtin_return_address(0);
  // Twenty arguments become 15; with null arguments the count stays but values are zero.
  r.NumberParameters = count < EXCEPTION_MAXIMUM_PARAMETERS ? count : EXCEPTION_MAXIMUM_PARAMETERS;
  for (DWORD i = 0; arguments && i < r.NumberParameters; ++i) r.ExceptionInformation[i] = arguments[i];
  throw ze::StructuredException(r);
}
