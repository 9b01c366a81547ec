#pragma once
// What the rendering plug-in learns about a job when its document starts:
// the driver's two INI files, and the printer, capability-file and document
// names its PJL lines carry.

#include <string>

#include "platform/base/types.h"
#include "psplugin/common/driver_files.h"

struct PsJobInfoRecord {
  std::u16string jobInfoModule;  // kept until a capability section names another
  std::string printerName;       // ANSI, at most 64 characters
  std::string capabilityPath;    // ANSI, at most 64 characters
  DWORD jobId = 0;
  std::string documentName;      // ANSI, cleaned, at most 80 bytes
};

// The driver's INI files at a document start (FindDriverIniFiles).
inline BOOL LocateDriverIniFiles(HANDLE printer, PsDriverIniFiles& files) { return FindDriverIniFiles(printer, files); }

// Fills the record for the job. The job's own fields are cleared first, so
// nothing of an earlier job (its document name above all) goes out with
// this one.
void CollectJobInfo(HANDLE printer, DWORD job_id, const PsDriverIniFiles& files, PsJobInfoRecord& record);

// A document name as the job-name line carries it: the ANSI code page, cut
// at a character boundary to 80 bytes, then cleaned.
std::string DocumentNameForPjl(const WCHAR* name);

// At most the first 64 characters of `text` in the code page, at most 193
// bytes (a character that does not fit whole is left out).
std::string WideToCodePage(UINT code_page, const WCHAR* text);
