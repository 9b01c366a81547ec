#pragma once
// Every field of the Strata DEVMODE by name, place and kind, for the hosts
// that decode one (`drvui show`, the sheet's print-out): the public part is
// the DEVMODEW both families share, the private part this family's own.
// Values are formatted by the driver core's FormatDevmodeField.

#include <cstddef>

#include "driver/core/devmode_fields.h"

// The fields of the public part, then of the private part, in offset order.
const DevmodeField* StrataDevmodeFields(size_t* count);
