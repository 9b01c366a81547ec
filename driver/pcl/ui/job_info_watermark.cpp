/*
 * Gets a job's information record from an outside module and prepares the text and brush rows for
 * drawing it. Both Create functions find the module's path, load it if its file exists, look up
 * one export and pass it to Fetch. The block returned belongs to the caller until
 * FreeJobInfoWatermark; no module, no export or a refused call gives null. The text and dither
 * functions need no module and share no state.
 */
#include "driver/pcl/ui/job_info_watermark.h"

#include <ctime>
#include <cstdio>
#include <string>

#include "driver/core/cap_ini.h"
#include "platform/files/paths.h"
#include "platform/gdi/ordered_dither.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/strings/wide.h"

namespace {

typedef int(WINAPI* PFN_GetProtecInfo)(HANDLE printer, DWORD jobId, int mode, void* buffer, DWORD size, DWORD* needed);
typedef int(WINAPI* PFN_GetProtecInfo2)(const JOB_INFO_1W* job, LPCWSTR printerName, int mode, void* buffer,
                                        DWORD size, DWORD* needed);

// Loaded only where its file is.
class Module : public ze::LoadedModule {
 public:
  explicit Module(LPCWSTR path) : LoadedModule(ModuleFileExists(path) ? LoadLibraryW(path) : nullptr) {}
};

// Two calls: the size, then the record in a block of that size.
template <typename Call>
JobInfoWatermark* Fetch(Call call) {
  // The first call's result is ignored; only the size it reports counts. A size below the record's
  // is refused, a larger one is kept whole. The block frees itself on failure, and release() hands
  // it to the caller on success.
  DWORD needed = 0;
  call(nullptr, 0, &needed);
  if (needed < sizeof(JobInfoWatermark)) return nullptr;
  ze::GlobalBlock block(GlobalAlloc(GPTR, needed));
  if (!block || !call(block.get(), needed, &needed)) return nullptr;
  return static_cast<JobInfoWatermark*>(block.release());
}

}  // namespace

BOOL ModuleFileExists(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  if (FileExists(path)) return TRUE;
  std::u16string p(path);
  // The comparison ignores case: "MARK.dll" is also looked for as "MARK.so". A name without that
  // ending gets ".so" appended.
  if (p.size() > 4 && ze::EqualsNoCase(std::u16string_view(p).substr(p.size() - 4), u".DLL"))
    p.resize(p.size() - 4);
  p += u".so";
  return FileExists(p.c_str());
}

void JobInfoWatermarkModulePath(HANDLE printer, LPCWSTR driverName, LPWSTR out, DWORD size) {
  // Emptied first, so that a lookup that writes nothing leaves an empty path, which
  // ModuleFileExists refuses.
  if (out && size) *out = 0;
  GetJobInfoWmkPath(printer, driverName, out, size);
}

JobInfoWatermark* CreateJobInfoWatermark(HANDLE printer, LPCWSTR driverName, DWORD jobId, DWORD flags) {
  // Bit 1 counts only together with bit 0: flags 2 gives no record, 3 asks with mode 2, 0 and 1
  // with mode 0.
  if ((flags & 2) && !(flags & 1)) return nullptr;
  const int mode = (flags & 3) == 3 ? 2 : 0;
  WCHAR path[MAX_PATH];
  JobInfoWatermarkModulePath(printer, driverName, path, MAX_PATH);
  Module m(path);
  auto get = m.Export<PFN_GetProtecInfo>("JobInfoWMK_GetProtecInfoW");
  if (!get) return nullptr;
  return Fetch([&](void* b, DWORD s, DWORD* n) { return get(printer, jobId, mode, b, s, n); });
}

JobInfoWatermark* CreateJobInfoWatermarkFromJob(HANDLE printer, LPCWSTR driverName, LPCWSTR printerName,
                                                const JOB_INFO_1W& job) {
  WCHAR path[MAX_PATH];
  JobInfoWatermarkModulePath(printer, driverName, path, MAX_PATH);
  Module m(path);
  auto get = m.Export<PFN_GetProtecInfo2>("JobInfoWMK_GetProtecInfo2W");
  if (!get) return nullptr;
  return Fetch([&](void* b, DWORD s, DWORD* n) { return get(&job, printerName, 0, b, s, n); });
}

void FreeJobInfoWatermark(JobInfoWatermark* record) {
  if (record) GlobalFree(record);
}

void FormatJobInfoText(const JOB_INFO_1W& job, WCHAR (&out)[64], DWORD flags) {
  std::u16string text;
  if ((flags & 1) && job.pUserName) text += std::u16string(job.pUserName) + u" ";
  if ((flags & 2) && job.pDocument) text += std::u16string(job.pDocument) + u" ";
  if (flags & 0xC) {
    // Submitted is in UTC: timegm turns it into a time value, localtime_r into local time. tm
    // counts years from 1900 and months from 0.
    std::tm utc{};
    utc.tm_year = job.Submitted.wYear - 1900;
    utc.tm_mon = job.Submitted.wMonth - 1;
    utc.tm_mday = job.Submitted.wDay;
    utc.tm_hour = job.Submitted.wHour;
    utc.tm_min = job.Submitted.wMinute;
    utc.tm_sec = job.Submitted.wSecond;
    std::time_t t = timegm(&utc);
    std::tm local{};
    localtime_r(&t, &local);
    char b[32];
    if (flags & 4) {
      std::snprintf(b, sizeof b, "%04d/%02d/%02d ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
      text += ze::Utf8ToUtf16(b);
    }
    if (flags & 8) {
      std::snprintf(b, sizeof b, "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
      text += ze::Utf8ToUtf16(b);
    }
  }
  // Cut before the blank is removed, so a cut that ends on a blank loses it too.
  if (text.size() > 63) text.resize(63);
  if (!text.empty() && text.back() == u' ') text.pop_back();
  lstrcpynW(out, text.c_str(), 64);
}

void BuildDitherBrushPattern(int level, WORD (&pattern)[8]) {
  for (int y = 0; y < 8; ++y) {
    WORD row = 0;
    for (int x = 0; x < 8; ++x)
      if (level < 0 || level > 63 || ze::BayerRank(x, y, 3) >= level) row |= static_cast<WORD>(0x80 >> x);
    if (level < 0 || level > 63) row = 0;
    pattern[y] = row;
  }
}

int JobInfoWatermarkProtection(LPCWSTR modulePath, HANDLE printer, DWORD jobId) {
  Module m(modulePath);
  auto get = m.Export<PFN_GetProtecInfo>("JobInfoWMK_GetProtecInfoW");
  // Mode 1 takes no buffer: the return value is itself the answer.
  return get ? get(printer, jobId, 1, nullptr, 0, nullptr) : -1;
}
