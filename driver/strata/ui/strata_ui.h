#pragma once
// What the Strata module's spooler entries share: the data stamp a DEVMODE
// carries, the default built for a printer, the copies between the caller's
// DEVMODEs and the Strata one, the language modules of a model, and the
// sheet state.

#include "driver/core/handle_list.h"
#include "driver/core/model_layout.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/types.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/property_sheet.h"

struct UiFontDirectory;

// The four stamp words and the two zero words after them.
void WriteStrataStamp(StrataDevmode& dm, const DataStamp& stamp);
// Whether `dm` is a whole Strata DEVMODE of the current stamp.
bool HasCurrentStrataStamp(const DEVMODEW* dm, const DataStamp& stamp);
// The stamp of the printer's driver (its model data loaded or refreshed).
DataStamp CurrentStrataStamp(LPCWSTR driverName);

// The model default for the printer's driver, named `device`, stamped. 0
// when the driver information or the model cannot be read (`out` zeroed).
BOOL BuildStrataDefaultForPrinter(StrataDevmode* out, LPCWSTR device, HANDLE printer, const DataStamp& stamp);
// The caller's input over a default: the smaller public part; the private
// part only from a 220-byte header with more than 663 private bytes.
void CopyStrataDevmodeParts(StrataDevmode* dst, const DEVMODEW* src);
// `dm` into the caller's `out` of `outBytes`, in the sizes of `tmpl` when
// given (never more than `outBytes`). FALSE when nothing fits.
BOOL CopyStrataDevmodeOut(const StrataDevmode& dm, const DEVMODEW* tmpl, DEVMODEW* out, DWORD outBytes);

// The string and dialog modules of a model: items 11 and 12 of the data
// file (the model's section, else [General]), else the default patterns,
// loaded from this module's folder. Either may be null.
struct StrataResourceModules {
  HMODULE strings = nullptr;
  HMODULE dialogs = nullptr;
};
StrataResourceModules LoadStrataResourceModules(LPCWSTR model, bool withDialogs);
void FreeStrataResourceModules(StrataResourceModules& m);

// The no-sheet document DEVMODE (DocumentPropertiesW without a window) into
// the caller's output of `outBytes`.
LONG StrataFillDocumentDevmode(DOCUMENTPROPERTYHEADER* h, const PRINTER_INFO_2W* printer, const DataStamp& stamp,
                               DWORD outBytes);

constexpr WORD kUiApplied = 0x0001;
constexpr WORD kUiDeviceSheet = 0x8000;

// The sheet state of one document or device property sheet.
struct StrataUiState {
  StrataDevmode defaultDm;  // the printer's default build, stamped
  StrataDevmode mergedDm;   // default + printer default + the caller's input: the revert point
  StrataDevmode workCopy;   // what the pages edit
  StrataDevmode* working = nullptr;
  StrataModelCaps caps;     // the model's record; finisher bit 15 from the installed options
  DWORD mode = 0;
  DEVMODEW* input = nullptr;
  DEVMODEW* output = nullptr;
  DWORD outputBytes = 0;
  WCHAR printerName[64] = {};
  HANDLE printer = nullptr;
  HANDLE host = nullptr;
  PFNCOMPROPSHEET hostFunction = nullptr;
  StrataResourceModules modules;
  WPARAM dialogFont = 0;  // the dialogs' font where no sheet lends its own
  HMODULE support = nullptr;
  WORD flags = 0;
  bool mayChange = false;
  bool initialised = false;
  int measurement = 0;
  // The saved driver setting last loaded (its default block and capability
  // record), the second source of the page resets; the model's own records
  // when the setting could not be read.
  StrataModelDefaults savedDefaults{};
  StrataModelCaps savedCaps{};
  bool hasSavedSetting = false;
  // The option check: the change being made (low word its kind, high word
  // its detail) and the conflicts the last check found.
  DWORD changeCode = 0;
  DWORD conflictA = 0;
  DWORD conflictB = 0;
  // The machine's overlay definitions, read when the sheet opens.
  HandleList overlayHead{};
  HandleList* overlays = nullptr;
  // Read when the sheet opens too: the watermark definitions, and for a
  // model with resident fonts the printer fonts of the driver's data module
  // and the font substitutions over them.
  HandleList watermarks{};
  UiFontDirectory* fonts = nullptr;
  HandleList fontSubstitutions{};

  StrataUiState() = default;
  StrataUiState(const StrataUiState&) = delete;
  StrataUiState& operator=(const StrataUiState&) = delete;
  ~StrataUiState();  // the lists and the fonts it holds
};

// The sheet's result into the caller's output DEVMODE (and the printer, for
// an applied device sheet); -1 without an initialised state, else 1.
LONG StrataApplyUiStateToDevmode(StrataUiState* s, BOOL save);
void StrataFreeUiState(StrataUiState* s);
