// Stand-in user-authentication module (ZEUAUTH): AUTH_packAndEncrypt packs
// the user, domain and mode into one line of text and scrambles the
// password with a fixed key; AUTH_freeBuffer frees what it returned.
//
// ZE_STANDIN_AUTH_LOG names a file that receives one line per call with the
// inputs the caller chose (user, domain, mode, logon flag) and whether a
// password came: never the password itself.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/types.h"

extern "C" ZE_EXPORT int AUTH_packAndEncrypt(const char* user, const char* password, const char* domain, int mode,
                                             int logon, char** result) {
  if (!user || !password || !domain || !result) return -1;
  if (const char* log = std::getenv("ZE_STANDIN_AUTH_LOG"))
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "user=%s domain=%s mode=%d logon=%d password=%s\n", user, domain, mode, logon,
                   *password ? "given" : "none");
      std::fclose(f);
    }
  std::string text = "UA1;" + std::string(domain) + ";" + user + ";" + std::to_string(mode) + ";";
  static const char kHex[] = "0123456789ABCDEF";
  for (const char* p = password; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p) ^ 0x5A;
    text += kHex[c >> 4];
    text += kHex[c & 15];
  }
  *result = static_cast<char*>(std::malloc(text.size() + 1));
  if (!*result) return -1;
  std::memcpy(*result, text.c_str(), text.size() + 1);
  return mode == 1 && logon ? 6 : 0;
}

extern "C" ZE_EXPORT void AUTH_freeBuffer(char** result) {
  if (!result || !*result) return;
  std::free(*result);
  *result = nullptr;
}

// The same source serves as the printer's user-authentication settings
// module (ZEUA, the capability file's UA_DLL): its defaults and its dialog
// over the DEVMODE's 332-byte block (a 32-bit mode, a 257-byte user field
// at 4, a 71-byte account field at 261).
//
// ZE_STANDIN_UA scripts the dialog: "cancel" answers 0 and leaves the
// block; "accept:TEXT" (or unset: "accept") writes TEXT into the account
// field and answers 1. ZE_STANDIN_UA_USER names the default user ("guest"
// unset). ZE_STANDIN_UA_LOG receives one line per call.

namespace {

constexpr size_t kUserAt = 4, kUserBytes = 257, kAccountAt = 261, kAccountBytes = 71;

void Log(const std::string& line) {
  if (const char* log = std::getenv("ZE_STANDIN_UA_LOG"))
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
}

void PutText(unsigned char* block, size_t at, size_t room, const std::string& text) {
  std::memset(block + at, 0, room);
  std::memcpy(block + at, text.data(), std::min(text.size(), room - 1));
}

std::string TextAt(const unsigned char* block, size_t at, size_t room) {
  const char* p = reinterpret_cast<const char*>(block + at);
  return std::string(p, strnlen(p, room));
}

}  // namespace

extern "C" ZE_EXPORT int ZEUA_GetDefaultSetting(const char* cap, const char* printer, void* block) {
  if (!cap || !printer || !block) return 0;
  auto* b = static_cast<unsigned char*>(block);
  const char* user = std::getenv("ZE_STANDIN_UA_USER");
  const int mode = 1;
  std::memcpy(b, &mode, sizeof mode);
  PutText(b, kUserAt, kUserBytes, user ? user : "guest");
  Log(std::string("defaults cap=") + cap + " printer=" + printer);
  return 1;
}

extern "C" ZE_EXPORT int ZEUA_DispUserAuthUI(void* window, const char* cap, const char* printer, void* block) {
  if (!cap || !printer || !block) return 0;
  auto* b = static_cast<unsigned char*>(block);
  const char* script = std::getenv("ZE_STANDIN_UA");
  const std::string answer = script ? script : "accept";
  Log(std::string("dialog window=") + (window ? "yes" : "none") + " cap=" + cap + " printer=" + printer +
      " user=" + TextAt(b, kUserAt, kUserBytes) + " answer=" + answer.substr(0, answer.find(':')));
  if (answer.rfind("accept", 0) != 0) return 0;
  const size_t colon = answer.find(':');
  PutText(b, kAccountAt, kAccountBytes, colon == std::string::npos ? "" : answer.substr(colon + 1));
  return 1;
}
