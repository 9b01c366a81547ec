#pragma once
// The caller of the job-information module (the module the capability key
// JobInfoDll names): loaded for the one call, then unloaded.

#include "platform/base/types.h"

// GetPrintingApplication's record: bytes 0-59 the application's name,
// bytes 60-119 the file name of its executable, each zero-terminated.
constexpr DWORD kPrintingApplicationBytes = 120;
constexpr DWORD kPrintingExecutableAt = 60;

// Fills `record` through the module's GetPrintingApplication; TRUE when it
// answered 0. Otherwise (no module, no entry, another answer) the record is
// all zero and FALSE. Both texts end within their halves either way.
BOOL CallJobInfoModule(LPCWSTR modulePath, char (&record)[kPrintingApplicationBytes]);

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The request records of GetJobInfoCmd (mode 0 and mode 2, with the
// application's name) and GetJobInfoAccessCtrlCmd (mode 4). Texts are ANSI.
struct JobInfoRequest {
  const char* printerName;     // at most 512 bytes
  const char* capabilityPath;  // at most 260 bytes
  LONG jobId;
  LONG pagesPerSheet;
  LONG zero;
};
struct JobInfoRequestWithApp {
  const char* printerName;
  const char* capabilityPath;
  LONG jobId;
  LONG pagesPerSheet;
  const char* applicationName;  // at most 64 bytes
  LONG zero;
};
struct JobInfoAccessRequest {
  const char* printerName;
  const char* capabilityPath;
  LONG jobId;
  LONG pagesPerSheet;
  const char* applicationName;
  LONG accessControl;        // 1 when on
  const char* userAuthText1;
  const char* userAuthText2;
  LONG zero;
};
static_assert(sizeof(JobInfoRequest) == 32 && sizeof(JobInfoRequestWithApp) == 40);
static_assert(offsetof(JobInfoRequest, jobId) == 16 && offsetof(JobInfoRequest, zero) == 24);
static_assert(offsetof(JobInfoRequestWithApp, applicationName) == 24 && offsetof(JobInfoRequestWithApp, zero) == 32);
static_assert(offsetof(JobInfoAccessRequest, accessControl) == 32 && offsetof(JobInfoAccessRequest, userAuthText1) == 40);
static_assert(offsetof(JobInfoAccessRequest, zero) == 56);

// GetJobInfoCmd in its two calls: mode 2 (`request` a JobInfoRequestWithApp)
// or 0 (a JobInfoRequest); `extra` bytes beyond the size asked are
// allocated (zeroed) as the caller's protocol wants. `out` holds the size
// the module answered. False (out empty) for a missing module or export, a
// first call that is not 1 with a size, a second that is not 0.
bool CallJobInfoCmd(LPCWSTR modulePath, int mode, const void* request, size_t extra, std::vector<BYTE>& out);
// GetJobInfoAccessCtrlCmd (mode 4): the job-information command and the
// access-control data, each at the size the module answered.
bool CallJobInfoAccessCtrlCmd(LPCWSTR modulePath, const JobInfoAccessRequest& request, std::vector<BYTE>& command,
                              std::vector<BYTE>& access);

// The job-information watermark module's JobInfoWMK_IsJobInfoWMK_ONW:
// whether the mark is on for the printer (0 off), -1 without the module or
// its export.
int JobInfoWatermarkIsOn(LPCWSTR modulePath, LPCWSTR printerName);
