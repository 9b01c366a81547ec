/*
 * Reports the objects the dynamic linker has mapped into this process, with their handles, base
 * addresses, sizes and paths, in the shape of the Windows process calls. Each query first checks
 * the process handle. Listing modules and asking for a module's extent both walk the loaded
 * objects afresh, so nothing is cached between calls and a later call may see a different set.
 * Handles come from ModuleFromAddress, which remembers them, so GetProcAddress and
 * GetModuleFileNameW accept them.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include "platform/module/process_modules.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/module/module.h"

namespace {

struct Mapped {
  std::string name;  // empty for the main program
  uintptr_t bias;
  uintptr_t base;
  uintptr_t size;
};

std::vector<Mapped> Objects() {
  std::vector<Mapped> out;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        uintptr_t low = UINTPTR_MAX, high = 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          // The extent runs from the page of the lowest PT_LOAD segment to the end of the highest.
          // Segments at 0x1000 (0x500 bytes) and 0x2E10 (0x300 bytes) give low 0x1000, high 0x3110
          // and size 0x2110.
          low = std::min<uintptr_t>(low, ph.p_vaddr & ~uintptr_t{0xFFF});
          high = std::max<uintptr_t>(high, ph.p_vaddr + ph.p_memsz);
        }
        if (low < high)
          static_cast<std::vector<Mapped>*>(data)->push_back(
              {info->dlpi_name ? info->dlpi_name : "", info->dlpi_addr, info->dlpi_addr + low, high - low});
        return 0;
      },
      &out);
  return out;
}

bool IsThisProcess(HANDLE process) {
  if (process == GetCurrentProcess()) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

// The loaded object behind a module handle.
bool FindMapped(HMODULE module, Mapped& out) {
  link_map* lm = nullptr;
  if (!module || dlinfo(module, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return false;
  for (const Mapped& m : Objects()) {
    // l_addr is the load bias, not the mapped base, so it is compared with bias; the name must
    // match as well.
    if (m.bias == lm->l_addr && m.name == (lm->l_name ? lm->l_name : "")) {
      out = m;
      return true;
    }
  }
  return false;
}

}  // namespace

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD needed) {
  if (!IsThisProcess(process)) return FALSE;
  if (!needed || (bytes && !modules)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<HMODULE> found;
  for (const Mapped& m : Objects()) {
    // Objects without a file (the vDSO) have no module handle.
    void* h = dlopen(m.name.empty() ? nullptr : m.name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!h) continue;
    dlclose(h);  // not a counted reference, as on Windows
    HMODULE module = ze::module::ModuleFromAddress(reinterpret_cast<const void*>(m.base));
    if (module) found.push_back(module);
  }
  *needed = static_cast<DWORD>(found.size() * sizeof(HMODULE));
  // Stores whole handles only: with 8-byte handles, 20 bytes take two, while *needed still counts
  // them all. Zero bytes with a null array just asks for the size.
  for (size_t i = 0; i < found.size() && (i + 1) * sizeof(HMODULE) <= bytes; ++i) modules[i] = found[i];
  return TRUE;
}

BOOL GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO info, DWORD size) {
  if (!IsThisProcess(process)) return FALSE;
  Mapped m;
  if (!info || size < sizeof(MODULEINFO) || !FindMapped(module, m)) {
    SetLastError(info && size >= sizeof(MODULEINFO) ? ERROR_INVALID_HANDLE : ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->lpBaseOfDll = reinterpret_cast<LPVOID>(m.base);
  info->SizeOfImage = static_cast<DWORD>(m.size);
  info->EntryPoint = nullptr;
  return TRUE;
}

DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR out, DWORD size) {
  if (!IsThisProcess(process)) return 0;
  return GetModuleFileNameW(module, out, size);
}
