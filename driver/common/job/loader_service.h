#pragma once
// The density-calibration loader service the colour download's sensor
// needs, as both drivers register it: made when missing (its program's
// path quoted), one REG_DWORD value 1 per driver under its key, started
// when not running.

#include <string>

#include "platform/base/types.h"
#include "platform/system/services.h"

// The key under HKLM that lists the drivers using the service, when the
// data file names none.
constexpr char16_t kDcsLoaderDefaultKey[] = u"Software\\Zepdata\\DCSLoader";

struct LoaderServiceNames {
  std::u16string service, display, key;
};

// 1 when the service exists and `driver`'s value is set; 0 when the service
// manager cannot be opened, the service cannot be made or the value cannot
// be written. A service made by this call goes again when the value cannot
// be written, so a failure leaves nothing behind. `program` is the
// executable's full path, unquoted.
int RegisterLoaderService(const LoaderServiceNames& names, const std::u16string& program, LPCWSTR driver);

// Closes a service-manager handle when it goes.
class ScHandle {
 public:
  explicit ScHandle(SC_HANDLE h = nullptr) : h_(h) {}
  ~ScHandle() {
    if (h_) CloseServiceHandle(h_);
  }
  ScHandle(const ScHandle&) = delete;
  ScHandle& operator=(const ScHandle&) = delete;
  void reset(SC_HANDLE h) {
    if (h_) CloseServiceHandle(h_);
    h_ = h;
  }
  SC_HANDLE get() const { return h_; }

 private:
  SC_HANDLE h_;
};
