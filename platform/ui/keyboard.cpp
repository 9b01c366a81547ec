/*
 * Keeps an atomic down flag per key code 0 to 255; other codes are ignored and read as up.
 */
#include "platform/ui/keyboard.h"

#include <atomic>

namespace ze::ui {
namespace {
std::atomic<bool> g_down[256];
}  // namespace

void SetKeyDown(int key, bool down) {
  if (key >= 0 && key < 256) g_down[key] = down;
}

}  // namespace ze::ui

SHORT GetKeyState(int key) {
  if (key < 0 || key >= 256) return 0;
  return ze::ui::g_down[key] ? static_cast<SHORT>(0x8000) : 0;
}
