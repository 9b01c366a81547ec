/*
 * Tracks which input context each window has, storing only departures from the default.
 */
#include "platform/ui/input_method.h"

#include <map>
#include <mutex>

namespace {

HIMC const kDefaultContext = reinterpret_cast<HIMC>(static_cast<UINT_PTR>(0x1C00));

std::mutex g_lock;
std::map<HWND, HIMC> g_changed;  // windows whose context is not the default

// The caller must hold g_lock.
HIMC ContextOf(HWND window) {
  auto it = g_changed.find(window);
  return it == g_changed.end() ? kDefaultContext : it->second;
}

}  // namespace

HIMC ImmAssociateContext(HWND window, HIMC context) {
  if (!IsWindow(window)) return nullptr;
  std::lock_guard<std::mutex> l(g_lock);
  HIMC previous = ContextOf(window);
  // Restoring the default removes the entry; a null context is stored, which is how
  // HasInputContext recognises a window without input.
  if (context == kDefaultContext) g_changed.erase(window);
  else g_changed[window] = context;
  return previous;
}

namespace ze::ui {

bool HasInputContext(HWND window) {
  std::lock_guard<std::mutex> l(g_lock);
  return IsWindow(window) && ContextOf(window) != nullptr;
}

}  // namespace ze::ui
