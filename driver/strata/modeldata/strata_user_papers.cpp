/*
 * Keeps the one user paper list of the module as a global memory block and decides when to build
 * it again from the machine INI. Loading, refreshing, resetting and freeing each take the module
 * lock, since they may replace or drop the block that the queries read.
 */
#include <utility>

#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"

namespace {

ze::GlobalBlock g_userPapers;

void Replace(DWORD entryChars, DWORD definitionChars) {
  g_userPapers = BuildUserPaperListBlock(kStrataHighestBuiltInPaper, TRUE, entryChars, definitionChars);
}

}  // namespace

void StrataLoadUserPaperList() {
  ModuleLockHold hold;
  if (!g_userPapers) Replace(1024, 256);
}

void RefreshUserPaperList() {
  ModuleLockHold hold;
  LPCWSTR ini = MachineIniPath();
  // A call with all names null flushes the system's cached copy of the INI, so the number read
  // below is the current one.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, ini);
  WCHAR section[64] = {}, update[64] = {};
  LoadModuleString(kStrUserPaperSection, section, 64);
  LoadModuleString(kStrUserPaperUpdate, update, 64);
  const WORD number = static_cast<WORD>(GetPrivateProfileIntW(section, update, 0, ini));
  if (g_userPapers) {
    auto* h = static_cast<const UserPaperHeader*>(GlobalLock(g_userPapers.get()));
    // The answer is copied out so that the block is unlocked before Replace can free it.
    const bool same = h && h->updateNo.get() == number;
    if (h) GlobalUnlock(g_userPapers.get());
    if (same) return;
  }
  Replace(256, 128);
}

void StrataFreeUserPaperList() {
  ModuleLockHold hold;
  g_userPapers.reset();
}

// The block stays owned here: callers must not free the handle, and it ends with the next
// replacement or free.
HGLOBAL StrataUserPaperList() { return g_userPapers.get(); }

SHORT StrataQueryUserPaperList(const StrataModelCaps* caps, WORD request, void* out, WORD paperId, HMODULE strings) {
  return static_cast<SHORT>(QueryUserPaperBlock(g_userPapers.get(), StrataGetCustomSizeLimits(caps), request,
                                                static_cast<WORD*>(out), paperId, strings));
}

void StrataReloadUserPaperListForReset() {
  ModuleLockHold hold;
  LPCWSTR ini = MachineIniPath();
  WCHAR section[64] = {}, count[64] = {};
  LoadModuleString(kStrUserPaperSection, section, 64);
  LoadModuleString(kStrUserPaperCount, count, 20);
  // A missing count also reads as 0 and keeps the list.
  if (GetPrivateProfileIntW(section, count, 0, ini) == 0) return;
  ze::GlobalBlock fresh = BuildUserPaperListBlock(kStrataHighestBuiltInPaper, TRUE, 512, 256);
  if (fresh) g_userPapers = std::move(fresh);
}
