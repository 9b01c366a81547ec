#include "driver/pcl/ui/job_texts.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "driver/common/job/pjl_text.h"
#include "driver/core/lookups.h"
#include "platform/net/hosts.h"
#include "platform/strings/wide.h"

namespace {

constexpr size_t kEscapedMax = kJobTextBytes - 1;
constexpr int kJobTextChars = 64;
constexpr size_t kPortChars = 31;
constexpr size_t kDocumentNameBytes = 80;

size_t Emit(const std::string& text, char* out) {
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return text.size();
}

std::u16string_view Front(LPCWSTR text, size_t max) {
  return text ? std::u16string_view(text, wcsnlen(text, max)) : std::u16string_view();
}

}  // namespace

void BlankControlCharsW(WCHAR* text) {
  if (!text) return;
  for (; *text; ++text)
    if (*text < 256 && ((*text < 0x20 && *text != u'\t') || (*text >= 0x7F && *text < 0xA0) || *text == u'"'))
      *text = u' ';
}

size_t MbcsSafeLength(char* buffer, size_t length) { return SanitizeDocumentName(buffer, length); }

size_t EscapeJobTextAnsi(const char* text, size_t length, char* out) {
  return Emit(EscapePjlText(std::string_view(text, length), kEscapedMax, CP_ACP), out);
}

size_t EscapeJobTextUtf8(const char* text, size_t length, char* out) {
  return Emit(EscapePjlText(std::string_view(text, length), kEscapedMax, CP_UTF8), out);
}

size_t ConvertJobTextForPrinter(LPCWSTR text, char* out, LPCWSTR) {
  std::u16string_view front = Front(text, kJobTextChars);
  const bool japan = IsJapanCountry();
  std::string bytes = ze::Utf16ToCodePage(japan ? CP_ACP : CP_UTF8, front);
  return japan ? EscapeJobTextAnsi(bytes.data(), bytes.size(), out) : EscapeJobTextUtf8(bytes.data(), bytes.size(), out);
}

BOOL IsLocalPortName(LPCWSTR port) {
  if (!port) return FALSE;
  for (LPCWSTR p = port; *p; ++p) {
    WCHAR c = towupper_c(*p);
    if (c != u'C' && c != u'L' && c != u'U') continue;
    return _wcsnicmp(p, u"COM", 3) == 0 || _wcsnicmp(p, u"LPT", 3) == 0 || _wcsnicmp(p, u"USB", 3) == 0;
  }
  return FALSE;
}

BOOL GetHostAddressText(char* out, WSADATA* data) {
  if (!out || !data) return FALSE;
  BOOL made = FALSE;
  if (WSAStartup(0x0101, data) == 0) {
    char name[256];
    if (data->wVersion == 0x0101 && gethostname(name, sizeof name) == 0) {
      if (hostent* host = gethostbyname(name); host && host->h_addr_list[0] && host->h_length == 4) {
        const auto* a = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
        std::snprintf(out, 16, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
        made = TRUE;
      }
    }
  }
  WSACleanup();
  return made;
}

BOOL GetMacAddressText(WCHAR* out) {
  if (!out) return FALSE;
  LANA_ENUM lanas{};
  NCB ncb{};
  ncb.ncb_command = NCBENUM;
  ncb.ncb_buffer = reinterpret_cast<UCHAR*>(&lanas);
  ncb.ncb_length = sizeof lanas;
  if (Netbios(&ncb) != NRC_GOODRET) return FALSE;
  BOOL any = FALSE;
  for (UCHAR i = 0; i < lanas.length; ++i) {
    ncb = NCB{};
    ncb.ncb_command = NCBRESET;
    ncb.ncb_lana_num = lanas.lana[i];
    Netbios(&ncb);
    UCHAR status[600] = {};
    ncb = NCB{};
    ncb.ncb_command = NCBASTAT;
    ncb.ncb_lana_num = lanas.lana[i];
    std::memcpy(ncb.ncb_callname, "*               ", 16);
    ncb.ncb_buffer = status;
    ncb.ncb_length = sizeof status;
    if (Netbios(&ncb) != NRC_GOODRET) continue;
    char text[13];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", status[0], status[1], status[2], status[3], status[4],
                  status[5]);
    for (int k = 0; k < 13; ++k) out[k] = static_cast<WCHAR>(text[k]);
    any = TRUE;
  }
  return any;
}

std::string JobDocumentNameText(LPCWSTR document) {
  std::string ansi = ze::Utf16ToCodePage(CP_ACP, Front(document, SIZE_MAX));
  // A name too long for the field is cut, never inside a character.
  ansi.resize(FitPjlText(ansi, kDocumentNameBytes));
  ansi.resize(MbcsSafeLength(ansi.data(), ansi.size()));
  return ansi;
}

std::string JobPortText(LPCWSTR port, LPCWSTR modelName) {
  std::u16string name(Front(port, kPortChars));
  BlankControlCharsW(name.data());
  char out[kJobTextBytes];
  size_t n = ConvertJobTextForPrinter(name.c_str(), out, modelName);
  return std::string(out, n);
}

std::string JobHostText(LPCWSTR port, const std::string& portText) {
  if (!IsLocalPortName(port)) {
    WSADATA data{};
    char address[32] = {};
    if (GetHostAddressText(address, &data)) return std::string(address, strnlen(address, 31));
  }
  return portText;
}

std::string JobMacText() {
  WCHAR mac[32] = {};
  if (!GetMacAddressText(mac)) return "000000000000";
  mac[kPortChars] = 0;
  BlankControlCharsW(mac);
  return ze::Utf16ToCodePage(CP_ACP, Front(mac, kPortChars));
}
