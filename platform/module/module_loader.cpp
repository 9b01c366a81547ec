// Module loading over dlopen. Every handle given out is remembered, so a
// stale or foreign handle is refused instead of reaching dlsym.

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/module/exports.h"
#include "platform/module/module.h"
#include "platform/module/module_internal.h"
#include "platform/strings/wide.h"


// Fuzz builds keep every loaded module mapped: the fuzzer's coverage
// counters live in the modules and are cleared between inputs, so a module
// unmapped after an input would be written to once it is gone.
#ifdef ZE_KEEP_MODULES_MAPPED
constexpr int kKeepMapped = RTLD_NODELETE;
#else
constexpr int kKeepMapped = 0;
#endif
namespace ze::module {
namespace {

std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
// The loader lock: a module's mapping, its count and its DllMain change
// under it, so no load returns a module whose last release is still
// detaching it (or whose first load is still attaching it). Recursive: a
// DllMain loads and frees other modules.
std::recursive_mutex& LoaderLock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}
std::set<void*>& Known() {
  static auto* s = new std::set<void*>;
  return *s;
}
std::string& DriverFolder() {
  static auto* s = new std::string;
  return *s;
}
// LoadLibrary references per module: DllMain runs at the first and the last.
std::map<void*, int>& LoadCounts() {
  static auto* m = new std::map<void*, int>;
  return *m;
}

// Install-time names of system libraries (upper case), and test overrides.
std::map<std::string, std::string>& SystemModules() {
  static auto* m = new std::map<std::string, std::string>{{"ZZLIB114.DLL", "libz.so.1"}};
  return *m;
}
// Module names written at install time for modules this system builds
// under a name of its own (the JBIG encoder, the colour management module).
const std::map<std::string, std::string>& ModuleAliases() {
  static const auto* m = new std::map<std::string, std::string>{
      {"ZEXKSQMU", "ZEHSSQMU"}, {"ZEXKCMSU", "ZEHSCMSC"}, {"ZEXQCMSU", "ZEHSCMSC"}};
  return *m;
}
std::map<std::string, std::string>& SystemModuleOverrides() {
  static auto* m = new std::map<std::string, std::string>;
  return *m;
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The system library an install-time name stands for, or empty.
std::string SystemModuleFor(std::u16string_view bare);

HMODULE Remember(void* handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  Known().insert(handle);
  return static_cast<HMODULE>(handle);
}

bool IsKnown(HMODULE module) {
  std::lock_guard<std::mutex> lock(Lock());
  return Known().count(module) != 0;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string MainProgramPath() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string PathOfHandle(void* handle) {
  link_map* lm = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return {};
  if (!lm->l_name || !*lm->l_name) return MainProgramPath();
  return lm->l_name;
}

std::string PathOfAddress(const void* address) {
  Dl_info info;
  link_map* lm = nullptr;
  if (!address || dladdr1(address, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP) == 0 || !lm)
    return {};
  // The main program has no name in its link map.
  if (!lm->l_name || !*lm->l_name) return MainProgramPath();
  return lm->l_name;
}

bool IsRegularFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void AddColonList(std::vector<std::string>& out, const char* list) {
  if (!list) return;
  std::string s = list;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(':', start);
    if (end == std::string::npos) end = s.size();
    if (end > start) out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
}

// The path made absolute and lexically clean ("a/./b/../c" -> "a/c").
std::string Absolute(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return {};
    full = std::string(cwd) + "/" + full;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// The module's own export (dlsym also searches its dependencies).
void* OwnSymbol(void* handle, const char* name) {
  void* sym = dlsym(handle, name);
  if (!sym) return nullptr;
  link_map* owner = nullptr;
  link_map* mine = nullptr;
  Dl_info info;
  if (dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      dlinfo(handle, RTLD_DI_LINKMAP, &mine) != 0 || owner != mine)
    return nullptr;
  return sym;
}

typedef BOOL(WINAPI* DllEntry)(HINSTANCE, DWORD, LPVOID);

// Counts a LoadLibrary reference; the first one runs the module's DllMain,
// and a FALSE from it fails the load.
HMODULE Attach(void* handle) {
  {
    std::lock_guard<std::mutex> lock(Lock());
    int& count = LoadCounts()[handle];
    // Known before its DllMain runs: the driver modules ask for their own
    // path there (GetModuleFileNameW) to find their data files.
    Known().insert(handle);
    if (count++ > 0) return static_cast<HMODULE>(handle);
  }
  if (auto entry = reinterpret_cast<DllEntry>(OwnSymbol(handle, "DllMain"))) {
    if (!entry(static_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr)) {
      {
        std::lock_guard<std::mutex> lock(Lock());
        LoadCounts().erase(handle);
        Known().erase(handle);
      }
      dlclose(handle);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  return static_cast<HMODULE>(handle);
}

HMODULE Load(LPCWSTR name, const void* caller, bool given_folder_only = false) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string_view full(name);
  size_t cut = full.find_last_of(u"\\/");
  std::u16string_view folder = cut == std::u16string_view::npos ? std::u16string_view() : full.substr(0, cut + 1);
  std::u16string_view bare = cut == std::u16string_view::npos ? full : full.substr(cut + 1);
  // No climbing out of a folder, wherever the name came from.
  for (size_t i = 0; i + 1 < full.size(); ++i) {
    if (full[i] == u'.' && full[i + 1] == u'.' && (i == 0 || full[i - 1] == u'\\' || full[i - 1] == u'/') &&
        (i + 2 == full.size() || full[i + 2] == u'\\' || full[i + 2] == u'/')) {
      SetLastError(ERROR_INVALID_NAME);
      return nullptr;
    }
  }
  if (std::string system = SystemModuleFor(bare); !system.empty()) {
    std::lock_guard<std::recursive_mutex> loader(LoaderLock());
    void* handle = dlopen(system.c_str(), RTLD_NOW | RTLD_LOCAL | kKeepMapped);
    if (!handle) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    return Attach(handle);
  }
  std::string file = FileNameFor(bare);
  if (file.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }

  std::vector<std::string> folders;
  if (!folder.empty()) {
    std::string native;
    if (ze::files::ToNativePath(folder, native)) folders.push_back(native);
  }
  if (given_folder_only && folders.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (!given_folder_only) AddColonList(folders, std::getenv("ZE_MODULE_PATH"));
  if (!given_folder_only) {
    {
      std::lock_guard<std::mutex> lock(Lock());
      if (!DriverFolder().empty()) folders.push_back(DriverFolder());
    }
    std::string caller_path = PathOfAddress(caller);
    if (!caller_path.empty()) folders.push_back(FolderOf(caller_path));
    std::string main_path = MainProgramPath();
    if (!main_path.empty()) folders.push_back(FolderOf(main_path));
    if (const char* bin = std::getenv("ZE_BUILD_BIN"); bin && *bin) folders.push_back(bin);
  }

  for (const std::string& dir : folders) {
    std::string candidate = ze::files::FindNoCase(dir, file);
    if (!IsRegularFile(candidate)) continue;
    // Absolute, but links stay as they are: a module linked into a driver
    // folder belongs to that folder and finds its data files there.
    std::string absolute = Absolute(candidate);
    if (absolute.empty()) continue;
    std::lock_guard<std::recursive_mutex> loader(LoaderLock());
    void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL | kKeepMapped);
    if (!handle) {
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return nullptr;
    }
    return Attach(handle);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

std::string SystemModuleFor(std::u16string_view bare) {
  std::string key = UpperAscii(ze::Utf16ToUtf8(bare));
  if (key.find('.') == std::string::npos) key += ".DLL";
  std::lock_guard<std::mutex> lock(Lock());
  if (auto it = SystemModuleOverrides().find(key); it != SystemModuleOverrides().end()) return it->second;
  auto it = SystemModules().find(key);
  return it == SystemModules().end() ? std::string() : it->second;
}

}  // namespace

void MapSystemModule(std::u16string_view windows_name, std::string_view system_library) {
  std::string key = UpperAscii(ze::Utf16ToUtf8(windows_name));
  std::lock_guard<std::mutex> lock(Lock());
  if (system_library.empty())
    SystemModuleOverrides().erase(key);
  else
    SystemModuleOverrides()[key] = std::string(system_library);
}

std::string FileNameFor(std::u16string_view windows_name) {
  if (!ze::files::IsSafeFileName(windows_name)) return {};
  std::string name = ze::Utf16ToUtf8(windows_name);
  if (name.size() > 4 && ze::EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".dll"))
    name.resize(name.size() - 4);
  if (auto it = ModuleAliases().find(UpperAscii(name)); it != ModuleAliases().end()) name = it->second;
  return name + ".so";
}

std::string FindModuleFile(std::u16string_view windows_name) {
  std::string file = FileNameFor(windows_name);
  if (file.empty()) return {};
  std::vector<std::string> folders;
  AddColonList(folders, std::getenv("ZE_MODULE_PATH"));
  std::string own = PathOfAddress(reinterpret_cast<const void*>(&FindModuleFile));
  if (!own.empty()) folders.push_back(FolderOf(own));
  std::string main_path = MainProgramPath();
  if (!main_path.empty()) folders.push_back(FolderOf(main_path));
  if (const char* bin = std::getenv("ZE_BUILD_BIN"); bin && *bin) folders.push_back(bin);
  for (const std::string& dir : folders) {
    std::string candidate = ze::files::FindNoCase(dir, file);
    if (IsRegularFile(candidate)) return Absolute(candidate);
  }
  return {};
}

void SetDriverFolder(const std::string& native) {
  std::lock_guard<std::mutex> lock(Lock());
  DriverFolder() = native;
}

HMODULE ModuleFromAddress(const void* address) {
  std::string path = PathOfAddress(address);
  if (path.empty()) return nullptr;
  if (path == MainProgramPath()) return Remember(dlopen(nullptr, RTLD_LAZY));
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return nullptr;
  dlclose(handle);  // the module stays loaded: the address lives in it
  return Remember(handle);
}

bool KeepModuleLoaded(const void* address) {
  const std::string path = PathOfAddress(address);
  if (path.empty() || path == MainProgramPath()) return !path.empty();
  // A reference never released, and no unmapping when one is.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

}  // namespace ze::module

HMODULE LoadLibraryW(LPCWSTR name) { return ze::module::Load(name, __builtin_return_address(0)); }

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD flags) {
  return ze::module::Load(name, __builtin_return_address(0), (flags & LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR) != 0);
}

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string wide = ze::CodePageToUtf16(CP_ACP, name);
  return ze::module::Load(wide.c_str(), __builtin_return_address(0));
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::recursive_mutex> loader(ze::module::LoaderLock());
  if (!module || !ze::module::IsKnown(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(ze::module::Lock());
    auto it = ze::module::LoadCounts().find(module);
    if (it != ze::module::LoadCounts().end() && --it->second == 0) {
      ze::module::LoadCounts().erase(it);
      last = true;
    }
  }
  if (last) {
    if (auto entry = reinterpret_cast<ze::module::DllEntry>(ze::module::OwnSymbol(module, "DllMain")))
      entry(module, DLL_PROCESS_DETACH, nullptr);
    ze::module::ForgetResources(module);
  }
  std::string path = ze::module::PathOfHandle(module);
  dlclose(module);
  // Forget the handle once the module is really gone.
  void* still = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (still) {
    dlclose(still);
  } else {
    std::lock_guard<std::mutex> lock(ze::module::Lock());
    ze::module::Known().erase(module);
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !ze::module::IsKnown(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!name) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if ((reinterpret_cast<ULONG_PTR>(name) >> 16) == 0) {
    // By ordinal: the module's own table names the export.
    const WORD ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    const auto* table = static_cast<const ZeExportTable*>(ze::module::OwnSymbol(module, ZE_EXPORT_TABLE_SYMBOL));
    void* sym = nullptr;
    if (table && table->version == kZeExportTableVersion)
      for (DWORD i = 0; i < table->count && !sym; ++i)
        if (table->entries[i].ordinal == ordinal && table->entries[i].name)
          sym = ze::module::OwnSymbol(module, table->entries[i].name);
    if (!sym) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(sym);
  }
  void* sym = dlsym(module, name);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (!name) return ze::module::Remember(dlopen(nullptr, RTLD_LAZY));
  std::u16string_view full(name);
  size_t cut = full.find_last_of(u"\\/");
  std::string file = ze::module::FileNameFor(cut == std::u16string_view::npos ? full : full.substr(cut + 1));
  if (file.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  // Search the loaded objects by file name, without regard to case.
  struct Search {
    std::string file;
    std::string hit;
  } search{file, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (!info->dlpi_name || !*info->dlpi_name) return 0;
        std::string_view p(info->dlpi_name);
        size_t slash = p.find_last_of('/');
        std::string_view base = slash == std::string_view::npos ? p : p.substr(slash + 1);
        if (ze::EqualsNoCase(base, s->file)) {
          s->hit = info->dlpi_name;
          return 1;
        }
        return 0;
      },
      &search);
  if (search.hit.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* handle = dlopen(search.hit.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // not a counted reference, as on Windows
  return ze::module::Remember(handle);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size) {
  if (!out || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::string path;
  if (!module) {
    path = ze::module::MainProgramPath();
  } else if (ze::module::IsKnown(module)) {
    path = ze::module::PathOfHandle(module);
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::u16string text = ze::files::ToWindowsPath(path);
  if (text.size() >= size) {
    std::memcpy(out, text.data(), (size - 1) * sizeof(WCHAR));
    out[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size - 1;
  }
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}
