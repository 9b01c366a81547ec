#pragma once
// The private escapes: the job data the user-interface module's document
// events hand over, the job id and watermark queries, and the few codes
// applications use. Every input is read only within the size given, every
// output written only within its size, and every stored payload is capped:
//   font substitution (10100): 93 entries of 68 bytes;
//   the colour-appearance files (11011, 11012): 1 MiB each;
//   every other payload: 64 KiB.
// A text copy is the input and two zero bytes.

#include "driver/pcl/gdi/pdev.h"

#define QUERYESCSUPPORT 8
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19

constexpr ULONG kMaxFontSubstEntries = 93;
constexpr ULONG kFontSubstEntrySize = 68;
constexpr ULONG kMaxColourFile = 1u << 20;
constexpr ULONG kMaxEscapePayload = 1u << 16;
constexpr ULONG kWatermarkAnswerSize = 504;

bool IsSupportedEscape(ULONG code);
ULONG PclEscape(PclPdev* pdev, ULONG code, ULONG inputSize, const void* input, ULONG outputSize, void* output);
ULONG DrvEscape(SURFOBJ* surface, ULONG code, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output);
ULONG DrvDrawEscape(SURFOBJ* surface, ULONG code, void* clip, RECTL* rect, ULONG inputSize, PVOID input);
