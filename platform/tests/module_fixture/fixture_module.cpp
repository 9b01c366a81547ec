// A module for the loader tests: exports, a resource table with strings and
// data in several languages, and a DllMain that reports through the debug
// console.

#include "platform/base/exceptions.h"
#include "platform/base/types.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/trace/trace.h"

namespace {

const ZeStringResource kStrings[] = {
    {1, u"1.0.3.X"},
    {7, u"Colour tables"},
    // String 2015 is entry 15 of block 126.
    {2015, u"Paper", 1033},
    {2015, u"Papier", 1036},
    {2015, u"\u7528\u7d19", 1041},
    {2016, u"Source", 1033},
};

const BYTE kCcmnt[228] = {1, 2, 3};
const BYTE kNumbered[5] = {9, 8, 7, 6, 5};
const BYTE kEnglish[2] = {'e', 'n'};
const BYTE kJapanese[2] = {'j', 'a'};

const ZeDataResource kData[] = {
    {RT_RCDATA_ID, u"CCMNT", 0, kCcmnt, sizeof kCcmnt},
    {RT_RCDATA_ID, nullptr, 7, kNumbered, sizeof kNumbered},
    {300, u"OWN", 0, kNumbered, 2},
    {RT_DIALOG_ID, nullptr, 100, kJapanese, 2, 1041},
    {RT_DIALOG_ID, nullptr, 100, kEnglish, 2, 1033},
};

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);

extern "C" ZE_EXPORT int ZePfTestAnswer() { return 42; }

// The module's own path, as a module finds its folder.
extern "C" ZE_EXPORT DWORD ZePfTestOwnPath(LPWSTR out, DWORD size) {
  return GetModuleFileNameW(ZE_THIS_MODULE(), out, size);
}

// An address inside this module.
extern "C" ZE_EXPORT const void* ZePfTestAddress() { return reinterpret_cast<const void*>(&ZePfTestAnswer); }

namespace {
// A function the next DLL_PROCESS_DETACH calls once, in the detaching
// thread, before the loader drops the module.
void (*g_onDetach)() = nullptr;
}  // namespace

extern "C" ZE_EXPORT void ZePfTestOnDetach(void (*hook)()) { g_onDetach = hook; }

extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH && g_onDetach) {
    void (*hook)() = g_onDetach;
    g_onDetach = nullptr;
    hook();
  }
  WCHAR own[MAX_PATH];
  if (reason == DLL_PROCESS_ATTACH && GetModuleFileNameW(instance, own, MAX_PATH) == 0)
    OutputDebugStringA("fixture without its path: ");
#ifdef ZE_FIXTURE_REFUSES
  if (reason == DLL_PROCESS_ATTACH) {
    OutputDebugStringA("fixture refuses\n");
    return FALSE;
  }
#endif
  OutputDebugStringA(reason == DLL_PROCESS_ATTACH ? "fixture attach\n"
                     : reason == DLL_PROCESS_DETACH ? "fixture detach\n"
                                                    : "fixture other\n");
  return TRUE;
}

// A fault this module detects, raised as a structured exception.
extern "C" ZE_EXPORT void ZePfTestFault(ULONG_PTR detail) {
  const ULONG_PTR args[2] = {1, detail};
  RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 2, args);
}

// The no-sheet path of a user-interface module: a DEVMODE of 300 bytes
// whose first byte counts the calls.
extern "C" ZE_EXPORT LONG DrvDocumentPropertySheets(void* sheet_info, LONG_PTR lparam) {
  if (sheet_info || !lparam) return -1;
  auto* header = reinterpret_cast<BYTE*>(lparam);
  // cbOut at 40 and fMode at 44 of the 64-bit header; pdmOut at 32.
  auto* cb_out = reinterpret_cast<DWORD*>(header + 40);
  auto* out = *reinterpret_cast<BYTE**>(header + 32);
  if (*reinterpret_cast<DWORD*>(header + 44) == 0 || !out) {
    *cb_out = 300;
    return 300;
  }
  out[0] = static_cast<BYTE>(out[0] + 1);
  return 1;
}
