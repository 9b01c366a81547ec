#pragma once
// Everything the module sends leaves through the instance's 4096-byte spool
// buffer; above it sit the PCL escape writer (consecutive escapes of one
// group share their prefix), the PJL line and HP-GL/2 writers and the
// PREPRINTINFO block of the job end.

#include "driver/pcl/gdi/pdev.h"

// The spool buffer and the row buffers of a document; FALSE when memory
// is short (nothing is kept then).
BOOL PclAllocSpool(PclPdev* pdev);
void PclFreeSpool(PclPdev* pdev);

// Copies into the buffer and hands every full buffer to WritePrinter, until
// every byte has gone out; a failed write, or one that takes nothing, sets
// status bit 0x2 and gives FALSE (the buffer's bytes are dropped).
BOOL PclWriteSpool(PclPdev* pdev, const void* data, DWORD length, DWORD* written);
BOOL PclFlushSpool(PclPdev* pdev);
// The spool append of the shared PJL line writer.
BOOL PclSpoolAppend(void* pdev, const void* data, DWORD length);

// prefix (ESC and the group), the value text (or null), the parameter
// letter (0: none), lower case unless final. Always TRUE.
BOOL PclEmitEscape(PclPdev* pdev, const char* prefix, char letter, const char* value, BOOL final);
// The numbered escape into the adaptive block: prefix, value as signed
// 16-bit decimal, letter (upper case when final). The bytes appended, or -1
// for a letter that is not a lower-case ASCII letter or no room.
int AppendEscapeToBlock(AdaptiveBlock* block, const char* prefix, int value, char letter, BOOL final);
BOOL PclWritePjlLine(PclPdev* pdev, const char* prefix, const char* suffix, const char* value);
// Switches to HP-GL/2 and writes the formatted instruction (at most 255
// bytes). The spool write's result.
BOOL WriteHpgl(PclPdev* pdev, const char* format, ...);
// To HP-GL/2 (1) or PCL (0) when the other is current; a switch the other
// way that is still the buffer's last four bytes is taken back instead.
BOOL SwitchPclHpgl(PclPdev* pdev, DWORD target);
// Back to PCL when HP-GL/2 is current.
BOOL SwitchToPcl(PclPdev* pdev);
BOOL WritePrePrintInfo(PclPdev* pdev);
