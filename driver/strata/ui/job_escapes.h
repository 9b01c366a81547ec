#pragma once
// The job-level items ZEHS_UI hands the graphics module by private escapes
// on the application's DC, once per document: the system version, the
// job-information command, and the permanent overlay with its parameters
// and key-command flag. A missing module, export, resource or text skips
// that one escape; results are not examined beyond being returned. The
// entries are exported for the module's tests.

#include "driver/strata/modeldata/strata_devmode.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/spooler.h"

// The overlay escape's input made of a device-independent bitmap of `size`
// bytes: the 40-byte header, the whole colour table of its bit count (2, 16
// or 256 entries, those the bitmap lacks zero; none above 8 bits) and the
// rows (each padded to four bytes, the height without its sign). Its length;
// written to `out` when `outSize` holds it. 0 for a header that is not one
// or a bitmap shorter than its rows.
extern "C" ZE_EXPORT DWORD WINAPI StrataOverlayEscapeInput(const void* dib, DWORD size, BYTE* out, DWORD outSize);
// 1 when the text equals "KeyCommandEnable" exactly (letter case counts).
extern "C" ZE_EXPORT LONG WINAPI StrataKeyCommandFlag(LPCWSTR text);

// Escape 10200: the system's 148-byte version information.
extern "C" ZE_EXPORT void WINAPI SendOsVersionEscape(HDC dc);
// Escape 11060: the command the job-information module builds for job
// `jobId` (the graphics module's own id), passed on unread. Nothing for the
// logo-test account, without the module or its export, or for an answer
// above kJobInfoCommandCap bytes.
constexpr DWORD kJobInfoCommandCap = 0x100000;
extern "C" ZE_EXPORT void WINAPI SendJobInfoCommand(HANDLE printer, HDC dc, const PRINTER_INFO_2W* info, const StrataDevmode* dm, DWORD jobId);
// Escapes 11050 (overlay bitmap 420 of the dialog module), 11051 (texts
// 11500 and 11501 of the string module as two integers) and 11052 (the
// key-command flag of text 11502). The escape's result; 0 without the
// resource module.
extern "C" ZE_EXPORT int WINAPI SendPermanentOverlay(HDC dc, LPCWSTR model);
extern "C" ZE_EXPORT int WINAPI SendOverlayParams(HDC dc, LPCWSTR model);
extern "C" ZE_EXPORT int WINAPI SendKeyCommandFlag(HDC dc, LPCWSTR model);
// The warning that a raw job cannot carry the job-information watermark.
extern "C" ZE_EXPORT void WINAPI WarnRawJobWatermark(HANDLE printer, LPCWSTR model);
