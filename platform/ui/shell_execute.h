#pragma once
// Starting a helper program the way the shell does, and the icon-title font.

#include <string>
#include <vector>

#include "platform/base/types.h"

struct LOGFONTW;
typedef struct HWND__* HWND;

#define SW_HIDE 0
#define SW_SHOWNORMAL 1

// Starts `file` with `parameters` as its one argument, never through a
// shell. Only a program in the folder of a loaded module of this process
// (or one that tests allow) starts; a verb other than none or "open" is
// refused. Answers a value above 32 on success, 2 (file not found), 5
// (access denied) or 31 (no association) otherwise.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show);

#define SPI_GETICONTITLELOGFONT 0x001F
// SPI_GETICONTITLELOGFONT alone: the system's icon-title font.
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID out, UINT flags);

namespace ze::system {

// ShellExecuteW records instead of starting when `record` is true; the
// calls since the last take.
struct ShellCall {
  std::u16string file, parameters;
  INT show;
};
void RecordShellExecute(bool record);
std::vector<ShellCall> TakeShellCalls();

}  // namespace ze::system
