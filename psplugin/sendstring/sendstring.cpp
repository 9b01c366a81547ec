// sendstring: the relay of the application-name hand-off. The application
// starts it when the rendering side can be reached only through a target it
// serves; the relay waits for the target, writes the text into it once and
// ends.
//
//   sendstring 0 TEXT TARGET [LIMIT]
//
// The first argument must be the number 0. TEXT goes in UTF-16 with its
// terminator, in one write, as soon as TARGET (which must exist) opens for
// writing; the tries end after LIMIT milliseconds (60000 by default). Every
// run ends with a 5-second pause and the exit code 0.

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/handles.h"
#include "platform/files/file_io.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"

namespace {

constexpr DWORD kDefaultLimitMs = 60000;
constexpr DWORD kOpenPauseMs = 500;
constexpr DWORD kRetryPauseMs = 50;
constexpr DWORD kFinalPauseMs = 5000;
constexpr size_t kNumberBytes = 20;

// The first token as a decimal number (at most 20 bytes of it).
unsigned long Number(const std::string& token) {
  return std::strtoul(token.substr(0, kNumberBytes).c_str(), nullptr, 10);
}

void Relay(const std::u16string& text, const std::u16string& target, DWORD limit) {
  const ULONGLONG start = GetTickCount64();
  HANDLE file = INVALID_HANDLE_VALUE;
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  while (GetTickCount64() - start < limit) {
    if (file == INVALID_HANDLE_VALUE) {
      file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
      Sleep(kOpenPauseMs);
      continue;
    }
    DWORD written = 0;
    if (WriteFile(file, text.c_str(), bytes, &written, nullptr) && written == bytes) break;
    Sleep(kRetryPauseMs);
    Sleep(kOpenPauseMs);
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> tokens(argv + 1, argv + argc);
  if (!tokens.empty() && Number(tokens[0]) == 0 && (tokens.size() == 3 || tokens.size() == 4)) {
    const DWORD limit = tokens.size() == 4 ? static_cast<DWORD>(Number(tokens[3])) : kDefaultLimitMs;
    Relay(ze::Utf8ToUtf16(tokens[1]), ze::Utf8ToUtf16(tokens[2]), limit);
  }
  Sleep(kFinalPauseMs);
  return 0;
}
