#pragma once
// DrvDocumentEvent: ZEBJ_UI's part in every GDI document event on a printer
// DC of this driver, inside the printing application. It keeps a job record
// per DC, rebuilds and repairs the DEVMODE when a DC is created or reset,
// hands the job's identity to the graphics module by private escapes on the
// first page, adds job parameters for the print processor after StartDoc,
// and draws the watermarks at the end of each page.

#include <string>

#include "driver/common/job/job_parameter.h"
#include "driver/core/devmode.h"
#include "driver/pcl/ui/dc_job_records.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/printer_interface.h"

extern "C" ZE_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG cbIn, PVOID pvIn,
                                                 ULONG cbOut, PVOID pvOut);

int DocumentEventBody(HANDLE printer, HDC dc, int event, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);

// Pages per sheet for the job-information module.
LONG GetPagesPerSheet(const DriverDevmode* dm);


// The designated-page rule of ENDPAGE for a page whose watermark flags are
// `flags`: whether this page is the designated one; advances the record's
// end-page count and page selector.
bool NextPageIsDesignated(DcJobRecord& record, const DriverDevmode& dm, WORD flags);

// The print-time dialogs on the application's DC: the job type dialog
// (its result: the job name the user chose, kept in the DEVMODE) and the
// code-print dialogs (IDOK or IDCANCEL).
INT_PTR PrintTimeJobTypeDialog(HDC dc, DriverDevmode* dm, BOOL shownBefore);
INT_PTR PrintTimeCodePrintDialogs(HDC dc, DriverDevmode* dm);

// [VALCODE] PATH names a file inside the driver's data folder (a bare name
// is one of that folder); its full path in `resolved`.
bool IsValCodePathAllowed(const std::u16string& path, std::u16string& resolved);

// For tests: the last-repaired printer is forgotten.
void ForgetRepairedPrinterForTests();
