/*
 * Turns a key of the plug-in INI into a path in the driver directory and streams that file into
 * the job. DependentFilePath does the lookup and answers an empty path for each refusal;
 * WriteDependentFile hands only a non-empty one to CopyFileToSpool.
 */
#include "psplugin/render/dependent_files.h"

#include <memory>

#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/spooler/spooler.h"

namespace {

constexpr DWORD kValueChars = 520;
constexpr DWORD kCopyBlock = 1024;

}  // namespace

std::u16string DriverFileDirectory() {
  WCHAR directory[MAX_PATH + 1] = {};
  DWORD needed = 0;
  // The size argument counts bytes, not characters, hence sizeof. A failed call gives an empty
  // string, never a bare "\3".
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                  &needed))
    return std::u16string();
  return std::u16string(directory) + u"\\3";
}

std::u16string AppendDriverSubdir(const std::u16string& directory, const std::u16string& name) {
  return directory + u"\\3\\" + name;
}

std::u16string DependentFilePath(const std::u16string& plugin_ini, const char16_t* key) {
  if (plugin_ini.empty()) return std::u16string();
  WCHAR value[kValueChars] = {};
  GetPrivateProfileStringW(u"DependentFiles", key, u"", value, kValueChars, plugin_ini.c_str());
  const std::u16string name = value;
  // The INI is a file anyone who may print can edit: a path in it must not
  // send some other file of the machine into the job.
  if (!ze::files::IsSafeFileName(name)) return std::u16string();
  const std::u16string directory = DriverFileDirectory();
  return directory.empty() ? std::u16string() : directory + u"\\" + name;
}

bool CopyFileToSpool(PsOutput& out, const std::u16string& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The invalid handle is not null, so it must be sorted out before this closer takes over; from
  // here on each return closes the file.
  std::unique_ptr<void, BOOL (*)(HANDLE)> closer(file, CloseHandle);
  BYTE block[kCopyBlock];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, block, kCopyBlock, &read, nullptr)) return false;
    if (read == 0) return true;
    // A 2500-byte file goes out as 1024, 1024 and 452 bytes. Blocks sent before a failure are not
    // taken back.
    if (out.Write(block, read) != read) return false;
  }
}

bool WriteDependentFile(PsOutput& out, const std::u16string& plugin_ini, const char16_t* key) {
  const std::u16string path = DependentFilePath(plugin_ini, key);
  return !path.empty() && CopyFileToSpool(out, path);
}
