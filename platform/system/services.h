#pragma once
// The service control manager, as a recorder: services are created, opened,
// configured, started and deleted as the calls say, and kept in the machine
// root (services.ini, one section per service), but no program is ever run.
// A started service counts as running until it is deleted. Tests read what
// was recorded through ze::system::RecordedService.

#include <string>

#include "platform/base/types.h"

using SC_HANDLE = HANDLE;

struct SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
};
static_assert(sizeof(SERVICE_STATUS) == 28);

#define SC_MANAGER_ALL_ACCESS 0xF003Fu
#define SERVICE_ALL_ACCESS 0xF01FFu
#define SERVICE_WIN32_OWN_PROCESS 0x10u
#define SERVICE_AUTO_START 0x2u
#define SERVICE_DEMAND_START 0x3u
#define SERVICE_ERROR_NORMAL 0x1u
#define SERVICE_NO_CHANGE 0xFFFFFFFFu
#define SERVICE_STOPPED 0x1u
#define SERVICE_RUNNING 0x4u
#define ERROR_SERVICE_DOES_NOT_EXIST 1060L
#define ERROR_SERVICE_ALREADY_RUNNING 1056L
#define ERROR_SERVICE_EXISTS 1073L
#define ERROR_SERVICE_MARKED_FOR_DELETE 1072L

// Null with the last error set when the database cannot be reached (a
// machine name other than this one).
SC_HANDLE OpenSCManagerW(LPCWSTR machine, LPCWSTR database, DWORD access);
// Null with ERROR_SERVICE_EXISTS for a name in use, ERROR_INVALID_NAME for
// a name that cannot be a section or a missing binary path.
SC_HANDLE CreateServiceW(SC_HANDLE manager, LPCWSTR name, LPCWSTR displayName, DWORD access, DWORD serviceType,
                         DWORD startType, DWORD errorControl, LPCWSTR binaryPath, LPCWSTR loadOrderGroup,
                         LPDWORD tagId, LPCWSTR dependencies, LPCWSTR account, LPCWSTR password);
// Null with ERROR_SERVICE_DOES_NOT_EXIST when there is none.
SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR name, DWORD access);
BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);
// Values SERVICE_NO_CHANGE and null strings leave a setting as it was.
BOOL ChangeServiceConfigW(SC_HANDLE service, DWORD serviceType, DWORD startType, DWORD errorControl,
                          LPCWSTR binaryPath, LPCWSTR loadOrderGroup, LPDWORD tagId, LPCWSTR dependencies,
                          LPCWSTR account, LPCWSTR password, LPCWSTR displayName);
// Records the start; FALSE with ERROR_SERVICE_ALREADY_RUNNING when running.
BOOL StartServiceW(SC_HANDLE service, DWORD argc, LPCWSTR* argv);
BOOL DeleteService(SC_HANDLE service);
BOOL CloseServiceHandle(SC_HANDLE handle);

namespace ze::system {

struct ServiceRecord {
  bool exists = false;
  std::u16string displayName, binaryPath;
  DWORD serviceType = 0, startType = 0, errorControl = 0;
  DWORD starts = 0;  // how often it was started
  bool running = false;
};
ServiceRecord RecordedService(std::u16string_view name);

}  // namespace ze::system
