#pragma once
// What the fixture graphics drivers share: the entry table handed out at
// DrvEnableDriver and the description of a plain device.

#include <cstddef>
#include <cstring>

#include "platform/gdi/engine.h"

namespace zefixture {

// DrvEnableDriver's answer for a driver whose entries are `table`.
template <size_t N>
BOOL HandOutTable(ULONG size, DRVENABLEDATA* data, DRVFN (&table)[N]) {
  if (!data || size < sizeof *data) return FALSE;
  data->iDriverVersion = 0x20000;
  data->c = N;
  data->pdrvfn = table;
  return TRUE;
}

// A square 24-bit device of `side` pixels at 72 dpi: its GDIINFO into the
// engine's buffer of gdiSize bytes, its DEVINFO cleared.
inline void DescribePlainDevice(ULONG side, ULONG gdiSize, ULONG* gdi, ULONG devSize, DEVINFO* dev) {
  GDIINFO g{};
  g.ulVersion = 0x5000;
  g.ulHorzRes = g.ulVertRes = side;
  g.ulLogPixelsX = g.ulLogPixelsY = 72;
  g.cBitsPixel = 24;
  std::memcpy(gdi, &g, gdiSize < sizeof g ? gdiSize : sizeof g);
  if (dev && devSize >= sizeof(DEVINFO)) std::memset(dev, 0, sizeof(DEVINFO));
}

}  // namespace zefixture
