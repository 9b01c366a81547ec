#pragma once
// The Strata user interface's language resource modules: its string and
// dialog modules ("ZEHSS%s.DLL", "ZEHSR%s.DLL" by default) by full path.
// A name with "%s" loads with "LOC" in its place and takes no slot; a plain
// name takes one of the eight slots with the candidate languages (several
// languages in the module) or their id offsets (one language). Release
// every module with FreeResourceLibrary, which empties its slot.

#include "driver/core/language.h"
#include "platform/base/types.h"

inline HMODULE StrataLoadResourceLibrary(LPCWSTR path) { return LoadResourceLibraryAsLoc(path); }
inline int StrataLoadResString(HMODULE module, UINT id, LPWSTR out, int capacity) {
  return LoadSlotResString(module, id, out, capacity);
}
// The dialog template in the slot's languages; `*locked` receives it. Null
// when there is none.
inline const void* StrataFindResDialogResource(HMODULE module, WORD templateId, int slot, const void** locked) {
  const void* t = FindResDialogResource(module, templateId, slot);
  if (locked) *locked = t;
  return t;
}
