/*
 * Counts open activations atomically, hands out cookies that rise from 1, and refuses a
 * deactivation when none is open.
 */
#include "platform/ui/theme.h"

#include <atomic>

namespace {
std::atomic<int> g_open{0};
std::atomic<ULONG_PTR> g_next{1};
}  // namespace

BOOL ActivateActCtx(HANDLE, ULONG_PTR* cookie) {
  if (cookie) *cookie = g_next++;
  ++g_open;
  return TRUE;
}

BOOL DeactivateActCtx(DWORD, ULONG_PTR) {
  if (g_open.load() <= 0) return FALSE;
  --g_open;
  return TRUE;
}

namespace ze::ui {
int OpenActivationCount() { return g_open.load(); }
}  // namespace ze::ui
