#pragma once
// The driver's language resource modules: its strings and dialogs live in
// outside modules, one per language ("ZEBJS%s.DLL" with the language's
// abbreviation) or one for several languages. This chooses them for the
// user's language, keeps eight slots for modules loaded by a plain name,
// and offers the string, dialog-template and modal-dialog lookups.

#include "platform/base/types.h"
#include "platform/ui/window.h"

constexpr int kMaxLanguageCandidates = 6;
constexpr int kResourceSlots = 8;
// The registry key of the language choice and of the modules' offsets.
constexpr char16_t kLanguageKey[] = u"SOFTWARE\\Zepdata\\ZRCTLG\\0.0";

// The candidate locales, ended by -1 (room for kMaxLanguageCandidates + 1);
// the number before the end mark.
int GetLanguageCandidates(LONG* out);
// The resource-id offset of a language in a module (registry, else the
// built-in table of 25 languages, else 0).
WORD GetLanguageResourceBase(LONG locale, LPCWSTR moduleName);
HMODULE LoadResourceLibrary(LPCWSTR nameOrPattern);
// The rule of families that load one module per name: `path` is the
// module's full path (its file name a bare name; a registry replacement is
// a bare name in the same folder); a name with a "%s" (and no other '%')
// loads with "LOC" in its place, literally, and takes no slot; any other
// name takes a slot.
HMODULE LoadResourceLibraryAsLoc(LPCWSTR path);
// The text of a slot's module walked through its languages (the thread
// locale set for each) or offsets, the first non-empty one; a module
// without a slot answers by the system's lookup. The characters copied.
int LoadSlotResString(HMODULE module, UINT id, LPWSTR out, int capacity);
BOOL FreeResourceLibrary(HMODULE module);
// A string in the best language for the user; the characters copied.
int LoadResString(HMODULE module, UINT id, LPWSTR out, int capacity);
// The template id to use with the module, or 0 when it has no such dialog.
WORD FindResDialogTemplate(HMODULE module, WORD templateId);
// The template in the best language; null when missing. `slot` is the
// module's slot or -1.
const void* FindResDialogResource(HMODULE module, WORD templateId, int slot);
// The module's slot, or -1.
int FindResourceSlot(HMODULE module);
// Runs a modal dialog from the module's template with this driver module as
// its instance; 0 when the template is missing.
INT_PTR ResDialogBox(HMODULE module, WORD templateId, HWND parent, DLGPROC procedure, LPARAM parameter);
// A path with "%s" tried with each candidate's abbreviation, then "LOC";
// the first existing file replaces it (1). A plain path only has to exist.
int ResolveLanguageFileName(LPWSTR pathPattern, DWORD size);

// The enumeration callbacks.
BOOL CALLBACK EnumFirstResourceTypeProc(HMODULE module, LPWSTR type, LONG_PTR param);
BOOL CALLBACK EnumFirstResourceNameProc(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);
BOOL CALLBACK EnumLanguageExistsProc(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param);
struct BestLanguage {
  WORD wanted;
  WORD chosen;
  DWORD exact;
};
BOOL CALLBACK EnumBestLanguageProc(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param);
