// Stand-in job-information watermark module (ZEBJWMK): whether the mark is
// on for a printer, the job's protection flag, and the protection record.
//
// ZE_STANDIN_WMK=off answers "off" (0) to JobInfoWMK_IsJobInfoWMK_ONW and to
// the protection query; =on answers 1; =record also fills a record with
// the text "CONFIDENTIAL <job id>". Unset: on, no record.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/types.h"
#include "platform/files/folders.h"
#include "platform/files/profile.h"

namespace {

struct Record {
  const WCHAR* text;
  const WCHAR* faceName;
  SHORT size, angle, weight;
  BYTE italic, pad23, charSet, pad25;
  SHORT density;
  DWORD colour;
  SHORT position, xOffset, yOffset, lineSpacing;
};
static_assert(sizeof(Record) == 40);

std::string Mode() {
  const char* v = std::getenv("ZE_STANDIN_WMK");
  return v ? v : "on";
}

// The texts live after the record in the caller's block.
constexpr DWORD kTextChars = 32;
constexpr DWORD kBlock = sizeof(Record) + 2 * kTextChars * sizeof(WCHAR);

int Fill(DWORD jobId, void* buffer, DWORD size, DWORD* needed) {
  if (Mode() != "record") return 0;
  if (needed) *needed = kBlock;
  if (!buffer) return 0;
  if (size < kBlock) return 0;
  auto* r = static_cast<Record*>(buffer);
  auto* text = reinterpret_cast<WCHAR*>(r + 1);
  auto* face = text + kTextChars;
  std::string t = "CONFIDENTIAL " + std::to_string(jobId);
  for (size_t i = 0; i < t.size() && i + 1 < kTextChars; ++i) text[i] = static_cast<WCHAR>(t[i]);
  const char16_t kFace[] = u"DejaVu Sans";
  std::memcpy(face, kFace, sizeof kFace);
  r->text = text;
  r->faceName = face;
  r->size = 36;
  r->angle = 45;
  r->weight = 400;
  r->charSet = 1;
  r->density = 50;
  r->colour = 0;
  r->position = 4;
  return 1;
}

}  // namespace

extern "C" ZE_EXPORT int JobInfoWMK_IsJobInfoWMK_ONW(LPCWSTR printer) {
  if (!printer) return 0;
  return Mode() == "off" ? 0 : 1;
}

extern "C" ZE_EXPORT int JobInfoWMK_GetProtecInfoW(HANDLE, DWORD jobId, int mode, void* buffer, DWORD size,
                                                   DWORD* needed) {
  if (mode == 1 && !buffer && !needed) return Mode() == "off" ? 0 : 1;
  return Fill(jobId, buffer, size, needed);
}

extern "C" ZE_EXPORT int JobInfoWMK_GetProtecInfo2W(const void* job, LPCWSTR, int, void* buffer, DWORD size,
                                                    DWORD* needed) {
  DWORD id = 0;
  if (job) std::memcpy(&id, job, sizeof id);
  return Fill(id, buffer, size, needed);
}

// The module's settings dialog: no dialog here; the printer it was opened
// for is appended to the file ZE_STANDIN_WMK_SETTING names, and the answer
// is 1.
extern "C" ZE_EXPORT int JobInfoWMK_SettingW(void*, LPCWSTR printer) {
  const char* log = std::getenv("ZE_STANDIN_WMK_SETTING");
  if (!printer) return 0;
  if (log && *log) {
    if (FILE* f = std::fopen(log, "a")) {
      for (const WCHAR* c = printer; *c; ++c) std::fputc(*c < 0x80 ? static_cast<char>(*c) : '?', f);
      std::fputc('\n', f);
      std::fclose(f);
    }
  }
  return 1;
}
