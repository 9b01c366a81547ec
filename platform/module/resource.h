#pragma once
// String and RCDATA resources of a module.
//
// A module carries its resources in one exported table, `ze_resources`, that
// the loader reads by name. Define it in one source file of the module:
//
//   static const ZeStringResource kStrings[] = {{1, u"1.0.3.X"}};
//   static const BYTE kCcmnt[228] = {...};
//   static const ZeDataResource kData[] = {{RT_RCDATA_ID, u"CCMNT", 0, kCcmnt, sizeof kCcmnt}};
//   ZE_DEFINE_RESOURCES(kStrings, kData);
//
// A data resource is named by text (compared without regard to case) or, with
// a null name, by its number.

#include <cstddef>

#include "platform/base/types.h"

typedef struct HRSRC__* HRSRC;

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define RT_STRING_ID 6u
#define RT_RCDATA_ID 10u
#define RT_STRING MAKEINTRESOURCEW(RT_STRING_ID)
#define RT_RCDATA MAKEINTRESOURCEW(RT_RCDATA_ID)

struct ZeStringResource {
  UINT id;
  const char16_t* text;
};

struct ZeDataResource {
  UINT type;             // RT_RCDATA_ID or a module's own number
  const char16_t* name;  // null: named by `id`
  UINT id;
  const void* data;
  DWORD size;
};

struct ZeResourceTable {
  DWORD version;  // kZeResourceTableVersion
  const ZeStringResource* strings;
  DWORD string_count;
  const ZeDataResource* data;
  DWORD data_count;
};
constexpr DWORD kZeResourceTableVersion = 1;

#define ZE_RESOURCE_TABLE_SYMBOL "ze_resources"
#define ZE_DEFINE_RESOURCES(strings, data)                                                          \
  extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {                                       \
      kZeResourceTableVersion, strings, static_cast<DWORD>(sizeof(strings) / sizeof((strings)[0])), \
      data, static_cast<DWORD>(sizeof(data) / sizeof((data)[0]))}
#define ZE_DEFINE_STRING_RESOURCES(strings)                                                          \
  extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {                                        \
      kZeResourceTableVersion, strings, static_cast<DWORD>(sizeof(strings) / sizeof((strings)[0])), \
      nullptr, 0}

// Null with ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND.
// A text name "#12" means number 12.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);

// Copies at most size-1 characters and a NUL; answers the characters
// copied, 0 when there is no such string. With size 0 `out` receives a
// pointer to the read-only text (not terminated) and the answer is its
// length.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR out, int size);
// The same in the ANSI code page (UTF-8): bytes copied.
int LoadStringA(HINSTANCE module, UINT id, LPSTR out, int size);
