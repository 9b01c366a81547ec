#pragma once
// The font and colour pickers without a screen: each call is answered by
// the next scripted answer (which edits the structure as a user's choice
// would, and says whether the user confirmed), else cancelled.

#include <functional>

#include "platform/gdi/engine.h"
#include "platform/ui/window.h"

typedef DWORD COLORREF;

#define CF_SCREENFONTS 0x00000001u
#define CF_PRINTERFONTS 0x00000002u
#define CF_INITTOLOGFONTSTRUCT 0x00000040u
#define CF_EFFECTS 0x00000100u
#define CF_TTONLY 0x00040000u
#define SCREEN_FONTTYPE 0x2000
#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u

struct CHOOSEFONTW {
  DWORD lStructSize;
  HWND hwndOwner;
  HANDLE hDC;
  LOGFONTW* lpLogFont;
  INT iPointSize;  // tenths of a point, written on confirmation
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
  HINSTANCE hInstance;
  LPWSTR lpszStyle;
  WORD nFontType;
  WORD pad;
  INT nSizeMin;
  INT nSizeMax;
};

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 colours, kept across calls by the caller
  DWORD Flags;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
};

// FALSE when cancelled (or the structure is bad); TRUE with the user's choice.
BOOL ChooseFontW(CHOOSEFONTW* choice);
BOOL ChooseColorW(CHOOSECOLORW* choice);

namespace ze::ui {

// The answer edits the structure and returns true for OK.
void QueueFontAnswer(std::function<bool(CHOOSEFONTW&)> answer);
void QueueColorAnswer(std::function<bool(CHOOSECOLORW&)> answer);
// Pickers opened since the last take (font, colour).
int TakeFontPickers();
int TakeColorPickers();

}  // namespace ze::ui
