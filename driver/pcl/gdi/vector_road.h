#pragma once
// The vector road's document and page frame: the start of a document
// (counters, buffers), the start of a page (the job header once, the page
// set-up, the overlays, the n-up cell), the end of a page (long-paper
// sheets, n-up sheets, the cancel), the end of the document (the job end);
// and the small routines the drawing entries share.

#include "driver/pcl/gdi/pdev.h"

BOOL PclStartDocVector(SURFOBJ* surface, LPWSTR docName);
BOOL PclStartPageVector(SURFOBJ* surface);
BOOL PclSendPageVector(SURFOBJ* surface);
BOOL PclEndDocVector(SURFOBJ* surface);

// The spool buffer, the adaptive block, two row buffers and the
// compression scratch, sized for the longer printable side.
BOOL AllocVectorBuffers(PclPdev* pdev);
void FreeVectorBuffers(PclPdev* pdev);
// The drawing-state defaults.
void ResetHpglState(PclPdev* pdev, BOOL all);

// The colour word, or 0 when the object is to be drawn in grey (a brush
// bitmap whose first two colours are neutral greys, or a neutral solid
// colour other than black and white), with neutral greys asked for.
// `palette` maps the bitmap's indices (null for direct colours).
DWORD GetEffectiveColorMode(PclPdev* pdev, const SURFOBJ* brush, const ULONG* palette, const ULONG* solid,
                            DWORD colour);
// 1 with the first two distinct colours of the bitmap (larger first) as soon
// as a second one is met; 0 with (colour, -1) for a one-colour bitmap.
int FindTwoColors(const SURFOBJ* bitmap, const ULONG* palette, ULONG out[2]);
// Screen, flag and kind of the HP-GL/2 screen for an object type.
void SelectScreenCode(const PclPdev* pdev, DWORD objectType, BYTE out[3]);
// The long sheet's length (0.1 mm) along the feed with its page-end margin,
// and the pages a sheet of that length carries.
long LongSheetLength(const PclPdev* pdev);
int LongSheetPages(long length);

// The page is a long (banner) paper.
bool LongPaperActive(const PclPdev* pdev);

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
