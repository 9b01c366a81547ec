#pragma once
// Version resources: the RT_VERSION resource (id 1) of a module file, in the
// Windows VS_VERSIONINFO layout, read by path. A file that is no module of
// ours (the system's USER.EXE, for one) has none unless a test sets one.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// 0 with ERROR_RESOURCE_TYPE_NOT_FOUND when the file has no version
// resource (ERROR_FILE_NOT_FOUND when there is no such file).
DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);
// "\\" gives the VS_FIXEDFILEINFO; "\\VarFileInfo\\Translation" the array
// of {language, code page} word pairs; "\\StringFileInfo\\040904B0\\Name"
// a text (length in characters). Keys compare without regard to case.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, UINT* length);

namespace ze::module {

// A VS_VERSIONINFO block: the fixed part, the translations, and the texts
// of a string table for the first translation.
std::vector<BYTE> BuildVersionResource(const VS_FIXEDFILEINFO& fixed,
                                       const std::vector<std::pair<WORD, WORD>>& translations,
                                       const std::vector<std::pair<std::u16string, std::u16string>>& strings);
// For tests: the version resource of the file at this Windows path (an empty
// block removes it again).
void SetFileVersionInfoForTests(std::u16string_view windows_path, std::vector<BYTE> block);

}  // namespace ze::module
