#pragma once
// The reader of the application-name hand-off: the name the user-interface
// plug-in left for the job, passed with the printer, job and pages-per-sheet
// data to the job-information module, whose PJL lines go into the job.

#include "platform/base/types.h"
#include "psplugin/render/job_header.h"
#include "psplugin/render/job_info.h"

// The job-information module's request records (pointers of this process).
struct PsJobInfoRequest2 {
  const char* printerName;
  const char* capabilityPath;
  DWORD jobId;
  INT pagesPerSheet;
  const char* applicationName;  // at most 61 bytes
  DWORD zero;
};
struct PsJobInfoRequest0 {
  const char* printerName;
  const char* capabilityPath;
  DWORD jobId;
  INT pagesPerSheet;
  DWORD zero;
};
static_assert(sizeof(PsJobInfoRequest2) == 40 && offsetof(PsJobInfoRequest2, applicationName) == 24);
static_assert(sizeof(PsJobInfoRequest0) == 32 && offsetof(PsJobInfoRequest0, zero) == 24);

// The name left for the job in the mapping, or empty: the wait for its
// mutex is bounded, an object of another user is refused, and at most 60
// characters are taken whatever the block holds.
std::u16string ReadHandedOffName(HANDLE printer, DWORD job_id);

// Writes the job-information module's lines for the job; nothing when the
// module, its entry or its text is missing. Always 1.
BOOL ReadApplicationName(PsOutput& out, HANDLE printer, const PsJobInfoRecord& record, int nup_index);
