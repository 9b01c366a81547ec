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
// a null name, by its number. Every resource may carry a language (LANGID;
// 0, the default, is neutral). Strings are served as the Windows string
// blocks: block id / 16 + 1 of RT_STRING holds the 16 strings of its ids, in
// each language that has any of them, as length-prefixed UTF-16.
//
// Without a language, FindResourceW and LoadStringW take, in order: the
// thread locale's language, another of its primary language, the user's
// default language, neutral, English (United States), then the first there
// is. Enumeration runs over types, names and languages in ascending order.

#include <string>
#include <vector>

#include <cstddef>

#include "platform/base/types.h"

typedef struct HRSRC__* HRSRC;

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define RT_BITMAP_ID 2u
#define RT_ICON_ID 3u
#define RT_DIALOG_ID 5u
#define RT_STRING_ID 6u
#define RT_RCDATA_ID 10u
#define RT_GROUP_ICON_ID 14u
#define RT_VERSION_ID 16u
#define RT_BITMAP MAKEINTRESOURCEW(RT_BITMAP_ID)
#define RT_DIALOG MAKEINTRESOURCEW(RT_DIALOG_ID)
#define RT_STRING MAKEINTRESOURCEW(RT_STRING_ID)
#define RT_RCDATA MAKEINTRESOURCEW(RT_RCDATA_ID)
#define RT_VERSION MAKEINTRESOURCEW(RT_VERSION_ID)
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#define ERROR_RESOURCE_ENUM_USER_STOP 15106L

struct ZeStringResource {
  UINT id;
  const char16_t* text;
  WORD language = 0;
};

struct ZeDataResource {
  UINT type;             // RT_RCDATA_ID or a module's own number
  const char16_t* name;  // null: named by `id`
  UINT id;
  const void* data;
  DWORD size;
  WORD language = 0;
};

struct ZeResourceTable {
  DWORD version;  // kZeResourceTableVersion
  const ZeStringResource* strings;
  DWORD string_count;
  const ZeDataResource* data;
  DWORD data_count;
};
constexpr DWORD kZeResourceTableVersion = 2;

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
namespace ze::module {
// A lookup that found nothing (FindResourceW, FindResourceExW, LoadStringW):
// the module's file name, the type (RT_STRING for a string) and the id or
// name. Recorded only while recording is on.
struct MissingResource {
  std::string module;
  WORD type;
  std::string name;
};
void RecordMissingResources(bool on);
std::vector<MissingResource> TakeMissingResources();
}  // namespace ze::module
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// One language exactly (ERROR_RESOURCE_LANG_NOT_FOUND when the resource
// exists in others only). Note the order: type before name.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);

// The callbacks see numbered types and names as MAKEINTRESOURCE values and
// stop the walk by answering FALSE (the call then answers FALSE with
// ERROR_RESOURCE_ENUM_USER_STOP).
typedef BOOL(CALLBACK* ENUMRESTYPEPROCW)(HMODULE module, LPWSTR type, LONG_PTR param);
typedef BOOL(CALLBACK* ENUMRESNAMEPROCW)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);
typedef BOOL(CALLBACK* ENUMRESLANGPROCW)(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                                         LONG_PTR param);
BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW proc, LONG_PTR param);
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param);
BOOL EnumResourceLanguagesW(HMODULE module, LPCWSTR type, LPCWSTR name, ENUMRESLANGPROCW proc, LONG_PTR param);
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
