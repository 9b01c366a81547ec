#include "platform/system/services.h"

#include <memory>
#include <mutex>
#include <string>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace {

struct Manager : ze::KernelObject {};
struct Service : ze::KernelObject {
  std::u16string name;
};

std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}

std::u16string Store() { return ze::files::ToWindowsPath(ze::files::MachineRoot() + "/services.ini"); }

// A service name is a section of the store: a bare name, no brackets.
bool IsServiceName(LPCWSTR name) {
  if (!name || !*name) return false;
  const std::u16string_view n(name);
  return ze::files::IsSafeFileName(n) && n.find_first_of(u"[]=;") == std::u16string_view::npos;
}

std::u16string Read(const std::u16string& name, LPCWSTR key) {
  WCHAR value[1024] = {};
  GetPrivateProfileStringW(name.c_str(), key, u"", value, 1024, Store().c_str());
  return value;
}
DWORD ReadNumber(const std::u16string& name, LPCWSTR key) {
  return static_cast<DWORD>(GetPrivateProfileIntW(name.c_str(), key, 0, Store().c_str()));
}
// Texts are stored inside a pair of quotes, which the profile reader takes
// off again: a quoted program path keeps its own.
void Write(const std::u16string& name, LPCWSTR key, std::u16string_view value) {
  const std::u16string quoted = u"\"" + std::u16string(value) + u"\"";
  WritePrivateProfileStringW(name.c_str(), key, quoted.c_str(), Store().c_str());
}
void WriteNumber(const std::u16string& name, LPCWSTR key, DWORD value) {
  Write(name, key, ze::Utf8ToUtf16(std::to_string(value)));
}
bool Exists(const std::u16string& name) { return !Read(name, u"BinaryPath").empty(); }

std::shared_ptr<Service> ServiceOf(SC_HANDLE handle) {
  auto s = ze::FindHandleAs<Service>(handle);
  if (!s) SetLastError(ERROR_INVALID_HANDLE);
  return s;
}

// Runs `f` on the name of the service behind the handle, under the lock;
// FALSE for a handle that is no service's or a service deleted since.
template <typename F>
BOOL OnLiveService(SC_HANDLE handle, F f) {
  auto s = ServiceOf(handle);
  if (!s) return FALSE;
  std::lock_guard<std::mutex> hold(Lock());
  if (!Exists(s->name)) {
    SetLastError(ERROR_SERVICE_MARKED_FOR_DELETE);
    return FALSE;
  }
  return f(s->name);
}

SC_HANDLE NewHandle(const std::u16string& name) {
  auto s = std::make_shared<Service>();
  s->name = name;
  return ze::AddHandle(s);
}

}  // namespace

SC_HANDLE OpenSCManagerW(LPCWSTR machine, LPCWSTR, DWORD) {
  if (machine && *machine) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return ze::AddHandle(std::make_shared<Manager>());
}

SC_HANDLE CreateServiceW(SC_HANDLE manager, LPCWSTR name, LPCWSTR displayName, DWORD, DWORD serviceType,
                         DWORD startType, DWORD errorControl, LPCWSTR binaryPath, LPCWSTR, LPDWORD, LPCWSTR, LPCWSTR,
                         LPCWSTR) {
  if (!ze::FindHandleAs<Manager>(manager)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!IsServiceName(name) || !binaryPath || !*binaryPath) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(Lock());
  const std::u16string n(name);
  if (Exists(n)) {
    SetLastError(ERROR_SERVICE_EXISTS);
    return nullptr;
  }
  Write(n, u"DisplayName", displayName ? displayName : name);
  Write(n, u"BinaryPath", binaryPath);
  WriteNumber(n, u"Type", serviceType);
  WriteNumber(n, u"Start", startType);
  WriteNumber(n, u"ErrorControl", errorControl);
  WriteNumber(n, u"State", SERVICE_STOPPED);
  WriteNumber(n, u"Starts", 0);
  return NewHandle(n);
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR name, DWORD) {
  if (!ze::FindHandleAs<Manager>(manager)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(Lock());
  if (!IsServiceName(name) || !Exists(name)) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return NewHandle(name);
}

BOOL QueryServiceStatus(SC_HANDLE handle, SERVICE_STATUS* status) {
  if (!status) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return OnLiveService(handle, [&](const std::u16string& name) {
    *status = SERVICE_STATUS{ReadNumber(name, u"Type"), ReadNumber(name, u"State"), 0, 0, 0, 0, 0};
    return TRUE;
  });
}

BOOL ChangeServiceConfigW(SC_HANDLE handle, DWORD serviceType, DWORD startType, DWORD errorControl,
                          LPCWSTR binaryPath, LPCWSTR, LPDWORD, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR displayName) {
  return OnLiveService(handle, [&](const std::u16string& name) {
    if (serviceType != SERVICE_NO_CHANGE) WriteNumber(name, u"Type", serviceType);
    if (startType != SERVICE_NO_CHANGE) WriteNumber(name, u"Start", startType);
    if (errorControl != SERVICE_NO_CHANGE) WriteNumber(name, u"ErrorControl", errorControl);
    if (binaryPath && *binaryPath) Write(name, u"BinaryPath", binaryPath);
    if (displayName) Write(name, u"DisplayName", displayName);
    return TRUE;
  });
}

BOOL StartServiceW(SC_HANDLE handle, DWORD, LPCWSTR*) {
  return OnLiveService(handle, [](const std::u16string& name) {
    if (ReadNumber(name, u"State") == SERVICE_RUNNING) {
      SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
      return FALSE;
    }
    WriteNumber(name, u"State", SERVICE_RUNNING);
    WriteNumber(name, u"Starts", ReadNumber(name, u"Starts") + 1);
    return TRUE;
  });
}

BOOL DeleteService(SC_HANDLE handle) {
  return OnLiveService(handle, [](const std::u16string& name) {
    return WritePrivateProfileStringW(name.c_str(), nullptr, nullptr, Store().c_str());
  });
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
  if (!ze::FindHandleAs<Manager>(handle) && !ze::FindHandleAs<Service>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return ze::RemoveHandle(handle) ? TRUE : FALSE;
}

namespace ze::system {

ServiceRecord RecordedService(std::u16string_view name) {
  ServiceRecord r;
  const std::u16string n(name);
  if (!IsServiceName(n.c_str())) return r;
  std::lock_guard<std::mutex> hold(Lock());
  if (!Exists(n)) return r;
  r.exists = true;
  r.displayName = Read(n, u"DisplayName");
  r.binaryPath = Read(n, u"BinaryPath");
  r.serviceType = ReadNumber(n, u"Type");
  r.startType = ReadNumber(n, u"Start");
  r.errorControl = ReadNumber(n, u"ErrorControl");
  r.starts = ReadNumber(n, u"Starts");
  r.running = ReadNumber(n, u"State") == SERVICE_RUNNING;
  return r;
}

}  // namespace ze::system
