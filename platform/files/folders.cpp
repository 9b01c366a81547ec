#include "platform/files/folders.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace {

const char16_t* KnownFolder(int csidl) {
  switch (csidl & 0xFF) {
    case CSIDL_APPDATA: return u"C:\\Users\\User\\AppData\\Roaming";
    case CSIDL_LOCAL_APPDATA: return u"C:\\Users\\User\\AppData\\Local";
    case CSIDL_COMMON_APPDATA: return u"C:\\ProgramData";
    case CSIDL_WINDOWS: return u"C:\\Windows";
    case CSIDL_SYSTEM: return u"C:\\Windows\\System32";
    default: return nullptr;
  }
}

bool IsFolder(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Absolute(std::u16string_view p) {
  return (p.size() >= 3 && p[1] == u':' && (p[2] == u'\\' || p[2] == u'/')) ||
         (!p.empty() && (p[0] == u'\\' || p[0] == u'/'));
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR out) {
  if (!out) return E_INVALIDARG;
  out[0] = 0;
  const char16_t* folder = KnownFolder(csidl);
  if (!folder) return E_INVALIDARG;
  std::string native;
  if (!ze::files::ToNativePath(std::u16string_view(folder), native) || !ze::files::MakeFolders(native)) return E_FAIL;
  size_t n = std::char_traits<char16_t>::length(folder);
  if (n >= MAX_PATH) return E_FAIL;
  std::memcpy(out, folder, (n + 1) * sizeof(WCHAR));
  return S_OK;
}

HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR out) {
  if (!out) return E_INVALIDARG;
  WCHAR wide[MAX_PATH];
  HRESULT hr = SHGetFolderPathW(owner, csidl, token, flags, wide);
  out[0] = 0;
  if (FAILED(hr)) return hr;
  std::string text = ze::Utf16ToCodePage(CP_ACP, wide);
  if (text.size() >= MAX_PATH) return E_FAIL;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return S_OK;
}

int SHCreateDirectoryExW(HWND, LPCWSTR path, const void*) {
  if (!path || !Absolute(path)) return ERROR_BAD_PATHNAME;
  std::string native;
  if (!ze::files::ToNativePath(std::u16string_view(path), native)) return ERROR_BAD_PATHNAME;
  if (IsFolder(native)) return ERROR_ALREADY_EXISTS;
  return ze::files::MakeFolders(native) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

int SHCreateDirectoryExA(HWND owner, LPCSTR path, const void* security) {
  if (!path) return ERROR_BAD_PATHNAME;
  std::u16string wide = ze::CodePageToUtf16(CP_ACP, path);
  return SHCreateDirectoryExW(owner, wide.c_str(), security);
}

namespace {

UINT CopyFolder(int csidl, LPWSTR out, UINT size) {
  WCHAR path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return 0;
  UINT n = static_cast<UINT>(wcslen(path));
  if (!out || size <= n) return n + 1;
  std::memcpy(out, path, (n + 1) * sizeof(WCHAR));
  return n;
}

}  // namespace

UINT GetSystemDirectoryW(LPWSTR out, UINT size) { return CopyFolder(CSIDL_SYSTEM, out, size); }
UINT GetWindowsDirectoryW(LPWSTR out, UINT size) { return CopyFolder(CSIDL_WINDOWS, out, size); }
