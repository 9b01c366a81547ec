#pragma once
// The colour download of a document: the colour transforms and tone curves
// of the job, built in the colour management module (loaded by name, each
// transform kept in a cache file of the user's), copied into blocks of our
// own and handed to the graphics module by private escapes on the
// application's DC. The tone curves follow the printer's measured density
// when the density sensor can read it; when it cannot, the job's owner is
// asked whether to retry or to cancel the job.

#include <cstddef>

#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/spooler.h"

// The blocks the colour management module reads; their bytes are its
// interface.
struct ColorTransformParams {
  ze::LeI32 matching;  // 0: no colour matching
  ze::LeI32 mediaFlag;
  ze::LeI32 xResolution, yResolution;
  ze::LeI32 one;
  ze::LeI32 kind;
  BYTE userColor[228];
  ze::LeI32 three;
  ze::LeI32 blackMode;
  ze::LeI32 zero;
  ze::LeI32 matte;
  ze::LeI32 depth;  // 2 for the two-bit resolutions
};
static_assert(sizeof(ColorTransformParams) == 272);
static_assert(offsetof(ColorTransformParams, kind) == 20 && offsetof(ColorTransformParams, userColor) == 24);
static_assert(offsetof(ColorTransformParams, three) == 252 && offsetof(ColorTransformParams, blackMode) == 256);
static_assert(offsetof(ColorTransformParams, matte) == 264 && offsetof(ColorTransformParams, depth) == 268);

struct ColorAdjustBlock {
  ze::LeI32 lightness, contrast, tonerSaving, zero;
};
static_assert(sizeof(ColorAdjustBlock) == 16);

struct ToneCurveBlock {
  ze::Le16 xResolution, yResolution;
  BYTE mediaFlag;
  BYTE unused5[3];
  ze::LeI32 one8, zero12, one16;
  BYTE unused20[48];
  ze::LeI32 depth;
  ze::LeI32 keepLastEntry;
  ze::LeI32 tonerSaving;
};
static_assert(sizeof(ToneCurveBlock) == 80);
static_assert(offsetof(ToneCurveBlock, one8) == 8 && offsetof(ToneCurveBlock, depth) == 68);
static_assert(offsetof(ToneCurveBlock, keepLastEntry) == 72 && offsetof(ToneCurveBlock, tonerSaving) == 76);

struct MonoCurveBlock {
  ze::Le16 xResolution, yResolution;
  BYTE unused4[4];
  ze::LeI32 depth;
  ze::LeI32 keepLastEntry;
  ze::LeI32 tonerSaving;
};
static_assert(sizeof(MonoCurveBlock) == 20);
static_assert(offsetof(MonoCurveBlock, depth) == 8 && offsetof(MonoCurveBlock, tonerSaving) == 16);

constexpr size_t kColorCachePrefixBytes = 260;

// Sends 11046, every transform the job's tables allow and the tone curves;
// 1, or 0 when the user cancelled the job at the density question.
extern "C" ZE_EXPORT int WINAPI DownloadColorTables(HANDLE printer, HDC dc, const PRINTER_INFO_2W* info,
                                                    const StrataDevmode* dm, void* record, DWORD jobId);
// The user's cache-file prefix (ANSI, NUL-terminated, within
// kColorCachePrefixBytes); the bytes written, 0 on failure.
extern "C" ZE_EXPORT int WINAPI GetColorCacheFilePrefix(char* out, const StrataModelCaps* caps);
// The density question in the session of the job's owner (in this process
// when no session can be reached); the button pressed.
extern "C" ZE_EXPORT int WINAPI AskUserInSession(HANDLE printer, LPCWSTR model, DWORD jobId, WORD flags);
