#pragma once
// Fit-to-paper printing: the driver lays the document's page out at a
// changed resolution, so that the page the application sees fills the paper
// that is printed on, with 13/72-inch margins at every edge.

#include "platform/gdi/engine.h"
#include "platform/spooler/devmode.h"
#include "psplugin/common/ps_oem_devmode.h"

// Adjusts the driver's GDIINFO for the part's document paper printed on the
// public DEVMODE's paper and stores the ratio in `fitScale`. A size of 0 (or
// one no larger than the two margins) or the custom paper 32767 leaves both
// untouched.
void ApplyFitToPaper(PsOemDevmode& dm, const DEVMODEW& public_dm, GDIINFO& info);
