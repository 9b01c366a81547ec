#pragma once
// The job-information mark of some models: its record comes from the
// outside module the capability key JobInfoWMK names; this holds it for
// one document and draws it on each page.

#include "driver/common/job/job_info.h"
#include "platform/base/types.h"
#include "platform/spooler/jobs.h"

// The module's record, in the block the module fills (the caller frees).
struct JobInfoWatermark {
  const WCHAR* text;
  const WCHAR* faceName;
  SHORT size;
  SHORT angle;
  SHORT weight;
  BYTE italic;
  BYTE pad23;
  BYTE charSet;
  BYTE pad25;
  SHORT density;
  DWORD colour;
  SHORT position;
  SHORT xOffset;
  SHORT yOffset;
  SHORT lineSpacing;
};
static_assert(offsetof(JobInfoWatermark, size) == 16 && offsetof(JobInfoWatermark, charSet) == 24 &&
              offsetof(JobInfoWatermark, density) == 26 && offsetof(JobInfoWatermark, colour) == 28 &&
              offsetof(JobInfoWatermark, lineSpacing) == 38);

// Whether a module file is there: under its own name, or (for a ".DLL")
// under the name the module loader maps it to.
BOOL ModuleFileExists(LPCWSTR path);

// The module's file for the printer's model, or empty.
void JobInfoWatermarkModulePath(HANDLE printer, LPCWSTR driverName, LPWSTR out, DWORD size);
// The record for the job (flags: the graphics module's answer to 11038), or
// null; the caller frees it with FreeJobInfoWatermark.
JobInfoWatermark* CreateJobInfoWatermark(HANDLE printer, LPCWSTR driverName, DWORD jobId, DWORD flags);
JobInfoWatermark* CreateJobInfoWatermarkFromJob(HANDLE printer, LPCWSTR driverName, LPCWSTR printerName,
                                                const JOB_INFO_1W& job);
void FreeJobInfoWatermark(JobInfoWatermark* record);

// The parts the flags select (bit 0 user, 1 document, 2 date, 3 time, local
// time of Submitted), at most 63 characters, no trailing blank.
void FormatJobInfoText(const JOB_INFO_1W& job, WCHAR (&out)[64], DWORD flags);
// Level 0..63 of the 8 x 8 ordered dither: rows as 16-bit words, a pixel
// black (0) when the matrix value is below the level; any other level is
// all black.
void BuildDitherBrushPattern(int level, WORD (&pattern)[8]);

// The module's STARTDOCPOST call: the job's protection flag (-1 without the
// module or export). Whether the mark is on: JobInfoWatermarkIsOn.
int JobInfoWatermarkProtection(LPCWSTR modulePath, HANDLE printer, DWORD jobId);
