#pragma once
// TrueType font substitution: which printer font stands in for which
// TrueType face. The list lives in the sheet state while a sheet is open and
// in a section of the module's machine INI between sheets (one key per face,
// the printer font's index in the sheet's font table, -1 for none); the
// document events read the section at print time. The font dialog (template
// 1600) chooses download or substitution and edits the list. Each module
// names its section and DEVMODE words; its request hands the sheet's
// services.

#include "driver/common/dialogs/context_help.h"
#include "driver/core/data_items.h"
#include "driver/core/handle_list.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

// One list item: the face and the index of its printer font in the sheet's
// font table, -1 when the face is not substituted.
struct FontSubstEntry {
  HandleListLinks links;
  WCHAR face[32];
  LONG index;
  DWORD reserved;
};
static_assert(sizeof(FontSubstEntry) == 88);

constexpr int kMaxFontSubstKeys = 93;

// Attribute bits of a font table row that the dialog reads.
constexpr DWORD kPrinterFontSubstitutes = 0x800;  // may stand in for TrueType faces
constexpr DWORD kPrinterFontProportional = 0x80;  // the font data's proportional bit

// The section's keys (at most 93; a key is cut to 31 characters), then the
// model's default substitution of each substituting printer font whose
// default face no key names. False when there is no font table or memory
// runs out (items read before stay).
bool LoadFontSubstitutionList(HandleList* list, const UiFontDirectory* fonts, LPCWSTR section, LPCWSTR ini);
// The section rewritten from the list, in list order.
void SaveFontSubstitutionList(HandleList* list, LPCWSTR section, LPCWSTR ini);

struct FontDialogTable {
  size_t ttOption;    // 16-bit dmTTOption
  size_t useTable;    // 16-bit, 1 when the substitution table is used
  size_t outputMode;  // 16-bit, 1 and 3 disable the TrueType choices
  DWORD helpTopic;    // of button 50 and PSN_HELP
  const ContextHelpId* help;
  int warningChars;  // the buffer of warnings 3700 and 3701
};

struct FontDialogRequest {
  const FontDialogTable* table = nullptr;
  BYTE* devmode = nullptr;
  HMODULE strings = nullptr;
  HMODULE dialogs = nullptr;  // bitmaps 113 and 114
  WPARAM font = 0;
  LPCWSTR helpFile = nullptr;
  const UiFontDirectory* fonts = nullptr;
  HandleList* list = nullptr;
  bool substitution = true;  // the model offers font substitution
  void* context = nullptr;
  // The sheet's services; any may be null.
  bool (*load)(void* context) = nullptr;  // the list reloaded from the INI
  void (*save)(void* context) = nullptr;  // the list written to the INI
  void (*mark)(HWND dialog, void* context) = nullptr;
  void (*settings)(HWND dialog, void* context) = nullptr;        // combo 141 filled
  bool (*settingChosen)(HWND dialog, void* context) = nullptr;   // CBN_SELCHANGE of 141: refill when true
  void (*saveSetting)(HWND dialog, void* context) = nullptr;     // 142
  void (*deleteSetting)(HWND dialog, void* context) = nullptr;   // 143
  void (*fontDefaults)(void* context) = nullptr;                 // 20
  void (*allDefaults)(void* context) = nullptr;                  // 21
  void (*summaries)(HWND dialog, void* context) = nullptr;       // preview and item 31
  void (*apply)(void* context) = nullptr;                        // PSN_APPLY after the save
  void (*reset)(void* context) = nullptr;                        // PSN_RESET
};

// The request is the parameter.
INT_PTR CALLBACK FontSubstitutionDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Every control filled; `fromSetting` 0 also refills combo 141.
BOOL InitFontSubstitutionControls(HWND dialog, FontDialogRequest* request, int fromSetting);
// Button 2740: each substituting printer font whose name is an installed
// TrueType face substitutes that face; the names added are shown, then the
// list saved and the controls refilled. The number added.
int AssignSameNamedPrinterFonts(HWND dialog, FontDialogRequest* request);
