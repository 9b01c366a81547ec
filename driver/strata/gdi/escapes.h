#pragma once
// DrvEscape of the Strata graphics module: the standard codes and the
// private codes the driver's user interface sends at print time. Every code
// takes exactly the sizes it reads; every stored copy is bounded.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"

ULONG StrataEscape(StrataPdev* pdev, ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out);
ULONG QueryStrataEscapeSupport(const StrataPdev* pdev, ULONG code);
// After the first page with colour download: the transforms and screens
// from the delivered blocks.
void RenewColourTransforms(StrataPdev* pdev);
// The screen sets of the document when no tone curve built them.
void EnsureStrataScreens(StrataPdev* pdev);
// The stored strings and blocks, the overlay and the key command of `from`
// into `to` (what `to` held is freed).
void MoveStrataEscapeData(StrataPdev* from, StrataPdev* to);
// Frees every stored string and block of the escapes.
void FreeStrataEscapeData(StrataPdev* pdev);

// The largest copy an escape keeps.
constexpr ULONG kEscapeCopyCap = 0x100000;
