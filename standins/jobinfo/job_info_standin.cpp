// Stand-in job-information module: "GetJobInfoCmd" answers PJL job
// attributes built from the request.
//
// Request records (mode 0; mode 2 adds the application name):
//   char* printer name; char* capability-file path; i32 job id;
//   i32 pages per sheet; [char* application name;] i32 0
// First call with a null buffer: 1 and the text size. Second call with a
// buffer of at least that size: the text (no terminator) and 0.
//
// ZE_STANDIN_JOBINFO=zero-size or =fail-fill makes the first or the second
// call fail, for tests of the caller's failure paths.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/types.h"

namespace {

struct RequestMode0 {
  const char* printer_name;
  const char* capability_path;
  LONG job_id;
  LONG pages_per_sheet;
  LONG zero;
};
static_assert(offsetof(RequestMode0, job_id) == 2 * sizeof(void*));
static_assert(offsetof(RequestMode0, zero) == 2 * sizeof(void*) + 8);

struct RequestMode2 {
  const char* printer_name;
  const char* capability_path;
  LONG job_id;
  LONG pages_per_sheet;
  const char* application_name;
  LONG zero;
};
static_assert(offsetof(RequestMode2, application_name) == 2 * sizeof(void*) + 8);

// A PJL string value: quotes and control bytes would end the line or the
// string early.
std::string Quoted(const char* text, size_t max) {
  std::string out;
  for (size_t i = 0; text && text[i] && i < max; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out.push_back(c < 0x20 || c == '"' || c == 0x7F ? '_' : static_cast<char>(c));
  }
  return out;
}

std::string JobInfoText(int mode, const void* request) {
  const auto* r = static_cast<const RequestMode0*>(request);
  std::string text;
  text += "@PJL JOBATTR=\"@JOBID=" + std::to_string(r->job_id) + "\"\n";
  text += "@PJL JOBATTR=\"@PRNM=" + Quoted(r->printer_name, 512) + "\"\n";
  text += "@PJL JOBATTR=\"@NUP=" + std::to_string(r->pages_per_sheet) + "\"\n";
  if (mode == 2) {
    const auto* r2 = static_cast<const RequestMode2*>(request);
    text += "@PJL JOBATTR=\"@APPN=" + Quoted(r2->application_name, 260) + "\"\n";
  }
  return text;
}

bool FailureAsked(const char* which) {
  const char* v = std::getenv("ZE_STANDIN_JOBINFO");
  return v && std::strcmp(v, which) == 0;
}

}  // namespace

extern "C" ZE_EXPORT int GetJobInfoCmd(int mode, const void* request, char* buffer, DWORD* size) {
  if (!request || !size || (mode != 0 && mode != 2)) return -1;
  const std::string text = JobInfoText(mode, request);
  if (!buffer) {
    if (FailureAsked("zero-size")) return 0;
    *size = static_cast<DWORD>(text.size());
    return 1;
  }
  if (FailureAsked("fail-fill")) return -1;
  if (*size < text.size()) {
    *size = static_cast<DWORD>(text.size());
    return 1;
  }
  std::memcpy(buffer, text.data(), text.size());
  *size = static_cast<DWORD>(text.size());
  return 0;
}

// "GetPrintingApplication" (0, buffer, size in/out): the file name of the
// program that prints, NUL-terminated, cut to the buffer. The stand-in's
// program is the process's own; ZE_STANDIN_PRINTING_APP names another, for
// tests of the callers' special cases. FALSE without a buffer.
extern "C" ZE_EXPORT BOOL WINAPI GetPrintingApplication(DWORD, char* buffer, DWORD* size) {
  if (!buffer || !size || !*size) return FALSE;
  std::string name;
  if (const char* forced = std::getenv("ZE_STANDIN_PRINTING_APP")) {
    name = forced;
  } else {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
      exe[n] = 0;
      const char* slash = std::strrchr(exe, '/');
      name = slash ? slash + 1 : exe;
    }
  }
  const size_t n = std::min<size_t>(name.size(), *size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  *size = static_cast<DWORD>(n + 1);
  return TRUE;
}
