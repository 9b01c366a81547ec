#pragma once
// The Overlays dialog (template 109: the document's active overlays and the
// defined ones) and the Define Overlays dialog (template 203: one overlay's
// name, pages and forms), on the records of overlay_records.h.

#include "platform/base/types.h"
#include "platform/ui/window.h"

inline constexpr UINT kOverlaysDialog = 109;
inline constexpr UINT kDefineOverlayDialog = 203;

enum : int {
  kOverlayChoice = 1050,
  kActiveOverlays = 1052,
  kActiveMax = 1053,
  kAddActive = 1054,
  kDeleteActive = 1055,
  kDefinedOverlays = 1057,
  kDefinedMax = 1058,
  kNewOverlay = 1059,
  kEditOverlay = 1060,
  kDeleteOverlay = 1061,
  kOverlayName = 1101,
  kOverlayPageMode = 1103,
  kOverlayCustomPages = 1105,
  kOverlayFormName = 1109,
  kAddForm = 1110,
  kRenameForm = 1111,
  kOverlayForms = 1113,
  kDeleteForm = 1114,
};

// Ends with 1 (OK: the active ids into the DEVMODE part, the records into
// the shadow sections when the printer data is writable) or 0.
INT_PTR CALLBACK PsOverlayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Works on the record the sheet state's definingOverlay names; 1 or 0.
INT_PTR CALLBACK DefineOverlayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
