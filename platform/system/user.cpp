/*
 * Answers names from the account entry of the process's effective user, and fixed profile folders.
 * AccountField supplies both the login and the full name, while CopyOut hands out the folders. In
 * the buffer calls *size ends up as the length with the NUL, whether the text was copied or did
 * not fit.
 */
#include "platform/system/user.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

namespace {

// One field of the process user's entry in the account database.
std::string AccountField(char* passwd::*field) {
  // sysconf gives -1 when it knows no limit, hence the fallback size.
  long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> pwBuf(bufSize > 0 ? static_cast<size_t>(bufSize) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, pwBuf.data(), pwBuf.size(), &found) != 0 || !found || !(found->*field)) return {};
  // The field points into pwBuf, so it must be copied into the returned string before the buffer
  // goes.
  return found->*field;
}

}  // namespace

std::optional<std::u16string> ze::system::AccountFullName() {
  const std::string comment = AccountField(&passwd::pw_gecos);
  // "Ann Lee,Room 4" gives "Ann Lee"; without a comma, find returns npos and the whole comment is
  // kept.
  const std::string full = comment.substr(0, comment.find(','));
  if (full.empty()) return std::nullopt;
  return ze::Utf8ToUtf16(full);
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name = AccountField(&passwd::pw_name);
  if (name.empty()) {
    const char* env = std::getenv("USER");
    name = env && *env ? env : "user";
  }
  std::u16string wide = ze::Utf8ToUtf16(name);
  DWORD needed = static_cast<DWORD>(wide.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  wide.copy(buffer, wide.size());
  buffer[wide.size()] = 0;
  *size = needed;
  return TRUE;
}

namespace {

BOOL CopyOut(std::u16string_view text, LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  *size = needed;
  return TRUE;
}

}  // namespace

BOOL GetProfilesDirectoryW(LPWSTR buffer, LPDWORD size) { return CopyOut(u"C:\\Users", buffer, size); }

BOOL GetUserProfileDirectoryW(HANDLE token, LPWSTR buffer, LPDWORD size) {
  // The token is only tested for null; its user does not change the answer.
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CopyOut(u"C:\\Users\\User", buffer, size);
}
