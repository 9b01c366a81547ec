#pragma once
// The global atom table: names (case-insensitive) with a reference count,
// in this process. Atoms count from 0xC000.

#include "platform/base/types.h"

typedef WORD ATOM;

// The name's atom, its count raised; 0 for an empty or over-long name
// (255 characters at most).
ATOM GlobalAddAtomW(LPCWSTR name);
// 0 when the name has no atom.
ATOM GlobalFindAtomW(LPCWSTR name);
// Lowers the count and drops the atom at zero; answers 0 then.
ATOM GlobalDeleteAtom(ATOM atom);
