#pragma once
// The raster road: the start of a document binds the colour module (and the
// image module when the job asks for image processing); each band is split
// into three 1-bit planes by the colour module and compressed row by row;
// the end of a page sends what remains (or places the page on its n-up
// sheet); the end of the document writes the job end and frees everything.

#include "driver/pcl/gdi/pdev.h"

BOOL PclStartDoc(SURFOBJ* surface, LPWSTR docName, DWORD jobId);
BOOL PclStartDocRaster(SURFOBJ* surface, LPWSTR docName);
BOOL PclOutputRasterPage(SURFOBJ* surface);
BOOL PclOutputBand(SURFOBJ* surface);
BOOL PclOutputColorRow(SURFOBJ* surface, DWORD row);
BOOL PclSendPageRaster(SURFOBJ* surface);
BOOL PclEndDocRaster(SURFOBJ* surface);

// The end of a sheet: dmYResolution back to the device's, the spool
// buffer flushed; FALSE (and the write-failed bit) when a write was lost.
BOOL PclEndOfPageFlush(PclPdev* pdev);

// The image module: loaded from this module's folder or by its name; kept
// only with its entry point.
void LoadImageModule(PclPdev* pdev);
void UnloadImageModule(PclPdev* pdev);
