#pragma once
// The port monitor behind a printer's port.

#include "platform/base/types.h"

// Whether the port of this name belongs to the port monitor of that name
// (both compared without regard to case); false for an unknown port.
bool PortBelongsToMonitor(LPCWSTR port, LPCWSTR monitor);
