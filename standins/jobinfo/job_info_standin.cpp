// Stand-in job-information module (built as ZEXAJOBI and as zrjobinf):
// "GetJobInfoCmd" answers PJL job attributes built from the request, and
// "GetPrintingApplication" names the program that prints.
//
// Request records (mode 0; mode 2 adds the application name):
//   char* printer name; char* capability-file path; i32 job id;
//   i32 pages per sheet; [char* application name;] i32 0
// The job-header monitor's request is mode 0 with a null path, pages 0 and
// 64 in place of the last 0; it gets one more line that says so.
// First call with a null buffer: 1 and the text size. Second call with a
// buffer of at least that size: the text (no terminator) and 0. Callers
// take the size answered and never read past it.
//
// ZE_STANDIN_JOBINFO=zero-size or =fail-fill makes the first or the second
// call fail, for tests of the caller's failure paths; =answer-3 answers 3
// to every mode 2 request (the caller is to ask again with mode 0).

#include <algorithm>
#include <cstddef>
#include <cstdio>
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
  if (mode == 0 && !r->capability_path && r->zero == 64) text += "@PJL JOBATTR=\"@MON=64\"\n";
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
  if (mode == 2 && FailureAsked("answer-3")) return 3;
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

// Bytes 0-59: the application's name; 60-119: its executable's file name;
// each zero-terminated. Here both come from the running program.
extern "C" ZE_EXPORT int GetPrintingApplication(int, char* buffer, DWORD* size) {
  constexpr DWORD kSize = 120, kHalf = 60;
  if (!buffer || !size || *size < kSize) return -1;
  std::string exe;
  if (const char* env = std::getenv("ZE_STANDIN_APPLICATION")) {
    exe = env;
  } else if (FILE* f = std::fopen("/proc/self/comm", "r")) {
    char name[64] = {};
    if (std::fgets(name, sizeof name, f)) exe = name;
    std::fclose(f);
    while (!exe.empty() && (exe.back() == '\n' || exe.back() == '\r')) exe.pop_back();
  }
  std::string app = exe.substr(0, exe.find('.'));
  std::memset(buffer, 0, kSize);
  std::memcpy(buffer, app.data(), std::min<size_t>(app.size(), kHalf - 1));
  std::memcpy(buffer + kHalf, exe.data(), std::min<size_t>(exe.size(), kHalf - 1));
  *size = kSize;
  return 0;
}

// Mode 4: the job-information command in the first buffer and the
// access-control data in the second, from the access-control request.
extern "C" ZE_EXPORT int GetJobInfoAccessCtrlCmd(int mode, const void* request, char* buffer1, DWORD* size1,
                                                 char* buffer2, DWORD* size2) {
  struct AccessRequest {
    const char* printer_name;
    const char* capability_path;
    LONG job_id;
    LONG pages_per_sheet;
    const char* application_name;
    LONG access_control;
    const char* auth_text1;
    const char* auth_text2;
    LONG zero;
  };
  static_assert(offsetof(AccessRequest, access_control) == 32 && offsetof(AccessRequest, zero) == 56);
  if (mode != 4 || !request || !size1 || !size2) return -1;
  const auto* r = static_cast<const AccessRequest*>(request);
  RequestMode2 app{r->printer_name, r->capability_path, r->job_id, r->pages_per_sheet, r->application_name, 0};
  const std::string command = JobInfoText(2, &app);
  const std::string access = "@PJL JOBATTR=\"@ACCS=" + std::to_string(r->access_control) + "\"\n@PJL JOBATTR=\"@AUTH=" +
                             Quoted(r->auth_text1, 64) + "\"\n";
  if (!buffer1 || !buffer2) {
    if (FailureAsked("zero-size")) return 0;
    *size1 = static_cast<DWORD>(command.size());
    *size2 = static_cast<DWORD>(access.size());
    return 1;
  }
  if (FailureAsked("fail-fill") || *size1 < command.size() || *size2 < access.size()) return -1;
  std::memcpy(buffer1, command.data(), command.size());
  std::memcpy(buffer2, access.data(), access.size());
  *size1 = static_cast<DWORD>(command.size());
  *size2 = static_cast<DWORD>(access.size());
  return 0;
}
