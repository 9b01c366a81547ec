#pragma once
// The density-calibration loader service of the Strata driver's sensor.

#include "driver/common/job/loader_service.h"
#include "platform/base/types.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"

// 1 when the service exists (made when missing, its program's path quoted)
// and is registered for the printer's driver; 0 when the service manager
// cannot be opened or the service cannot be made (then nothing is written).
extern "C" ZE_EXPORT int WINAPI RegisterDcsLoaderService(const PRINTER_INFO_2W* info);
// Removes the driver's value; the key and the service go with the last one.
// TRUE when nothing had to be deleted or the service was deleted.
extern "C" ZE_EXPORT BOOL WINAPI UnregisterDcsLoaderService(LPCWSTR driver);
// TRUE when one of the key's value names is (ignoring case) the driver of a
// shared local or connected printer.
extern "C" ZE_EXPORT BOOL WINAPI IsDcsDriverInUse(HKEY key);
