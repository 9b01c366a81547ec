#include "driver/pcl/ui/code_print_scramble.h"

#include <cstring>

#include "driver/core/language.h"
#include "platform/protect/protect.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"

const CodePrintScrambleSettings kCodePrintScramble = {'q', 0x1F, 0x00, 3};

namespace {

constexpr UINT kStrPasswordMissing = 4318;

BYTE Transform(BYTE b, int rotation) {
  const unsigned v = static_cast<BYTE>(~b);
  return static_cast<BYTE>((v << rotation | v >> (8 - rotation)) & 0xFF);
}

// The edit's text as ANSI bytes, whole characters only, at most 10 of them;
// the wide copy is wiped here, the caller wipes `out`.
size_t ReadAnsiPassword(HWND dialog, int editId, char out[kCodePrintPasswordBytes + 1]) {
  WCHAR wide[kCodePrintPasswordBytes + 2] = {};
  GetDlgItemTextW(dialog, editId, wide, static_cast<int>(kCodePrintPasswordBytes + 1));
  size_t used = 0;
  for (const WCHAR* c = wide; *c && used < kCodePrintPasswordBytes; ++c) {
    char bytes[4] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, c, 1, bytes, sizeof bytes, nullptr, nullptr);
    if (n <= 0 || used + static_cast<size_t>(n) > kCodePrintPasswordBytes) break;
    std::memcpy(out + used, bytes, static_cast<size_t>(n));
    used += static_cast<size_t>(n);
    SecureZeroMemory(bytes, sizeof bytes);
  }
  out[used] = 0;
  SecureZeroMemory(wide, sizeof wide);
  return used;
}

}  // namespace

void ScrambleCodePrintBytes(const char* plain, size_t length, BYTE out[kCodePrintScrambledChars],
                            const CodePrintScrambleSettings& settings) {
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < kCodePrintPasswordBytes; ++i) {
    BYTE b = i < length ? static_cast<BYTE>(plain[i]) : settings.pad;
    if (i < length && plain[i] == settings.letter) b = settings.replacement;
    const BYTE t = Transform(b, settings.rotation);
    out[2 * i] = static_cast<BYTE>(kHex[t >> 4]);
    out[2 * i + 1] = static_cast<BYTE>(kHex[t & 0x0F]);
  }
}

BOOL ScrambleCodePrintPassword(HWND dialog, UiState* state, BYTE* target, int editId) {
  char plain[kCodePrintPasswordBytes + 1] = {};
  const size_t length = ReadAnsiPassword(dialog, editId, plain);
  if (length == 0) {
    WCHAR text[256] = {};
    LoadResString(state ? state->strings : nullptr, kStrPasswordMissing, text, 256);
    MessageBoxW(dialog, text, nullptr, MB_ICONINFORMATION);
    SetFocus(GetDlgItem(dialog, editId));
    return FALSE;
  }
  ScrambleCodePrintBytes(plain, length, target);
  SecureZeroMemory(plain, sizeof plain);
  return TRUE;
}
