#pragma once
// The filter's pixel path around the colour library: classification of
// source colours, conversion of RGB images to CMYK or grey ink with black
// generation, ink limits and output curves, and the application of a
// transform block to rows of pixels. Results are 1 done, 0 refused.
//
// Pixels are 4 bytes with red, green, blue in bytes 0, 1, 2 (cyan, magenta,
// yellow after inversion) and black in byte 3, or 3 bytes without black.

#include <cstdint>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "xpsripfilter/devicecolour/colortable.h"        // CMS_LoadTableModule
#include "xpsripfilter/devicecolour/colour_dcs_tables.h" // CMS_GetDcsGammaTables

struct CMS_PostProcessRecord;

// Sample kinds of CMS_ConvertColors.
constexpr int kCmsSamples8 = 1;
constexpr int kCmsSamples16 = 2;
constexpr int kCmsSamplesFloat = 3;
constexpr int kCmsSamplesS2Dot13 = 4;

// Tags of CMS_ConvertColors, one byte per pixel.
constexpr BYTE kCmsTagOther = 0;
constexpr BYTE kCmsTagBlack = 2;
constexpr BYTE kCmsTagGrey = 3;

// Colour-space signatures as numbers.
constexpr DWORD kCmsSigRgb = 0x52474220;   // 'RGB '
constexpr DWORD kCmsSigCmy = 0x434D5920;   // 'CMY '
constexpr DWORD kCmsSigCmyk = 0x434D594B;  // 'CMYK'

// Flags of CMS_ConvertImage and the transform application.
constexpr DWORD kCmsEnhanceImage = 1;  // image enhancement first
constexpr DWORD kCmsOneChannel = 2;    // grey ink in byte 3 (CMS_ConvertImage)

// Rows of up to this many pixels use the transform block's own buffers.
constexpr int kCmsBlockRowPixels = 4800;

// Tags one row of `count` pixels (or the rectangle's part of it: the
// rectangle must lie in one row) as black, grey or other. `kind` is one of
// kCmsSamples*, `signature` kCmsSigRgb or kCmsSigCmyk, `channels` 3 or 4;
// max1/min1 are the sample range, max2/min2 the upper and lower level.
int CMS_ConvertColors(const void* source, int count, const RECT* rect, int kind, DWORD signature, int channels,
                      float max1, float min1, float max2, float min2, BYTE* destination);

// Converts `lines` rows of `width` 4-byte RGB pixels in place: inversion to
// CMY, then either grey ink in byte 3 (flags bit 1) or black generation, ink
// limit and output curves over the rectangle (all pixels when null). Black
// mode 1 applies the tags (one byte per pixel of the buffer, or null) first.
// `reserved` is passed as 0.
int CMS_ConvertImage(HMODULE module, int reserved, int lines, BYTE* data, int width, const RECT* rect, DWORD flags,
                     int blackMode, int blackOption, const BYTE* tags);

// Inverts `lines` rows of `width` packed 3-byte pixels in place and writes
// one grey ink byte per pixel of the rectangle (all when null) at the
// pixel's own position in `destination` (width bytes per row).
int CMS_ConvertImageToGray(int width, BYTE* data, int lines, BYTE* destination, const RECT* rect);

// Applies a transform block to rows of RGB pixels. `type` 1: 3-byte pixels;
// 2: 4-byte pixels using bytes 0-2; 3: 4-byte pixels using bytes 1-3. The
// sign of `lines` is ignored. Flags bit 0 enhances the image first (in the
// source buffer). CMS_TransformFloatColors writes 4 bytes (CMYK) per pixel,
// CMS_TransformColors one grey ink byte per pixel, rows packed.
int CMS_TransformFloatColors(int type, HGLOBAL transform, BYTE* source, int width, int lines, DWORD sourceStride,
                             BYTE* destination, DWORD flags);
int CMS_TransformColors(int type, HGLOBAL transform, BYTE* source, int width, int lines, DWORD sourceStride,
                        BYTE* destination, DWORD flags);

// A block of width x height bytes, or of the rectangle's area when the
// rectangle lies inside width x height; null when it does not or without
// memory. Free it with HeapFree on the process heap.
BYTE* AllocRectBuffer(const RECT* rect, int width, int height);

// ---- below: the pieces, for the filter's tests and the image pipeline ----

// The post-process of one run of 4-byte CMYK pixels (bytes C, M, Y, K)
// through a record's black generation, colour-removal re-scale, ink limit
// and output curves, in place, run-cached.
void CMS_PostProcessPixels(const CMS_PostProcessRecord& record, uint32_t* pixels, int count);

// Grey ink of an inverted pixel (bytes b0-b2 hold 255 - R, 255 - G, 255 - B).
BYTE CMS_GreyInk(BYTE b0, BYTE b1, BYTE b2);

// The reciprocal table of the post-process, 256 entries: entry x =
// round(65536 / x) for x >= 2, entries 0 and 1 = 65535.
const uint16_t* CMS_InverseTable();
