#pragma once
// The PostScript driver's plug-in interfaces: the object a rendering
// plug-in implements (IPrintOemPS2, in the driver's slot order), the
// driver's callback interface (IPrintOemDriverPS), the device object the
// driver passes to every call and its procedure table, and the signatures of
// the graphics functions a plug-in may hook.

#include "platform/com/unknown.h"
#include "platform/gdi/engine.h"
#include "platform/oemplugin/oem_devmode.h"

// The class id under which the driver asks a plug-in module for its factory.
constexpr CLSID CLSID_OEMRENDER = {0x6D6ABF26, 0x9F38, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

#define PRINTER_OEMINTF_VERSION 0x00010000u

// GetInfo modes (platform/oemplugin/oem_ui.h has the same).
#ifndef OEMGI_GETSIGNATURE
#define OEMGI_GETSIGNATURE 1u
#define OEMGI_GETINTERFACEVERSION 2u
#define OEMGI_GETVERSION 3u
#define OEMGI_GETPUBLISHERINFO 4u
#endif

// The numbered driver settings DrvGetDriverSetting answers when its feature
// argument is one of these numbers instead of a keyword (each a DWORD).
#define OEMGDS_PSDM_FLAGS 1u
#define OEMGDS_PSDM_DIALECT 2u
#define OEMGDS_PSDM_TTDLFMT 3u
#define OEMGDS_PSDM_NUP 4u
#define OEMGDS_PSDM_PSLEVEL 5u
#define OEMGDS_PSDM_CUSTOMSIZE 6u
// The values of OEMGDS_PSDM_DIALECT.
#define DIALECT_SPEED 0u
#define DIALECT_PORTABILITY 1u
#define DIALECT_EPS 2u
#define DIALECT_ARCHIVE 3u
// A numbered setting passed where a keyword is expected.
#define OEMGDS_SETTING(n) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(n)))

typedef PVOID PDEVOEM;
struct DRVPROCS;

// What the driver hands a plug-in with every device call.
struct DEVOBJ {
  DWORD dwSize;
  PDEVOEM pdevOEM;  // the plug-in's own PDEV, once EnablePDEV gave one
  HANDLE hEngine;
  HANDLE hPrinter;
  HANDLE hOEM;  // the plug-in module
  DEVMODEW* pPublicDM;
  PVOID pOEMDM;  // the plug-in's private DEVMODE part
  DRVPROCS* pDrvProcs;
};
typedef DEVOBJ* PDEVOBJ;
static_assert(sizeof(DEVOBJ) == 64 && offsetof(DEVOBJ, pDrvProcs) == 56);

// The driver's procedures for a plug-in's hooks. DrvWriteSpoolBuf answers
// the bytes taken; the moves answer the position reached.
struct DRVPROCS {
  INT(WINAPI* DrvWriteSpoolBuf)(PDEVOBJ pdevobj, PVOID buffer, DWORD size);
  INT(WINAPI* DrvXMoveTo)(PDEVOBJ pdevobj, INT x, DWORD flags);
  INT(WINAPI* DrvYMoveTo)(PDEVOBJ pdevobj, INT y, DWORD flags);
  BOOL(WINAPI* DrvGetDriverSetting)(PVOID pdriverobj, LPCSTR feature, PVOID output, DWORD size, PDWORD needed,
                                    PDWORD options_returned);
};

// The driver's callback interface of a PostScript plug-in.
struct IPrintOemDriverPS : IUnknown {
  ZE_INTERFACE_IID(0xD90060C7, 0x8E1A, 0x11D1, 0x88, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC);
  // The selected option keyword of a PPD feature (a zero-ended text), or,
  // for an OEMGDS_SETTING number, that setting's value. FALSE with
  // ERROR_INSUFFICIENT_BUFFER and *needed when `size` is too small.
  virtual HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID pdriverobj, LPCSTR feature, PVOID output, DWORD size,
                                                        PDWORD needed, PDWORD options_returned) = 0;
  // Writes into the job; *result receives the bytes taken.
  virtual HRESULT STDMETHODCALLTYPE DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID buffer, DWORD size, DWORD* result) = 0;
};

// The rendering plug-in's interface, first version.
struct IPrintOemPS : IUnknown {
  ZE_INTERFACE_IID(0x688342B5, 0x8E1A, 0x11D1, 0x88, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC);
  virtual HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) = 0;
  virtual HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM param) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableDriver(DWORD driver_version, DWORD size, DRVENABLEDATA* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE DisableDriver() = 0;
  virtual HRESULT STDMETHODCALLTYPE EnablePDEV(PDEVOBJ pdevobj, PWSTR printer_name, ULONG pattern_count,
                                               HSURF* patterns, ULONG gdi_info_size, GDIINFO* gdi_info,
                                               ULONG dev_info_size, DEVINFO* dev_info, DRVENABLEDATA* driver_data,
                                               PDEVOEM* pdev) = 0;
  virtual HRESULT STDMETHODCALLTYPE DisablePDEV(PDEVOBJ pdevobj) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResetPDEV(PDEVOBJ old_pdevobj, PDEVOBJ new_pdevobj) = 0;
  virtual HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* driver) = 0;
  virtual HRESULT STDMETHODCALLTYPE Command(PDEVOBJ pdevobj, DWORD index, PVOID data, DWORD size, DWORD* result) = 0;
};

// The second version: the plug-in sees the driver's output before the
// spooler does.
struct IPrintOemPS2 : IPrintOemPS {
  ZE_INTERFACE_IID(0xBECF7F34, 0x51B3, 0x46C9, 0x8A, 0x1C, 0x18, 0x67, 0x9B, 0xD2, 0x1F, 0x36);
  virtual HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPDEVAdjustment(PDEVOBJ pdevobj, DWORD adjust_type, PVOID buffer, DWORD size,
                                                      BOOL* done) = 0;
};

// The engine objects the hooked functions pass on untouched.
struct BRUSHOBJ;
struct CLIPOBJ;
struct XLATEOBJ;
struct XFORMOBJ;
struct PATHOBJ;
struct STROBJ;
struct FONTOBJ;
struct LINEATTRS;
struct COLORADJUSTMENT;
struct POINTFIX;
struct BLENDOBJ;
struct TRIVERTEX;
struct GLYPHDATA;
struct LOGCOLORSPACEW;
typedef ULONG MIX;
typedef ULONG ROP4;

// The graphics functions of a PostScript driver that a plug-in may hook.
typedef BOOL(WINAPI* PFN_DrvRealizeBrush)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);
typedef BOOL(WINAPI* PFN_DrvCopyBits)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
typedef BOOL(WINAPI* PFN_DrvBitBlt)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                                    BRUSHOBJ*, POINTL*, ROP4);
typedef BOOL(WINAPI* PFN_DrvStretchBlt)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                                        RECTL*, RECTL*, POINTL*, ULONG);
typedef BOOL(WINAPI* PFN_DrvStretchBltROP)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*,
                                           POINTL*, RECTL*, RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD);
typedef BOOL(WINAPI* PFN_DrvPlgBlt)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                                    POINTFIX*, RECTL*, POINTL*, ULONG);
typedef BOOL(WINAPI* PFN_DrvTransparentBlt)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, RECTL*, ULONG, ULONG);
typedef BOOL(WINAPI* PFN_DrvAlphaBlend)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, RECTL*, BLENDOBJ*);
typedef BOOL(WINAPI* PFN_DrvGradientFill)(SURFOBJ*, CLIPOBJ*, XLATEOBJ*, TRIVERTEX*, ULONG, PVOID, ULONG, RECTL*,
                                          POINTL*, ULONG);
typedef BOOL(WINAPI* PFN_DrvTextOut)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                     POINTL*, MIX);
typedef BOOL(WINAPI* PFN_DrvStrokePath)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
typedef BOOL(WINAPI* PFN_DrvFillPath)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
typedef BOOL(WINAPI* PFN_DrvStrokeAndFillPath)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*,
                                               BRUSHOBJ*, POINTL*, MIX, FLONG);
typedef BOOL(WINAPI* PFN_DrvStartPage)(SURFOBJ*);
typedef BOOL(WINAPI* PFN_DrvSendPage)(SURFOBJ*);
typedef ULONG(WINAPI* PFN_DrvEscape)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);
typedef BOOL(WINAPI* PFN_DrvStartDoc)(SURFOBJ*, LPWSTR, DWORD);
typedef BOOL(WINAPI* PFN_DrvEndDoc)(SURFOBJ*, FLONG);
typedef IFIMETRICS*(WINAPI* PFN_DrvQueryFont)(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*);
typedef PVOID(WINAPI* PFN_DrvQueryFontTree)(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*);
typedef LONG(WINAPI* PFN_DrvQueryFontData)(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG);
typedef BOOL(WINAPI* PFN_DrvQueryAdvanceWidths)(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG);
typedef ULONG(WINAPI* PFN_DrvFontManagement)(SURFOBJ*, FONTOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);
typedef ULONG(WINAPI* PFN_DrvGetGlyphMode)(DHPDEV, FONTOBJ*);
typedef HANDLE(WINAPI* PFN_DrvIcmCreateColorTransform)(DHPDEV, LOGCOLORSPACEW*, PVOID, ULONG, PVOID, ULONG, PVOID,
                                                       ULONG, DWORD);
typedef BOOL(WINAPI* PFN_DrvIcmDeleteColorTransform)(DHPDEV, HANDLE);
typedef BOOL(WINAPI* PFN_DrvQueryDeviceSupport)(SURFOBJ*, XLATEOBJ*, XFORMOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);
