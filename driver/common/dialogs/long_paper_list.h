#pragma once
// The long paper list dialog (template 3100): the user's named long papers
// with their feed settings, listed, added, replaced and deleted. Like the
// user paper dialog it writes nothing itself: at OK it leaves the list
// order, the added and changed records and the deleted ids for the caller
// to store (paper_store.h).

#include "driver/common/dialogs/paper_store.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

struct ModelCaps;
struct ModelDefaults;

struct LongPaperRequest {
  const ModelCaps* caps = nullptr;  // the model: its papers, limits and the stored long papers
  const ModelDefaults* defaults = nullptr;  // a fresh record's values
  HMODULE strings = nullptr;
  WPARAM font = 0;
  bool collated = false;   // the collate value in force is 1
  WORD defaultUnit = 0;    // 1 inch: a fresh record after the last is deleted
  SHORT documentWidth = 0;  // the DEVMODE's long paper width (0.1 mm)
  PaperListResult* result = nullptr;  // filled at OK
};

// Controls the tests name.
constexpr int kLplList = 3110, kLplName = 3112, kLplWidth = 3121, kLplLength = 3124, kLplPrint0 = 3131,
              kLplPrint1 = 3132, kLplAdjust = 3141, kLplMm = 3151, kLplInch = 3152, kLplCut = 3161, kLplCutFly = 3162,
              kLplCutMode = 3167, kLplStart = 3171, kLplCutAt = 3174, kLplMargin = 3177, kLplAdd = 3180,
              kLplReplace = 3181, kLplDelete = 3182;
constexpr int kMaxLongPapers = 32;

INT_PTR CALLBACK LongPaperListDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
