#pragma once
// The sheet's TrueType font substitutions: which printer font stands in for
// which TrueType face. The list lives in the UiState while a sheet is open
// and in the machine INI section "<model>,TrueType Substitutions" between
// sheets; the document events read that section at print time.

#include "driver/core/handle_list.h"
#include "driver/pcl/fontdata/font_resources.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"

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

// The section's keys, then the model's default substitution of each
// substituting printer font whose default face has no key. FALSE when the
// state has no font table or memory runs out (items read before stay).
BOOL LoadFontSubstitutions(UiState* state);
// Rewrites the section from the list, in list order.
BOOL SaveFontSubstitutions(UiState* state);
