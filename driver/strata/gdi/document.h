#pragma once
// The document and page entry points of both drawing models: the job's
// buffers and modules at its start, the n-up sheet bookkeeping of each page,
// the finished page handed to the output, the job end.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

BOOL StrataStartDoc(SURFOBJ* surface, LPCWSTR docName, DWORD jobId);
BOOL StrataStartPage(SURFOBJ* surface);
BOOL StrataSendPage(SURFOBJ* surface);
BOOL StrataEndDoc(SURFOBJ* surface, FLONG flags);
// Everything a document holds (buffers, modules), as after its end.
void StrataReleaseDocument(StrataPdev* pdev);
// The spool buffer, block buffers and line buffers alone.
void StrataReleaseDocumentBuffers(StrataPdev* pdev);
