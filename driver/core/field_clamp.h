#pragma once
// The one range rule of every driver's DEVMODE checks (the PCL core's
// builder, merge and validation, the Strata settings model, the XPS
// plug-in's merge): a value outside low..high becomes `otherwise`. The
// families keep their own lists of fields and bounds.

#include "platform/base/little_endian.h"
#include "platform/base/types.h"

template <typename T>
void ClampRange(ze::Le<T>& field, LONG low, LONG high, LONG otherwise) {
  const LONG v = field.get();
  if (v < low || v > high) field.set(static_cast<T>(otherwise));
}
