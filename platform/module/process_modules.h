#pragma once
// The modules of this process, over dl_iterate_phdr: every loaded object
// with a file (the main program, the system libraries, the modules), its
// base address and the size of its mapping.

#include "platform/base/types.h"

struct MODULEINFO {
  LPVOID lpBaseOfDll;
  DWORD SizeOfImage;
  LPVOID EntryPoint;
};
typedef MODULEINFO* LPMODULEINFO;

// The pseudo handle of this process (-1); only this process can be asked.
HANDLE GetCurrentProcess();
// Stores as many module handles as `bytes` holds, in load order, and the
// bytes all of them need in *needed.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD needed);
BOOL GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO info, DWORD size);
DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR out, DWORD size);
