// Stand-in of the maker's network-port module: which printers are network
// printers and their address, from ZRHCWNXT.ini beside the module, section
// [NetworkPrinters]: <printer name>=<address>[:<port>].

#include <cstring>
#include <string>

#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/strings/wide.h"

namespace {

std::string AddressOf(const char* printer) {
  if (!printer || !*printer) return {};
  WCHAR path[1024];
  DWORD n = GetModuleFileNameW(ZE_THIS_MODULE(), path, 1024);
  std::u16string file(path, n);
  size_t cut = file.find_last_of(u'\\');
  if (cut == std::u16string::npos) return {};
  file = file.substr(0, cut) + u"\\ZRHCWNXT.ini";
  WCHAR text[260];
  GetPrivateProfileStringW(u"NetworkPrinters", ze::Utf8ToUtf16(printer).c_str(), u"", text, 260, file.c_str());
  return ze::Utf16ToUtf8(text);
}

}  // namespace

extern "C" ZE_EXPORT BOOL IsValidPort(const char* printer) { return !AddressOf(printer).empty(); }

extern "C" ZE_EXPORT BOOL GetIPAddress(const char* printer, char* buffer, DWORD size) {
  std::string address = AddressOf(printer);
  if (address.empty() || !buffer || address.size() >= size) return FALSE;
  std::memcpy(buffer, address.c_str(), address.size() + 1);
  return TRUE;
}
