// Stand-in user-authentication module (ZEUAUTH): AUTH_packAndEncrypt packs
// the user, domain and mode into one line of text and scrambles the
// password with a fixed key; AUTH_freeBuffer frees what it returned.
//
// ZE_STANDIN_AUTH_LOG names a file that receives one line per call with the
// inputs the caller chose (user, domain, mode, logon flag) and whether a
// password came: never the password itself.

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
