#pragma once
// Printer status codes: the five-digit codes printers report (PJL, SNMP) and
// the monitor's own, their printer-status bits and their class.

#include "platform/base/types.h"

// The monitor's own codes.
constexpr DWORD kStatusReady = 10001;
constexpr DWORD kStatusRequestFailed = 65537;  // the job-start request could not be written
constexpr DWORD kStatusNoAnswer = 65538;       // no device ID, or reads fail as not connected
constexpr DWORD kStatusNotIdentified = 0x20000;  // printer not identified during a poll cycle

// Classes. Stop classes make the status thread poll fast and failing writes
// give up; warning classes are what a warning display collects.
constexpr DWORD kClassNone = 0;
constexpr DWORD kClassInfo = 0x10000;
constexpr DWORD kClassWarning = 0x10001;
constexpr DWORD kClassWarningToner = 0x10002;
constexpr DWORD kClassStop = 0x100000;
constexpr DWORD kClassStopService = 0x1000000;

struct StatusClassEntry {
  DWORD code;
  DWORD bits;  // PRINTER_STATUS_*
  DWORD cls;
};
struct StatusRangeEntry {
  DWORD low;
  DWORD high;  // inclusive
  DWORD bits;
  DWORD cls;
};

inline bool IsStopClass(DWORD cls) { return cls == kClassStop || cls == kClassStopService; }

// The first range row holding the code, else the first exact row; tables end
// at a row whose first value is 0. `ranges` may be null.
bool FindStatusEntry(DWORD code, const StatusRangeEntry* ranges, const StatusClassEntry* exact, StatusClassEntry& out);
// True when the basic table (the codes of a ready printer) lists the code.
bool InBasicTable(DWORD code);
// Always fills `out`; false when no table knows the code.
bool LookupStatusCode(DWORD code, DWORD online, StatusClassEntry& out);
// The one code that stands for a main and a secondary code.
DWORD MapStatusCodeRange(DWORD main, DWORD secondary, DWORD online);
// True for a code of a warning class in the warning tables: what the
// warning check shows.
bool IsWarningCode(DWORD code);
