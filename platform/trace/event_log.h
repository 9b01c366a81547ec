#pragma once
// The event log: each reported event is appended as one line to
// <machine root>/eventlog/Application.log (time, source, type, category,
// event id, the strings; tabs, line breaks and backslashes escaped), and
// handed to a test sink when one is installed.

#include <functional>
#include <string>
#include <vector>

#include "platform/base/types.h"

#define EVENTLOG_SUCCESS 0x0000u
#define EVENTLOG_ERROR_TYPE 0x0001u
#define EVENTLOG_WARNING_TYPE 0x0002u
#define EVENTLOG_INFORMATION_TYPE 0x0004u

typedef void* PSID;

// Only the local machine (a null server) has a log: another server name
// fails with ERROR_INVALID_PARAMETER, as does an empty source.
HANDLE RegisterEventSourceW(LPCWSTR server, LPCWSTR source);
BOOL DeregisterEventSource(HANDLE log);
BOOL ReportEventW(HANDLE log, WORD type, WORD category, DWORD event_id, PSID user, WORD string_count,
                  DWORD data_size, LPCWSTR* strings, LPVOID data);

namespace ze::eventlog {

struct Event {
  std::u16string source;
  WORD type = 0;
  WORD category = 0;
  DWORD id = 0;
  std::vector<std::u16string> strings;
  std::vector<BYTE> data;
};

// For tests: every event also goes to `sink`; an empty function removes it.
void SetSink(std::function<void(const Event&)> sink);
// The log file (native).
std::string LogFile();

}  // namespace ze::eventlog
