#pragma once
// One job record per printer DC of an application, found again at each of
// its document events; the DEVMODE each DC had after its last creation or
// reset; the documents whose name the spooler sees replaced.
//
// Records live in blocks of their own, so a record never moves while the
// table grows: a DC's record stays its own from CREATEDCPRE to DELETEDC,
// whatever other DCs do meanwhile.

#include <memory>

#include "driver/core/devmode.h"
#include "driver/pcl/ui/job_info_watermark.h"
#include "driver/common/job/document_names.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/printer_interface.h"

struct DcJobRecord {
  LONG id;
  LONG useCount;  // atomic
  HDC dc;
  DriverDevmode devmode;
  LONG endPages;
  LONG startPages;
  LONG printToFileDone;
  LONG pagesSinceReset;
  LONG pageSelector;
  LONG designatedPage;
  LONG jobNameSet;
  LONG jobTypeDialogShown;
  LONG dialogFlags;
  LONG dialogDue;
  WCHAR documentName[256];
  LONG applicationNameSet;
  // The document's job-information watermark, one per DC: documents printed
  // at once on several DCs each keep their own.
  JobInfoWatermark* jobInfoWatermark;
};

// The record of an event (see the table's rules in dc_job_records.cpp), or
// the shared fallback record. Raises the count of calls in progress.
DcJobRecord* GetDcJobRecord(HDC dc, int event, void* pvIn);
DcJobRecord* FallbackDcJobRecord();
// The end of an event: the record's use count and the calls in progress.
void ReleaseDcJobRecord(DcJobRecord* record);
// A PRE event hands GDI the record's DEVMODE; the table may not be
// reorganised until the POST event: one more call counts as in progress.
void HoldDcJobTable();
void UnholdDcJobTable();
// DELETEDC: the record cleared and its slot freed.
void ClearDcJobRecord(DcJobRecord* record);

// The DEVMODE a DC had after CREATEDCPOST or its last RESETDCPOST.
bool FindDcDevmode(HDC dc, DriverDevmode* out);
void StoreDcDevmode(HDC dc, const DriverDevmode& devmode, bool onlyWhenNew);
void RemoveDcDevmode(HDC dc);

// For tests: live records and the table's capacity.
LONG LiveDcJobRecords();
LONG DcJobTableCapacity();
