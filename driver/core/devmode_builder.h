#pragma once
// The default DEVMODE of a model: every field from the model's capability
// record and default-settings block. The builder leaves the data stamp
// zero; whoever builds one for a printer stamps it at once (WriteStamp),
// so that a DEVMODE built from other data files is known as stale.

#include "driver/core/devmode.h"
#include "driver/core/model_layout.h"
#include "platform/base/types.h"

// Clears the 4424 bytes and writes the defaults; the names are cut to 31
// characters. A model whose data is not loaded builds from the built-in
// defaults. Returns 1.
BOOL BuildDefaultDevmode(DriverDevmode* out, const ModelCaps* caps, LPCWSTR deviceName, LPCWSTR modelName);
// The default for the printer's driver (its DRIVER_INFO_2 name is the
// model name); 0 when the driver information cannot be read.
BOOL BuildDefaultDevmodeForPrinter(DriverDevmode* out, LPCWSTR deviceName, HANDLE printer);

// The colour class of a model's defaults (1 or 2 when the model prints
// colour by default, 2 meaning monochrome output) and the colour-tab
// selection it gives.
struct ColourClass {
  SHORT k;
  SHORT colorTab;
};
ColourClass ColourClassOf(const ModelCaps* caps, const ModelDefaults& defaults);

// The sizes of a paper as the DEVMODE keeps them (0.1 mm): custom papers
// from the DEVMODE's custom size, user papers from their lists, others
// from their row. False for a paper the model lacks.
bool PaperSizeOf(const ModelCaps* caps, const DriverDevmode& dm, WORD paper, SHORT& width, SHORT& length);
// The long-paper fields the user interface shows, in the unit of 4356.
LONG LongPaperToUiUnits(LONG value, bool millimetre);
