// Diagnostic dump of image planes as TIFF files, written by the brushes'
// markup export beside the exported markup. A failed dump changes nothing in
// the rendering; the writers answer false and report nothing else.
#pragma once

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer.h"

// A 4-byte plane as CMYK, a 1-byte plane (ink amounts) as grey with 0 ink
// shown white. The plane itself is never modified.
bool DumpPlaneTiff(const WCHAR* fileName, double dpiX, double dpiY, const ImagePlane* plane);

// A 1-byte alpha plane, written as a CMYK picture with the alpha in black.
bool DumpAlphaPlaneTiff(const WCHAR* fileName, double dpiX, double dpiY, const ImagePlane* alphaPlane);

// Colour (4-byte or 1-byte) and alpha combined into one viewable RGBA picture;
// both planes must be present and of the same size.
bool DumpColorBufferTiff(const ImagePlane* colorPlane, const ImagePlane* alphaPlane,
                         const WCHAR* fileName, double dpiX, double dpiY);

// Colour word C<<24 | M<<16 | Y<<8 | K -> opaque 0xFF000000 | R<<16 | G<<8 | B.
DWORD ColorWordForDump(DWORD colorWord);
