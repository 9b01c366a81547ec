// Starting a helper program and the icon-title font; see shell_execute.h.

#include "platform/ui/shell_execute.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/gdi/engine.h"
#include "platform/module/module.h"
#include "platform/module/process_modules.h"
#include "platform/strings/wide.h"
#include "platform/system/process.h"

namespace {

// Guards the two variables below, shared by ShellExecuteW, RecordShellExecute and TakeShellCalls.
std::mutex lock;
bool record_shell = false;
std::vector<ze::system::ShellCall> shell_calls;

// Whether `native` lies directly in the folder of a module of this process.
bool BesideALoadedModule(const std::string& native) {
  std::vector<HMODULE> modules(1024);
  DWORD needed = 0;
  if (!EnumProcessModules(GetCurrentProcess(), modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                          &needed))
    return false;
  std::error_code ec;
  // Resolving links and dot parts on both sides lets two spellings of one folder compare equal;
  // the weak form also accepts path parts that don't exist.
  const auto folder = std::filesystem::weakly_canonical(std::filesystem::path(native).parent_path(), ec);
  // The needed size covers the full list in bytes and may exceed the 1024 entries fetched, hence
  // both bounds.
  for (size_t i = 0; i < needed / sizeof(HMODULE) && i < modules.size(); ++i) {
    WCHAR path[1024];
    DWORD n = GetModuleFileNameW(modules[i], path, 1024);
    if (n == 0) continue;
    std::string module;
    if (!ze::files::ToNativePath(std::u16string_view(path, n), module)) continue;
    if (std::filesystem::weakly_canonical(std::filesystem::path(module).parent_path(), ec) == folder) return true;
  }
  return false;
}

HINSTANCE ShellAnswer(uintptr_t v) { return reinterpret_cast<HINSTANCE>(v); }

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
  if (verb && *verb && !ze::EqualsNoCase(std::u16string_view(verb), u"open")) return ShellAnswer(31);
  std::string native;
  if (!file || !ze::files::ToNativePath(std::u16string_view(file), native)) return ShellAnswer(2);
  {
    // Recording comes before the file and folder checks, so a recorded call succeeds even for a
    // program that doesn't exist. The inner block frees the lock before a process is started.
    std::lock_guard<std::mutex> hold(lock);
    if (record_shell) {
      shell_calls.push_back({file, parameters ? parameters : u"", show});
      return ShellAnswer(42);
    }
  }
  // Checked first, so a missing file answers 2 even when its folder would be refused with 5.
  if (!std::filesystem::is_regular_file(native)) return ShellAnswer(2);
  if (!BesideALoadedModule(native)) return ShellAnswer(5);
  std::vector<std::string> args;
  if (parameters && *parameters) args.push_back(ze::Utf16ToUtf8(parameters));
  std::string dir;
  if (folder && *folder) ze::files::ToNativePath(std::u16string_view(folder), dir);
  PROCESS_INFORMATION info{};
  if (!ze::system::StartProcess(nullptr, native, args, dir, &info)) return ShellAnswer(2);
  CloseHandle(info.hProcess);
  return ShellAnswer(42);
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID out, UINT) {
  if (action != SPI_GETICONTITLELOGFONT || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LOGFONTW font{};
  // A negative height asks for a character height of 12 units rather than a cell height.
  font.lfHeight = -12;
  font.lfWeight = 400;
  font.lfCharSet = 1;  // DEFAULT_CHARSET
  const char16_t face[] = u"DejaVu Sans";
  // The array's size takes in its closing null: 12 characters, 24 bytes.
  std::memcpy(font.lfFaceName, face, sizeof face);
  std::memcpy(out, &font, sizeof font);
  return TRUE;
}

namespace ze::system {

// Switching recording off keeps the calls already held; they stay until TakeShellCalls.
void RecordShellExecute(bool record) {
  std::lock_guard<std::mutex> hold(lock);
  record_shell = record;
}

std::vector<ShellCall> TakeShellCalls() {
  std::lock_guard<std::mutex> hold(lock);
  // Hands over the list and leaves an empty one under a single lock, so no call is returned twice
  // or lost between the two steps.
  return std::exchange(shell_calls, {});
}

}  // namespace ze::system
