#pragma once
// Pieces of the vector road's page frame: the overlay macros a page calls.

#include "driver/pcl/gdi/pdev.h"

// Whether the overlay record (140 bytes, escape 11010) applies to page n
// (from 1). Selector 4 reads the record's 64-word page mask, which holds
// pages 1..1023; later pages are never selected by it.
bool OverlaySelectsPage(const BYTE* record, DWORD page);
// The overlay calls of the current page (the next after those output).
BOOL WriteOverlays(PclPdev* pdev);

// FALSE when the destination lies wholly right of or below the page;
// otherwise its far edges (the near ones of an inverted rectangle) are
// clamped to the page and the source extent of each clamped axis shrinks
// by the fraction of the destination kept.
BOOL ClipToPage(SIZEL page, RECTL* destination, SIZEL* source);
