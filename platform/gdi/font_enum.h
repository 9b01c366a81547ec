#pragma once
// Font enumeration over the system's faces (the Windows faces of
// platform/gdi's table, then the installed ones) and those the process
// registered (AddFontMemResourceEx): every face here is a TrueType-flavoured
// outline font, so each comes with TRUETYPE_FONTTYPE.

#include "platform/base/types.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/gdi.h"

#define TRUETYPE_FONTTYPE 0x0004u
#define LF_FULLFACESIZE 64

struct ENUMLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
};

typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LONG_PTR parameter);

// Without a family: one call per family (its first face, by family name
// without case; the system's first, then the private ones in registration
// order); with one: a call per face of that family, in the same order. The
// font passed is an ENUMLOGFONTW with its full name and style. The
// callback's last answer (a 0 ends the enumeration), 1 when nothing was
// enumerated.
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW procedure, LONG_PTR parameter);
