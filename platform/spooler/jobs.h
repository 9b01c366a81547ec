#pragma once
// Jobs of the spooler in this process, and the printer controls a monitor
// uses. Every SetJobW and SetPrinterW is recorded for tests; a test marks a
// job as being deleted with SetJobStatus.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/spooler/spooler.h"
#include "platform/system/time.h"

struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};
static_assert(sizeof(JOB_INFO_1W) == 96);

// Level 2 in its ANSI form: the texts in the ANSI code page.
struct JOB_INFO_2A {
  DWORD JobId;
  LPSTR pPrinterName;
  LPSTR pMachineName;
  LPSTR pUserName;
  LPSTR pDocument;
  LPSTR pNotifyName;
  LPSTR pDatatype;
  LPSTR pPrintProcessor;
  LPSTR pParameters;
  LPSTR pDriverName;
  void* pDevMode;
  LPSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};
static_assert(sizeof(JOB_INFO_2A) == 160 && offsetof(JOB_INFO_2A, pDocument) == 32 &&
              offsetof(JOB_INFO_2A, Status) == 104 && offsetof(JOB_INFO_2A, Submitted) == 132);

// Level 2 in its wide form.
struct JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  void* pDevMode;
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, pDocument) == 32);

struct PRINTER_INFO_5W {
  LPWSTR pPrinterName;
  LPWSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};

#define JOB_STATUS_PAUSED 0x00000001u
#define JOB_STATUS_ERROR 0x00000002u
#define JOB_STATUS_DELETING 0x00000004u
#define JOB_STATUS_SPOOLING 0x00000008u
#define JOB_STATUS_PRINTING 0x00000010u
#define JOB_STATUS_PRINTED 0x00000080u
#define JOB_STATUS_DELETED 0x00000100u

#define JOB_CONTROL_PAUSE 1u
#define JOB_CONTROL_RESUME 2u
#define JOB_CONTROL_CANCEL 3u
#define JOB_CONTROL_RESTART 4u
#define JOB_CONTROL_DELETE 5u
#define JOB_CONTROL_SENT_TO_PRINTER 6u
#define JOB_CONTROL_LAST_PAGE_EJECTED 7u

#define PRINTER_CONTROL_SET_STATUS 4u

#define JOB_POSITION_UNSPECIFIED 0u

// Levels 1 and 2: the names, data type, Submitted (UTC), position and status;
// at level 2 also the parameters and print processor (the others empty or
// zero). A job id this spooler does not know: ERROR_INVALID_PARAMETER.
BOOL GetJobW(HANDLE printer, DWORD job_id, DWORD level, LPBYTE job, DWORD size, LPDWORD needed);
// Level 2: the printer, machine, user and document names (the others
// empty or zero); an unknown job as for GetJobW.
BOOL GetJobA(HANDLE printer, DWORD job_id, DWORD level, LPBYTE job, DWORD size, LPDWORD needed);
// A command (with level 0, or with a record of level 1 or 2): cancel and
// delete mark the job deleting, sent to printer marks it printed, pause and
// resume set and clear JOB_STATUS_PAUSED. A record sets the document name,
// data type, priority, position (unless JOB_POSITION_UNSPECIFIED) and, at
// level 2, the parameters; null texts stay.
BOOL SetJobW(HANDLE printer, DWORD job_id, DWORD level, LPBYTE job, DWORD command);

namespace ze::spooler {

// A new job on a printer; answers its id (never 0). Submitted is now.
DWORD AddJob(std::u16string_view printer, std::u16string_view document, std::u16string_view datatype = u"RAW");
// The next job (AddJob, StartDocPrinterW) gets the number `id`, as on a
// spooler that has numbered jobs before; the numbers go on from there.
// False for 0 or a number a job of this process already has.
bool SetNextJobId(DWORD id);
// SetPrinterW's level 0 (platform/spooler/spooler.h) with a control command:
// the printer-status set, `info` being the status value itself.
BOOL SetPrinterControl(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
// SetPrinterW's level 7: the directory publication is not kept, only
// recorded (the action as the call's value).
BOOL SetPrinterPublish(HANDLE printer, const PRINTER_INFO_7W* info);
// The machine (e.g. "\\\\HOST") and user a job came from; both empty until set.
void SetJobOwner(DWORD job_id, std::u16string_view machine, std::u16string_view user);
// For tests: the spooler forgets the job, which then cannot be read.
void RemoveJob(DWORD job_id);
// For tests: the job's status bits (JOB_STATUS_DELETING while it is cancelled).
void SetJobStatus(DWORD job_id, DWORD status);

struct SpoolerCall {
  enum Kind { kSetJob, kSetPrinter } kind;
  std::u16string printer;
  DWORD job_id;   // SetJobW
  DWORD level;
  DWORD command;
  DWORD value;    // SetPrinterW: the status set (level 0), the action (level 7)
  std::u16string parameters;  // SetJobW level 2: the job's parameters after the call
};
// The calls recorded since the last take.
std::vector<SpoolerCall> TakeSpoolerCalls();
// The status a monitor last set on a printer (0 when none).
DWORD PrinterStatus(std::u16string_view printer);

}  // namespace ze::spooler
