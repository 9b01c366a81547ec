#pragma once
// The picture control classes as the XPS plug-in's sheets use them: every
// sheet registers them when it is made and releases them when it is freed;
// the classes live from the first registration to the last release. The
// theme functions and TrackMouseEvent are looked up at run time and may be
// absent (the controls then draw unthemed and without the hot look).
// The classes are the Strata module's: the shared picture and region
// controls, and the layout preview (N-up, booklet, poster) and watermark
// preview over the dialog module's pictures.

#include "platform/base/types.h"

// 1 when all four classes exist (the count then goes up), else 0.
BOOL XpsRegisterPreviewControlClasses(HINSTANCE module, HMODULE dialogModule);
// The count goes down, never below 0; at 0 the classes and libraries go.
void XpsUnregisterPreviewControlClasses(HINSTANCE module, HMODULE dialogModule);
LONG XpsPreviewClassCount();
// Whether the run-time look-ups found everything.
bool XpsThemeFunctionsAvailable();
bool XpsTrackMouseEventAvailable();
