#pragma once
// Print processors by name. The print-processor folder is
// C:\Windows\System32\spool\prtprocs\<environment folder>; the processors
// installed there are listed in its processors.ini ([Processors]
// name=file). "winprint" is built in. Any environment maps to "x64".

#include <string>

#include "platform/base/types.h"

#define ERROR_UNKNOWN_PRINTPROCESSOR 1798L

struct PRINTPROCESSOR_INFO_1W {
  LPWSTR pName;
};

// Level 1 only. The usual two-call form: ERROR_INSUFFICIENT_BUFFER with
// *needed set when the buffer is too small.
BOOL EnumPrintProcessorsW(LPWSTR server, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                          LPDWORD returned);
// `path` is the bare name of a file already in the print-processor folder.
// FALSE with ERROR_FILE_NOT_FOUND when it is not there, ERROR_INVALID_NAME
// for a name that is not a bare name.
BOOL AddPrintProcessorW(LPWSTR server, LPWSTR environment, LPWSTR path, LPWSTR name);
// Level 1: the folder's Windows path, created when missing.
BOOL GetPrintProcessorDirectoryW(LPWSTR server, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                 LPDWORD needed);

namespace ze::spooler {

bool IsPrintProcessorInstalled(std::u16string_view name);

}  // namespace ze::spooler
