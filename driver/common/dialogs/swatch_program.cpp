/*
 * Reads an install folder from the registry and starts programs directly, without the shell.
 */
#include "driver/common/dialogs/swatch_program.h"

#include "platform/registry/registry.h"
#include "platform/system/process.h"

std::u16string ReadSwatchFolder(const std::u16string& keyPath) {
  HKEY key = nullptr;
  if (keyPath.empty() || RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  std::u16string folder;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, u"Install", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size) {
    // Registry text may lack its terminator, so the buffer has slack and a last unit that `room`
    // leaves out and that stays 0. A size of 20 gives 17 units and a room of 32 bytes.
    folder.assign((size + 12) / sizeof(WCHAR) + 1, u'\0');
    DWORD room = static_cast<DWORD>((folder.size() - 1) * sizeof(WCHAR));
    if (RegQueryValueExW(key, u"Install", nullptr, &type, reinterpret_cast<LPBYTE>(folder.data()), &room) == ERROR_SUCCESS)
      folder.resize(std::char_traits<char16_t>::length(folder.c_str()));
    else
      folder.clear();
  }
  RegCloseKey(key);
  return folder;
}

bool StartProgramByPath(const std::u16string& program, LPCWSTR folder) {
  // CreateProcessW may write to its command line, hence a string of our own.
  std::u16string line = u"\"" + program + u"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &info))
    return false;
  // Closing the handles does not end the program.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}
