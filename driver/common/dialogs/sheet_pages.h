#pragma once
// The pages of a driver's property sheet as both user-interface modules add
// them to the host: a page handle handed to the host, a page from a dialogs
// module's template, the support page of the module the capability file
// names, and the measurement system the pages start in. Each module keeps
// its state, its page procedures and the modules it loads from.

#include "platform/base/types.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"

// The host sheet a module's pages go to.
struct SheetHost {
  HANDLE host;
  PFNCOMPROPSHEET function;
};

// False (the page destroyed) when the page or the host's adding fails.
bool AddSheetPage(const SheetHost& host, PROPSHEETPAGEW& page);

// The page of `dialogs`' template `templateId` in the user's language,
// created in `instance` with `title` and `state` as its lParam; false when
// the module lacks the template.
struct TemplatePage {
  HMODULE dialogs;
  HINSTANCE instance;
  WORD templateId;
  LPCWSTR title;
  DLGPROC procedure;
  DWORD flags;  // PSP_DLGINDIRECT, and PSP_USECALLBACK with a callback, are added
  LPFNPSPCALLBACKW callback;
  LPARAM state;
};
bool AddTemplateSheetPage(const SheetHost& host, const TemplatePage& page);

// The support page (template 800, icon 1102 in icon slot 0) of the module
// the capability file names for the printer's model, loaded into
// `*support`, which the sheet frees when it ends; nothing when the file
// names none or it does not load.
void AddSupportSheetPage(const SheetHost& host, HANDLE printer, LPCWSTR model, HMODULE* support, DLGPROC procedure,
                         LPARAM state);

// The user's measurement system: 1 for U.S. units, 0 for metric.
int LocaleMeasurementSystem();
