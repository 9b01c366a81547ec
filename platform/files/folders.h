#pragma once
// Known folders, under the machine root's C: drive (platform/files/paths.h),
// created when first asked for.

#include "platform/base/types.h"

typedef struct HWND__* HWND;

#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// `out` holds MAX_PATH characters. E_INVALIDARG for a folder this system
// does not have; E_FAIL when it cannot be created or does not fit.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR out);
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR out);

// Creates the folder and its parents: ERROR_SUCCESS, ERROR_ALREADY_EXISTS,
// ERROR_BAD_PATHNAME (relative or unmappable path) or ERROR_PATH_NOT_FOUND.
int SHCreateDirectoryExW(HWND owner, LPCWSTR path, const void* security);
int SHCreateDirectoryExA(HWND owner, LPCSTR path, const void* security);

// "C:\Windows\System32" and "C:\Windows" (created when first asked for).
// The length without the NUL, or the size needed with it when `size` is too
// small.
UINT GetSystemDirectoryW(LPWSTR out, UINT size);
UINT GetWindowsDirectoryW(LPWSTR out, UINT size);
