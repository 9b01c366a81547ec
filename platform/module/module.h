#pragma once
// Modules by their Windows names, over dlopen.
//
// "ZEHSSQMU.DLL" is the file ZEHSSQMU.so (".dll" in any case becomes ".so",
// a name without extension gets ".so"), found without regard to case in, in
// order: the folder of the path given (if the name has one), the folders of
// env ZE_MODULE_PATH (colon-separated), the driver folder of the current
// printer (if set), the folder of the calling module, the folder of the main
// program, and env ZE_BUILD_BIN. Names with ".." are refused.
//
// Some install-time names stand for libraries of the system, looked up in
// the system's library path instead: "zzlib114.dll" is the system zlib.
//
// Module paths read back (GetModuleFileNameW) are native paths in the rooted
// backslash form of platform/files/paths.h, so callers may cut them at the
// last backslash and append a file name. A module found through a link keeps
// the link's folder as its own (a driver folder links the modules it names).

#include <string>

#include "platform/base/last_error.h"
#include "platform/base/types.h"
#include "platform/base/unique_resource.h"

// Generic entry point: cast to the real type (GCC accepts casts from this one
// without a function-type warning).
typedef void(WINAPI* FARPROC)();

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000u
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_DLL_INIT_FAILED 1114L

// The reasons DllMain is called with. A module that exports DllMain has it
// called with DLL_PROCESS_ATTACH at its first LoadLibrary (FALSE fails the
// load) and with DLL_PROCESS_DETACH at the FreeLibrary that matches the
// last one.
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

// Null with ERROR_MOD_NOT_FOUND (or ERROR_INVALID_NAME, ERROR_BAD_EXE_FORMAT).
// LoadLibraryExW with LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR and a path looks in
// that path's folder alone, as a load by full path does on Windows.
HMODULE LoadLibraryW(LPCWSTR name);
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
HMODULE LoadLibraryA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// Null with ERROR_PROC_NOT_FOUND. An ordinal (MAKEINTRESOURCEA(n)) is looked
// up in the module's own `ze_exports` table (platform/module/exports.h).
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// A module already loaded into the process (null name: the main program).
HMODULE GetModuleHandleW(LPCWSTR name);
// The module's path, truncated to size-1 characters with
// ERROR_INSUFFICIENT_BUFFER when it does not fit; answers the characters
// written without the NUL. Null module: the main program.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size);

// The module that holds the calling code.
#define ZE_THIS_MODULE() ze::module::ModuleFromAddress(reinterpret_cast<const void*>(&ze_this_module_anchor_))
namespace {
[[maybe_unused]] const char ze_this_module_anchor_ = 0;
}

namespace ze::module {

HMODULE ModuleFromAddress(const void* address);
// The module holding `address` stays loaded for the process's life, however
// often it is freed (a module whose data must outlive its last user).
bool KeepModuleLoaded(const void* address);
// The driver folder of the current printer (native), searched before the
// caller's folder; empty clears it.
void SetDriverFolder(const std::string& native);
// The file a Windows module name maps to ("A.DLL" -> "A.so"); empty when the
// name is refused. The install-time names ZEXKSQMU, ZEXKCMSU and ZEXQCMSU
// stand for ZEHSSQMU (the JBIG encoder) and ZEHSCMSC (the colour module).
std::string FileNameFor(std::u16string_view windows_name);
// Where the loader finds a module of this name outside any driver folder
// (ZE_MODULE_PATH, the folder of this platform library, the main program's,
// ZE_BUILD_BIN), as a native path; empty when nowhere.
std::string FindModuleFile(std::u16string_view windows_name);
// For tests: maps an install-time name to another system library (a
// soname for dlopen); an empty library restores the built-in map.
void MapSystemModule(std::u16string_view windows_name, std::string_view system_library);

}  // namespace ze::module

namespace ze {

// An entry of a module by name as the caller's function type; null without
// the module or the entry.
template <typename F>
F ProcAddress(HMODULE module, const char* name) {
  return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
}

// A module loaded for one owner and freed with it; a null or empty name, or
// a module that does not load, leaves it empty.
class LoadedModule : public UniqueResource<HMODULE, &FreeLibrary> {
 public:
  LoadedModule() = default;
  explicit LoadedModule(LPCWSTR name) : UniqueResource(name && *name ? LoadLibraryW(name) : nullptr) {}
  explicit LoadedModule(HMODULE module) : UniqueResource(module) {}
  template <typename F>
  F Export(const char* name) const {
    return ProcAddress<F>(get(), name);
  }
};

}  // namespace ze
