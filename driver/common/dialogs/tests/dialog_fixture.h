#pragma once
// What the dialog tests share: template items made in code and the bundled
// TrueType font registered for the run.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/core/tests/core_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace ze::testing {

inline ze::ui::DialogItem TestItem(DWORD id, WORD atom, DWORD style = 0) {
  ze::ui::DialogItem i;
  i.id = id;
  i.window_class.ordinal = atom;
  i.style = WS_CHILD | WS_VISIBLE | style;
  return i;
}
// An item of a class named, not predefined.
inline ze::ui::DialogItem TestItem(DWORD id, const char16_t* windowClass) {
  ze::ui::DialogItem i = TestItem(id, WORD{0});
  i.window_class = {windowClass, 0};
  return i;
}

// testdata/fonts/DejaVuSans.ttf, read once.
inline const std::vector<char>& DejaVuSansBytes() {
  static const std::vector<char> bytes = [] {
    std::ifstream in(SourceDir() + "/testdata/fonts/DejaVuSans.ttf", std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}
// The font registered; null when the file is missing.
inline HANDLE RegisterDejaVuSans() {
  std::vector<char>& bytes = const_cast<std::vector<char>&>(DejaVuSansBytes());
  DWORD count = 0;
  return bytes.empty() ? nullptr : AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &count);
}

}  // namespace ze::testing
