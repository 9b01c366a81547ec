/*
 * Records at start-up where the colour table module lies and which module handle owns the built-in
 * resources. CMS_ModuleStart must run before either global is read.
 */
#include "colour/cmm/cms_module_state.h"

#include <cstring>
#include <string>

#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"

char CMS_TablesDllPath[MAX_PATH] = {};
HMODULE CMS_ModuleInstance = nullptr;

BOOL CMS_ModuleStart(HMODULE self) {
  WCHAR wide[MAX_PATH];
  const DWORD n = GetModuleFileNameW(self, wide, MAX_PATH);
  // A result of MAX_PATH means the name was cut off; the table path then stays empty, yet the
  // start still succeeds.
  if (n > 0 && n < MAX_PATH) {
    char file[MAX_PATH];
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, int(n), file, MAX_PATH - 1, nullptr, nullptr);
    if (bytes > 0) {
      // The conversion got an explicit length and so writes no terminator; MAX_PATH - 1 left room
      // for this one.
      file[bytes] = 0;
      HRSRC res = FindResourceA(self, "IDR_CMDT_DLLNAME", MAKEINTRESOURCEA(RT_RCDATA_ID));
      HGLOBAL loaded = res ? LoadResource(self, res) : nullptr;
      const char* name = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
      if (!name) return FALSE;
      const DWORD size = SizeofResource(self, res);
      // Resource data need not end in a zero, so the search stops at its size.
      const size_t nameLength = strnlen(name, size);
      char* slash = std::strrchr(file, '\\');
      const size_t folder = slash ? size_t(slash + 1 - file) : 0;
      // A path that does not fit stays empty: the table module is then absent.
      if (folder + nameLength < MAX_PATH) {
        std::memcpy(CMS_TablesDllPath, file, folder);
        std::memcpy(CMS_TablesDllPath + folder, name, nameLength);
        CMS_TablesDllPath[folder + nameLength] = 0;
      }
    }
  }
  CMS_ModuleInstance = self;
  return TRUE;
}
