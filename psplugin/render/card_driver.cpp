/*
 * Puts two questions to the card-reader module named in the capability file: whether the card
 * reader is in use, and what data the card holds. Both go through LoadCardModule, pass the driver
 * name and capability path as single-byte text, and free the module before returning. Nothing is
 * kept between calls, so each answer is fresh and costs a load.
 */
#include "psplugin/render/card_driver.h"

#include <vector>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/protect/protect.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/render/dependent_files.h"

namespace {

constexpr size_t kDriverNameBytes = 220;
constexpr size_t kCapabilityPathBytes = 260;

typedef BOOL(WINAPI* QueryCardDriverFn)(LPCSTR driver_name, LPCSTR capability_file);
typedef BOOL(WINAPI* GetCardDataFn)(LPCSTR driver_name, LPCSTR capability_file, BYTE* data, DWORD* size);
constexpr DWORD kCardDataBytes = 33;

}  // namespace

std::string DriverNameA(HANDLE printer) {
  std::vector<BYTE> info = DriverInfoOf(printer, 1);
  if (info.empty()) return std::string();
  // `name` points into `info`, so it is converted before the buffer goes.
  const LPCWSTR name = reinterpret_cast<const DRIVER_INFO_1W*>(info.data())->pName;
  return name ? ze::Utf16ToCodePage(CP_ACP, name, kDriverNameBytes) : std::string();
}

namespace {

// The card-reader module, loaded for one question; null when the key or
// the module is missing.
HMODULE LoadCardModule(HANDLE printer, const std::u16string& capability_file) {
  const std::u16string module_name = ReadCapabilityString(printer, capability_file, u"CARD_DLL");
  // The name is joined to the driver directory, so anything but a plain file name is refused.
  if (module_name.empty() || !ze::files::IsSafeFileName(module_name)) return nullptr;
  const std::u16string directory = DriverFileDirectory();
  if (directory.empty()) return nullptr;
  return LoadLibraryW((directory + u"\\" + module_name).c_str());
}

}  // namespace

// On false, `data` keeps what the caller had in it.
bool GetCardDataFromDll(HANDLE printer, const std::u16string& capability_file, std::string& data) {
  HMODULE module = LoadCardModule(printer, capability_file);
  if (!module) return false;
  bool read = false;
  if (auto get = reinterpret_cast<GetCardDataFn>(GetProcAddress(module, "GetCardData"))) {
    const std::string driver = DriverNameA(printer);
    const std::string capability = ze::Utf16ToCodePage(CP_ACP, capability_file, kCapabilityPathBytes);
    BYTE buffer[kCardDataBytes] = {};
    // Goes in as the room available and comes back as the module's count: 20 yields 20 bytes, 40
    // is cut to 33.
    DWORD size = kCardDataBytes;
    if (get(driver.c_str(), capability.c_str(), buffer, &size)) {
      // The module's size is not trusted beyond the buffer it was given.
      data.assign(reinterpret_cast<const char*>(buffer), size < kCardDataBytes ? size : kCardDataBytes);
      read = true;
    }
    // Wipes the card data whether or not the call succeeded; a plain memset on a dying buffer
    // could be optimised away.
    SecureZeroMemory(buffer, sizeof buffer);
  }
  FreeLibrary(module);
  return read;
}

BOOL IsCardDriverActive(HANDLE printer, const std::u16string& capability_file) {
  HMODULE module = LoadCardModule(printer, capability_file);
  if (!module) return 0;
  BOOL active = 0;
  if (auto query = reinterpret_cast<QueryCardDriverFn>(GetProcAddress(module, "QueryCardDriver"))) {
    const std::string driver = DriverNameA(printer);
    const std::string capability = ze::Utf16ToCodePage(CP_ACP, capability_file, kCapabilityPathBytes);
    // The module's own value is passed on, so test for non-zero and not for 1.
    active = query(driver.c_str(), capability.c_str());
  }
  FreeLibrary(module);
  return active;
}
