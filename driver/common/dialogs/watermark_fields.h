#pragma once
// Pieces of the watermark edit dialog (template 1000) that every module
// showing it sets up alike: the entry's font, the edits' lengths, the
// position list, the information items and the font chooser. What a module
// does after each (what it sends to its preview, how it stores a choice)
// stays with its own dialog procedure.

#include "driver/common/dialogs/watermark_store.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

// The entry's font: its face (ended at 31 characters), weight, italic and
// character set, its size in pixels at `dpi` (96 when not known).
LOGFONTW WatermarkEntryFont(const WatermarkListEntry& e, int dpi = 96);

// The longest texts the edits take: the text 63 characters, the size 4,
// the angle and the offsets 5.
void LimitWatermarkEdits(HWND dialog);

// The position combo 1031 filled with `count` names (strings 10100 on, read
// by `load`), each with its code; the one of `selected` is chosen.
void FillWatermarkPositions(HWND dialog, int count, int selected, int (*load)(HMODULE, UINT, LPWSTR, int),
                            HMODULE strings);

// Check boxes 1041-1044 as bits 0-3 of `items`.
void CheckWatermarkItems(HWND dialog, WORD items);

// Information item `index` (0-3) ticked or unticked; the last of the four
// stays ticked. Bits above them are kept.
WORD ToggleWatermarkItem(WORD items, int index);

// Either the trim group (1020-1024) or the information items (1040-1044)
// shown and enabled, the other hidden and disabled.
void ShowWatermarkItemGroups(HWND dialog, bool items);

// The font chooser (screen and printer TrueType fonts, 1 to 600 points)
// started from `font`, which receives the choice. The chosen size in points
// (1..600), or 0 when the chooser was left.
int ChooseWatermarkFont(HWND owner, LOGFONTW* font);
