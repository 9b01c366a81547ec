#pragma once
// What the layout previews of every module draw with (the pictures come
// from the module the block names).

#include "driver/common/controls/picture.h"
#include "platform/ui/window.h"

namespace ze::controls {

// A picture stretched over (x, y, w, h) colour-on-colour by `rop`.
void StretchPicture(HMODULE module, HDC dc, int id, int x, int y, int w, int h, DWORD rop);
// An 8-bit picture at its own size from (x, y), its colour 0 the button face.
void DrawBitmapOnButtonFace(HMODULE module, HDC dc, int id, int x, int y);
// The stepped diagonal across `rect` from the loaded line picture `line`
// (deleted here): `steep` draws it in 4-pixel columns, else in 4-pixel rows;
// direction 1 rises from the bottom-left, others fall from the top-left.
// Every slice is ANDed from the picture's top-left.
void DrawSteppedDiagonal(HDC dc, bool steep, const RECT& rect, int direction, HBITMAP line);

// The layout previews' developer menu (Ctrl+Shift+click) and its commands,
// on the fields every block starts with.
void ShowLayoutDeveloperMenu(HWND w, LPARAM at);
template <typename Block>
void ApplyLayoutMenuCommand(HWND w, UINT id) {
  {
    LockedBlock<Block> d(w);
    if (d) {
      static const WORD nup[] = {1, 2, 4, 6, 9, 16, 0x102, 0x402, 0x204, 0x304, 0x403, 0x505};
      if (id >= 60 && id <= 71) d->nup = nup[id - 60];
      else if (id >= 10 && id <= 14) d->pageOrder = WORD(id - 10);
      else if (id == 20) d->border = d->border == 0 ? 1 : 0;
      else if (id >= 30 && id <= 32) d->duplex = WORD(id - 30);
      else if (id >= 40 && id <= 44) d->bindingEdge = WORD(id - 40);
    }
  }
  InvalidateRect(w, nullptr, TRUE);
}

}  // namespace ze::controls
