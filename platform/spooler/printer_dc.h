#pragma once
// The application's printer DC (here, beside the printers it opens). Its
// creation, reset, document and page
// calls and its deletion raise the document events of the printer's
// user-interface module (DrvDocumentEvent of its ConfigFile) in GDI's
// order, and drive the printer's graphics module (its DriverPath) through
// the engine's entries: DrvEnablePDEV from the DC's DEVMODE, the document
// and page calls, DrvResetPDEV, DrvEscape for ExtEscape. Without a graphics
// module (none named or found, or one without the engine's entries, as an
// XPS driver's filter), the DC still runs the events and records what
// reaches the device. A graphics module that refuses its driver, PDEV or
// surface makes no DC: null, with the module's last error (else
// ERROR_INVALID_PARAMETER), after CREATEDCPOST without a DC.
//
// Order: CreateDCW: CREATEDCPRE, the device, CREATEDCPOST. ResetDCW:
// RESETDCPRE, a new device taking over (DrvResetPDEV), RESETDCPOST. A
// reset whose new PDEV, surface or DrvResetPDEV the module refuses fails (null, the
// module's last error, else ERROR_INVALID_PARAMETER) and leaves the DC as it
// was, its device and its DEVMODE; its RESETDCPOST names that DEVMODE, so the
// user-interface module's record goes back to it.
// StartDocW: STARTDOC (the module may change the DOCINFOW's name), the
// spooler job, DrvStartDoc, STARTDOCPOST (-1 aborts the document).
// StartPage: STARTPAGE, DrvStartPage. EndPage: ENDPAGE, the page's drawing
// played into the device (band by band on a banding surface), DrvSendPage. EndDoc: ENDDOC, DrvEndDoc, the job's end, ENDDOCPOST.
// AbortDoc: ABORTDOC, DrvEndDoc(ED_ABORTDOC), the job deleted. DeleteDC:
// DELETEDC, the device disabled. ExtEscape: ESCAPE, then DrvEscape.

#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/drawn_marks.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/printer_interface.h"

#define SP_ERROR (-1)

// GetDeviceCaps indexes.
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

// Escapes GDI answers itself.
#define QUERYESCSUPPORT 8
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETTECHNOLOGY 20

// Fill modes and the kinds of current objects.
#define ALTERNATE 1
#define WINDING 2
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_FONT 6
#define OBJ_BITMAP 7

// `device` is the printer's name; `driver` and `port` are not used.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode);
// An information DC: the events, no document.
HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode);
HDC ResetDCW(HDC dc, const DEVMODEW* devmode);
// The job id, or SP_ERROR.
int StartDocW(HDC dc, const DOCINFOW* doc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
BOOL DeleteDC(HDC dc);
// The graphics module's answer; GETPHYSPAGESIZE and GETPRINTINGOFFSET are
// answered from the device's description (a POINT), QUERYESCSUPPORT for
// the escapes GDI answers itself (these, GETTECHNOLOGY, QUERYESCSUPPORT)
// with 1. 0 without a device, and for a DC that is gone.
int ExtEscape(HDC dc, int code, int inputSize, LPCSTR input, int outputSize, LPSTR output);
int GetDeviceCaps(HDC dc, int index);
// The DC's polygon fill mode (0 for an unknown DC); SetPolyFillMode gives the previous one.
int GetPolyFillMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
// The object of that kind selected into a printer DC; null when none is
// (a printer DC holds no pens, brushes or bitmaps of its own here).
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

namespace ze::gdi {

// The drawing of a page (platform/gdi/drawn_marks.h): recorded, then taken.
void DrawOnPrinterDc(HDC dc, DrawnMark mark);
std::vector<DrawnMark> TakePrinterDcDrawing(HDC dc);

// What reached the device through ExtEscape, in order (while recording).
struct DeviceEscape {
  int code;
  std::vector<BYTE> input;
  int result;
};
void RecordDeviceEscapes(bool on);
std::vector<DeviceEscape> TakeDeviceEscapes();
// The document events raised, in order (while recording).
std::vector<int> TakeDocumentEvents();
// The DC's current DEVMODE (its size in bytes), or null.
const DEVMODEW* PrinterDcDevmode(HDC dc);
// The private device of the DC's graphics module, or null without one.
void* PrinterDcDevice(HDC dc);

}  // namespace ze::gdi
