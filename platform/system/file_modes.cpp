#include "platform/system/file_modes.h"

#include <sys/stat.h>

#include <string>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"

namespace {

bool Native(LPCWSTR path, std::string& out) {
  if (!path || !ze::files::ToNativePath(std::u16string_view(path), out)) {
    SetLastError(ERROR_BAD_PATHNAME);
    return false;
  }
  return true;
}

}  // namespace

DWORD GetFileModeW(LPCWSTR path) {
  std::string native;
  if (!Native(path, native)) return ZE_MODE_INVALID;
  struct stat st {};
  if (stat(native.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return ZE_MODE_INVALID;
  }
  return st.st_mode & 07777;
}

BOOL SetFileReadableByAllW(LPCWSTR path) {
  std::string native;
  if (!Native(path, native)) return FALSE;
  struct stat st {};
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  mode_t mode = (st.st_mode & 0111) | 0644;
  if (chmod(native.c_str(), mode) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}
