// The local printer-driver directory. Drivers of version 3 keep their files
// in its subfolder "3"; here a printer's driver folder is the one true copy,
// and the subfolder holds links to its files, made when the printer opens.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace ze::spooler {
namespace {

constexpr char16_t kDriverRoot[] = u"C:\\Windows\\System32\\spool\\drivers\\";

// The folder name of an environment, or null for one this spooler lacks.
const char16_t* EnvironmentFolder(LPCWSTR environment) {
  if (!environment || !*environment || ze::EqualsNoCase(environment, u"Windows x64")) return u"x64";
  if (ze::EqualsNoCase(environment, u"Windows NT x86")) return u"W32X86";
  return nullptr;
}

bool IsLocalServer(LPCWSTR server) { return !server || !*server; }

}  // namespace

// Links each file of the driver folder into the version-3 subfolder of the
// driver directory, replacing a link of the same name.
void InstallDriverFiles(const std::string& driver_folder) {
  static std::atomic<unsigned> counter{0};
  std::string target;
  if (!ze::files::ToNativePath(std::u16string(kDriverRoot) + u"x64\\3", target) || !ze::files::MakeFolders(target))
    return;
  DIR* dir = ::opendir(driver_folder.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const std::string from = driver_folder + "/" + e->d_name, to = target + "/" + e->d_name;
    struct stat st;
    if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    char current[4096];
    ssize_t n = ::readlink(to.c_str(), current, sizeof current - 1);
    if (n >= 0 && std::string(current, static_cast<size_t>(n)) == from) continue;
    // Replaced in one step: another process may be loading the old link's
    // module at this moment.
    const std::string tmp = to + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    if (::symlink(from.c_str(), tmp.c_str()) != 0) continue;
    if (::rename(tmp.c_str(), to.c_str()) != 0) ::unlink(tmp.c_str());
  }
  ::closedir(dir);
}

}  // namespace ze::spooler

BOOL GetPrinterDriverDirectoryW(LPWSTR server, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed) {
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!ze::spooler::IsLocalServer(server)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  const char16_t* folder = ze::spooler::EnvironmentFolder(environment);
  if (!folder) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  const std::u16string path = std::u16string(ze::spooler::kDriverRoot) + folder;
  const DWORD bytes = static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR));
  *needed = bytes;
  if (!buffer || size < bytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, path.c_str(), bytes);
  return TRUE;
}
