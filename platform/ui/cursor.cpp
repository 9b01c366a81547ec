#include "platform/ui/cursor.h"

#include <atomic>

namespace {

std::atomic<HCURSOR> g_current{nullptr};

// Fixed handles for the shared cursors: nothing creates or destroys them.
HCURSOR SystemCursor(ULONG_PTR id) { return reinterpret_cast<HCURSOR>(0x7C000000u | id); }

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  const auto id = reinterpret_cast<ULONG_PTR>(name);
  return (id == 32512 || id == 32649) ? SystemCursor(id) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) { return g_current.exchange(cursor); }

HCURSOR GetCursor() { return g_current.load(); }
