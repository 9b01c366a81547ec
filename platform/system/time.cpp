/*
 * Breaks the shared clock's Unix milliseconds into SYSTEMTIME fields, in UTC or local time, and
 * leaves a null target alone.
 */
#include "platform/system/time.h"

#include <ctime>

#include "platform/sync/clock.h"

namespace {

void Fill(LPSYSTEMTIME out, LONGLONG unix_ms, bool local) {
  time_t seconds = static_cast<time_t>(unix_ms / 1000);
  struct tm t {};
  if (local)
    localtime_r(&seconds, &t);
  else
    gmtime_r(&seconds, &t);
  // struct tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024 and
  // 1.
  out->wYear = static_cast<WORD>(t.tm_year + 1900);
  out->wMonth = static_cast<WORD>(t.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  out->wDay = static_cast<WORD>(t.tm_mday);
  out->wHour = static_cast<WORD>(t.tm_hour);
  out->wMinute = static_cast<WORD>(t.tm_min);
  out->wSecond = static_cast<WORD>(t.tm_sec);
  out->wMilliseconds = static_cast<WORD>(unix_ms % 1000);
}

}  // namespace

void GetSystemTime(LPSYSTEMTIME time) {
  if (time) Fill(time, ze::sync::UnixTimeMs(), false);
}

void GetLocalTime(LPSYSTEMTIME time) {
  if (time) Fill(time, ze::sync::UnixTimeMs(), true);
}
