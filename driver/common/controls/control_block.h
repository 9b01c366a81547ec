#pragma once
// What the window procedures of the picture controls (the bitmap button and
// the region picker) answer alike, over their block `Data`: a zeroed block
// made at WM_NCCREATE, the picture (a loaded resource when `module` is set,
// else a bitmap) and its palette released, the palette realised at
// WM_QUERYNEWPALETTE and the focus kept at WM_SETFOCUS and WM_KILLFOCUS.
// Each control keeps its drawing, its presses and its messages.

#include "driver/common/controls/picture.h"
#include "platform/memory/memory.h"
#include "platform/module/resource.h"
#include "platform/ui/window.h"

namespace ze::controls {

// WM_NCCREATE: FALSE, which ends the creation, without memory.
template <class Data>
LRESULT CreateControlBlock(HWND w) {
  HGLOBAL block = GlobalAlloc(GHND, sizeof(Data));
  if (!block) return FALSE;
  SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(block));
  return TRUE;
}

template <class Data>
void FreeControlPicture(Data& d) {
  if (d.palette) DeleteObject(reinterpret_cast<HGDIOBJ>(d.palette));
  d.palette = nullptr;
  if (d.picture) {
    if (d.module) FreeResource(d.picture);
    else DeleteObject(reinterpret_cast<HGDIOBJ>(d.picture));
  }
  d.picture = nullptr;
  d.module = nullptr;
  d.pictureId = 0;
}

template <class Data>
LRESULT RealizeControlPalette(HWND w) {
  HPALETTE palette = nullptr;
  {
    LockedBlock<Data> d(w);
    if (d) palette = static_cast<HPALETTE>(d->palette);
  }
  return static_cast<LRESULT>(RealizeInWindow(w, palette));
}

// The focus gained (repainted) or lost, which ends a press; a loss is
// repainted only when `repaintOnLoss(block)` says so.
template <class Data, class RepaintOnLoss>
LRESULT ControlFocusChanged(HWND w, bool gained, RepaintOnLoss repaintOnLoss) {
  LockedBlock<Data> d(w);
  if (gained) {
    if (d) d->focus = 1;
    InvalidateRect(w, nullptr, TRUE);
    return 0;
  }
  if (!d) return 0;
  d->focus = d->pressed = d->pressedInside = 0;
  if (repaintOnLoss(*d)) InvalidateRect(w, nullptr, TRUE);
  return 0;
}

}  // namespace ze::controls
