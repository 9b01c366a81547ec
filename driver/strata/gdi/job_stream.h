#pragma once
// The Strata stream of one job as the graphics module writes it: the spool
// buffer every record goes through, the page start with its plane headers,
// the band writer (raw blocks, or the JBIG encoder whose stripes go straight
// to the printer), the page end and the cancel record.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"

constexpr DWORD kSpoolBufferSize = 4096;

// Appends to the 4096-byte spool buffer; every full buffer goes out in one
// WritePrinter. After a failed write every later one fails too.
BOOL StrataWriteSpool(StrataPdev* pdev, const void* bytes, DWORD length, DWORD* written);
BOOL StrataFlushSpool(StrataPdev* pdev);

// The resolution class of the plane headers and the row of the attribute
// table for the device's resolution and mode.
DWORD StrataResolutionClass(const StrataPdev* pdev, int* row);
// The attribute byte of plane `plane` (0..3) of a four-plane page, or of the
// single plane of a one-plane page (`planes` 1).
DWORD StrataPlaneAttribute(int row, DWORD plane, DWORD planes);
// The width word of the plane headers: the page width with the paper's
// adjustments.
DWORD StrataAdjustedWidth(const StrataPdev* pdev);

BOOL WriteStrataPlaneHeader(StrataPdev* pdev, DWORD mode, DWORD attribute);
// One block of one plane: from `buffer` (its fill), or `data`/`length` with
// no buffer (the JBIG path). `blockFill` lines are handed to the encoder.
BOOL WriteStrataBand(StrataPdev* pdev, DWORD planeWord, PlaneBuffer* buffer, const BYTE* data, DWORD length);
BOOL EndStrataPlanes(StrataPdev* pdev);
BOOL StartStrataPage(StrataPdev* pdev, BOOL firstPage);
BOOL EndStrataPage(StrataPdev* pdev);
BOOL WriteStrataAbortRecord(StrataPdev* pdev);
// Ends every plane encoder still open (a cancel, the end of the document).
void EndStrataEncoders(StrataPdev* pdev);

// Bytes of one plane line of the stream (a two-bit page plane row of the
// device-surface model is two of them).
DWORD StrataLineBytes(const StrataPdev* pdev);

// Whether the job's planes are four (a colour job) and which plane buffers
// are in use.
bool StrataColourJob(const StrataPdev* pdev);
