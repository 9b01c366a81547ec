/*
 * Keeps the error per thread, so threads cannot overwrite each other's.
 */
#include "platform/base/last_error.h"

namespace {
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

void SetLastError(DWORD error) { t_last_error = error; }
DWORD GetLastError() { return t_last_error; }
