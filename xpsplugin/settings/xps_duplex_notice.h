#pragma once
// The notice shown when manual duplex printing is chosen with source 1
// (template 2300), with a switch, kept as printer data, that stops it.

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

struct XpsSheetState;

constexpr char16_t kManualDuplexNoticeValue[] = u"ManualDuplexAndCopiesMsgDisable";

struct XpsDuplexNotice {
  XpsSheetState* sheet;
  UINT textId;    // 11701
  int checked;    // 0 at start
  LPCWSTR valueName;
  HANDLE printer;  // opened with full access while the notice is open, else null
};

// Shows the notice for source 1 with `manualDuplex` set, unless the printer
// data says not to. The dialog's answer, or 0 when nothing was shown.
INT_PTR ShowManualDuplexNotice(HWND page, XpsSheetState* sheet, SHORT source, BOOL manualDuplex);
INT_PTR CALLBACK ManualDuplexNoticeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
