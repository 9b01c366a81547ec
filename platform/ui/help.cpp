/*
 * Records help calls and answers them with placeholder windows. The log and both window handles
 * share one state under one lock, which is not recursive: Record and GetDesktopWindow take it
 * themselves, so HtmlHelpW calls them before locking.
 */
#include "platform/ui/help.h"

#include <mutex>

#include "platform/ui/window_object.h"

namespace ze::ui {
namespace {

struct Calls {
  std::mutex lock;
  std::vector<HelpCall> calls;
  HWND desktop = nullptr;
  HWND viewer = nullptr;
};
Calls& State() {
  // Never freed, so it stays usable while other statics are destroyed at exit.
  static auto* s = new Calls;
  return *s;
}

void Record(const HelpCall& c) {
  std::lock_guard<std::mutex> l(State().lock);
  State().calls.push_back(c);
}

}  // namespace

std::vector<HelpCall> TakeHelpCalls() {
  std::lock_guard<std::mutex> l(State().lock);
  std::vector<HelpCall> out;
  // Swapping hands over the log and empties it in one step.
  out.swap(State().calls);
  return out;
}

}  // namespace ze::ui

HWND GetDesktopWindow() {
  auto& s = ze::ui::State();
  std::lock_guard<std::mutex> l(s.lock);
  if (!s.desktop) s.desktop = ze::ui::CreateChild(nullptr, u"#32769", u"", 0, WS_VISIBLE);
  return s.desktop;
}

HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
  ze::ui::Record({true, caller, file ? file : u"", command, data});
  if (command == HH_CLOSE_ALL || !file || !*file) return nullptr;
  HWND desktop = GetDesktopWindow();
  auto& s = ze::ui::State();
  std::lock_guard<std::mutex> l(s.lock);
  // Created on the first request and reused for later files.
  if (!s.viewer) s.viewer = ze::ui::CreateChild(desktop, u"HH Parent", u"", 0, WS_VISIBLE);
  return s.viewer;
}

BOOL WinHelpW(HWND window, LPCWSTR file, UINT command, ULONG_PTR data) {
  ze::ui::Record({false, window, file ? file : u"", command, data});
  // HELP_QUIT succeeds even without a file.
  return command == HELP_QUIT || (file && *file) ? TRUE : FALSE;
}
